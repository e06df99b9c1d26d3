# Cross-builds for 32-bit Windows with Debian's MinGW-w64 i686 compilers and
# runs the results under Wine.
#
#   cmake --preset windows   (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake)

set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_triple i686-w64-mingw32)

# A 64-bit time_t, so that the calendar time goes on past January 2038:
# MinGW-w64 gives 32-bit Windows a 32-bit one over msvcrt unless asked, and
# std::time then imports msvcrt's `time`. With this, it calls `_time64`, which
# every msvcrt from Windows XP on has. Set for every file of the build, the
# tests and GoogleTest included, so that all of them agree on the type.
set(CMAKE_C_FLAGS_INIT -D__MINGW_USE_VC2005_COMPAT)
set(CMAKE_CXX_FLAGS_INIT -D__MINGW_USE_VC2005_COMPAT)

include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
