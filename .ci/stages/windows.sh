# 32-bit Windows: cross-built with MinGW-w64, the suite, the zip and the installer under Wine
dpkg --add-architecture i386
apt-get update >/dev/null
packages g++-mingw-w64-i686 googletest wine wine32:i386 wine64 nsis
wine_prefix
workflow windows
workflow installer
ls -l build/windows/ponderoo-*-win32.exe
