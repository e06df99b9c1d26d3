# Installs the build into a staging directory, as a package build does, and
# checks that it holds exactly the program, the manual page, the README, the
# licence, the changelog, the desktop's menu entry and the icons, each where
# it belongs and each the source's text.
#
#   cmake -DBUILD_DIR=<build tree> -DCONFIG=<configuration> -DSTAGING=<dir>
#         -DGAMES_DIR=<dir> -DMAN_DIR=<dir> -DDOC_DIR=<dir> -DDATA_DIR=<dir>
#         -DSOURCE_DIR=<source tree> -DGZIP=<gzip> -P install.cmake
#
# The directories are the absolute ones the install was configured with.

cmake_minimum_required(VERSION 3.25)

# Each entry is "installed file|source file|how it is installed": as it
# stands, compressed with gzip, or built (the program, which the scripted
# game plays, the menu entry, which the desktop_entry test reads, and the
# software centres' metadata, which the appstream test reads).
set(icons "${DATA_DIR}/icons/hicolor")
set(files
  "${GAMES_DIR}/ponderoo||built"
  "${MAN_DIR}/man6/ponderoo.6.gz|doc/ponderoo.6|compressed"
  "${DOC_DIR}/README.md|README.md|copied"
  "${DOC_DIR}/LICENSE|LICENSE|copied"
  "${DOC_DIR}/changelog|doc/changelog|copied"
  "${DATA_DIR}/applications/ponderoo.desktop||built"
  "${DATA_DIR}/metainfo/org.example.ponderoo.metainfo.xml||built"
  "${icons}/scalable/apps/ponderoo.svg|data/ponderoo.svg|copied")
foreach(size 16 32 48 256)
  list(APPEND files
    "${icons}/${size}x${size}/apps/ponderoo.png|data/ponderoo-${size}.png|copied")
endforeach()

file(REMOVE_RECURSE "${STAGING}")
set(ENV{DESTDIR} "${STAGING}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${STAGING}"
  "${STAGING}/*")
list(TRANSFORM installed PREPEND "/")
set(failures "")
set(expected "")
foreach(entry IN LISTS files)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 path)
  list(GET fields 1 source)
  list(GET fields 2 how)
  list(APPEND expected "${path}")
  if(NOT path IN_LIST installed)
    string(APPEND failures "  ${path} is not installed\n")
    continue()
  endif()
  set(file "${STAGING}${path}")
  if(how STREQUAL "compressed")
    execute_process(COMMAND "${GZIP}" -dc "${file}"
      OUTPUT_FILE "${file}.text" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      string(APPEND failures "  ${path} is not compressed with gzip\n")
      continue()
    endif()
    set(file "${file}.text")
  endif()
  if(source)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E compare_files "${file}" "${SOURCE_DIR}/${source}"
      RESULT_VARIABLE different)
    if(different)
      string(APPEND failures "  ${path} is not ${source}\n")
    endif()
  endif()
endforeach()
foreach(path IN LISTS installed)
  if(NOT path IN_LIST expected)
    string(APPEND failures "  ${path} is installed but not expected\n")
  endif()
endforeach()

if(failures)
  list(JOIN installed "\n  " installed)
  message(FATAL_ERROR
    "the install into ${STAGING}:\n${failures}--- installed ---\n  ${installed}")
endif()
message(STATUS "installed into ${STAGING}: ${expected}")
