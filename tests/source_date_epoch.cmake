# Checks the reading of a changelog's date into seconds since the epoch: a
# table of dates against the seconds that GNU date gives for them, then the
# project's own changelog against dpkg-parsechangelog where it is installed.
#
#   cmake -DCHANGELOG=<doc/changelog> [-DDPKG_PARSECHANGELOG=<program>]
#     -P source_date_epoch.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/source_date_epoch.cmake)

# Each case is "date|seconds": the epoch itself, zones on both sides of UTC
# and of whole and half hours, leap days, a century year that is not a leap
# year and one that is, single-digit days.
set(cases
  "Thu, 01 Jan 1970 00:00:00 +0000|0"
  "Thu, 1 Jan 1970 01:00:00 +0100|0"
  "Fri, 28 Feb 1997 00:00:00 +0000|857088000"
  "Wed, 01 Mar 2000 12:00:00 +0545|951891300"
  "Thu, 29 Feb 2024 23:59:59 -0930|1709285399"
  "Tue, 22 Dec 2026 00:00:00 +0000|1797897600"
  "Sun, 31 Dec 2034 07:08:09 +1400|2051111289"
  "Mon, 28 Feb 2100 18:30:05 -0000|4107522605")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 date)
  list(GET fields 1 expected)
  ponderoo_rfc5322_seconds("${date}" seconds)
  if(NOT seconds STREQUAL expected)
    string(APPEND failures "\n  ${date}: ${seconds}, expected ${expected}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "dates read wrong:${failures}")
endif()

ponderoo_changelog_seconds("${CHANGELOG}" seconds)
if(DPKG_PARSECHANGELOG)
  execute_process(
    COMMAND "${DPKG_PARSECHANGELOG}" -l "${CHANGELOG}" -STimestamp
    OUTPUT_VARIABLE expected
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${DPKG_PARSECHANGELOG} failed on ${CHANGELOG}")
  endif()
  if(NOT seconds STREQUAL expected)
    message(FATAL_ERROR "${CHANGELOG}: ${seconds}, "
      "dpkg-parsechangelog reads ${expected}")
  endif()
  message(STATUS "${CHANGELOG}: ${seconds}, as dpkg-parsechangelog reads it")
else()
  message(STATUS "${CHANGELOG}: ${seconds} (dpkg-parsechangelog not found)")
endif()
