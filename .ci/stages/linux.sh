# Linux build by g++ and the whole suite
packages $suite_packages
workflow default
