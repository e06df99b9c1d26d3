# Makes the source tarball of a release from the committed tree: git archive
# of HEAD under the folder <name>/, each file with the commit's time and the
# modes git keeps (a umask of 022, whatever the clone's settings), compressed
# by gzip -n, which leaves the file's name and time out. Every clone of one
# commit makes the same bytes. Beside it, <name>.tar.gz.sha256 in sha256sum's
# format.
#
#   cmake -DSOURCE_DIR=<checkout> -DNAME=<name> -DOUTPUT_DIR=<dir>
#         -P make_dist.cmake

cmake_minimum_required(VERSION 3.25)

find_program(GIT_PROGRAM git)
find_program(GZIP_PROGRAM gzip REQUIRED)
# The checkout must be the source tree's own, not one that an unpacked
# tarball happens to lie in.
if(GIT_PROGRAM)
  execute_process(
    COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
      --verify HEAD
    RESULT_VARIABLE status OUTPUT_VARIABLE answer ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" answer "${answer}")
  list(GET answer 0 top)
  list(GET answer -1 commit)
  file(REAL_PATH "${SOURCE_DIR}" source)
endif()
if(NOT GIT_PROGRAM OR NOT status EQUAL 0 OR NOT top STREQUAL source)
  message(FATAL_ERROR "The source tarball is made from the committed tree, "
    "and ${SOURCE_DIR} is no git checkout with a commit (or git is missing)")
endif()
execute_process(
  COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" status --porcelain
    --untracked-files=no
  OUTPUT_VARIABLE changes)
if(changes)
  message(WARNING "The tarball holds commit ${commit}; the changes not "
    "committed are not in it:\n${changes}")
endif()

set(tarball "${OUTPUT_DIR}/${NAME}.tar.gz")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
execute_process(
  COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" -c tar.umask=022
    archive --format=tar "--prefix=${NAME}/" HEAD
  COMMAND "${GZIP_PROGRAM}" -9n
  OUTPUT_FILE "${tarball}.part"
  RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0")
  file(REMOVE "${tarball}.part")
  message(FATAL_ERROR "git archive | gzip ended with ${statuses}")
endif()
file(RENAME "${tarball}.part" "${tarball}")
file(SHA256 "${tarball}" sha256)
file(WRITE "${tarball}.sha256" "${sha256}  ${NAME}.tar.gz\n")
message(STATUS "${tarball}: commit ${commit}, SHA-256 ${sha256}")
