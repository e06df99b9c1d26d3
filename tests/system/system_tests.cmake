# The system tests: pytest modules in tests/system that run the built
# program, its packages and its installers, and the tools that judge them.
# Each registration goes through ponderoo_system_test(), which gives every
# entry its time limit, labels and skip mapping; the output bound is applied
# to the whole pytest run by conftest.py. What a test knows of this build it
# reads from a file of facts written here (ponderoo_build_fact()).

# --- A Python that has pytest. The first python3 on PATH may be one of the
# user's own without it (pyenv's); the system's usually has it.
function(ponderoo_python_has_pytest result candidate)
  execute_process(COMMAND "${candidate}" -c "import pytest"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
find_program(PONDEROO_PYTHON NAMES python3 python
  PATHS /usr/bin /usr/local/bin
  VALIDATOR ponderoo_python_has_pytest
  DOC "A Python that can import pytest, for the system tests")
set(python_works TRUE)
if(PONDEROO_PYTHON)
  # One named by hand is not looked for, but must do as well.
  ponderoo_python_has_pytest(python_works "${PONDEROO_PYTHON}")
endif()
if(NOT PONDEROO_PYTHON OR NOT python_works)
  if(PONDEROO_PYTHON)
    set(found "${PONDEROO_PYTHON} cannot import it")
  else()
    set(found "none was found")
  endif()
  message(FATAL_ERROR
    "The system tests need a Python with pytest, and ${found} "
    "(on Debian: apt-get install python3-pytest python3-pefile). "
    "Name one with -DPONDEROO_PYTHON=<python>, or configure with "
    "-DBUILD_TESTING=OFF to build the game alone.")
endif()
message(STATUS "System tests: ${PONDEROO_PYTHON}")

# --- The build's facts, as JSON.
#
# ponderoo_build_fact(<key> <value>)
# ponderoo_build_fact(<key> LIST <item>...)
# ponderoo_build_fact(<key> BOOL <condition>)
#
# adds a key to the facts that the tests read (the build_facts fixture): a
# string, a list of strings or true/false. Values may hold generator
# expressions. The file is written once every directory has added its own.
function(ponderoo_json_string result value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  set(${result} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(ponderoo_build_fact key)
  if(ARGC GREATER 1 AND ARGV1 STREQUAL "LIST")
    set(items "")
    foreach(item IN LISTS ARGN)
      if(NOT item STREQUAL "LIST")
        ponderoo_json_string(item "${item}")
        list(APPEND items "${item}")
      endif()
    endforeach()
    list(JOIN items ", " items)
    set(json "[${items}]")
  elseif(ARGC EQUAL 3 AND ARGV1 STREQUAL "BOOL")
    if(ARGV2)
      set(json true)
    else()
      set(json false)
    endif()
  elseif(ARGC EQUAL 2)
    ponderoo_json_string(json "${ARGV1}")
  else()
    message(FATAL_ERROR "ponderoo_build_fact(${key} ${ARGN}): one value, "
      "LIST <items> or BOOL <condition>")
  endif()
  ponderoo_json_string(key_json "${key}")
  # A list of members would split at the semicolons inside them.
  string(REPLACE ";" "$<SEMICOLON>" member "  ${key_json}: ${json}")
  set_property(GLOBAL APPEND_STRING PROPERTY PONDEROO_BUILD_FACTS
    ",\n${member}")
endfunction()

set(PONDEROO_BUILD_FACTS_FILE
  "${PROJECT_BINARY_DIR}/tests/system/build-facts-$<CONFIG>.json")

# Called at the end of the top directory, whose scope knows none of this
# one's variables.
function(ponderoo_write_build_facts)
  get_property(members GLOBAL PROPERTY PONDEROO_BUILD_FACTS)
  string(SUBSTRING "${members}" 1 -1 members)
  file(GENERATE
    OUTPUT "${PROJECT_BINARY_DIR}/tests/system/build-facts-$<CONFIG>.json"
    CONTENT "{${members}\n}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL ponderoo_write_build_facts)

# --- Time limits. A system test runs a few programs for a few seconds each;
# the limit stops one that hangs long before CTest's own default. A cross
# build's programs start under an emulator (qemu-user, Wine), which starts
# each one slowly, so its tests get the most a native one may have.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(PONDEROO_SYSTEM_TEST_TIMEOUT 300)
  # Each program a test runs, as long as the whole test.
  set(program_timeout 240)
else()
  set(PONDEROO_SYSTEM_TEST_TIMEOUT 60)
  set(program_timeout 30)
endif()

# The facts that every test may use.
ponderoo_build_fact(source_dir "${PROJECT_SOURCE_DIR}")
ponderoo_build_fact(binary_dir "${PROJECT_BINARY_DIR}")
ponderoo_build_fact(config "$<CONFIG>")
ponderoo_build_fact(version "${PROJECT_VERSION}")
ponderoo_build_fact(system_name "${CMAKE_SYSTEM_NAME}")
ponderoo_build_fact(system_processor "${CMAKE_SYSTEM_PROCESSOR}")
ponderoo_build_fact(pointer_size "${CMAKE_SIZEOF_VOID_P}")
ponderoo_build_fact(windows BOOL "${WIN32}")
ponderoo_build_fact(crosscompiling BOOL "${CMAKE_CROSSCOMPILING}")
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  ponderoo_build_fact(sanitized BOOL TRUE)
else()
  ponderoo_build_fact(sanitized BOOL FALSE)
endif()
ponderoo_build_fact(program "$<TARGET_FILE:ponderoo>")
ponderoo_build_fact(emulator LIST ${CMAKE_CROSSCOMPILING_EMULATOR})
ponderoo_build_fact(program_timeout "${program_timeout}")
ponderoo_build_fact(game_texts_program "$<TARGET_FILE:ponderoo_game_texts>")
ponderoo_build_fact(cmake "${CMAKE_COMMAND}")
ponderoo_build_fact(cpack "${CMAKE_CPACK_COMMAND}")
ponderoo_build_fact(compiler "${CMAKE_CXX_COMPILER}")
ponderoo_build_fact(compiler_id "${CMAKE_CXX_COMPILER_ID}")
ponderoo_build_fact(nm "${CMAKE_NM}")
ponderoo_build_fact(objdump "${CMAKE_OBJDUMP}")
ponderoo_build_fact(install_prefix "${CMAKE_INSTALL_PREFIX}")
foreach(dir BINDIR DATADIR MANDIR DOCDIR)
  string(TOLOWER "${dir}" key)
  ponderoo_build_fact(install_${key} "${CMAKE_INSTALL_${dir}}")
  ponderoo_build_fact(install_full_${key} "${CMAKE_INSTALL_FULL_${dir}}")
endforeach()
# Windows has no games' directory: the program is at the prefix's top.
if(DEFINED PONDEROO_INSTALL_GAMESDIR)
  ponderoo_build_fact(install_gamesdir "${PONDEROO_INSTALL_GAMESDIR}")
  cmake_path(ABSOLUTE_PATH PONDEROO_INSTALL_GAMESDIR
    BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE games_dir)
  ponderoo_build_fact(install_full_gamesdir "${games_dir}")
endif()
# The flags the program's code was compiled and linked with, in the order
# the compiler sees them: CMake's, then the project's own and the hardening,
# then the builder's, which win where they disagree. Items that CMake passes
# to the shell as they stand are written "SHELL:<flags>".
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
ponderoo_build_fact(compile_flags
  "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} $<JOIN:$<TARGET_PROPERTY:ponderoo,COMPILE_OPTIONS>, >")
ponderoo_build_fact(link_flags
  "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${build_type}} $<JOIN:$<TARGET_PROPERTY:ponderoo,LINK_OPTIONS>, >")
ponderoo_build_fact(hardening_flags_file
  "${PROJECT_BINARY_DIR}/hardening-$<CONFIG>.flags")

# --- Registration.
#
# ponderoo_system_test(<name> MODULE <file> [CASES <id>...] [HOST]
#                      [LABELS <label>...] [NEEDS <tool> <path>]
#                      [TIMEOUT <seconds>] [PROPERTIES <property> <value>...])
#
# adds tests/system/<file> to CTest: one entry <name> for the whole module,
# or with CASES one entry <name>.<id> for each id, running the module's
# test_<id> or its parametrized cases of that id. A test that NEEDS a tool
# which was not found at <path> is reported as skipped, as is one that pytest
# skips; one that selects no case fails. TIMEOUT is each entry's limit (at
# most 300 s natively). Every entry is labelled system, and in a cross build
# with its emulator's name (wine, qemu), unless it is a HOST test, which runs
# none of the target's programs.
if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
  set(ponderoo_emulator_label wine)
elseif(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "qemu")
  set(ponderoo_emulator_label qemu)
else()
  set(ponderoo_emulator_label "")
endif()

function(ponderoo_system_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "HOST" "MODULE;TIMEOUT"
    "CASES;LABELS;NEEDS;PROPERTIES")
  if(NOT arg_MODULE OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ponderoo_system_test(${name}): "
      "MODULE <file> is needed; unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT ${PONDEROO_SYSTEM_TEST_TIMEOUT})
  endif()
  set(missing "")
  if(arg_NEEDS)
    list(GET arg_NEEDS 0 tool)
    list(LENGTH arg_NEEDS count)
    set(path "")
    if(count GREATER 1)
      list(GET arg_NEEDS 1 path)
    endif()
    if(NOT path OR NOT EXISTS "${path}")
      set(missing "--missing-tool=${tool}")
    endif()
  endif()
  set(command "${PONDEROO_PYTHON}" -m pytest
    "${PROJECT_SOURCE_DIR}/tests/system/${arg_MODULE}"
    "--build-facts=${PONDEROO_BUILD_FACTS_FILE}" ${missing})
  if(arg_CASES)
    set(entries "")
    foreach(case IN LISTS arg_CASES)
      add_test(NAME ${name}.${case} COMMAND ${command} "--case=${case}")
      list(APPEND entries ${name}.${case})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${command})
    set(entries ${name})
  endif()
  # pytest leaves no cache and no compiled modules in the source tree.
  set(labels system ${arg_LABELS})
  if(NOT arg_HOST)
    list(APPEND labels ${ponderoo_emulator_label})
  endif()
  set_tests_properties(${entries} PROPERTIES
    TIMEOUT ${arg_TIMEOUT}
    SKIP_RETURN_CODE 77
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1"
    LABELS "${labels}"
    ${arg_PROPERTIES})
endfunction()
