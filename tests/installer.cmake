# Builds the Windows installer twice with CPack from the build tree and checks
# that both are the same bytes and carry the program's version and icon.
# Then, under Wine, it installs it silently as a user would have it done,
# checks what it installed (the files, the Start menu's shortcut and the
# entry of the list of installed programs), plays the installed program to
# its title and quits, and uninstalls it silently, checking that nothing it
# made is left.
#
#   cmake -DCPACK=<cpack> -DBUILD_DIR=<build tree> -DCONFIG=<configuration>
#         -DINSTALLER=<the installer's file name> -DWINE=<wine>
#         -DPROGRAM=<the built ponderoo.exe> -DICON=<its .ico>
#         -DSOURCE_DIR=<source tree> -DWORK_DIR=<dir> -P installer.cmake
#
# It installs into the Wine prefix of the environment (WINEPREFIX), the one
# the suite's other Windows tests run in, and stops before it if Ponderoo is
# installed there already.

cmake_minimum_required(VERSION 3.25)

# Wine would otherwise write the shortcut's desktop entry on the host.
if("$ENV{WINEDLLOVERRIDES}" STREQUAL "")
  set(ENV{WINEDLLOVERRIDES} "winemenubuilder.exe=d")
else()
  set(ENV{WINEDLLOVERRIDES} "$ENV{WINEDLLOVERRIDES};winemenubuilder.exe=d")
endif()

set(uninstall_key
  "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ponderoo")

# --- Two builds, the same bytes.
file(REMOVE_RECURSE "${WORK_DIR}")
foreach(build first second)
  execute_process(
    COMMAND "${CPACK}" -G NSIS -C "${CONFIG}"
      --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/${build}"
    OUTPUT_VARIABLE log
    ERROR_VARIABLE log
    RESULT_VARIABLE status)
  set(installer "${WORK_DIR}/${build}/${INSTALLER}")
  if(NOT status EQUAL 0 OR NOT EXISTS "${installer}")
    message(FATAL_ERROR "cpack did not make ${installer}:\n${log}")
  endif()
  file(SHA256 "${installer}" ${build}_hash)
endforeach()
if(NOT first_hash STREQUAL second_hash)
  message(FATAL_ERROR
    "two builds of ${INSTALLER} differ: ${first_hash}, ${second_hash}")
endif()
file(SIZE "${installer}" installer_size)
message(STATUS "${INSTALLER}: two builds, the same ${installer_size} bytes")

# An installer, not the zip or any other package under its name: a PE file
# that carries NSIS's header, its signature and "NullsoftInst".
file(READ "${installer}" bytes HEX)
string(SUBSTRING "${bytes}" 0 4 magic)
string(FIND "${bytes}" "efbeadde4e756c6c736f6674496e7374" nsis_header)
if(NOT magic STREQUAL "4d5a" OR nsis_header EQUAL -1)
  message(FATAL_ERROR "${installer} is not an NSIS installer")
endif()

# The little-endian number of <size> bytes at byte <offset> of <hex>, 0 past
# its end.
function(read_le variable hex offset size)
  math(EXPR start "(${offset}) * 2")
  set(value 0)
  math(EXPR last "${size} - 1")
  string(LENGTH "${hex}" length)
  foreach(i RANGE ${last} 0 -1)
    math(EXPR at "${start} + ${i} * 2")
    if(at GREATER_EQUAL length)
      set(${variable} 0 PARENT_SCOPE)
      return()
    endif()
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${variable} ${value} PARENT_SCOPE)
endfunction()

# The value of the version resource's string <key> in <hex>, the file's
# bytes: the key in UTF-16, its padding and the value up to its NUL.
function(version_string variable hex key)
  set(key_hex "")
  string(LENGTH "${key}" length)
  math(EXPR last "${length} - 1")
  foreach(i RANGE ${last})
    string(SUBSTRING "${key}" ${i} 1 character)
    string(HEX "${character}" code)
    string(APPEND key_hex "${code}00")
  endforeach()
  set(value "")
  string(FIND "${hex}" "${key_hex}0000" at)
  if(NOT at EQUAL -1)
    string(LENGTH "${key_hex}" key_length)
    math(EXPR at "${at} + ${key_length}")
    string(SUBSTRING "${hex}" ${at} 4 unit)
    while(unit STREQUAL "0000")
      math(EXPR at "${at} + 4")
      string(SUBSTRING "${hex}" ${at} 4 unit)
    endwhile()
    while(NOT unit STREQUAL "0000" AND NOT unit STREQUAL "")
      string(SUBSTRING "${unit}" 0 2 low)
      math(EXPR code "0x${low}")
      string(ASCII ${code} character)
      string(APPEND value "${character}")
      math(EXPR at "${at} + 4")
      string(SUBSTRING "${hex}" ${at} 4 unit)
    endwhile()
  endif()
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# The installer's version is the program's, and its icon is the program's:
# each image of the icon file is in it.
set(failures "")
file(READ "${PROGRAM}" program_bytes HEX)
foreach(key ProductName ProductVersion FileVersion CompanyName LegalCopyright)
  version_string(program_value "${program_bytes}" ${key})
  version_string(installer_value "${bytes}" ${key})
  if(program_value STREQUAL "" OR NOT installer_value STREQUAL program_value)
    string(APPEND failures "  the installer's ${key} is \"${installer_value}\", "
      "the program's \"${program_value}\"\n")
  endif()
