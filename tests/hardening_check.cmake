# Fails unless Debian's hardening-check finds the Linux program position
# independent, stack-protected, with read-only relocations and immediate
# binding.
#
#   cmake -DHARDENING_CHECK=<hardening-check> -DPROGRAM=<ponderoo>
#         -P hardening_check.cmake
#
# Its other two checks cannot pass here. Fortify: the program's only
# fortifiable calls (strncpy, read and poll) all have sizes the compiler
# proves safe, so it calls the plain functions rather than the checked ones
# the tool looks for. Control flow: the linker marks a program for CET only
# when every object in it is marked, and the C library's start files are not.

cmake_minimum_required(VERSION 3.25)

# The report is read for its English words, and hardening-check takes them
# from readelf, which answers in the builder's language.
set(ENV{LC_ALL} C)
unset(ENV{LANGUAGE})

# hardening-check fails on any missing feature, the two above included, so
# only its report is read.
execute_process(
  COMMAND "${HARDENING_CHECK}" --verbose "${PROGRAM}"
  OUTPUT_VARIABLE report
  ERROR_VARIABLE errors)

set(failures "")
foreach(feature
    "Position Independent Executable"
    "Stack protected"
    "Read-only relocations"
    "Immediate binding")
  if(NOT report MATCHES "\n ${feature}: yes\n")
    string(APPEND failures "  ${feature}: not yes\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR
    "${PROGRAM}:\n${failures}--- hardening-check ---\n${report}${errors}")
endif()
message(STATUS "${report}")
