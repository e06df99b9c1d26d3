# Cross-builds for 32-bit Arm Linux with the hard-float ABI (armhf) with
# Debian's arm-linux-gnueabihf compilers and runs the results under qemu-user.
#
#   cmake --preset armhf   (or -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake)

set(CMAKE_SYSTEM_PROCESSOR arm)
set(linux_triple arm-linux-gnueabihf)
set(qemu_program qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
