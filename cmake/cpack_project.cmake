# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# CPack gives every member of a package the time SOURCE_DATE_EPOCH names, and
# so does strip to the Windows program's header. Unless the builder names a
# time, it is the release's, from the changelog: the same for every build of
# one release, wherever and whenever it is made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  include("${CPACK_PONDEROO_CMAKE_DIR}/source_date_epoch.cmake")
  ponderoo_changelog_seconds("${CPACK_PONDEROO_CHANGELOG}" releaseTime)
  set(ENV{SOURCE_DATE_EPOCH} ${releaseTime})
endif()

# The steps that belong to one generator run for it alone: each rewrites the
# package that its generator has made, and would overwrite any other's.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_POST_BUILD_SCRIPTS "${CPACK_PONDEROO_CMAKE_DIR}/sorted_zip.cmake")
elseif(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_POST_BUILD_SCRIPTS
    "${CPACK_PONDEROO_CMAKE_DIR}/deb_member_modes.cmake")
else()
  unset(CPACK_POST_BUILD_SCRIPTS)
endif()
if(CPACK_GENERATOR STREQUAL "RPM")
  list(PREPEND CPACK_PRE_BUILD_SCRIPTS
    "${CPACK_PONDEROO_CMAKE_DIR}/rpm_layout.cmake")
  list(APPEND CPACK_PRE_BUILD_SCRIPTS
    "${CPACK_PONDEROO_CMAKE_DIR}/rpm_file_times.cmake")
  # The RPM's changelog is the project's.
  include("${CPACK_PONDEROO_CMAKE_DIR}/rpm_changelog.cmake")
  set(CPACK_RPM_CHANGELOG_FILE
    "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/rpm-changelog")
  ponderoo_rpm_changelog("${CPACK_PONDEROO_CHANGELOG}"
    "${CPACK_RPM_PACKAGE_RELEASE}" "${CPACK_RPM_CHANGELOG_FILE}")
endif()

# rpmbuild takes its directories as macros and shell words, unquoted: a
# blank, a quote or a shell's special character in their path breaks its
# build. In such a directory the RPM is made in one of its own under the
# temporary directory, named for the directory it is made for, and then
# copied there.
if(CPACK_GENERATOR STREQUAL "RPM"
    AND NOT CPACK_PACKAGE_DIRECTORY MATCHES "^[A-Za-z0-9_./+-]*$")
  set(temporary "$ENV{TMPDIR}")
  if(NOT temporary MATCHES "^/[A-Za-z0-9_./+-]*$")
    set(temporary /tmp)
  endif()
  string(SHA256 name "${CPACK_PACKAGE_DIRECTORY}")
  string(SUBSTRING "${name}" 0 16 name)
  set(CPACK_OUTPUT_FILE_PREFIX "${CPACK_PACKAGE_DIRECTORY}")
  set(CPACK_PACKAGE_DIRECTORY "${temporary}/${CPACK_PACKAGE_NAME}-rpm-${name}")
endif()

# The .deb takes Debian's names for the notes, and lintian's overrides, in
# place of upstream's notes; the other packages hold what a plain install
# does.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_PONDEROO_DEB_PROJECTS)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_PONDEROO_DEB_PROJECTS}")
endif()
