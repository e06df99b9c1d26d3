# armhf: cross-built, the whole suite under qemu-user
packages $suite_packages g++-arm-linux-gnueabihf qemu-user googletest
workflow armhf
