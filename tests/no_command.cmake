# Fails when the program's dynamic symbol table asks for any function that
# runs a command or starts another program.
#
#   cmake -DNM=<nm> -DPROGRAM=<ponderoo> -P no_command.cmake

execute_process(
  COMMAND "${NM}" --dynamic --undefined-only "${PROGRAM}"
  OUTPUT_VARIABLE imports
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${PROGRAM}: ${errors}")
endif()

# Every dynamically linked program on glibc imports its start-up routine; a
# list without it means the symbols were not read at all.
if(NOT imports MATCHES "__libc_start_main")
  message(FATAL_ERROR "no C library imports found in ${PROGRAM}:\n${imports}")
endif()

set(forbidden system popen execl execle execlp execv execve execvp execvpe
  fexecve posix_spawn posix_spawnp)
set(found "")
foreach(name IN LISTS forbidden)
  # nm writes each import as "U name" or "U name@version".
  if(imports MATCHES "U ${name}(@|\n)")
    list(APPEND found ${name})
  endif()
endforeach()
if(found)
  list(JOIN found ", " found)
  message(FATAL_ERROR "${PROGRAM} imports ${found}")
endif()
