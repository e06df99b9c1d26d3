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

include(${PROJECT_SOURCE_DIR}/tests/web.cmake)
