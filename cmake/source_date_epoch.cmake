# The time of a release, read from its changelog as Debian's tools read it:
# the date on the trailer line of the newest entry,
#  -- Name <address>  Tue, 22 Dec 2026 00:00:00 +0000
# in seconds since 1970-01-01 00:00 UTC. The packages take their file times
# from it, so that two builds of one release give the same bytes.

# Sets outVar to the seconds since the epoch of an RFC 5322 date such as
# "Tue, 22 Dec 2026 00:00:00 +0000"; stops with an error on any other text.
function(ponderoo_rfc5322_seconds date outVar)
  set(pattern "^[A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  string(APPEND pattern "([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
  if(NOT date MATCHES "${pattern}")
    message(FATAL_ERROR "\"${date}\" is not a date such as \"Tue, 22 Dec 2026 00:00:00 +0000\"")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  math(EXPR clock "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  # The zone is how far the clock is ahead of UTC.
  math(EXPR zone "${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60")
  if(CMAKE_MATCH_7 STREQUAL "-")
    math(EXPR zone "-${zone}")
  endif()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" month)
  if(month EQUAL -1)
    message(FATAL_ERROR "\"${CMAKE_MATCH_2}\" in \"${date}\" is not a month")
  endif()

  # Days since 1970-01-01 of a date in the proleptic Gregorian calendar,
  # counted in a year that starts on 1 March, so that the leap day is the
  # year's last: 719468 is the day number of 1970-01-01 counted from
  # 0000-03-01, and 146097 the days of a 400-year cycle.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR monthFromMarch "(${month} + 10) % 12")
  math(EXPR era "${year} / 400")
  math(EXPR yearOfEra "${year} - ${era} * 400")
  math(EXPR dayOfYear "(153 * ${monthFromMarch} + 2) / 5 + ${day} - 1")
  math(EXPR dayOfEra
    "${yearOfEra} * 365 + ${yearOfEra} / 4 - ${yearOfEra} / 100 + ${dayOfYear}")
  math(EXPR days "${era} * 146097 + ${dayOfEra} - 719468")
  math(EXPR seconds "${days} * 86400 + ${clock} - ${zone}")
  set(${outVar} ${seconds} PARENT_SCOPE)
endfunction()

# Sets outVar to the time of the newest entry of the changelog at path.
function(ponderoo_changelog_seconds path outVar)
  file(STRINGS "${path}" trailers REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailers MATCHES "^ -- .*>  (.*)$")
    message(FATAL_ERROR "${path} has no trailer line \" -- Name <address>  date\"")
  endif()
  ponderoo_rfc5322_seconds("${CMAKE_MATCH_1}" seconds)
  set(${outVar} ${seconds} PARENT_SCOPE)
endfunction()
