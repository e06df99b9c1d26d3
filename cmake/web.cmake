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

# --- The terminal, from npm, into the build tree.
find_program(NPM_PROGRAM npm)
if(NOT NPM_PROGRAM)
  message(FATAL_ERROR
    "The page's terminal comes from npm, which was not found "
    "(on Debian: apt-get install npm).")
endif()
set(npm_dir ${PROJECT_BINARY_DIR}/npm)
set(xterm_dir ${npm_dir}/node_modules/@xterm/xterm)
add_custom_command(
  OUTPUT ${xterm_dir}/lib/xterm.mjs ${xterm_dir}/css/xterm.css
    ${xterm_dir}/LICENSE
  COMMAND ${CMAKE_COMMAND} -E copy
    ${PROJECT_SOURCE_DIR}/web/package.json
    ${PROJECT_SOURCE_DIR}/web/package-lock.json ${npm_dir}
  # Exactly what the lockfile says, and no package's install scripts.
  COMMAND ${NPM_PROGRAM} ci --prefix ${npm_dir} --ignore-scripts
    --no-audit --no-fund
  DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json
    ${PROJECT_SOURCE_DIR}/web/package-lock.json
  COMMENT "Installing the page's terminal from npm"
  VERBATIM)

# --- The site: the page, the terminal and the licences beside the module.
# xterm.mjs names a source map that the site does not carry, so the copy
# leaves that line out.
set(site_files "")
foreach(file index.html page.js)
  add_custom_command(
    OUTPUT ${PONDEROO_SITE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file}
      ${PONDEROO_SITE_DIR}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file}
    VERBATIM)
  list(APPEND site_files ${PONDEROO_SITE_DIR}/${file})
endforeach()
add_custom_command(
  OUTPUT ${PONDEROO_SITE_DIR}/xterm.mjs
  COMMAND ${CMAKE_COMMAND}
    -DINPUT=${xterm_dir}/lib/xterm.mjs
    -DOUTPUT=${PONDEROO_SITE_DIR}/xterm.mjs
    -P ${PROJECT_SOURCE_DIR}/cmake/strip_source_map.cmake
  DEPENDS ${xterm_dir}/lib/xterm.mjs
    ${PROJECT_SOURCE_DIR}/cmake/strip_source_map.cmake
  VERBATIM)
foreach(pair "${xterm_dir}/css/xterm.css=xterm.css"
    "${xterm_dir}/LICENSE=LICENSE.xterm.txt"
    "${PROJECT_SOURCE_DIR}/LICENSE=LICENSE.txt")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(
    OUTPUT ${PONDEROO_SITE_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${PONDEROO_SITE_DIR}/${to}
    DEPENDS ${from}
    VERBATIM)
  list(APPEND site_files ${PONDEROO_SITE_DIR}/${to})
endforeach()
add_custom_target(site ALL
  DEPENDS ${site_files} ${PONDEROO_SITE_DIR}/xterm.mjs ponderoo)

# --- Tests: the site served on this machine and one whole game played in a
# real browser, headless Chromium, by a script that drives it through the
# DevTools protocol.
include(CTest)
if(BUILD_TESTING)
  find_package(Python3 COMPONENTS Interpreter)
  set(PONDEROO_CHROMIUM "" CACHE FILEPATH
    "The Chromium that plays the page in the tests (found on PATH if unset)")
  # Unset, the test looks on PATH when it runs, so that a Chromium installed
  # after the build was configured is found.
  if(NOT Python3_Interpreter_FOUND)
    message(FATAL_ERROR "The page's test is a Python 3 script.")
  endif()
  add_test(NAME web.page
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/web_page_test.py
      --site ${PONDEROO_SITE_DIR}
      "--chromium=${PONDEROO_CHROMIUM}"
      --screenshot ${PROJECT_BINARY_DIR}/rating.png
      --work-dir ${PROJECT_BINARY_DIR}/web.page)
  # The script's status when there is no Chromium to run.
  set_tests_properties(web.page PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
