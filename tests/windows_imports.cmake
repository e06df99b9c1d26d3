# Checks that the Windows program is a console program for the build's
# processor (Intel 80386, PE32, or x86-64, PE32+) whose import table names
# only DLLs that every Windows has, and that Windows may load it at a random
# address and never runs its data. The functions it
# imports are checked by symbols.cmake.
#
#   cmake -DPROGRAM=<ponderoo.exe> -DOBJDUMP=<the target's objdump>
#         -DBITS=<32 or 64> -P windows_imports.cmake

cmake_minimum_required(VERSION 3.25)

# objdump's report is read for its words.
set(ENV{LC_ALL} C)
unset(ENV{LANGUAGE})

# What a bare Windows brings along. The MinGW run-times (libstdc++-6.dll,
# libgcc_s_*.dll, libwinpthread-1.dll) must be linked in, never imported.
set(system_dlls kernel32.dll msvcrt.dll)

execute_process(
  COMMAND "${OBJDUMP}" -p "${PROGRAM}"
  OUTPUT_VARIABLE headers
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${status}")
endif()

# The image's format and its optional header's magic, for each build.
if(BITS EQUAL 64)
  set(format pei-x86-64)
  set(magic "020b[\t ]+\\(PE32\\+\\)")
  set(magic_name PE32+)
elseif(BITS EQUAL 32)
  set(format pei-i386)
  set(magic "010b[\t ]+\\(PE32\\)")
  set(magic_name PE32)
else()
  message(FATAL_ERROR "BITS is 32 or 64, not \"${BITS}\"")
endif()

set(failures "")
if(NOT headers MATCHES "file format ${format}\n")
  string(APPEND failures "  not a ${format} image\n")
endif()
if(NOT headers MATCHES "\nMagic[\t ]+${magic}\n")
  string(APPEND failures "  not ${magic_name}\n")
endif()
if(NOT headers MATCHES "\nSubsystem[\t ]+00000003[\t ]+\\(Windows CUI\\)\n")
  string(APPEND failures "  not a console program\n")
endif()

# DYNAMIC_BASE (0x0040): the program may be loaded anywhere, so that address
# space layout randomisation moves it. NX_COMPAT (0x0100): it runs with data
# execution prevention.
if(headers MATCHES "\nDllCharacteristics[\t ]+([0-9a-fA-F]+)\n")
  set(dll_characteristics "${CMAKE_MATCH_1}")
  math(EXPR characteristics "0x${dll_characteristics}")
  foreach(flag DYNAMIC_BASE:0x0040 NX_COMPAT:0x0100)
    string(REPLACE ":" ";" flag "${flag}")
    list(GET flag 0 name)
    list(GET flag 1 bit)
    math(EXPR set "${characteristics} & ${bit}")
    if(set EQUAL 0)
      string(APPEND failures "  DllCharacteristics lacks ${name}\n")
    endif()
  endforeach()
else()
  string(APPEND failures "  no DllCharacteristics found\n")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${headers}")
set(imported "")
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  list(APPEND imported "${dll}")
  if(NOT dll IN_LIST system_dlls)
    string(APPEND failures "  imports ${dll}, which Windows does not ship\n")
  endif()
endforeach()
# A program that runs at all reaches Windows through KERNEL32; not finding it
# means the import table was not read.
if(NOT "kernel32.dll" IN_LIST imported)
  string(APPEND failures "  no import of KERNEL32.dll found\n")
endif()

if(failures)
  message(FATAL_ERROR "${PROGRAM}:\n${failures}--- ${OBJDUMP} -p ---\n${headers}")
endif()
message(STATUS "${PROGRAM} imports only: ${imported}; "
  "DllCharacteristics ${dll_characteristics}")
