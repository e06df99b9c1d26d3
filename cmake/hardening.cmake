# Hardening of our own programs, and the builder's flags after ours.
#
# ponderoo_harden(<target>...) gives each target the hardening that this
# compiler and target support (each flag is tried here, not assumed), then
# repeats the builder's own flags after it, so that a packager's
# -fno-stack-protector, -U_FORTIFY_SOURCE or -Wl,-z,lazy has the last word.
# Only our targets are hardened: GoogleTest, when built from its sources, is
# not ours to change.
#
# The builder's flags: CMake takes CXXFLAGS and LDFLAGS from the environment
# into CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS at the first configure, and
# puts those before a target's own options, where ours are; it ignores
# CPPFLAGS, which is taken here into PONDEROO_CPPFLAGS the same way. Each set
# is added again as one block after ours (one SHELL: option, so that CMake's
# removal of repeated options cannot drop a part of it).

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

# The page's WebAssembly module is no native program: none of these apply to
# it, and its build takes none of them.
if(EMSCRIPTEN)
  set(ponderoo_hardening_default OFF)
else()
  set(ponderoo_hardening_default ON)
endif()
option(PONDEROO_HARDENING
  "Build our programs with the stack protector, fortified functions, PIE, \
RELRO and immediate binding" ${ponderoo_hardening_default})

if(NOT DEFINED CACHE{PONDEROO_CPPFLAGS})
  set(PONDEROO_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
    "Preprocessor flags for our targets, after ours (from CPPFLAGS at the \
first configure)")
endif()

string(STRIP "${CMAKE_CXX_FLAGS} ${PONDEROO_CPPFLAGS}"
  ponderoo_builder_compile_flags)
string(STRIP "${CMAKE_EXE_LINKER_FLAGS}" ponderoo_builder_link_flags)

# A program that copies with a size known only when it runs: the stack
# protector guards its buffer, and fortified functions check the copy.
set(ponderoo_hardening_probe [[
#include <cstdio>
#include <cstring>
int main(int argc, char** argv) {
  char copy[8];
  std::strncpy(copy, argv[0], static_cast<std::size_t>(argc));
  return std::puts(copy);
}
]])

include(${CMAKE_CURRENT_LIST_DIR}/large_frame_probe.cmake)

# The DLLs that the probe imports, linked with the given flags, in <result>.
function(ponderoo_probe_dlls result)
  string(MD5 key "${ARGN}")
  set(probe_dir "${CMAKE_BINARY_DIR}/CMakeFiles/ponderoo_dll_probe")
  file(WRITE "${probe_dir}/probe.cpp" "${ponderoo_hardening_probe}")
  try_compile(built "${probe_dir}/${key}"
    SOURCES "${probe_dir}/probe.cpp"
    COMPILE_DEFINITIONS ${ARGN}
    LINK_OPTIONS ${ARGN}
    COPY_FILE "${probe_dir}/${key}.exe")
  set(dlls "")
  if(built)
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${probe_dir}/${key}.exe"
      OUTPUT_VARIABLE headers)
    string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${headers}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
      string(TOLOWER "${dll}" dll)
      list(APPEND dlls "${dll}")
    endforeach()
  endif()
  set(${result} "${dlls}" PARENT_SCOPE)
endfunction()

# The Windows program must run with no DLL beside it, and hardening must not
# make it import a DLL that it does not import already. MinGW-w64 takes the
# stack protector's and the fortified functions' checks from libssp, linked
# in statically like the rest of its run-time; but the libssp of some
# versions seeds the stack guard through ADVAPI32.dll. A flag that adds an
# import is left out: <variable> is turned off.
function(ponderoo_keep_if_no_new_dll variable)
  if(NOT ${variable} OR NOT WIN32)
    return()
  endif()
  ponderoo_probe_dlls(plain)
  ponderoo_probe_dlls(hardened ${ARGN})
  list(REMOVE_ITEM hardened ${plain})
  if(hardened)
    list(JOIN hardened ", " hardened)
    message(STATUS "Hardening: ${ARGN} left out, it would import ${hardened}")
    set(${variable} OFF PARENT_SCOPE)
  endif()
endfunction()

set(ponderoo_hardening_compile_options "")
set(ponderoo_hardening_link_options "")

