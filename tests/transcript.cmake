# Makes the golden transcript again and compares it with the one checked in
# under tests/transcript, so that a change to what the game writes shows
# there, and is made there by the transcript target.
#
#   cmake -DMAKER=<ponderoo_make_transcript> [-DEMULATOR=<runner>]
#         -DTRANSCRIPT_DIR=<tests/transcript> -DWORK_DIR=<dir> -P transcript.cmake

file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(
  COMMAND ${EMULATOR} "${MAKER}" "${WORK_DIR}/whole_game.in"
    "${WORK_DIR}/whole_game.out"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the transcript's maker ended with status ${status}")
endif()
foreach(file whole_game.in whole_game.out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files
      "${TRANSCRIPT_DIR}/${file}" "${WORK_DIR}/${file}"
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR
      "${TRANSCRIPT_DIR}/${file} is not what the game makes now "
      "(${WORK_DIR}/${file}). If the game's change is meant, make the "
      "transcript again with the build's transcript target.")
  endif()
endforeach()
