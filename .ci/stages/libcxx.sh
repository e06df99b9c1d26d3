# clang on libc++ (GoogleTest built from its sources), the whole suite
packages $suite_packages clang libc++-dev libc++abi-dev googletest
workflow libcxx
