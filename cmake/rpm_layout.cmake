# Run by cpack once it has installed the files of the RPM, before rpmbuild
# packs them (CPACK_PRE_BUILD_SCRIPTS, for the RPM alone).
#
# The RPM is laid out as Fedora and openSUSE lay out their own games:
#   - the program is in the binaries' directory, which is on their default
#     PATH, wherever the build installs it; the menu entry starts it there;
#   - the licence is marked %license, which an install without documents
#     (rpm --excludedocs, dnf's tsflags=nodocs) keeps;
#   - the package owns only the directories named for it; every other one
#     that it installs into is the system's, shared with other packages.

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")

# An installed path, absolute on the target system.
function(ponderoo_rpm_path path outVar)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${prefix}/${path}")
  endif()
  cmake_path(NORMAL_PATH path)
  set(${outVar} "${path}" PARENT_SCOPE)
endfunction()

ponderoo_rpm_path("${CPACK_PONDEROO_GAMES_DIR}" built_dir)
ponderoo_rpm_path("${CPACK_PONDEROO_RPM_PROGRAM_DIR}" program_dir)
if(NOT built_dir STREQUAL program_dir)
  file(MAKE_DIRECTORY "${stage}${program_dir}")
  file(RENAME "${stage}${built_dir}/${CPACK_PONDEROO_PROGRAM}"
    "${stage}${program_dir}/${CPACK_PONDEROO_PROGRAM}")
  # The directories that held only the program go with it.
  set(dir "${built_dir}")
  while(NOT dir STREQUAL prefix AND NOT dir STREQUAL "/")
    file(GLOB left "${stage}${dir}/*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${stage}${dir}")
    cmake_path(GET dir PARENT_PATH dir)
  endwhile()
  # Every menu entry that started the program where it was built for
  # starts it here.
  include("${CPACK_PONDEROO_CMAKE_DIR}/desktop_entry.cmake")
  ponderoo_desktop_command("${built_dir}/${CPACK_PONDEROO_PROGRAM}" old)
  ponderoo_desktop_command("${program_dir}/${CPACK_PONDEROO_PROGRAM}" new)
  file(GLOB_RECURSE entries "${stage}/*.desktop")
  set(moved "")
  foreach(entry IN LISTS entries)
    file(READ "${entry}" text)
    string(REPLACE "\nExec=${old}\n" "\nExec=${new}\n" moved_text "${text}")
    if(NOT moved_text STREQUAL text)
      file(WRITE "${entry}" "${moved_text}")
      list(APPEND moved "${entry}")
    endif()
  endforeach()
  if(NOT moved)
    message(FATAL_ERROR "no menu entry in the RPM starts ${old}")
  endif()
endif()

# The licence is the installed file with its text, under whatever name.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
set(CPACK_RPM_USER_FILELIST "")
foreach(file IN LISTS files)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files
      "${stage}/${file}" "${CPACK_RESOURCE_FILE_LICENSE}"
    RESULT_VARIABLE different)
  if(NOT different)
    list(APPEND CPACK_RPM_USER_FILELIST "%license /${file}")
  endif()
endforeach()
if(NOT CPACK_RPM_USER_FILELIST)
  message(FATAL_ERROR "the RPM holds no copy of ${CPACK_RESOURCE_FILE_LICENSE}")
endif()

# The directories that the files are installed into, and so rpmbuild would
# list as the package's, less those named for the package and below them.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${stage}/${entry}"
      AND NOT "/${entry}/" MATCHES "/${CPACK_PACKAGE_NAME}/")
    list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION "/${entry}")
  endif()
endforeach()
