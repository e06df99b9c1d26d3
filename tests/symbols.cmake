# Checks the functions that the program imports, and the symbols it holds,
# against lists of names: a name in FORBIDDEN_IMPORTS must not be imported, a
# name in REQUIRED_IMPORTS must be, and no symbol of the program may match a
# pattern of FORBIDDEN_SYMBOLS.
#
#   cmake -DPROGRAM=<program> -DNM=<nm> [-DOBJDUMP=<objdump>]
#         [-DFORBIDDEN_IMPORTS=<names>] [-DREQUIRED_IMPORTS=<names>]
#         [-DFORBIDDEN_SYMBOLS=<regular expressions>] -P symbols.cmake
#
# With OBJDUMP the program is a Windows one, whose imports objdump lists from
# its import table; an ELF program's are the undefined symbols that nm reads
# from its dynamic symbol table.

cmake_minimum_required(VERSION 3.25)

# The tools' reports are read for their words.
set(ENV{LC_ALL} C)
unset(ENV{LANGUAGE})

function(run_tool result)
  execute_process(
    COMMAND ${ARGN} "${PROGRAM}"
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} ${PROGRAM} failed: ${errors}")
  endif()
  set(${result} "${output}" PARENT_SCOPE)
endfunction()

set(imports "")
if(OBJDUMP)
  # Each imported function is listed as "<address> <hint> <name>".
  run_tool(headers "${OBJDUMP}" -p)
  string(REGEX MATCHALL "\n\t[0-9a-f]+\t +[0-9]+  [A-Za-z0-9_@]+" lines
    "${headers}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.*  " "" name "${line}")
    list(APPEND imports "${name}")
  endforeach()
else()
  # nm writes each import as "U name" or "U name@version".
  run_tool(dynamic "${NM}" --dynamic --undefined-only)
  string(REGEX MATCHALL "U [^@\n]+" lines "${dynamic}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^U " "" name "${line}")
    list(APPEND imports "${name}")
  endforeach()
endif()
# Every program imports something from its C library; none at all means the
# imports were not read.
if(NOT imports)
  message(FATAL_ERROR "no imports found in ${PROGRAM}")
endif()

set(failures "")
foreach(name IN LISTS FORBIDDEN_IMPORTS)
  if(name IN_LIST imports)
    string(APPEND failures "  imports ${name}\n")
  endif()
endforeach()
foreach(name IN LISTS REQUIRED_IMPORTS)
  if(NOT name IN_LIST imports)
    string(APPEND failures "  does not import ${name}\n")
  endif()
endforeach()

if(FORBIDDEN_SYMBOLS)
  run_tool(symbols "${NM}")
  # A program whose symbols were stripped, or not read at all, would pass.
  if(NOT symbols MATCHES " T _?main\n")
    message(FATAL_ERROR "no symbol table with main in ${PROGRAM}:\n${symbols}")
  endif()
  # Each symbol is the last word of its line: "<address> T name" or
  # "U name@version". 32-bit Windows prefixes C names with an underscore.
  foreach(pattern IN LISTS FORBIDDEN_SYMBOLS)
    string(REGEX MATCHALL " _?(${pattern})(@[^\n]*)?\n" matches "${symbols}")
    foreach(match IN LISTS matches)
      string(STRIP "${match}" match)
      string(APPEND failures "  holds ${match}\n")
    endforeach()
  endforeach()
endif()

if(failures)
  list(JOIN imports " " imports)
  message(FATAL_ERROR "${PROGRAM}:\n${failures}--- imports ---\n${imports}")
endif()
list(LENGTH imports count)
message(STATUS "${PROGRAM}: ${count} imports, none forbidden, "
  "all required ones present")
