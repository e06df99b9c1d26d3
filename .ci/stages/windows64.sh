# 64-bit Windows: cross-built with x86-64 MinGW-w64, the suite, the zip and the installer under wine64
packages g++-mingw-w64-x86-64 googletest wine wine64 nsis
wine_prefix
workflow windows64
workflow zip64
workflow installer64
ls -l build/windows64/ponderoo-*-win64.zip build/windows64/ponderoo-*-win64.exe
