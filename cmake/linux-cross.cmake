# The part the Linux cross builds share: Debian's cross compilers for
# `linux_triple`, the target's libraries under /usr/<triple>, and qemu-user to
# run what is built. Included by the toolchain file of each target, which sets
# `linux_triple` and `qemu_program` first.

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${linux_triple}-gcc)
set(CMAKE_CXX_COMPILER ${linux_triple}-g++)

set(linux_sysroot /usr/${linux_triple})
set(CMAKE_FIND_ROOT_PATH ${linux_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests, and the listing of tests, run the programs built here under
# qemu-user, which loads the target's dynamic loader and C library from the
# cross compilers' directory. Without it the build still works; only the
# tests cannot run.
find_program(PONDEROO_QEMU ${qemu_program})
if(PONDEROO_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PONDEROO_QEMU} -L ${linux_sysroot})
endif()
