# Run by cpack after it has made the zip (CPACK_POST_BUILD_SCRIPTS).
#
# CPack adds the zip's files in the order in which the file system lists the
# staging folder, and on ext4, for one, that order comes from a hash seeded
# differently on every file system: the same files could be packed in
# another order on another machine. The zip is made again here with its
# entries sorted by name; cmake -E tar writes them as CPack does, with the
# times of SOURCE_DATE_EPOCH.
cmake_path(GET CPACK_TEMPORARY_DIRECTORY PARENT_PATH stagingRoot)
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${stagingRoot}"
  "${CPACK_TEMPORARY_DIRECTORY}/*")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${CPACK_PACKAGE_FILES}" --format=zip
    -- ${entries}
  WORKING_DIRECTORY "${stagingRoot}"
  COMMAND_ERROR_IS_FATAL ANY)
