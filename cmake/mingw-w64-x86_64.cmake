# Cross-builds for 64-bit Windows with Debian's MinGW-w64 x86-64 compilers
# and runs the results under Wine's 64-bit loader.
#
#   cmake --preset windows64   (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)

# 64-bit Windows has a 64-bit time_t of its own.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triple x86_64-w64-mingw32)

include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
