# What the MinGW-w64 toolchain files share: Debian's compilers for the
# target's triple, mingw_triple, set before this is included, and Wine to run
# the results.

set(CMAKE_SYSTEM_NAME Windows)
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

# The C++, GCC and thread run-times go into each program, so that it runs on a
# bare Windows that has only its own system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests, and the listing of tests, run the programs built here under Wine
# (Debian's wine starts wine64 for a 64-bit program). Without it the build
# still works; only the tests cannot run.
find_program(PONDEROO_WINE wine)
if(PONDEROO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PONDEROO_WINE})
endif()