if(PONDEROO_HARDENING)
  # The stack protector is needed when linking too, for MinGW-w64's libssp.
  check_cxx_compiler_flag(-fstack-protector-strong
    PONDEROO_HAS_fstack_protector_strong)
  set(stack_protector ${PONDEROO_HAS_fstack_protector_strong})
  ponderoo_keep_if_no_new_dll(stack_protector -fstack-protector-strong)
  if(stack_protector)
    list(APPEND ponderoo_hardening_compile_options -fstack-protector-strong)
    list(APPEND ponderoo_hardening_link_options -fstack-protector-strong)
  endif()

  # Tried on a frame larger than a page, which the flag probes as it grows
  # the stack: x86-64 MinGW-w64's GCC 12 takes the flag, then fails with an
  # internal error on such a frame as it writes its unwind information.
  set(CMAKE_REQUIRED_FLAGS -fstack-clash-protection)
  check_cxx_source_compiles("${ponderoo_large_frame_probe}"
    PONDEROO_HAS_fstack_clash_protection)
  unset(CMAKE_REQUIRED_FLAGS)
  if(PONDEROO_HAS_fstack_clash_protection)
    list(APPEND ponderoo_hardening_compile_options -fstack-clash-protection)
  endif()

  # Control-flow protection marks an ELF program for Intel's CET; Windows
  # reads no such marking.
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF"
      AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    check_cxx_compiler_flag(-fcf-protection PONDEROO_HAS_fcf_protection)
    if(PONDEROO_HAS_fcf_protection)
      list(APPEND ponderoo_hardening_compile_options -fcf-protection)
    endif()
  endif()

  # A printf-style call whose format is not a literal and that has no
  # arguments is an error. The check needs -Wformat, which it refines.
  check_cxx_compiler_flag(-Wformat PONDEROO_HAS_Wformat)
  if(PONDEROO_HAS_Wformat)
    set(CMAKE_REQUIRED_FLAGS -Wformat)
    check_cxx_compiler_flag(-Werror=format-security
      PONDEROO_HAS_Werror_format_security)
    unset(CMAKE_REQUIRED_FLAGS)
    list(APPEND ponderoo_hardening_compile_options -Wformat)
    if(PONDEROO_HAS_Werror_format_security)
      list(APPEND ponderoo_hardening_compile_options -Werror=format-security)
    endif()
  endif()

  # Fortified functions need optimisation to know the sizes they check. They
  # are left to the builder when the builder's flags choose a level of their
  # own, and left out under AddressSanitizer, whose run-time checks strncpy,
  # read and the others but not their fortified forms (__strncpy_chk, ...),
  # which the calls would become.
  if(NOT ponderoo_builder_compile_flags MATCHES "_FORTIFY_SOURCE"
      AND NOT ponderoo_builder_compile_flags MATCHES "-fsanitize=[^ ]*address")
    set(fortify -O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    list(JOIN fortify " " CMAKE_REQUIRED_FLAGS)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${ponderoo_hardening_link_options})
    check_cxx_source_compiles("${ponderoo_hardening_probe}"
      PONDEROO_HAS_FORTIFY_SOURCE)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    set(fortify_kept ${PONDEROO_HAS_FORTIFY_SOURCE})
    ponderoo_keep_if_no_new_dll(fortify_kept ${fortify}
      ${ponderoo_hardening_link_options})
    if(fortify_kept)
      set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
      list(APPEND ponderoo_hardening_compile_options
        "$<${optimised}:-U_FORTIFY_SOURCE>"
        "$<${optimised}:-D_FORTIFY_SOURCE=2>")
    endif()
  endif()

  # A position-independent program can be loaded at a random address. The
  # flags are given here rather than through POSITION_INDEPENDENT_CODE, which
  # would put them after the builder's.
  check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    list(APPEND ponderoo_hardening_compile_options
      ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    list(APPEND ponderoo_hardening_link_options ${CMAKE_CXX_LINK_OPTIONS_PIE})
  endif()

  # A linker that does not know an option may only warn that it ignores it
  # (the PE linker does so with -z), so warnings fail the tries here.
  check_linker_flag(CXX "LINKER:--fatal-warnings" PONDEROO_HAS_FATAL_WARNINGS)
  if(PONDEROO_HAS_FATAL_WARNINGS)
    set(CMAKE_REQUIRED_LINK_OPTIONS "LINKER:--fatal-warnings")
  endif()
  # ELF: the relocated data read-only (RELRO), and every symbol bound at
  # start-up (immediate binding) so that the table of them can be read-only
  # too. PE: the program may be loaded anywhere (ASLR), and its data is never
  # run (DEP).
  foreach(flag "-z,relro" "-z,now" "--dynamicbase" "--nxcompat")
    string(MAKE_C_IDENTIFIER "PONDEROO_HAS_LINKER${flag}" result)
    check_linker_flag(CXX "LINKER:${flag}" ${result})
    if(${result})
      list(APPEND ponderoo_hardening_link_options "LINKER:${flag}")
    endif()
  endforeach()
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

function(ponderoo_harden)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target}
      PRIVATE ${ponderoo_hardening_compile_options})
    target_link_options(${target} PRIVATE ${ponderoo_hardening_link_options})
    if(ponderoo_builder_compile_flags)
      target_compile_options(${target}
        PRIVATE "SHELL:${ponderoo_builder_compile_flags}")
    endif()
    if(ponderoo_builder_link_flags)
      target_link_options(${target}
        PRIVATE "SHELL:${ponderoo_builder_link_flags}")
    endif()
  endforeach()
endfunction()

# The same flags for a program built outside CMake, one line to compile and
# one to link: bench/run builds its limit program with them, so that the
# game is compared with a program hardened alike.
list(TRANSFORM ponderoo_hardening_link_options
  REPLACE "^LINKER:" "${CMAKE_CXX_LINKER_WRAPPER_FLAG}"
  OUTPUT_VARIABLE ponderoo_hardening_driver_link_options)
list(JOIN ponderoo_hardening_compile_options " " compile_line)
list(JOIN ponderoo_hardening_driver_link_options " " link_line)
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/hardening-$<CONFIG>.flags"
  CONTENT "${compile_line}\n${link_line}\n")

# The flags as they apply to this build: an option for some configurations
# only is shown when this build is one of them, or, for a generator of
# several configurations, with the ones it applies to.
if(PONDEROO_HARDENING)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(shown "")
  foreach(option IN LISTS ponderoo_hardening_compile_options)
    if(option MATCHES "^\\$<\\$<CONFIG:([^>]+)>:(.+)>$")
      set(flag "${CMAKE_MATCH_2}")
      string(REPLACE "," ";" configs "${CMAKE_MATCH_1}")
      if(multi_config)
        string(REPLACE ";" ", " configs "${configs}")
        list(APPEND shown "${flag} (in ${configs})")
      elseif(CMAKE_BUILD_TYPE IN_LIST configs)
        list(APPEND shown "${flag}")
      endif()
    else()
      list(APPEND shown "${option}")
    endif()
  endforeach()
  list(JOIN shown " " shown)
  message(STATUS "Hardening: ${shown}; linking: ${link_line}")
endif()
