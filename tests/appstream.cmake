# Installs the build under /usr into a staging root, as a package holds it,
# and checks the software centres' metadata there.
#
#   STEP=validate  appstreamcli finds nothing to report on the file, even
#                  pedantically, nor on the tree (which checks the desktop
#                  entry it names beside it), and its release is this
#                  version;
#   STEP=compose   a software centre's catalogue composed from the tree
#                  (appstream-compose) has the game with its icons and no
#                  hint; skipped without appstream-compose.
#
#   cmake -DSTEP=<step> -DBUILD_DIR=<build tree> -DCONFIG=<configuration>
#         -DAPPSTREAMCLI=<appstreamcli> -DID=<component id>
#         -DVERSION=<version> -DWORK_DIR=<dir> -P appstream.cmake

cmake_minimum_required(VERSION 3.25)

set(root "${WORK_DIR}/root")
file(REMOVE_RECURSE "${WORK_DIR}")
set(ENV{DESTDIR} "${root}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
    --prefix /usr
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log
  RESULT_VARIABLE status)
unset(ENV{DESTDIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()
set(metainfo "${root}/usr/share/metainfo/${ID}.metainfo.xml")
if(NOT EXISTS "${metainfo}")
  message(FATAL_ERROR "no ${metainfo}")
endif()

set(failures "")
if(STEP STREQUAL "validate")
  # appstreamcli's report: with --strict any issue but a pedantic one fails
  # it; a pedantic one is reported here too.
  foreach(check "validate;${metainfo}" "validate-tree;${root}")
    execute_process(
      COMMAND "${APPSTREAMCLI}" ${check} --pedantic --strict --no-net
      OUTPUT_VARIABLE report
      ERROR_VARIABLE report
      RESULT_VARIABLE status)
    list(GET check 0 command)
    if(NOT status EQUAL 0 OR report MATCHES "(^|\n)[EWIP]: "
        OR NOT report MATCHES "Validation was successful")
      string(APPEND failures "  appstreamcli ${command} reports:\n${report}\n")
    endif()
  endforeach()
  file(READ "${metainfo}" text)
  if(NOT text MATCHES "<release version=\"${VERSION}\" date=\"[0-9]+-[0-9]+-[0-9]+\">")
    string(APPEND failures "  no release ${VERSION} with its date\n")
  endif()
  set(done "appstreamcli validates ${ID} and its tree")

elseif(STEP STREQUAL "compose")
  # appstream-compose adds the compose command.
  execute_process(
    COMMAND "${APPSTREAMCLI}" compose --help
    OUTPUT_QUIET ERROR_QUIET
    RESULT_VARIABLE has_compose)
  if(NOT has_compose EQUAL 0)
    message(STATUS "SKIPPED: appstreamcli has no compose command "
      "(on Debian: apt-get install appstream-compose)")
    return()
  endif()
  set(out "${WORK_DIR}/composed")
  execute_process(
    COMMAND "${APPSTREAMCLI}" compose --no-net --origin ponderoo
      "--result-root=${out}" "--data-dir=${out}/data"
      "--icons-dir=${out}/icons" "--hints-dir=${out}/hints" "${root}"
    OUTPUT_VARIABLE log
    ERROR_VARIABLE log
    RESULT_VARIABLE status)
  set(hints "")
  if(EXISTS "${out}/hints/ponderoo.hints.yaml")
    file(READ "${out}/hints/ponderoo.hints.yaml" hints)
  endif()
  if(NOT status EQUAL 0 OR NOT hints MATCHES "\n- Unit: [^\n]+\n  Hints: \\[\\]\n*$")
    string(APPEND failures "  appstreamcli compose has hints:\n${log}\n${hints}\n")
  endif()
  foreach(size 48x48 64x64 128x128)
    if(NOT EXISTS "${out}/icons/${size}/${ID}.png")
      string(APPEND failures "  the catalogue has no ${size} icon\n")
    endif()
  endforeach()
  set(done "appstreamcli composes ${ID} with its icons and no hint")
else()
  message(FATAL_ERROR "STEP is validate or compose, not \"${STEP}\"")
endif()

if(failures)
  message(FATAL_ERROR "${metainfo}:\n${failures}")
endif()
message(STATUS "${done}")
