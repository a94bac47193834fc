# Debian package of the installed tree (cpack -G DEB): the desktop program
# tavrune with its desktop entry, metainfo and icons, the command-line
# companion tavrune-convert and keldo-sample, their manual pages, and the
# package's copyright file and changelog.
#
# KELDO_PACKAGE_MAINTAINER and KELDO_HOMEPAGE (cache variables, set in the
# top-level CMakeLists.txt) name who builds the package and where the
# project lives.
set(keldo_package_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/keldo-converter)
if(UNIX)
  # The machine-readable copyright file and the changelog of a native package.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
                 ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
                 ${PROJECT_BINARY_DIR}/packaging/changelog.source @ONLY)
  keldo_gzip(${PROJECT_BINARY_DIR}/packaging/changelog.source
             ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright
                ${PROJECT_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${keldo_package_docdir})
  # lintian's overrides, each with its reason.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME keldo-converter)
endif()

set(CPACK_PACKAGE_NAME "keldo-converter")
set(CPACK_PACKAGE_VENDOR "KELDO Converter developers")
set(CPACK_PACKAGE_CONTACT "${KELDO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELDO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "KELDO Converter turns the tabulated coefficient files of the satellites of\nMars, Jupiter, Saturn and Uranus into the Pascal units ixsat.pas and\nelsat.pas. tavrune is the desktop program; tavrune-convert does the same\nconversion from the command line; keldo-sample writes a synthetic data set.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "keldo-converter")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KELDO_HOMEPAGE}")
set(CPACK_GENERATOR "DEB")
include(CPack)
