# Plays the built program with its standard input from a file and checks what
# it writes and the status it ends with. The texts it expects come from the
# golden transcript (tests/transcript), whose game the whole_game case plays:
# byte for byte when FAKETIME_LIBRARY (libfaketime) can stop the program's
# clock at the transcript's second, and otherwise by its shape.
#
#   cmake -DPROGRAM=<ponderoo> [-DEMULATOR=<runner>] [-DWINDOWS=1]
#         [-DFAKETIME_LIBRARY=<libfaketime.so.1>]
#         -DCASE=<name> -DWORK_DIR=<dir> -P e2e.cmake
#
# WINDOWS says the program is the Windows build, run under Wine: its line
# breaks come out as CR LF and its pauses are the command interpreter's.

set(transcript_dir "${CMAKE_CURRENT_LIST_DIR}/transcript")
file(READ "${transcript_dir}/whole_game.out" transcript)
file(READ "${transcript_dir}/whole_game.in" transcript_input)
# The second the transcript's game starts at (the tests' kTestSeed).
set(transcript_time "2025-12-22 00:00:00")
set(pause_mark "[pause]\n")

# The transcript opens with the title and the menu, which end at its first
# colon; then the error for its bad menu key, up to the line that is a colon
# alone; then the instructions and the game start, each closed by a pause.
string(FIND "${transcript}" ":" at)
math(EXPR at "${at} + 1")
string(SUBSTRING "${transcript}" 0 ${at} title_and_menu)
string(SUBSTRING "${transcript}" ${at} -1 rest)
string(FIND "${rest}" "\n:" at)
math(EXPR at "${at} + 2")
string(SUBSTRING "${rest}" 0 ${at} menu_error)
string(FIND "${transcript}" "${pause_mark}" at)
string(LENGTH "${pause_mark}" mark_length)
math(EXPR at "${at} + ${mark_length}")
string(SUBSTRING "${transcript}" ${at} -1 rest)
string(FIND "${rest}" "${pause_mark}" at)
string(SUBSTRING "${rest}" 0 ${at} game_start)
if(WINDOWS)
  # Wine's command interpreter writes no line break after its prompt.
  set(pause_prompt "Press any key to continue... ")
endif()

if(CASE STREQUAL "quit")
  set(input "q\n")
  set(expected_status 0)
elseif(CASE STREQUAL "end_of_input_at_menu")
  set(input "")
  set(expected_status 0)
elseif(CASE STREQUAL "end_of_input_mid_game")
  set(input "x\np\na\nb\n")
  set(expected_status 1)
elseif(CASE STREQUAL "whole_game")
  set(input "${transcript_input}")
  set(expected_status 0)
else()
  message(FATAL_ERROR "unknown case '${CASE}'")
endif()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(input_file "${WORK_DIR}/e2e_${CASE}.in")
set(output_file "${WORK_DIR}/e2e_${CASE}.out")
file(WRITE "${input_file}" "${input}")
set(exact FALSE)
if(CASE STREQUAL "whole_game" AND NOT WINDOWS AND FAKETIME_LIBRARY)
  set(exact TRUE)
  set(ENV{LD_PRELOAD} "${FAKETIME_LIBRARY}")
  set(ENV{FAKETIME} "${transcript_time}")
  set(ENV{TZ} UTC)
endif()
execute_process(
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/bounded_output.sh"
    ${EMULATOR} "${PROGRAM}"
  INPUT_FILE "${input_file}"
  OUTPUT_FILE "${output_file}"
  RESULT_VARIABLE status)

set(failures "")
function(fail message)
  set(failures "${failures}  ${message}\n" PARENT_SCOPE)
endfunction()

# CMake reads a file as text with the CR of each CR LF dropped, so the line
# ends are checked on the bytes first; once they show no other CR, that text
# is the output with its line ends normalised to LF.
file(READ "${output_file}" output_bytes HEX)
string(REGEX REPLACE "(..)" "\\1 " output_bytes "${output_bytes}")
if(WINDOWS)
  string(REPLACE "0d 0a " "" output_bytes "${output_bytes}")
  if(output_bytes MATCHES "(^| )0[ad] ")
    fail("a line break not written as CR LF")
  endif()
elseif(output_bytes MATCHES "(^| )0d ")
  fail("a carriage return in the output")
endif()
file(READ "${output_file}" output)

