# Run by cpack once it has installed the files of the RPM, before rpmbuild
# packs them (CPACK_PRE_BUILD_SCRIPTS, for the RPM alone).
#
# The installed files keep the times of the files they come from, which for
# the source tree's are those of the checkout. rpmbuild brings a time later
# than SOURCE_DATE_EPOCH back to it, but leaves an earlier one: sources
# dated years back would be packed with their own times. Every file and
# directory staged gets SOURCE_DATE_EPOCH's time here, as the .deb's do.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
if(entries)
  execute_process(
    COMMAND touch --no-dereference --date "@$ENV{SOURCE_DATE_EPOCH}" ${entries}
    COMMAND_ERROR_IS_FATAL ANY)
endif()
