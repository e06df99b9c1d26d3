# The page: the game compiled by Emscripten to WebAssembly, played in a
# terminal on a web page. The build makes a static site in site/ of the
# build tree: the page (web/), the game's module and its .wasm, and the
# terminal, xterm.js, installed from npm at the version that
# web/package-lock.json pins.

set(PONDEROO_SITE_DIR ${PROJECT_BINARY_DIR}/site)

# --- The game's module. Asyncify lets the game's blocking reads wait for the
# page's keys; the module is an ES module that keeps to its own scope, for
# the page only, with no file system, since the game opens no file.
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
  -sMALLOC=emmalloc)
set_target_properties(ponderoo PROPERTIES
  SUFFIX .mjs
  RUNTIME_OUTPUT_DIRECTORY ${PONDEROO_SITE_DIR})

# --- The terminal and its fit add-on, from npm, into the build tree, with
# the browser test's tools (Playwright, axe-core, Lighthouse).
find_program(NPM_PROGRAM npm)
if(NOT NPM_PROGRAM)
  message(FATAL_ERROR
    "The page's terminal comes from npm, which was not found "
    "(on Debian: apt-get install npm).")
endif()
set(npm_dir ${PROJECT_BINARY_DIR}/npm)
set(npm_modules ${npm_dir}/node_modules)
set(xterm_dir ${npm_modules}/@xterm/xterm)
set(fit_dir ${npm_modules}/@xterm/addon-fit)
add_custom_command(
  OUTPUT ${xterm_dir}/lib/xterm.mjs ${xterm_dir}/css/xterm.css
    ${xterm_dir}/LICENSE ${fit_dir}/lib/addon-fit.mjs ${fit_dir}/LICENSE
  COMMAND ${CMAKE_COMMAND} -E copy
    ${PROJECT_SOURCE_DIR}/web/package.json
    ${PROJECT_SOURCE_DIR}/web/package-lock.json ${npm_dir}
  # Exactly what the lockfile says, and no package's install scripts.
  COMMAND ${NPM_PROGRAM} ci --prefix ${npm_dir} --ignore-scripts
    --no-audit --no-fund
  DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json
    ${PROJECT_SOURCE_DIR}/web/package-lock.json
  COMMENT "Installing the page's terminal and its test's tools from npm"
  VERBATIM)

# --- The site: the page, the terminal, the icons and the licences beside the
# module, and the service worker that keeps them all for playing offline.
# The npm scripts name source maps that the site does not carry, so their
# copies leave that line out.
set(site_names "")
set(site_files "")
function(ponderoo_site_file from to)
  add_custom_command(
    OUTPUT ${PONDEROO_SITE_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${PONDEROO_SITE_DIR}/${to}
    DEPENDS ${from}
    VERBATIM)
  set(site_names ${site_names} ${to} PARENT_SCOPE)
  set(site_files ${site_files} ${PONDEROO_SITE_DIR}/${to} PARENT_SCOPE)
endfunction()
foreach(name index.html page.js page.css boot.js line_wrap.js
    manifest.webmanifest)
  ponderoo_site_file(${PROJECT_SOURCE_DIR}/web/${name} ${name})
endforeach()
foreach(name ponderoo.svg ponderoo-192.png ponderoo-512.png)
  ponderoo_site_file(${PROJECT_SOURCE_DIR}/data/${name} ${name})
endforeach()
ponderoo_site_file(${xterm_dir}/css/xterm.css xterm.css)
ponderoo_site_file(${xterm_dir}/LICENSE LICENSE.xterm.txt)
ponderoo_site_file(${fit_dir}/LICENSE LICENSE.addon-fit.txt)
ponderoo_site_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
foreach(pair "${xterm_dir}/lib/xterm.mjs=xterm.mjs"
    "${fit_dir}/lib/addon-fit.mjs=addon-fit.mjs")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(
    OUTPUT ${PONDEROO_SITE_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${from} -DOUTPUT=${PONDEROO_SITE_DIR}/${to}
      -P ${PROJECT_SOURCE_DIR}/cmake/strip_source_map.cmake
    DEPENDS ${from} ${PROJECT_SOURCE_DIR}/cmake/strip_source_map.cmake
    VERBATIM)
  list(APPEND site_names ${to})
  list(APPEND site_files ${PONDEROO_SITE_DIR}/${to})
endforeach()
list(APPEND site_names ponderoo.mjs ponderoo.wasm)
list(JOIN site_names "$<SEMICOLON>" site_names_argument)
add_custom_command(
  OUTPUT ${PONDEROO_SITE_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND}
    -DSITE_DIR=${PONDEROO_SITE_DIR}
    "-DFILES=${site_names_argument}"
    -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js.in
    -DOUTPUT=${PONDEROO_SITE_DIR}/sw.js
    -P ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  DEPENDS ${site_files} ponderoo ${PROJECT_SOURCE_DIR}/web/sw.js.in
    ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  VERBATIM)
add_custom_target(site ALL DEPENDS ${site_files} ${PONDEROO_SITE_DIR}/sw.js)

include(${PROJECT_SOURCE_DIR}/tests/web.cmake)