# Elsewhere the prompt is the console's: what the program wrote where the
# transcript has its first pause, which no clock changes.
if(NOT WINDOWS)
  string(FIND "${transcript}" "${pause_mark}" before_pause)
  string(SUBSTRING "${transcript}" 0 ${before_pause} until_pause)
  string(FIND "${output}" "${game_start}" after_pause)
  string(LENGTH "${output}" output_length)
  if(after_pause GREATER before_pause AND output_length GREATER before_pause)
    string(SUBSTRING "${output}" 0 ${before_pause} opening)
    math(EXPR prompt_length "${after_pause} - ${before_pause}")
    string(SUBSTRING "${output}" ${before_pause} ${prompt_length} pause_prompt)
  endif()
  if(NOT opening STREQUAL until_pause OR pause_prompt STREQUAL "")
    # A game that ended before its first pause: a pause is never a blank.
    set(pause_prompt "(no pause seen)")
  endif()
endif()

# Counts the times `text` occurs in the output.
function(count_in_output text result)
  string(LENGTH "${output}" whole)
  string(REPLACE "${text}" "" rest "${output}")
  string(LENGTH "${rest}" left)
  string(LENGTH "${text}" one)
  math(EXPR times "(${whole} - ${left}) / ${one}")
  set(${result} ${times} PARENT_SCOPE)
endfunction()

if(NOT status STREQUAL expected_status)
  fail("exit status ${status}, expected ${expected_status}")
endif()
string(LENGTH "${title_and_menu}" menu_length)
string(SUBSTRING "${output}" 0 ${menu_length} opening)
if(NOT opening STREQUAL title_and_menu)
  fail("the output does not open with the title and menu")
endif()
count_in_output("QUESTION #" questions)
count_in_output("${pause_prompt}" pauses)

if(CASE STREQUAL "quit")
  if(NOT output STREQUAL title_and_menu)
    fail("Q wrote more than the title and menu")
  endif()
elseif(CASE STREQUAL "end_of_input_at_menu")
  if(NOT output STREQUAL "${title_and_menu}\n")
    fail("end of input at the menu wrote more than one line break")
  endif()
elseif(CASE STREQUAL "end_of_input_mid_game")
  string(FIND "${output}" "${title_and_menu}${menu_error}${game_start}${pause_prompt}" at)
  if(NOT at EQUAL 0)
    fail("the bad choice was not answered once with the error before the game start")
  endif()
  if(NOT questions EQUAL 3)
    fail("${questions} questions shown, expected 3")
  endif()
  if(NOT pauses EQUAL 1)
    fail("${pauses} pauses, expected 1")
  endif()
  if(NOT output MATCHES "Which one is it[?]\n: \n$")
    fail("the run did not end at the third answer prompt with one line break")
  endif()
elseif(CASE STREQUAL "whole_game")
  if(NOT questions EQUAL 20)
    fail("${questions} questions shown, expected 20")
  endif()
  if(NOT pauses EQUAL 3)
    fail("${pauses} pauses, expected 3")
  endif()
  count_in_output(" points!!! \n\n\n" feedback_lines)
  if(NOT feedback_lines EQUAL 20)
    fail("${feedback_lines} feedback lines, expected 20")
  endif()
  string(LENGTH "${output}" output_length)
  string(LENGTH "${pause_prompt}" prompt_length)
  math(EXPR prompt_start "${output_length} - ${prompt_length}")
  if(prompt_start LESS 0)
    set(prompt_start 0)
  endif()
  string(SUBSTRING "${output}" 0 ${prompt_start} before_pause)
  string(SUBSTRING "${output}" ${prompt_start} -1 ending)
  if(NOT ending STREQUAL pause_prompt)
    fail("the run did not end with the closing pause")
  endif()
  if(NOT before_pause MATCHES "\n\n\n[^\n]*You scored a total of [0-9]+ [^\n]+$")
    fail("the closing pause does not follow the rating on its line")
  endif()
  if(exact)
    string(REPLACE "${pause_mark}" "${pause_prompt}" expected "${transcript}")
    if(NOT output STREQUAL expected)
      fail("the game at the transcript's second is not the transcript, ${transcript_dir}/whole_game.out, with its pauses' prompts")
    endif()
  endif()
endif()

if(failures)
  message(FATAL_ERROR "e2e ${CASE}:\n${failures}--- output ---\n${output}")
endif()
