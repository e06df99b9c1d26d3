# clang on libstdc++, the whole suite
packages $suite_packages clang
workflow clang
