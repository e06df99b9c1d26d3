# arm64: cross-built, the whole suite under qemu-user
packages $suite_packages g++-aarch64-linux-gnu qemu-user googletest
workflow arm64
