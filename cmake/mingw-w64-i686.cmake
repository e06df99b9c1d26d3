# Cross-builds for 32-bit Windows with Debian's MinGW-w64 i686 compilers and
# runs the results under Wine.
#
#   cmake --preset windows   (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(mingw_triple i686-w64-mingw32)
# The -posix compilers: the default win32 thread model has no std::mutex,
# which GoogleTest needs.
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A 64-bit time_t, so that the calendar time goes on past January 2038:
# MinGW-w64 gives 32-bit Windows a 32-bit one over msvcrt unless asked, and
# std::time then imports msvcrt's `time`. With this, it calls `_time64`, which
# every msvcrt from Windows XP on has. Set for every file of the build, the
# tests and GoogleTest included, so that all of them agree on the type.
set(CMAKE_C_FLAGS_INIT -D__MINGW_USE_VC2005_COMPAT)
set(CMAKE_CXX_FLAGS_INIT -D__MINGW_USE_VC2005_COMPAT)

# The C++, GCC and thread run-times go into each program, so that it runs on a
# bare Windows that has only its own system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests, and the listing of tests, run the programs built here under Wine.
# Without it the build still works; only the tests cannot run.
find_program(PONDEROO_WINE wine)
if(PONDEROO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PONDEROO_WINE})
endif()
