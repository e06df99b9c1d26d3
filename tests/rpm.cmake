# The RPM, in three steps that share WORK_DIR's parent:
#
#   STEP=build    builds it twice with CPack from the build tree, the second
#                 time under another umask and time zone, and checks that
#                 both are the same bytes and are RPMs whose files all have
#                 the release's time;
#   STEP=lint     runs rpmlint on it, which may report only the missing
#                 signature and packager, which a distribution's build adds;
#   STEP=install  installs it into an empty root with rpm --root, plays a
#                 whole game with the installed program, erases it and
#                 checks that no file of it is left.
#
#   cmake -DSTEP=<step> -DPACKAGE_DIR=<dir> [-DCPACK=<cpack>
#         -DBUILD_DIR=<build tree> -DCONFIG=<configuration>
#         -DSOURCE_DIR=<source tree>]
#         [-DRPMLINT=<rpmlint> -DRPMLINT_CONFIG=<file>] [-DRPM=<rpm>]
#         [-DPROGRAM=<the program's path in the RPM>]
#         -DFILE=<the RPM's file name> -DWORK_DIR=<dir> -P rpm.cmake

cmake_minimum_required(VERSION 3.25)

set(package "${PACKAGE_DIR}/first/${FILE}")

if(STEP STREQUAL "build")
  file(REMOVE_RECURSE "${PACKAGE_DIR}")
  # The second build runs with umask 077 in Japan's time zone.
  set(first_launcher "")
  set(second_launcher sh -c "umask 077 && exec \"$0\" \"$@\""
    "${CMAKE_COMMAND}" -E env TZ=JST-9)
  foreach(build first second)
    execute_process(
      COMMAND ${${build}_launcher} "${CPACK}" -G RPM -C "${CONFIG}"
        --config "${BUILD_DIR}/CPackConfig.cmake" -B "${PACKAGE_DIR}/${build}"
      OUTPUT_VARIABLE log
      ERROR_VARIABLE log
      RESULT_VARIABLE status)
    set(built "${PACKAGE_DIR}/${build}/${FILE}")
    if(NOT status EQUAL 0 OR NOT EXISTS "${built}")
      message(FATAL_ERROR "cpack did not make ${built}:\n${log}")
    endif()
    file(SHA256 "${built}" ${build}_hash)
  endforeach()
  file(READ "${package}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "edabeedb")
    message(FATAL_ERROR "${package} is not an RPM: it starts with ${magic}")
  endif()
  if(NOT first_hash STREQUAL second_hash)
    message(FATAL_ERROR "two builds of ${FILE} differ: compare "
      "${PACKAGE_DIR}/first and ${PACKAGE_DIR}/second")
  endif()
  # Every file and directory has the release's time, whatever the times of
  # the files it was made from.
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(release_time $ENV{SOURCE_DATE_EPOCH})
  else()
    include("${SOURCE_DIR}/cmake/source_date_epoch.cmake")
    ponderoo_changelog_seconds("${SOURCE_DIR}/doc/changelog" release_time)
  endif()
  execute_process(
    COMMAND "${RPM}" -qp --queryformat "[%{FILEMTIMES} %{FILENAMES}\n]"
      "${package}"
    OUTPUT_VARIABLE times
    RESULT_VARIABLE status)
  string(REGEX MATCHALL "[^\n]+" times "${times}")
  list(FILTER times EXCLUDE REGEX "^${release_time} ")
  if(NOT status EQUAL 0 OR times)
    list(JOIN times "\n    " times)
    message(FATAL_ERROR "${FILE} has files not of the release's time "
      "${release_time}:\n    ${times}")
  endif()
  file(SIZE "${package}" size)
  message(STATUS "${FILE}: two builds, the same ${size} bytes, "
    "every file of the release's time")

elseif(STEP STREQUAL "lint")
  execute_process(
    COMMAND "${RPMLINT}" -c "${RPMLINT_CONFIG}" "${package}"
    OUTPUT_VARIABLE report
    ERROR_VARIABLE report)
  string(REGEX MATCHALL "[^\n]*: [EWI]: [^\n]*" findings "${report}")
  set(expected
    "ponderoo.${ARCHITECTURE}: E: no-signature"
    "ponderoo.${ARCHITECTURE}: E: no-packager-tag")
  list(SORT findings)
  list(SORT expected)
  if(NOT findings STREQUAL expected)
    message(FATAL_ERROR "rpmlint reports more than the missing signature "
      "and packager:\n${report}")
  endif()
  # Nothing else said, and rpmlint did check: its summary counts the package.
  if(NOT report MATCHES "1 packages and 0 specfiles checked; 2 errors, 0 warnings")
    message(FATAL_ERROR "rpmlint's summary is not the one expected:\n${report}")
  endif()
  message(STATUS "rpmlint reports only: ${findings}")

elseif(STEP STREQUAL "install")
  set(root "${WORK_DIR}/root")
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(MAKE_DIRECTORY "${root}")
  function(run_rpm output_variable)
    execute_process(
      COMMAND "${RPM}" --root "${root}" ${ARGN}
      OUTPUT_VARIABLE output
      ERROR_VARIABLE output
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      list(JOIN ARGN " " command)
      message(FATAL_ERROR "rpm --root ${root} ${command} failed:\n${output}")
    endif()
    set(${output_variable} "${output}" PARENT_SCOPE)
  endfunction()
  # The rpm database, and so every file of the root that is not the
  # package's.
  run_rpm(ignored --initdb)
  file(GLOB_RECURSE database LIST_DIRECTORIES false RELATIVE "${root}"
    "${root}/*")
  # The empty root has none of the libraries that the package needs.
  run_rpm(ignored -i --nodeps "${package}")
  run_rpm(listed -ql ponderoo)
  string(REGEX REPLACE "\n$" "" listed "${listed}")
  string(REPLACE "\n" ";" listed "${listed}")
  set(failures "")
  foreach(file "${PROGRAM}" /usr/share/man/man6/ponderoo.6.gz
      /usr/share/applications/ponderoo.desktop
      /usr/share/metainfo/org.example.ponderoo.metainfo.xml)
    if(NOT file IN_LIST listed OR NOT EXISTS "${root}${file}")
      string(APPEND failures "  ${file} is not installed\n")
    endif()
  endforeach()
  # Only the package's own directory is listed as its own: the others are
  # the system's.
  foreach(directory /usr /usr/bin /usr/share /usr/share/applications
      /usr/share/icons /usr/share/icons/hicolor /usr/share/man
      /usr/share/man/man6 /usr/share/metainfo /usr/share/doc)
    if(directory IN_LIST listed)
      string(APPEND failures "  the package claims ${directory}\n")
    endif()
  endforeach()
  if(NOT "/usr/share/doc/ponderoo" IN_LIST listed)
    string(APPEND failures "  the package does not own its documentation's directory\n")
  endif()

  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=${root}${PROGRAM}"
      -DCASE=whole_game "-DWORK_DIR=${WORK_DIR}/played"
      -P "${CMAKE_CURRENT_LIST_DIR}/e2e.cmake"
    OUTPUT_VARIABLE log
    ERROR_VARIABLE log
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(APPEND failures "  the installed program did not play a whole game:\n${log}\n")
  endif()

  run_rpm(ignored -e ponderoo)
  execute_process(COMMAND "${RPM}" --root "${root}" -q ponderoo
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0)
    string(APPEND failures "  rpm -e left ponderoo installed\n")
  endif()
  file(GLOB_RECURSE left LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
  # The database's files change as it is used; only files elsewhere count.
  foreach(file IN LISTS database)
    get_filename_component(directory "${file}" DIRECTORY)
    list(FILTER left EXCLUDE REGEX "^${directory}/")
  endforeach()
  if(left)
    string(APPEND failures "  rpm -e left ${left}\n")
  endif()
  if(EXISTS "${root}/usr/share/doc/ponderoo")
    string(APPEND failures "  rpm -e left /usr/share/doc/ponderoo\n")
  endif()

  if(failures)
    message(FATAL_ERROR "${FILE}:\n${failures}")
  endif()
  message(STATUS "${FILE} installs, plays a whole game and erases, "
    "leaving no file")
else()
  message(FATAL_ERROR "STEP is build, lint or install, not \"${STEP}\"")
endif()
