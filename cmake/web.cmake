# The page: the game compiled by Emscripten to WebAssembly, its text shown as
# the page's own. The build makes a static site in site/ of the build tree,
# afresh on every build: the page (every file in web/ but npm's and the
# worker's template), the game's module and its .wasm, the icons, the
# licence, and the service worker that keeps them for playing offline.

set(PONDEROO_SITE_DIR ${PROJECT_BINARY_DIR}/site)

# --- The game's module. Asyncify lets the game's blocking reads wait for the
# page; the module is an ES module that keeps to its own scope, for the page
# only, with no file system, since the game opens no file.
add_executable(ponderoo src/main_web.cpp src/web_page.cpp)
target_link_libraries(ponderoo PRIVATE libponderoo)
set(PONDEROO_WEB_COMPILE_FLAGS -fno-exceptions -fno-rtti)
target_compile_options(libponderoo PRIVATE ${PONDEROO_WEB_COMPILE_FLAGS})
target_compile_options(ponderoo PRIVATE
  ${PONDEROO_WARNING_FLAGS} ${PONDEROO_WEB_COMPILE_FLAGS})
target_link_options(ponderoo PRIVATE
  -sASYNCIFY
  -sMODULARIZE
  -sEXPORT_ES6
  -sEXPORT_NAME=createPonderoo
  -sENVIRONMENT=web
  -sFILESYSTEM=0
  -sMALLOC=emmalloc
  # What web/page.js hands the module, and nothing else it would look for.
  -sINCOMING_MODULE_JS_API=page,onAbort,onRuntimeInitialized)
# A .js file, which every server's list of types knows as a script.
set_target_properties(ponderoo PROPERTIES
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/game)

# --- The site.
set(npm_files package.json package-lock.json)
file(GLOB web_files LIST_DIRECTORIES false CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/web/*)
set(site_sources "")
foreach(path IN LISTS web_files)
  get_filename_component(name ${path} NAME)
  if(NOT name IN_LIST npm_files AND NOT name STREQUAL "sw.js.in")
    list(APPEND site_sources ${path})
  endif()
endforeach()
foreach(name ponderoo.svg ponderoo-192.png ponderoo-512.png)
  list(APPEND site_sources ${PROJECT_SOURCE_DIR}/data/${name})
endforeach()
list(APPEND site_sources
  ${PROJECT_BINARY_DIR}/game/ponderoo.js ${PROJECT_BINARY_DIR}/game/ponderoo.wasm)
list(JOIN site_sources "$<SEMICOLON>" site_sources_argument)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND}
    -DSITE_DIR=${PONDEROO_SITE_DIR}
    "-DSOURCES=${site_sources_argument}"
    -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
    -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js.in
    -DWORKER_SCRIPT=${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
    -P ${PROJECT_SOURCE_DIR}/cmake/web_site.cmake
  DEPENDS ponderoo
  COMMENT "Making the site afresh in ${PONDEROO_SITE_DIR}"
  VERBATIM)

# --- Tests: the site served on this machine and played in a real browser,
# headless Chromium, driven by Playwright; Lighthouse's audits of it.
include(CTest)
if(BUILD_TESTING)
  find_program(NODE_PROGRAM NAMES node nodejs)
  if(NOT NODE_PROGRAM)
    message(FATAL_ERROR "The page's tests run on Node.js, which was not found.")
  endif()
  set(PONDEROO_CHROMIUM "" CACHE FILEPATH
    "The Chromium that plays the page in the tests (found on PATH if unset)")
  # Unset, the tests look on PATH when they run, so that a Chromium installed
  # after the build was configured is found.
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
  foreach(test page lighthouse)
    add_test(NAME web.${test}
      COMMAND ${NODE_PROGRAM} ${PROJECT_SOURCE_DIR}/tests/web_${test}_test.mjs
        --site ${PONDEROO_SITE_DIR}
        --npm ${npm_dir}
        --out ${PROJECT_BINARY_DIR}/web.${test}
        "--chromium=${PONDEROO_CHROMIUM}")
    # The scripts' status when there is no Chromium to run.
    set_tests_properties(web.${test} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
      LABELS browser)
  endforeach()
  set_tests_properties(web.service_worker web.line_wrap PROPERTIES TIMEOUT 60)
endif()
