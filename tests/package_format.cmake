# Builds a package with one CPack generator from the build tree and checks
# that the file it makes is of that generator's format, by its first bytes:
# a step of another generator's, run on it, would have made it something
# else (the zip, or a .deb, under the package's name).
#
#   cmake -DCPACK=<cpack> -DBUILD_DIR=<build tree> -DCONFIG=<configuration>
#         -DGENERATOR=<generator> -DFILE=<the package's file name>
#         -DMAGIC=<its first bytes, in hex> -DWORK_DIR=<dir>
#         -P package_format.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND "${CPACK}" -G "${GENERATOR}" -C "${CONFIG}"
    --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log
  RESULT_VARIABLE status)
set(package "${WORK_DIR}/${FILE}")
if(NOT status EQUAL 0 OR NOT EXISTS "${package}")
  message(FATAL_ERROR "cpack -G ${GENERATOR} did not make ${package}:\n${log}")
endif()
string(LENGTH "${MAGIC}" length)
math(EXPR bytes "${length} / 2")
file(READ "${package}" start LIMIT ${bytes} HEX)
if(NOT start STREQUAL MAGIC)
  message(FATAL_ERROR
    "${package} starts with ${start}, not ${GENERATOR}'s ${MAGIC}")
endif()
file(SIZE "${package}" size)
message(STATUS "cpack -G ${GENERATOR} made ${FILE}, ${size} bytes")