endforeach()
file(READ "${ICON}" icon_bytes HEX)
read_le(images "${icon_bytes}" 4 2)
math(EXPR last "${images} - 1")
foreach(i RANGE ${last})
  math(EXPR entry "6 + 16 * ${i}")
  read_le(size "${icon_bytes}" "${entry} + 8" 4)
  read_le(offset "${icon_bytes}" "${entry} + 12" 4)
  math(EXPR start "${offset} * 2")
  math(EXPR length "${size} * 2")
  string(SUBSTRING "${icon_bytes}" ${start} ${length} image)
  string(FIND "${bytes}" "${image}" found)
  if(found EQUAL -1)
    string(APPEND failures "  the installer lacks image ${i} of the icon\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${installer}:\n${failures}")
endif()

# --- Wine.
function(run_wine output_variable)
  execute_process(
    COMMAND "${WINE}" ${ARGN}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 120)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "wine ${command} failed (${status}):\n${output}${errors}")
  endif()
  string(REPLACE "\r" "" output "${output}")
  string(STRIP "${output}" output)
  set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

# The Unix path of a Windows one.
function(unix_path variable windows_path)
  run_wine(path winepath.exe -u "${windows_path}")
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# The key's values as reg.exe lists them, or "" when there is no such key.
function(registry_values variable key)
  execute_process(
    COMMAND "${WINE}" reg.exe query "${key}"
    OUTPUT_VARIABLE output
    ERROR_QUIET
    RESULT_VARIABLE status
    TIMEOUT 120)
  if(NOT status EQUAL 0)
    set(output "")
  endif()
  string(REPLACE "\r" "" output "${output}")
  set(${variable} "${output}" PARENT_SCOPE)
endfunction()

# The files and folders below <root>, one a line.
function(tree variable root)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${root}"
    "${root}/*")
  list(SORT entries)
  set(${variable} "${entries}" PARENT_SCOPE)
endfunction()

run_wine(local_app_data cmd.exe /c "echo %LOCALAPPDATA%")
run_wine(app_data cmd.exe /c "echo %APPDATA%")
run_wine(profile cmd.exe /c "echo %USERPROFILE%")
run_wine(temp cmd.exe /c "echo %TEMP%")
set(install_dir "${local_app_data}\\Programs\\Ponderoo")
set(program "${install_dir}\\ponderoo.exe")
set(shortcut "${app_data}\\Microsoft\\Windows\\Start Menu\\Programs\\Ponderoo.lnk")
unix_path(unix_install_dir "${install_dir}")
unix_path(unix_shortcut "${shortcut}")
unix_path(unix_profile "${profile}")

registry_values(values "${uninstall_key}")
if(values OR EXISTS "${unix_install_dir}")
  message(FATAL_ERROR "Ponderoo is installed in this Wine prefix already "
    "(${install_dir}); the test installs only where it is not")
endif()

# The direct subkeys of <key>, as reg.exe lists them.
function(registry_subkeys variable key)
  run_wine(listing reg.exe query "${key}")
  string(REGEX MATCHALL "HKEY_CURRENT_USER\\\\[^\n]+" subkeys "${listing}")
  set(${variable} "${subkeys}" PARENT_SCOPE)
endfunction()

