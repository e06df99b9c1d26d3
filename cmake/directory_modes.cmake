# Run by cpack once it has installed the files to pack, before it packs them
# (CPACK_PRE_BUILD_SCRIPTS).
#
# The installation makes its directories with the builder's umask, and the
# package would carry their modes: under umask 077, say, every directory of
# the .deb would be drwx------. The staged directories get mode 755 here.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(directories "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND directories "${entry}")
  endif()
endforeach()
if(directories)
  file(CHMOD ${directories} PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
endif()
