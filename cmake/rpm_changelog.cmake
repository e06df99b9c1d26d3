# The RPM's %changelog, written from doc/changelog, the one changelog of the
# project: each entry becomes
#   * Fri Jan 01 2027 Name <address> - <version>-<release>
#   - An item,
#     its next lines indented.

# Writes the %changelog of the changelog at path to the file out, naming
# each version with the package's release number.
function(ponderoo_rpm_changelog path release out)
  file(STRINGS "${path}" lines)
  set(entries "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
      set(version "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  \\* +(.*)$")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    +(.*)$")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.*>)  ([A-Z][a-z][a-z]), ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9]+) ")
      set(who "${CMAKE_MATCH_1}")
      set(weekday "${CMAKE_MATCH_2}")
      set(day "${CMAKE_MATCH_3}")
      set(month "${CMAKE_MATCH_4}")
      set(year "${CMAKE_MATCH_5}")
      if(day MATCHES "^[0-9]$")
        set(day "0${day}")
      endif()
      string(APPEND entries
        "* ${weekday} ${month} ${day} ${year} ${who} - ${version}-${release}\n"
        "${items}\n")
      set(items "")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" entries "${entries}")
  file(WRITE "${out}" "${entries}")
endfunction()
