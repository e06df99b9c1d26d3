# Installs the desktop's menu entry, run by cmake --install (and so by CPack)
# through install(CODE).
#
# The entry starts the program by its full path, known only now: CPack
# installs with the package's prefix, /usr, where the build was configured
# for /usr/local, and a builder may give --prefix. A bare name would depend
# on the desktop session's PATH, and not every session has the games'
# directories on it.

# ponderoo_desktop_command(<program> <variable>) sets <variable> to the
# entry's command that starts <program>, a full path. A path with any of the
# characters that the desktop entry reserves is quoted, with ", `, $ and \
# escaped inside the quotes; the value's own escapes then double each
# backslash. % is written %%.
function(ponderoo_desktop_command program outVar)
  set(command "${program}")
  string(REPLACE "%" "%%" command "${command}")
  if(command MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" command "${command}")
    set(command "\"${command}\"")
    string(REPLACE "\\" "\\\\" command "${command}")
  endif()
  set(${outVar} "${command}" PARENT_SCOPE)
endfunction()

# ponderoo_install_desktop_entry(<template> <written> <program> <destination>)
# writes the entry from <template> to <written>, with @PONDEROO_EXEC@
# replaced by the command that starts <program>, and installs it into
# <destination>; <program> and <destination> are taken from the install
# prefix when they are relative.
function(ponderoo_install_desktop_entry template written program destination)
  foreach(path program destination)
    if(NOT IS_ABSOLUTE "${${path}}")
      set(${path} "${CMAKE_INSTALL_PREFIX}/${${path}}")
    endif()
  endforeach()
  ponderoo_desktop_command("${program}" command)
  file(READ "${template}" entry)
  string(REPLACE "@PONDEROO_EXEC@" "${command}" entry "${entry}")
  file(WRITE "${written}" "${entry}")
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${written}")
endfunction()
