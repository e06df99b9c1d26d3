# Installs the build under each of a few prefixes, staged with DESTDIR, and
# checks the desktop's menu entry there: that it starts the installed program
# in a terminal, that its icon is installed in the hicolor theme in every
# size, and that desktop-file-validate finds nothing in it.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch>
#         [-DDESKTOP_FILE_VALIDATE=<desktop-file-validate>] -P desktop_entry.cmake
#
# Without desktop-file-validate the other checks run, and then the test says
# it is skipped, and why.

cmake_minimum_required(VERSION 3.25)

set(prefixes
  /usr        # the Debian package's
  /usr/local  # an install from source
  "/opt/Ponderoo games")  # a blank in the path: the command is quoted
set(icon_sizes 16 32 48 256)

file(REMOVE_RECURSE "${WORK_DIR}")
set(failures "")
set(case 0)
foreach(prefix IN LISTS prefixes)
  math(EXPR case "${case} + 1")
  set(stage "${WORK_DIR}/${case}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
      "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "installing under ${prefix} failed:\n${output}")
  endif()
  set(root "${stage}${prefix}")
  set(entry "${root}/share/applications/ponderoo.desktop")
  if(NOT EXISTS "${entry}")
    string(APPEND failures "  ${prefix}: no share/applications/ponderoo.desktop\n")
    continue()
  endif()
  file(STRINGS "${entry}" lines)
  list(APPEND entries "${entry}")

  # The command: a path, quoted if it has a reserved character, with the
  # value's escapes and then the quoting's undone, as the desktop reads it.
  list(FILTER lines INCLUDE REGEX "^(Exec|Icon|Terminal)=")
  set(exec "")
  set(icon "")
  set(terminal "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Exec=(.*)$")
      set(exec "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^Icon=(.*)$")
      set(icon "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^Terminal=(.*)$")
      set(terminal "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(exec MATCHES "^\"(.*)\"$")
    string(REPLACE "\\\\" "\\" exec "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\\\\(.)" "\\1" exec "${exec}")
  else()
    # Unquoted, the command ends at the first blank; the rest are arguments.
    string(REGEX REPLACE " .*$" "" exec "${exec}")
  endif()
  string(REPLACE "%%" "%" exec "${exec}")
  if(NOT IS_ABSOLUTE "${exec}")
    string(APPEND failures "  ${prefix}: Exec=${exec} is not the program's full path\n")
  elseif(NOT EXISTS "${stage}${exec}" OR IS_DIRECTORY "${stage}${exec}")
    string(APPEND failures "  ${prefix}: Exec=${exec} is not installed\n")
  else()
    execute_process(COMMAND test -x "${stage}${exec}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      string(APPEND failures "  ${prefix}: Exec=${exec} is not executable\n")
    endif()
  endif()
  # A console game started from the menu needs a terminal to be seen in.
  if(NOT terminal STREQUAL "true")
    string(APPEND failures "  ${prefix}: Terminal=${terminal}, not true\n")
  endif()

  # The icon, looked up by name in the hicolor theme: the drawing, and a PNG
  # of each size whose image is that size.
  set(theme "${root}/share/icons/hicolor")
  if(NOT EXISTS "${theme}/scalable/apps/${icon}.svg")
    string(APPEND failures "  ${prefix}: Icon=${icon} has no scalable/apps/${icon}.svg\n")
  endif()
  foreach(size IN LISTS icon_sizes)
    set(png "${theme}/${size}x${size}/apps/${icon}.png")
    if(NOT EXISTS "${png}")
      string(APPEND failures "  ${prefix}: Icon=${icon} has no ${size}x${size}/apps/${icon}.png\n")
      continue()
    endif()
    # Width and height are the first fields of the IHDR chunk, at byte 16.
    file(READ "${png}" header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 widthHex)
    string(SUBSTRING "${header}" 8 8 heightHex)
    math(EXPR width "0x${widthHex}")
    math(EXPR height "0x${heightHex}")
    if(NOT width EQUAL size OR NOT height EQUAL size)
      string(APPEND failures "  ${prefix}: ${size}x${size}/apps/${icon}.png is ${width}x${height}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "the desktop entry as installed:\n${failures}")
endif()

if(NOT DESKTOP_FILE_VALIDATE)
  message(STATUS "SKIPPED: desktop-file-validate not found (on Debian: "
    "apt-get install desktop-file-utils); the entry starts the installed "
    "program and its icon is installed, under ${prefixes}")
  return()
endif()
foreach(entry IN LISTS entries)
  # It exits with 0 for hints; any word from it is a finding.
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    string(APPEND failures "${entry}: status ${status}\n${output}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "desktop-file-validate:\n${failures}")
endif()
message(STATUS "the desktop entry starts the installed program, its icon is "
  "installed, and desktop-file-validate finds nothing, under ${prefixes}")
