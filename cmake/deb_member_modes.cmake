# Run by cpack after it has made the .deb (CPACK_POST_BUILD_SCRIPTS).
#
# A .deb is an ar archive of three members: debian-binary, control.tar.gz and
# data.tar.gz. CPack writes each member with the mode of the file it made for
# it, and so with the builder's umask (under umask 077 they are 100600). The
# archive is written again here from the same three files, byte for byte as
# CPack writes it but with mode 100644, the mode dpkg-deb gives them.
set(members debian-binary control.tar.gz)
file(GLOB data RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
  "${CPACK_TEMPORARY_DIRECTORY}/data.tar*")
list(APPEND members ${data})

# An ar header: name, time, owner, group, mode and size, each left-justified
# in a field of fixed width, then a backquote and a line feed.
function(ponderoo_ar_field value width outVar)
  string(LENGTH "${value}" length)
  math(EXPR blanks "${width} - ${length}")
  string(REPEAT " " ${blanks} padding)
  set(${outVar} "${${outVar}}${value}${padding}" PARENT_SCOPE)
endfunction()

set(parts "${CPACK_TOPLEVEL_DIRECTORY}/ar-magic")
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/ar-magic" "!<arch>\n")
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/ar-padding" "\n")
foreach(member IN LISTS members)
  set(path "${CPACK_TEMPORARY_DIRECTORY}/${member}")
  file(SIZE "${path}" size)
  set(header "")
  ponderoo_ar_field("${member}" 16 header)
  ponderoo_ar_field("$ENV{SOURCE_DATE_EPOCH}" 12 header)
  ponderoo_ar_field(0 6 header)
  ponderoo_ar_field(0 6 header)
  ponderoo_ar_field(100644 8 header)
  ponderoo_ar_field(${size} 10 header)
  file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/ar-${member}" "${header}`\n")
  list(APPEND parts "${CPACK_TOPLEVEL_DIRECTORY}/ar-${member}" "${path}")
  # Members start at even offsets.
  math(EXPR odd "${size} % 2")
  if(odd)
    list(APPEND parts "${CPACK_TOPLEVEL_DIRECTORY}/ar-padding")
  endif()
endforeach()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E cat ${parts}
  OUTPUT_FILE "${CPACK_PACKAGE_FILES}"
  COMMAND_ERROR_IS_FATAL ANY)
