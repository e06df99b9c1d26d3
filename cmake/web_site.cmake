# Makes the site in SITE_DIR afresh, so that no file of an earlier build stays
# in it: the files SOURCES under their own names, LICENSE as LICENSE.txt, and
# the service worker, sw.js, made from TEMPLATE by WORKER_SCRIPT, which keeps
# them all.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${SITE_DIR})
file(MAKE_DIRECTORY ${SITE_DIR})
set(FILES "")
foreach(source IN LISTS SOURCES)
  get_filename_component(name ${source} NAME)
  if(name IN_LIST FILES)
    message(FATAL_ERROR "two of the site's files are named ${name}")
  endif()
  file(COPY_FILE ${source} ${SITE_DIR}/${name})
  list(APPEND FILES ${name})
endforeach()
file(COPY_FILE ${LICENSE} ${SITE_DIR}/LICENSE.txt)
list(APPEND FILES LICENSE.txt)
list(SORT FILES)
set(OUTPUT ${SITE_DIR}/sw.js)
include(${WORKER_SCRIPT})
