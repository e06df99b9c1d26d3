# Makes every artefact of a release into one folder, with their SHA-256 sums
# in SHA256SUMS (sha256sum's format, so that sha256sum -c checks them): the
# source tarball, the .deb and the RPM, and the 32- and 64-bit Windows zips
# and installers. The .deb and the RPM come from the build that runs this,
# the Windows packages each from a build of their own beside it, configured
# without the tests, as builds made for packaging are.
#
#   cmake -DSOURCE_DIR=<checkout> -DBINARY_DIR=<this build> -DNAME=<name>
#         -DOUTPUT_DIR=<folder> -DGENERATOR=<generator> -DCPACK=<cpack>
#         -DHOMEPAGE=<the project's URL> -P make_release.cmake

cmake_minimum_required(VERSION 3.25)

function(run)
  list(JOIN ARGN " " command)
  message(STATUS "${command}")
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${command}: ${status}")
  endif()
endfunction()

# Packs <build> with <generator> in <work> and copies the one package of
# that generator's suffix into the release's folder.
function(pack build generator suffix work)
  file(REMOVE_RECURSE "${work}")
  run("${CPACK}" -G ${generator} --config "${build}/CPackConfig.cmake" -B "${work}")
  file(GLOB made LIST_DIRECTORIES false "${work}/*${suffix}")
  list(LENGTH made count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack -G ${generator} made \"${made}\", not one *${suffix}")
  endif()
  file(COPY ${made} DESTINATION "${OUTPUT_DIR}")
  file(REMOVE_RECURSE "${work}")
endfunction()

# Configures and builds <build> for packaging, with the given options.
function(build_for_packaging build)
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    "-DPONDEROO_HOMEPAGE=${HOMEPAGE}" ${ARGN})
  run("${CMAKE_COMMAND}" --build "${build}")
endfunction()

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(work "${BINARY_DIR}/release-work")

run("${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DNAME=${NAME}"
  "-DOUTPUT_DIR=${work}/dist" -P "${CMAKE_CURRENT_LIST_DIR}/make_dist.cmake")
file(COPY "${work}/dist/${NAME}.tar.gz" DESTINATION "${OUTPUT_DIR}")

pack("${BINARY_DIR}" DEB .deb "${work}/deb")

pack("${BINARY_DIR}" RPM .rpm "${work}/rpm")

foreach(windows mingw-w64-i686 mingw-w64-x86_64)
  set(build "${BINARY_DIR}/release-${windows}")
  build_for_packaging("${build}"
    "--toolchain=${SOURCE_DIR}/cmake/${windows}.cmake")
  pack("${build}" ZIP .zip "${work}/zip")
  pack("${build}" NSIS .exe "${work}/nsis")
endforeach()
file(REMOVE_RECURSE "${work}")

file(GLOB artefacts LIST_DIRECTORIES false RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/*")
list(SORT artefacts)
set(sums "")
foreach(artefact IN LISTS artefacts)
  file(SHA256 "${OUTPUT_DIR}/${artefact}" sha256)
  string(APPEND sums "${sha256}  ${artefact}\n")
endforeach()
file(WRITE "${OUTPUT_DIR}/SHA256SUMS" "${sums}")
message(STATUS "The release, in ${OUTPUT_DIR}:\n${sums}")
