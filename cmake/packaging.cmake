# Install rules and the packages built from them with CPack: a Debian package
# and an RPM on Linux, a zip and an installer on Windows.

include(GNUInstallDirs)

# The game described, for the packages and the software centres' metadata.
# Debian shows the description as it stands, so its lines are kept short.
# The contact address is a placeholder of the example.org domain, and so is
# the home page until a release sets it: the software centres' metadata, the
# .deb and the RPM name it, and the centres fetch the screenshot from it.
string(JOIN "\n" PONDEROO_DESCRIPTION
  "Ponderoo is a quiz for one player at the console. It asks twenty"
  "multiple-choice questions about movies and trivia, drawn at random from"
  "a built-in catalogue of 66. Each right answer is worth 25 points, and"
  "the game closes with a rating chosen by the final score. It is played"
  "with one letter a turn, from the keyboard or from a file of answers.")
set(PONDEROO_HOMEPAGE "https://example.org/ponderoo" CACHE STRING
  "The project's home page, which serves screenshot.png (a placeholder until set)")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PONDEROO_HOMEPAGE}")

if(WIN32)
  # Unzipped, the folder holds the program with its notes beside it. The
  # notes get CRLF line ends so that Notepad shows them as lines.
  install(TARGETS ponderoo RUNTIME DESTINATION .)
  foreach(note README.md LICENSE)
    file(READ "${PROJECT_SOURCE_DIR}/${note}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    get_filename_component(stem "${note}" NAME_WE)
    file(WRITE "${PROJECT_BINARY_DIR}/${stem}.txt" "${text}")
    install(FILES "${PROJECT_BINARY_DIR}/${stem}.txt" DESTINATION .)
    set_property(DIRECTORY APPEND PROPERTY
      CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${note}")
  endforeach()

  # The zip by default; the installer with cpack -G NSIS (the installer
  # preset).
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(PONDEROO_WINDOWS_ARCHITECTURE win64)
    set(CPACK_PONDEROO_64BIT 1)
  else()
    set(PONDEROO_WINDOWS_ARCHITECTURE win32)
    set(CPACK_PONDEROO_64BIT 0)
  endif()
  # The zip's name, which is also its folder's, and the installer's; the
  # tests unpack the one and run the other.
  set(PONDEROO_ZIP_NAME
    "${PROJECT_NAME}-${PROJECT_VERSION}-${PONDEROO_WINDOWS_ARCHITECTURE}")
  set(CPACK_PACKAGE_FILE_NAME "${PONDEROO_ZIP_NAME}")
  set(PONDEROO_INSTALLER_NAME "${PONDEROO_ZIP_NAME}.exe")

  # The installer: cmake/NSIS.template.in, which cpack finds on its module
  # path in place of its own, with the program's icon and version.
  set(CPACK_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")
  set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_BINARY_DIR}/LICENSE.txt")
  set(CPACK_PONDEROO_PRODUCT Ponderoo)
  set(CPACK_PONDEROO_PROGRAM "${PROJECT_NAME}${CMAKE_EXECUTABLE_SUFFIX}")
  set(CPACK_PONDEROO_ICON "${PONDEROO_ICON}")
  set(CPACK_PONDEROO_VERSION_DOTS "${PONDEROO_VERSION_DOTS}")
  set(CPACK_PONDEROO_COPYRIGHT "${PONDEROO_COPYRIGHT}")
  set(CPACK_PONDEROO_COPYRIGHT_HOLDER "${PONDEROO_COPYRIGHT_HOLDER}")
else()
  # Games have their own directory below the prefix: /usr/games for the
  # system's packages, /usr/local/games for a build installed from source.
  # A value given without a type (-DPONDEROO_INSTALL_GAMESDIR=bin, as build
  # recipes write it) is a path as it stands: set(CACHE PATH) would take it
  # from the build directory.
  set(games_dir_help "Where the program is installed, relative to the prefix")
  get_property(games_dir_type CACHE PONDEROO_INSTALL_GAMESDIR PROPERTY TYPE)
  if(games_dir_type STREQUAL "UNINITIALIZED")
    set_property(CACHE PONDEROO_INSTALL_GAMESDIR PROPERTY TYPE PATH)
    set_property(CACHE PONDEROO_INSTALL_GAMESDIR
      PROPERTY HELPSTRING "${games_dir_help}")
  else()
    set(PONDEROO_INSTALL_GAMESDIR games CACHE PATH "${games_dir_help}")
  endif()
  install(TARGETS ponderoo RUNTIME DESTINATION ${PONDEROO_INSTALL_GAMESDIR})
  # A stripped install (the package's, or cmake --install --strip) also drops
  # the .comment section, the compilers' names and versions that every
  # object file brings along, as Debian's own packages do.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(program \"${PONDEROO_INSTALL_GAMESDIR}/$<TARGET_FILE_NAME:ponderoo>\")
      if(NOT IS_ABSOLUTE \"\${program}\")
        set(program \"\${CMAKE_INSTALL_PREFIX}/\${program}\")
      endif()
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")

  # The package's changelog is written in Debian's format; its newest entry
  # has to name the version being built.
  file(STRINGS "${PROJECT_SOURCE_DIR}/doc/changelog" newestEntry LIMIT_COUNT 1)
  if(NOT newestEntry MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR
      "doc/changelog has no entry for version ${PROJECT_VERSION} at its top")
  endif()

  # Manual pages, and Debian's changelogs, are installed compressed, with
  # gzip's -n so that the file's name and time stay out of the compressed
  # stream.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(compressed "")
  foreach(doc ponderoo.6 changelog)
    add_custom_command(
      OUTPUT ${doc}.gz
      COMMAND ${CMAKE_COMMAND} -E copy
        "${PROJECT_SOURCE_DIR}/doc/${doc}" ${doc}
      COMMAND ${GZIP_PROGRAM} -9nf ${doc}
      DEPENDS "${PROJECT_SOURCE_DIR}/doc/${doc}"
      VERBATIM)
    list(APPEND compressed "${PROJECT_BINARY_DIR}/${doc}.gz")
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed})

  install(FILES "${PROJECT_BINARY_DIR}/ponderoo.6.gz"
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The licence and the changelog as upstream writes them, which a
  # distribution's packaging renames as its policy says. Debian's names are
  # the .deb's alone: the licence as copyright, the changelog compressed,
  # each a component that a plain install leaves out and the .deb takes in
  # place of the notes (cpack_project.cmake).
  install(FILES LICENSE doc/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT notes)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright
    COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_BINARY_DIR}/changelog.gz"
    DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT debian EXCLUDE_FROM_ALL)
  # The desktop's menu entry, which starts the game in a terminal, and its
  # icon in the hicolor theme: drawn to scale, and as PNGs of the sizes that
  # menus and panels show.
  install(CODE "
    include(\"${CMAKE_CURRENT_LIST_DIR}/desktop_entry.cmake\")
    ponderoo_install_desktop_entry(
      \"${PROJECT_SOURCE_DIR}/data/ponderoo.desktop.in\"
      \"${PROJECT_BINARY_DIR}/ponderoo.desktop\"
      \"${PONDEROO_INSTALL_GAMESDIR}/$<TARGET_FILE_NAME:ponderoo>\"
      \"${CMAKE_INSTALL_DATADIR}/applications\")")
  # The software centres' metadata (AppStream), beside the desktop entry
  # that it names. Its releases are the changelog's, and its screenshot the
  # one in data/, which the home page serves.
  include("${CMAKE_CURRENT_LIST_DIR}/appstream_releases.cmake")
  ponderoo_appstream_releases("${PROJECT_SOURCE_DIR}/doc/changelog"
    PONDEROO_APPSTREAM_RELEASES)
  # A PNG's width and height are the first two fields of its header chunk.
  set(screenshot "${PROJECT_SOURCE_DIR}/data/ponderoo-screenshot.png")
  file(READ "${screenshot}" pngHeader OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${pngHeader}" 0 8 width)
  string(SUBSTRING "${pngHeader}" 8 8 height)
  math(EXPR PONDEROO_SCREENSHOT_WIDTH "0x${width}")
  math(EXPR PONDEROO_SCREENSHOT_HEIGHT "0x${height}")
  set(PONDEROO_APPSTREAM_ID org.example.ponderoo)
  # The developer's id is the reverse domain name that the component's id
  # starts with.
  string(REGEX REPLACE "\\.[^.]+$" "" PONDEROO_APPSTREAM_DEVELOPER_ID
    "${PONDEROO_APPSTREAM_ID}")
  configure_file(data/ponderoo.metainfo.xml.in
    "${PONDEROO_APPSTREAM_ID}.metainfo.xml" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/${PONDEROO_APPSTREAM_ID}.metainfo.xml"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/doc/changelog" "${screenshot}")

  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES data/ponderoo.svg DESTINATION ${icons}/scalable/apps)
  foreach(size 16 32 48 256)
    install(FILES data/ponderoo-${size}.png
      DESTINATION ${icons}/${size}x${size}/apps RENAME ponderoo.png)
  endforeach()

  # Lintian's overrides matter in the .deb alone, so they are a component
  # of their own that a plain install leaves out. The .deb is made of the
  # program's files, Debian's notes and these; every other package of what
  # a plain install holds.
  install(FILES cmake/ponderoo.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ponderoo
    COMPONENT lintian EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
  set(PONDEROO_DEB_COMPONENTS ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME} debian
    lintian)
  set(CPACK_PONDEROO_DEB_PROJECTS "")
  foreach(component ${PONDEROO_DEB_COMPONENTS})
    list(APPEND CPACK_PONDEROO_DEB_PROJECTS
      "${PROJECT_BINARY_DIR};${PROJECT_NAME};${component};/")
  endforeach()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  # The RPM, for Fedora, openSUSE and the others: cpack -G RPM (the rpm
  # preset). Its summary is capitalised, as theirs are; rpmbuild finds the
  # libraries it needs. Its layout, which rpm_layout.cmake makes of the
  # install tree, is theirs: the program in the binaries' directory, the
  # licence marked as one, and only the package's own directories claimed.
  # It installs where it was built for: a relocated package would leave the
  # menu entry naming the program's first place.
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  set(CPACK_RPM_PACKAGE_LICENSE MIT)
  set(CPACK_RPM_PACKAGE_RELEASE 1)
  set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
  set(CPACK_RPM_PACKAGE_SUMMARY "Console movie and trivia quiz")
  set(CPACK_RPM_PACKAGE_URL "${PONDEROO_HOMEPAGE}")
  set(CPACK_RPM_PACKAGE_DESCRIPTION "${PONDEROO_DESCRIPTION}")
  set(CPACK_RPM_PACKAGE_AUTOREQPROV ON)
  set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
  set(CPACK_PACKAGE_RELOCATABLE OFF)
  set(CPACK_PONDEROO_PROGRAM "${PROJECT_NAME}${CMAKE_EXECUTABLE_SUFFIX}")
  set(CPACK_PONDEROO_GAMES_DIR "${PONDEROO_INSTALL_GAMESDIR}")
  set(CPACK_PONDEROO_RPM_PROGRAM_DIR "${CMAKE_INSTALL_BINDIR}")
  # Two builds of one release make the same bytes: the build time and the
  # files' times are SOURCE_DATE_EPOCH's, and the build host is named alike.
  set(CPACK_RPM_SPEC_MORE_DEFINE [[
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible
%define _build_id_links none]])
  # rpmbuild strips the programs again, with its own strip: the build's,
  # which stripped the install tree, leaves them as they are (clang's
  # llvm-strip and GNU strip make other bytes of one program).
  string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "\n%define __strip ${CMAKE_STRIP}")
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The Ponderoo developers")
set(CPACK_PACKAGE_CONTACT "The Ponderoo developers <ponderoo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console movie and trivia quiz")
set(CPACK_PACKAGE_DESCRIPTION "${PONDEROO_DESCRIPTION}")
if(NOT CPACK_RESOURCE_FILE_LICENSE)
  set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
endif()
set(CPACK_STRIP_FILES ON)
# The packages' file times, the steps of one generator's own, and the
# directory modes: see cpack_project.cmake and directory_modes.cmake.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/directory_modes.cmake")
set(CPACK_PONDEROO_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(CPACK_PONDEROO_CHANGELOG "${PROJECT_SOURCE_DIR}/doc/changelog")
include(CPack)
