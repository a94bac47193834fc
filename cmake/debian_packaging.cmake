# The two Debian packages (cpack -G DEB), one per component group:
#   keldo-converter-cli  tavrune-convert and keldo-sample: depends on the C
#                        and C++ runtime only, for build servers;
#   keldo-converter      the window program and its desktop files, on top of
#                        keldo-converter-cli of the same version.
# The files only a Debian package wants, the changelog and lintian's
# overrides, are components excluded from a plain install (cmake --install
# installs none of them); cpack installs them into their package.
include(${PROJECT_SOURCE_DIR}/cmake/changelog_version.cmake)
keldo_check_changelog_version(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_VERSION})
keldo_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

set(keldo_deb_groups keldo_cli)
if(KELDO_BUILD_GUI)
  list(APPEND keldo_deb_groups keldo_gui)
endif()
set(CPACK_COMPONENTS_ALL)
foreach(group IN LISTS keldo_deb_groups)
  set(package ${${group}_package})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${group}_debian EXCLUDE_FROM_ALL)
  # lintian's overrides, each with its reason (packaging/lintian-overrides-cli
  # and -gui).
  string(REGEX REPLACE "^keldo_" "" kind ${group})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides-${kind}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME ${package} COMPONENT ${group}_debian EXCLUDE_FROM_ALL)
  cpack_add_component_group(${group})
  cpack_add_component(${group} GROUP ${group})
  cpack_add_component(${group}_debian GROUP ${group})
  list(APPEND CPACK_COMPONENTS_ALL ${group} ${group}_debian)
endforeach()

set(CPACK_GENERATOR "DEB")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELDO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KELDO_HOMEPAGE}")
# Each package's first description line is its own summary: see
# cmake/cpack_project_config.cmake.in.
set(CPACK_DEBIAN_KELDO_CLI_PACKAGE_NAME ${keldo_cli_package})
set(CPACK_DEBIAN_KELDO_CLI_DESCRIPTION
  "satellite coefficient tables to Pascal units, command line\nKELDO Converter turns the tabulated coefficient files of the satellites of\nMars, Jupiter, Saturn and Uranus into the Pascal units ixsat.pas and\nelsat.pas. This package holds tavrune-convert, which converts, checks and\nverifies from the command line, and keldo-sample, which writes a\nsynthetic data set. It needs no display.")
set(CPACK_DEBIAN_KELDO_GUI_PACKAGE_NAME ${keldo_gui_package})
set(CPACK_DEBIAN_KELDO_GUI_DESCRIPTION
  "satellite coefficient tables to Pascal units, desktop program\nKELDO Converter turns the tabulated coefficient files of the satellites of\nMars, Jupiter, Saturn and Uranus into the Pascal units ixsat.pas and\nelsat.pas. This package holds tavrune, the desktop program, with its\ndesktop entry, AppStream metainfo and icons.")
set(CPACK_DEBIAN_KELDO_GUI_PACKAGE_DEPENDS "${keldo_cli_package} (= ${PROJECT_VERSION})")
# The members of each .deb get mode 0644 whatever the umask of cpack.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_member_modes.cmake)
