# The Windows program's resources, compiled by windres: its icon, its
# application manifest and its version, taken from project() and the
# copyright line of LICENSE.

enable_language(RC)

file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" copyrightLine
  REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT copyrightLine MATCHES "^Copyright \\(c\\) [0-9, -]+ (.+)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) <years> <holder>\"")
endif()
set(PONDEROO_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
set(PONDEROO_COPYRIGHT "${copyrightLine}; MIT License")

# Windows numbers a version in four parts.
set(versionParts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR}
  ${PROJECT_VERSION_PATCH})
if("${PROJECT_VERSION_TWEAK}" STREQUAL "")
  list(APPEND versionParts 0)
else()
  list(APPEND versionParts ${PROJECT_VERSION_TWEAK})
endif()
list(JOIN versionParts "," PONDEROO_VERSION_COMMAS)
list(JOIN versionParts "." PONDEROO_VERSION_DOTS)

# The manifest names the processor the program is built for.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PONDEROO_MANIFEST_ARCHITECTURE amd64)
else()
  set(PONDEROO_MANIFEST_ARCHITECTURE x86)
endif()

set(PONDEROO_ICON "${PROJECT_SOURCE_DIR}/data/ponderoo.ico")
set(PONDEROO_MANIFEST "${PROJECT_BINARY_DIR}/ponderoo.manifest")
configure_file(data/ponderoo.manifest.in ponderoo.manifest @ONLY)
configure_file(data/ponderoo.rc.in ponderoo.rc @ONLY)
target_sources(ponderoo PRIVATE "${PROJECT_BINARY_DIR}/ponderoo.rc")
# windres names no dependencies of its own: the resource is compiled again
# when the icon or the manifest changes.
set_source_files_properties("${PROJECT_BINARY_DIR}/ponderoo.rc" PROPERTIES
  OBJECT_DEPENDS "${PONDEROO_ICON};${PONDEROO_MANIFEST}")
