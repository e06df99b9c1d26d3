# Configures, builds and installs the game alone, with the program's
# directory given in each of the ways that packagers give it, and checks
# that a stripped install puts the program where it was asked for and that
# the desktop entry starts it there.
#
#   cmake -DSOURCE_DIR=<source tree> -DGENERATOR=<CMake generator>
#         -DCOMPILER=<c++ compiler> -DWORK_DIR=<dir> -P install_dirs.cmake
#
# The cases share one build directory: the cache is made anew for each,
# and the program is built once.

cmake_minimum_required(VERSION 3.25)

# Each case: how the directory is given|where the program is installed.
set(cases
  "-DPONDEROO_INSTALL_GAMESDIR=bin|/usr/bin"
  "-DPONDEROO_INSTALL_GAMESDIR:PATH=bin|/usr/bin"
  "-DPONDEROO_INSTALL_GAMESDIR=/opt/ponderoo/bin|/opt/ponderoo/bin"
  "-DPONDEROO_INSTALL_GAMESDIR:STRING=lib/games|/usr/lib/games")

file(REMOVE_RECURSE "${WORK_DIR}")
set(build "${WORK_DIR}/build")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 definition)
  list(GET case 1 program_dir)
  file(REMOVE "${build}/CMakeCache.txt")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}"
      -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${COMPILER}"
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
      -DCMAKE_INSTALL_PREFIX=/usr "${definition}"
    OUTPUT_VARIABLE log
    ERROR_VARIABLE log
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" --build "${build}"
      OUTPUT_VARIABLE log
      ERROR_VARIABLE log
      RESULT_VARIABLE status)
  endif()
  set(staging "${WORK_DIR}/staging")
  file(REMOVE_RECURSE "${staging}")
  if(status EQUAL 0)
    set(ENV{DESTDIR} "${staging}")
    execute_process(
      COMMAND "${CMAKE_COMMAND}" --install "${build}" --strip
      OUTPUT_VARIABLE log
      ERROR_VARIABLE log
      RESULT_VARIABLE status)
    unset(ENV{DESTDIR})
  endif()
  if(NOT status EQUAL 0)
    string(APPEND failures "  ${definition}: the build or the install failed:\n${log}\n")
    continue()
  endif()
  if(NOT EXISTS "${staging}${program_dir}/ponderoo")
    file(GLOB_RECURSE found RELATIVE "${staging}" "${staging}/*ponderoo")
    string(APPEND failures "  ${definition}: no ${program_dir}/ponderoo, "
      "but ${found}\n")
  endif()
  set(entry "${staging}/usr/share/applications/ponderoo.desktop")
  if(EXISTS "${entry}")
    file(STRINGS "${entry}" exec REGEX "^Exec=")
    if(NOT exec STREQUAL "Exec=${program_dir}/ponderoo")
      string(APPEND failures "  ${definition}: the desktop entry has ${exec}\n")
    endif()
  else()
    string(APPEND failures "  ${definition}: no desktop entry\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "The program installs where it is asked to, however given")
