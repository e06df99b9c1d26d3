# Builds the Windows zip with CPack from the build tree and unpacks it, then
# checks that it holds exactly its folder with the program and the notes, and
# that the notes are the README and the licence with CR LF line ends, which
# Notepad needs to show them as lines.
#
#   cmake -DCPACK=<cpack> -DBUILD_DIR=<build tree> -DCONFIG=<configuration>
#         -DFOLDER=<the zip's folder> -DSOURCE_DIR=<source tree>
#         -DWORK_DIR=<dir> -P zip.cmake
#
# The program is unpacked to <WORK_DIR>/unpacked/<FOLDER>/ponderoo.exe, for
# the tests that run it.

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
execute_process(
  COMMAND "${CPACK}" -G ZIP -C "${CONFIG}"
    --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log
  RESULT_VARIABLE status)
set(zip "${WORK_DIR}/${FOLDER}.zip")
if(NOT status EQUAL 0 OR NOT EXISTS "${zip}")
  message(FATAL_ERROR "cpack did not make ${zip}:\n${log}")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar tf "${zip}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list ${zip}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(SORT listing)
set(expected
  "${FOLDER}/LICENSE.txt" "${FOLDER}/README.txt" "${FOLDER}/ponderoo.exe")
set(failures "")
if(NOT listing STREQUAL expected)
  list(JOIN listing "\n    " listing)
  list(JOIN expected "\n    " expected)
  string(APPEND failures
    "  holds\n    ${listing}\n  expected\n    ${expected}\n")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}"
  WORKING_DIRECTORY "${WORK_DIR}/unpacked"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zip}")
endif()

foreach(pair README.md:README.txt LICENSE:LICENSE.txt)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 note)
  set(note_file "${WORK_DIR}/unpacked/${FOLDER}/${note}")
  if(NOT EXISTS "${note_file}")
    continue()
  endif()
  # Read as bytes: every LF must follow a CR, and no CR stand alone.
  file(READ "${note_file}" bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  string(REPLACE "0d 0a " "" bare "${bytes}")
  if(bare MATCHES "(^| )0[ad] ")
    string(APPEND failures "  ${note} has a line end that is not CR LF\n")
  endif()
  string(REPLACE "0d 0a " "0a " unix_bytes "${bytes}")
  file(READ "${SOURCE_DIR}/${source}" source_bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " source_bytes "${source_bytes}")
  if(NOT unix_bytes STREQUAL source_bytes)
    string(APPEND failures "  ${note} is not the text of ${source}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${zip}:\n${failures}")
endif()
message(STATUS "${zip} holds ${expected}, the notes with CR LF line ends")
