# Lints the manual page with one tool, and fails on anything it reports.
#
#   cmake -DTOOL=groff|mandoc -DPROGRAM=<the tool> -DPAGE=<ponderoo.6>
#         -P man_page_lint.cmake

cmake_minimum_required(VERSION 3.25)

# Neither tool's report may be read in another language.
set(ENV{LC_ALL} C)
unset(ENV{LANGUAGE})

if(TOOL STREQUAL "groff")
  # -ww: every warning, an undefined macro's among them; -z: no output but
  # the warnings.
  set(command "${PROGRAM}" -man -ww -z "${PAGE}")
elseif(TOOL STREQUAL "mandoc")
  set(command "${PROGRAM}" -Tlint "${PAGE}")
else()
  message(FATAL_ERROR "unknown tool '${TOOL}'")
endif()
execute_process(
  COMMAND ${command}
  OUTPUT_VARIABLE report
  ERROR_VARIABLE report
  RESULT_VARIABLE status)
# mandoc also looks up each cross-reference (.Xr) among the manual pages
# installed on this machine, which says nothing of the page itself: whether
# nohup(1) is found depends on the machine and on its mandoc.db.
if(TOOL STREQUAL "mandoc")
  string(REGEX REPLACE
    "[^\n]*(mandoc\\.db lacks|referenced manual not found)[^\n]*\n?" ""
    report "${report}")
endif()
if(NOT status EQUAL 0 OR NOT report STREQUAL "")
  message(FATAL_ERROR "${TOOL} (status ${status}) on ${PAGE}:\n${report}")
endif()
message(STATUS "${TOOL} reports nothing on ${PAGE}")