# What the uninstall must leave as it was: the user's files, and the user's
# part of the registry, for which reg.exe writes every key and value. Not
# the user's temporary folder, where the uninstaller runs a copy of itself
# that Windows deletes at its next start, nor HKCU\Software\Wine, Wine's own
# settings, which it writes as programs run.
unix_path(unix_temp "${temp}")
file(RELATIVE_PATH temp_in_profile "${unix_profile}" "${unix_temp}")
string(REGEX REPLACE "([][.+*?^$()|\\])" "\\\\\\1" temp_pattern "${temp_in_profile}")
macro(snapshot prefix)
  tree(${prefix}_files "${unix_profile}")
  list(FILTER ${prefix}_files EXCLUDE REGEX "^${temp_pattern}(/|$)")
  registry_subkeys(user_keys HKCU)
  set(snapshot_keys "")
  foreach(key IN LISTS user_keys)
    if(key STREQUAL "HKEY_CURRENT_USER\\Software")
      registry_subkeys(software_keys "${key}")
      list(FILTER software_keys EXCLUDE REGEX "\\\\Wine$")
      list(APPEND snapshot_keys ${software_keys})
    else()
      list(APPEND snapshot_keys "${key}")
    endif()
  endforeach()
  set(${prefix}_registry "")
  foreach(key IN LISTS snapshot_keys)
    string(MD5 key_file "${key}")
    set(export "${WORK_DIR}/${prefix}-${key_file}.reg")
    execute_process(COMMAND "${WINE}" reg.exe export "${key}" "${export}" /y
      OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
    if(EXISTS "${export}")
      file(READ "${export}" exported HEX)
      string(APPEND ${prefix}_registry "${key}: ${exported}\n")
    else()
      string(APPEND ${prefix}_registry "${key}: none\n")
    endif()
  endforeach()
endmacro()
snapshot(before)

set(failures "")

# --- The silent install, as a user: /S takes every default.
run_wine(ignored "${installer}" /S)
tree(installed "${unix_install_dir}")
set(expected LICENSE.txt README.txt Uninstall.exe ponderoo.exe)
if(NOT installed STREQUAL expected)
  string(APPEND failures "  ${install_dir} holds \"${installed}\", "
    "expected \"${expected}\"\n")
endif()
foreach(pair README.md:README.txt LICENSE:LICENSE.txt)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 note)
  if(EXISTS "${unix_install_dir}/${note}")
    file(READ "${unix_install_dir}/${note}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(READ "${SOURCE_DIR}/${source}" source_text)
    if(NOT text STREQUAL source_text)
      string(APPEND failures "  ${note} is not the text of ${source}\n")
    endif()
  endif()
endforeach()

# --- The shortcut: a Shell Link whose target, working folder and icon are
# the installed program's, read from the file that Windows reads.
# The link's target, working folder and icon in <prefix>_target,
# <prefix>_working_dir and <prefix>_icon; <prefix>_error says what is wrong
# when the file is no Shell Link of the kind read here.
function(read_shortcut prefix file)
  file(READ "${file}" hex HEX)
  read_le(header_size "${hex}" 0 4)
  read_le(flags "${hex}" 20 4)
  read_le(icon_index "${hex}" 56 4)
  math(EXPR has_id_list "${flags} & 0x01")
  math(EXPR has_link_info "${flags} & 0x02")
  math(EXPR unicode "${flags} & 0x80")
  if(NOT header_size EQUAL 76 OR NOT has_link_info OR NOT unicode)
    set(${prefix}_error "not a Unicode Shell Link with a target path" PARENT_SCOPE)
    return()
  endif()
  set(offset 76)
  if(has_id_list)
    read_le(id_list_size "${hex}" ${offset} 2)
    math(EXPR offset "${offset} + 2 + ${id_list_size}")
  endif()
  # The link information: the target's local path, a string of bytes.
  read_le(link_info_size "${hex}" ${offset} 4)
  read_le(base_path_offset "${hex}" "${offset} + 16" 4)
  math(EXPR at "(${offset} + ${base_path_offset}) * 2")
  set(target "")
  while(TRUE)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    if(byte STREQUAL "00" OR byte STREQUAL "")
      break()
    endif()
    math(EXPR code "0x${byte}")
    string(ASCII ${code} character)
    string(APPEND target "${character}")
    math(EXPR at "${at} + 2")
  endwhile()
  math(EXPR offset "${offset} + ${link_info_size}")
  # Then the strings that the flags say are there, each its count of UTF-16
  # units and the units.
  set(names name relative_path working_dir arguments icon)
  set(bits 0x04 0x08 0x10 0x20 0x40)
  foreach(i RANGE 4)
    list(GET names ${i} name)
    list(GET bits ${i} bit)
    math(EXPR present "${flags} & ${bit}")
    set(${name} "")
    if(present)
      read_le(count "${hex}" ${offset} 2)
      math(EXPR offset "${offset} + 2")
      math(EXPR end "${offset} + 2 * ${count}")
      while(offset LESS end)
        read_le(code "${hex}" ${offset} 2)
        if(code GREATER 0)
          string(ASCII ${code} character)
          string(APPEND ${name} "${character}")
        endif()
        math(EXPR offset "${offset} + 2")
      endwhile()
    endif()
  endforeach()
  set(${prefix}_target "${target}" PARENT_SCOPE)
  set(${prefix}_working_dir "${working_dir}" PARENT_SCOPE)
  set(${prefix}_icon "${icon},${icon_index}" PARENT_SCOPE)
  set(${prefix}_error "" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${unix_shortcut}")
  string(APPEND failures "  no shortcut ${shortcut}\n")
else()
  read_shortcut(link "${unix_shortcut}")
  if(link_error)
    string(APPEND failures "  ${shortcut}: ${link_error}\n")
  else()
    foreach(field target:${program} working_dir:${install_dir}
        icon:${program},0)
      string(FIND "${field}" ":" colon)
      string(SUBSTRING "${field}" 0 ${colon} name)
      math(EXPR colon "${colon} + 1")
      string(SUBSTRING "${field}" ${colon} -1 expected_value)
      if(NOT link_${name} STREQUAL expected_value)
        string(APPEND failures "  the shortcut's ${name} is "
          "\"${link_${name}}\", expected \"${expected_value}\"\n")
      endif()
    endforeach()
    message(STATUS "The shortcut starts ${link_target} in ${link_working_dir}")
  endif()
endif()

# --- The entry of the list of installed programs.
registry_values(values "${uninstall_key}")
file(STRINGS "${SOURCE_DIR}/CMakeLists.txt" version_line
  REGEX "^  VERSION [0-9.]+$" LIMIT_COUNT 1)
string(STRIP "${version_line}" version_line)
string(REPLACE "VERSION " "" version "${version_line}")
set(expected_values
  "DisplayName|REG_SZ|Ponderoo"
  "DisplayVersion|REG_SZ|${version}"
  "Publisher|REG_SZ|The Ponderoo developers"
  "DisplayIcon|REG_SZ|${program},0"
  "InstallLocation|REG_SZ|${install_dir}"
  "UninstallString|REG_SZ|\"${install_dir}\\Uninstall.exe\" _?=${install_dir}"
  "QuietUninstallString|REG_SZ|\"${install_dir}\\Uninstall.exe\" /S _?=${install_dir}")
foreach(entry IN LISTS expected_values)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 type)
  list(GET entry 2 value)
  string(FIND "${values}" "    ${name}    ${type}    ${value}\n" found)
  if(found EQUAL -1)
    string(APPEND failures "  ${uninstall_key} has no ${name} \"${value}\"\n")
  endif()
endforeach()
# The size, in KiB, of the files installed.
if(values MATCHES "    EstimatedSize    REG_DWORD    0x([0-9a-fA-F]+)\n")
  math(EXPR listed_size "0x${CMAKE_MATCH_1}")
  set(bytes 0)
  foreach(file IN LISTS installed)
    file(SIZE "${unix_install_dir}/${file}" size)
    math(EXPR bytes "${bytes} + ${size}")
  endforeach()
  math(EXPR kib "(${bytes} + 1023) / 1024")
  math(EXPR difference "${listed_size} - ${kib}")
  if(difference GREATER 4 OR difference LESS -4)
    string(APPEND failures "  EstimatedSize is ${listed_size} KiB, "
      "the files take ${kib} KiB\n")
  endif()
else()
  string(APPEND failures "  ${uninstall_key} has no EstimatedSize\n")
endif()

# --- The installed program, played to its title and quit.
if(EXISTS "${unix_install_dir}/ponderoo.exe")
  execute_process(
    COMMAND "${CMAKE_COMMAND}"
      "-DPROGRAM=${unix_install_dir}/ponderoo.exe"
      "-DEMULATOR=${WINE}" -DWINDOWS=1 -DCASE=quit
      "-DWORK_DIR=${WORK_DIR}/played"
      -P "${CMAKE_CURRENT_LIST_DIR}/e2e.cmake"
    OUTPUT_VARIABLE log
    ERROR_VARIABLE log
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(APPEND failures "  the installed program did not show its title "
      "and quit:\n${log}\n")
  endif()
endif()

# --- The silent uninstall, by the command that the list of programs runs.
# The uninstaller runs in place and returns; a command interpreter then
# removes it and its folder, which is waited for.
if(EXISTS "${unix_install_dir}/Uninstall.exe")
  run_wine(ignored "${unix_install_dir}/Uninstall.exe" /S "_?=${install_dir}")
  foreach(second RANGE 60)
    if(NOT EXISTS "${unix_install_dir}")
      break()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1)
  endforeach()
else()
  string(APPEND failures "  no uninstaller\n")
endif()
snapshot(after)
if(NOT after_files STREQUAL before_files)
  set(left "${after_files}")
  list(REMOVE_ITEM left ${before_files})
  set(gone "${before_files}")
  list(REMOVE_ITEM gone ${after_files})
  string(APPEND failures "  the uninstall left \"${left}\" and took \"${gone}\"\n")
endif()
if(NOT after_registry STREQUAL before_registry)
  string(APPEND failures "  the uninstall left the registry changed: "
    "compare ${WORK_DIR}/before-*.reg with after-*.reg, in UTF-16\n")
endif()

if(failures)
  message(FATAL_ERROR "${INSTALLER}:\n${failures}")
endif()
message(STATUS "${INSTALLER} installs, plays and uninstalls, leaving nothing")
