# Plays a whole game of the built program under valgrind and checks that the
# only heap block the whole process ever had is the C library's buffer for
# standard output: the game reads its input into a buffer of its own, never
# through standard input's stream. The program is built without exceptions, so the C++
# run-time sets aside no emergency pool for them either.
#
#   cmake -DVALGRIND=<valgrind> -DPROGRAM=<ponderoo> -DINPUT=<script>
#         -DWORK_DIR=<dir> -P heap_blocks.cmake

file(MAKE_DIRECTORY "${WORK_DIR}")
# A builder may preload a library into every program (libfaketime, to move
# the clock), whose own heap blocks are none of the game's: the game runs
# without it.
unset(ENV{LD_PRELOAD})
set(log "${WORK_DIR}/heap_blocks.log")
# With the clean-up at exit turned off every block is still there at the end,
# so valgrind lists each one with the calls that allocated it.
execute_process(
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/bounded_output.sh"
    "${VALGRIND}" --run-libc-freeres=no --run-cxx-freeres=no
    --leak-check=full --show-leak-kinds=all --log-file=${log} "${PROGRAM}"
  INPUT_FILE "${INPUT}"
  OUTPUT_FILE "${WORK_DIR}/heap_blocks.out"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the game ended with status ${status}")
endif()

file(STRINGS "${log}" lines)
set(allocations "")
set(stream_buffers 0)
set(strangers "")
set(record "")
# Sorts the loss record gathered so far by what allocated its blocks.
macro(close_record)
  if(record)
    if(record_caller MATCHES "_IO_file_doallocate")
      math(EXPR stream_buffers "${stream_buffers} + ${record_blocks}")
    else()
      string(APPEND strangers "${record}\n")
    endif()
  endif()
  set(record "")
  set(record_caller "")
endmacro()

foreach(line IN LISTS lines)
  string(REGEX REPLACE "^==[0-9]+== ?" "" line "${line}")
  if(line MATCHES "total heap usage: ([0-9,]+) allocs")
    string(REPLACE "," "" allocations "${CMAKE_MATCH_1}")
  elseif(line MATCHES "bytes in ([0-9,]+) blocks are .* in loss record")
    close_record()
    string(REPLACE "," "" record_blocks "${CMAKE_MATCH_1}")
    set(record "${line}")
  elseif(record AND line MATCHES "^ +(at|by) ")
    string(APPEND record "\n${line}")
    if(NOT record_caller AND line MATCHES "^ +by ")
      set(record_caller "${line}")
    endif()
  else()
    close_record()
  endif()
endforeach()
close_record()

if(allocations STREQUAL "")
  message(FATAL_ERROR "valgrind gave no heap summary:\n${lines}")
endif()
message(STATUS "heap blocks: ${allocations} (${stream_buffers} stream "
  "buffers)")
if(strangers)
  message(FATAL_ERROR "heap blocks from elsewhere:\n${strangers}")
endif()
if(stream_buffers GREATER 1)
  message(FATAL_ERROR
    "${stream_buffers} stream buffers, but only standard output should have "
    "one")
endif()
if(NOT allocations EQUAL stream_buffers)
  message(FATAL_ERROR
    "${allocations} blocks allocated, but only ${stream_buffers} still there "
    "at exit: "
    "something was allocated and released")
endif()
