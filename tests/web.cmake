# The page's tests: the site served on this machine and played in real
# browsers, and Lighthouse's audits of it. cmake/web.cmake includes this file
# once the site's build is defined. Every test that drives a browser has the
# label `browser`; one whose browser is missing exits with 77, which CTest
# reports as skipped.
include(CTest)
if(NOT BUILD_TESTING)
  return()
endif()

find_program(NODE_PROGRAM NAMES node nodejs)
if(NOT NODE_PROGRAM)
  message(FATAL_ERROR "The page's tests run on Node.js, which was not found.")
endif()
# Unset, the tests look on PATH when they run, so that a browser installed
# after the build was configured is found.
set(PONDEROO_CHROMIUM "" CACHE FILEPATH
  "The Chromium that plays the page in the tests (found on PATH if unset)")

# The service worker's cache, named after the site's contents.
add_test(NAME web.service_worker
  COMMAND ${CMAKE_COMMAND}
    -DSCRIPT=${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
    -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js.in
    -DWORK_DIR=${PROJECT_BINARY_DIR}/web.service_worker
    -P ${PROJECT_SOURCE_DIR}/tests/web_service_worker.cmake)
# The page's line wrapper, on Node.js alone.
add_test(NAME web.line_wrap
  COMMAND ${NODE_PROGRAM} ${PROJECT_SOURCE_DIR}/tests/web_line_wrap_test.mjs)
set_tests_properties(web.service_worker web.line_wrap PROPERTIES TIMEOUT 60)

foreach(test page lighthouse)
  add_test(NAME web.${test}
    COMMAND ${NODE_PROGRAM} ${PROJECT_SOURCE_DIR}/tests/web_${test}_test.mjs
      --site ${PONDEROO_SITE_DIR}
      --npm ${npm_dir}
      --out ${PROJECT_BINARY_DIR}/web.${test}
      "--chromium=${PONDEROO_CHROMIUM}")
  set_tests_properties(web.${test} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS browser)
endforeach()
