# The service worker's cache name follows the site's contents: the same files
# give the same name, and a change to any one of them gives a new name.
#
#   cmake -DSCRIPT=<cmake/web_service_worker.cmake> -DTEMPLATE=<web/sw.js.in>
#         -DWORK_DIR=<dir> -P web_service_worker.cmake

set(SITE_DIR ${WORK_DIR}/site)
file(REMOVE_RECURSE ${SITE_DIR})
file(WRITE ${SITE_DIR}/index.html "<!DOCTYPE html>\n")
file(WRITE ${SITE_DIR}/page.js "// the page\n")

# The cache name that the worker made from the site as it stands.
function(cache_name variable)
  set(FILES index.html page.js)
  set(OUTPUT ${WORK_DIR}/sw.js)
  include(${SCRIPT})
  file(STRINGS ${OUTPUT} line REGEX "cacheName = ")
  string(REGEX MATCH "ponderoo-[0-9a-f]+" name "${line}")
  if(name STREQUAL "")
    message(FATAL_ERROR "no cache name in: ${line}")
  endif()
  set(${variable} ${name} PARENT_SCOPE)
endfunction()

cache_name(first)
cache_name(again)
if(NOT again STREQUAL first)
  message(FATAL_ERROR "the same site gave two names: ${first}, ${again}")
endif()
file(WRITE ${SITE_DIR}/page.js "// the page, changed\n")
cache_name(changed)
if(changed STREQUAL first)
  message(FATAL_ERROR "a changed page.js kept the name ${first}")
endif()
file(READ ${WORK_DIR}/sw.js worker)
if(NOT worker MATCHES "'\\./', 'index.html', 'page.js'\\]")
  message(FATAL_ERROR "the worker does not list the site's files:\n${worker}")
endif()
message(STATUS "cache names: ${first}, then ${changed}")
