# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
packages $suite_packages clang libclang-rt-14-dev
workflow sanitize
