# Static analysis and formatting of every source
# The Windows and the page's sources are read with their builds' compile
# commands: MinGW-w64 and GoogleTest's sources, and Emscripten.
packages clang clang-tidy clang-format cppcheck libgtest-dev \
  g++-mingw-w64-i686 googletest emscripten
sh .ci/lint
