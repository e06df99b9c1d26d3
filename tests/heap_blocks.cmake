# Plays a whole game of the built program under valgrind and checks that the
# only heap blocks the whole process ever had are the C library's standard
# stream buffers and the C++ run-time's emergency exception pool.
#
#   cmake -DVALGRIND=<valgrind> -DPROGRAM=<ponderoo> -DINPUT=<script>
#         -DWORK_DIR=<dir> -P heap_blocks.cmake

file(MAKE_DIRECTORY "${WORK_DIR}")
set(log "${WORK_DIR}/heap_blocks.log")
# With the clean-up at exit turned off every block is still there at the end,
# so valgrind lists each one with the calls that allocated it.
execute_process(
  COMMAND "${VALGRIND}" --run-libc-freeres=no --run-cxx-freeres=no
    --leak-check=full --show-leak-kinds=all --log-file=${log} "${PROGRAM}"
  INPUT_FILE "${INPUT}"
  OUTPUT_QUIET
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the game ended with status ${status}")
endif()

file(STRINGS "${log}" lines)
set(allocations "")
set(stream_buffers 0)
set(exception_pools 0)
set(strangers "")
set(record "")
# Sorts the loss record gathered so far by what allocated its blocks.
macro(close_record)
  if(record)
    if(record_caller MATCHES "_IO_file_doallocate")
      math(EXPR stream_buffers "${stream_buffers} + ${record_blocks}")
    elseif(record_blocks EQUAL 1
        AND record_caller MATCHES "libstdc\\+\\+|eh_alloc|pool"
        AND record MATCHES "_dl_init|_GLOBAL__sub_I|__libc_start_main")
      # Set aside by the run-time's start-up code, for throwing when the heap
      # is exhausted.
      math(EXPR exception_pools "${exception_pools} + 1")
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
  "buffers, ${exception_pools} exception pool)")
math(EXPR listed "${stream_buffers} + ${exception_pools}")
if(strangers)
  message(FATAL_ERROR "heap blocks from elsewhere:\n${strangers}")
endif()
if(stream_buffers GREATER 2)
  message(FATAL_ERROR
    "${stream_buffers} stream buffers, but only standard input and output "
    "should have one")
endif()
if(NOT allocations EQUAL listed)
  message(FATAL_ERROR
    "${allocations} blocks allocated, but only ${listed} still there at exit: "
    "something was allocated and released")
endif()
