# The page's tests: the site served on this machine and played in real
# browsers (Chromium, Firefox and WebKitGTK), and Lighthouse's audits of it.
# cmake/web.cmake includes this file once the site's build is defined. Every
# test that drives a browser has the label `browser`; one whose browser is
# missing exits with 77, which CTest reports as skipped.
include(CTest)
if(NOT BUILD_TESTING)
  return()
endif()

find_program(NODE_PROGRAM NAMES node nodejs)
find_program(NPM_PROGRAM npm)
if(NOT NODE_PROGRAM OR NOT NPM_PROGRAM)
  message(FATAL_ERROR "The page's tests run on Node.js, with their tools "
    "from npm, which were not both found.")
endif()

# --- The tests' tools, from npm into the build tree, at exactly the versions
# web/package-lock.json pins, and with no package's install scripts.
set(npm_dir ${PROJECT_BINARY_DIR}/npm)
add_custom_command(
  OUTPUT ${npm_dir}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E copy
    ${PROJECT_SOURCE_DIR}/web/package.json
    ${PROJECT_SOURCE_DIR}/web/package-lock.json ${npm_dir}
  COMMAND ${NPM_PROGRAM} ci --prefix ${npm_dir} --ignore-scripts
    --no-audit --no-fund
  DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json
    ${PROJECT_SOURCE_DIR}/web/package-lock.json
  COMMENT "Installing the page tests' tools from npm"
  VERBATIM)
add_custom_target(page_test_tools ALL
  DEPENDS ${npm_dir}/node_modules/.package-lock.json)

# Each browser, unset, is looked for on PATH when the test runs, so that one
# installed after the build was configured is found.
set(PONDEROO_CHROMIUM "" CACHE FILEPATH
  "The Chromium that plays the page in the tests (found on PATH if unset)")
set(PONDEROO_FIREFOX "" CACHE FILEPATH
  "The Firefox that plays the page in the tests (found on PATH if unset)")
set(PONDEROO_WEBKIT_DRIVER "" CACHE FILEPATH
  "WebKitGTK's WebKitWebDriver, for the tests (found on PATH if unset)")
set(browser_chromium ${PONDEROO_CHROMIUM})
set(browser_firefox ${PONDEROO_FIREFOX})
set(browser_webkit ${PONDEROO_WEBKIT_DRIVER})

# Adds the browser test NAME: tests/web_SCRIPT_test.mjs run in ENGINE, with
# its scratch folder of its own, and ARGS after the common options.
function(ponderoo_browser_test name script engine)
  add_test(NAME ${name}
    COMMAND ${NODE_PROGRAM} ${PROJECT_SOURCE_DIR}/tests/web_${script}_test.mjs
      --site ${PONDEROO_SITE_DIR}
      --npm ${npm_dir}
      --out ${PROJECT_BINARY_DIR}/${name}
      --engine ${engine}
      "--browser=${browser_${engine}}"
      ${ARGN})
  set_tests_properties(${name} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS browser)
endfunction()

# A whole game by taps in each engine.
foreach(engine chromium firefox webkit)
  ponderoo_browser_test(web.game.${engine} game ${engine})
endforeach()
# The rest in Chromium: the page as players use it; its layout on small and
# turned screens, with each of the two monospace fonts a Debian system may
# pick; new releases reaching returning players and open tabs; the site
# served by a stock nginx; Lighthouse's audits.
ponderoo_browser_test(web.page page chromium)
foreach(font "Noto Sans Mono" "DejaVu Sans Mono")
  string(REGEX REPLACE " .*" "" family "${font}")
  string(TOLOWER ${family} family)
  ponderoo_browser_test(web.layout.${family} layout chromium "--font=${font}")
endforeach()
ponderoo_browser_test(web.update update chromium)
ponderoo_browser_test(web.open_tab open_tab chromium)
ponderoo_browser_test(web.nginx nginx chromium)
ponderoo_browser_test(web.lighthouse lighthouse chromium)

# The service worker's cache, named after the site's contents.
add_test(NAME web.service_worker
  COMMAND ${CMAKE_COMMAND}
    -DSCRIPT=${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
    -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js.in
    -DWORK_DIR=${PROJECT_BINARY_DIR}/web.service_worker
    -P ${PROJECT_SOURCE_DIR}/tests/web_service_worker.cmake)
set_tests_properties(web.service_worker PROPERTIES TIMEOUT 60)
