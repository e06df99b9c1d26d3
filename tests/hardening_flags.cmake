# Compiles a function whose stack frame is larger than a page with the
# build's compiler and the hardening flags that the configure chose: a flag
# that the compiler takes on a small program may still fail on such a frame
# (x86-64 MinGW-w64's GCC 12 stops with an internal error on one under
# -fstack-clash-protection), and the game and its tests have such frames.
#
#   cmake -DCOMPILER=<c++ compiler> -DFLAGS_FILE=<hardening-<config>.flags>
#         -DWORK_DIR=<dir> -P hardening_flags.cmake

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${FLAGS_FILE}" lines)
list(GET lines 0 compile_line)
separate_arguments(compile_flags UNIX_COMMAND "${compile_line}")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/large_frame_probe.cmake)
file(WRITE "${WORK_DIR}/large_frame.cpp" "${ponderoo_large_frame_probe}")
execute_process(
  COMMAND "${COMPILER}" ${compile_flags} -c large_frame.cpp -o large_frame.o
  WORKING_DIRECTORY "${WORK_DIR}"
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR
    "${COMPILER} ${compile_line} fails on a large frame:\n${log}")
endif()
message(STATUS "${COMPILER} compiles a large frame with: ${compile_line}")
