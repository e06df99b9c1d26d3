# A release's files: the dist target makes the source tarball from the
# committed tree, and the release target every artefact of the release in
# one folder with their checksums (the dist and release workflow presets).

set(PONDEROO_DIST_NAME "${PROJECT_NAME}-${PROJECT_VERSION}")
add_custom_target(dist
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "-DNAME=${PONDEROO_DIST_NAME}" "-DOUTPUT_DIR=${PROJECT_BINARY_DIR}"
    -P "${CMAKE_CURRENT_LIST_DIR}/make_dist.cmake"
  COMMENT "Making ${PONDEROO_DIST_NAME}.tar.gz from the committed tree"
  VERBATIM)

# The release packs this build, so it comes after the build's every target.
# It is made on Linux, which builds the Windows packages too.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING)
  file(REMOVE "${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake")
  return()
endif()
add_custom_target(release
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "-DBINARY_DIR=${PROJECT_BINARY_DIR}" "-DNAME=${PONDEROO_DIST_NAME}"
    "-DOUTPUT_DIR=${PROJECT_BINARY_DIR}/release"
    "-DGENERATOR=${CMAKE_GENERATOR}" "-DCPACK=${CMAKE_CPACK_COMMAND}"
    "-DHOMEPAGE=${PONDEROO_HOMEPAGE}"
    -P "${CMAKE_CURRENT_LIST_DIR}/make_release.cmake"
  COMMENT "Making every artefact of ${PONDEROO_DIST_NAME} in release/"
  USES_TERMINAL
  VERBATIM)
function(ponderoo_release_after_the_build)
  get_property(targets DIRECTORY "${PROJECT_SOURCE_DIR}"
    PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_property(excluded TARGET ${target} PROPERTY EXCLUDE_FROM_ALL)
    get_property(type TARGET ${target} PROPERTY TYPE)
    if(NOT excluded AND NOT target MATCHES "^(dist|release)$"
        AND NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(release ${target})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}"
  CALL ponderoo_release_after_the_build)

# CPack's own source package would pack the whole tree, build folders and
# all: its configuration goes, and with it the package_source target.
file(REMOVE "${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake")
