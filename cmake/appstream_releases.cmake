# The software centres' list of releases, written from the changelog: each
# entry of doc/changelog is one <release>, newest first, with its date and
# its items as a list.

include("${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake")

# Sets outVar to the <release> elements of the changelog at path, indented
# for their place in the metainfo file. An item's text is kept whole, its
# semicolons included, so it is never held in a CMake list.
function(ponderoo_appstream_releases path outVar)
  file(STRINGS "${path}" lines)
  set(releases "")
  set(itemsXml "")
  set(item "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
      set(version "${CMAKE_MATCH_1}")
      continue()
    endif()
    # An item ends where the next one starts, and so does the last at the
    # entry's trailer line.
    if(line MATCHES "^  \\* |^ -- " AND NOT item STREQUAL "")
      foreach(entity "&:&amp;" "<:&lt;" ">:&gt;")
        string(REGEX MATCH "^(.):(.*)$" ignored "${entity}")
        string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" item "${item}")
      endforeach()
      string(APPEND itemsXml "          <li>${item}</li>\n")
      set(item "")
    endif()
    if(line MATCHES "^  \\* +(.*)$")
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    +(.*)$")
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .*>  (.*)$")
      ponderoo_rfc5322_seconds("${CMAKE_MATCH_1}" seconds)
      set(savedEpoch "$ENV{SOURCE_DATE_EPOCH}")
      set(ENV{SOURCE_DATE_EPOCH} ${seconds})
      string(TIMESTAMP date "%Y-%m-%d" UTC)
      set(ENV{SOURCE_DATE_EPOCH} "${savedEpoch}")
      string(APPEND releases
        "    <release version=\"${version}\" date=\"${date}\">\n"
        "      <description>\n"
        "        <ul>\n"
        "${itemsXml}"
        "        </ul>\n"
        "      </description>\n"
        "    </release>\n")
      set(itemsXml "")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" releases "${releases}")
  set(${outVar} "${releases}" PARENT_SCOPE)
endfunction()
