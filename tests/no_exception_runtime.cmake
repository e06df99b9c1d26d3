# Fails when the program holds any of the C++ run-time's exception machinery:
# a personality routine, the functions that throw and catch, the unwinder
# that throwing needs, or an emergency pool for exceptions (libstdc++'s, set
# aside on the heap at start-up, or libc++abi's fallback heap).
#
#   cmake -DNM=<nm> -DPROGRAM=<ponderoo> -P no_exception_runtime.cmake

execute_process(
  COMMAND "${NM}" "${PROGRAM}"
  OUTPUT_VARIABLE symbols
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${PROGRAM}: ${errors}")
endif()

# A program whose symbols were stripped, or not read at all, would pass.
if(NOT symbols MATCHES " T main\n")
  message(FATAL_ERROR "no symbol table with main in ${PROGRAM}:\n${symbols}")
endif()

# The names as nm writes them, mangled.
set(forbidden
  "__gxx_personality_[a-z0-9]+"
  "__cxa_(allocate_exception|throw|rethrow|begin_catch|end_catch)"
  "_Unwind_(RaiseException|Resume)"
  "[A-Za-z0-9_]*emergency_pool[A-Za-z0-9_]*"
  "_GLOBAL__sub_I_eh_alloc[.a-z]*"
  "[A-Za-z0-9_]*malloc_with_fallback[A-Za-z0-9_]*")
set(found "")
foreach(pattern IN LISTS forbidden)
  # Each symbol is the last word of its line: "<address> T name" or
  # "U name@version".
  string(REGEX MATCHALL " (${pattern})(@[^\n]*)?\n" matches "${symbols}")
  foreach(match IN LISTS matches)
    string(STRIP "${match}" match)
    list(APPEND found "${match}")
  endforeach()
endforeach()
if(found)
  list(REMOVE_DUPLICATES found)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR
    "${PROGRAM} holds the C++ run-time's exception machinery:\n  ${found}")
endif()
