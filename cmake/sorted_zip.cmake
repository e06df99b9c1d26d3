# Run by cpack after it has made the zip (CPACK_POST_BUILD_SCRIPTS).
#
# Two things in CPack's zip depend on the machine that makes it. CPack adds
# the files in the order in which the file system lists the staging folder,
# and on ext4, for one, that order comes from a hash seeded differently on
# every file system. And each entry's time is stored as an MS-DOS local date
# and time, in the builder's time zone. The zip is made again here, with
# cmake -E tar, which writes it as CPack does: its entries sorted by name,
# its times those of SOURCE_DATE_EPOCH, written in UTC.
cmake_path(GET CPACK_TEMPORARY_DIRECTORY PARENT_PATH stagingRoot)
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${stagingRoot}"
  "${CPACK_TEMPORARY_DIRECTORY}/*")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
    "${CMAKE_COMMAND}" -E tar cf "${CPACK_PACKAGE_FILES}" --format=zip
    -- ${entries}
  WORKING_DIRECTORY "${stagingRoot}"
  COMMAND_ERROR_IS_FATAL ANY)
