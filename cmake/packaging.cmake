# Debian package of the installed tree (cpack -G DEB): the desktop program
# tavrune with its desktop entry and icon, and the command-line companion.
set(CPACK_PACKAGE_NAME "keldo-converter")
set(CPACK_PACKAGE_VENDOR "KELDO")
set(CPACK_PACKAGE_CONTACT "KELDO Converter maintainers <keldo@localhost>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "KELDO Converter turns the tabulated coefficient files of the satellites of\nMars, Jupiter, Saturn and Uranus into the Pascal units ixsat.pas and\nelsat.pas. tavrune is the desktop program; tavrune-convert does the same\nconversion from the command line.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "keldo-converter")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/keldo-converter")
set(CPACK_GENERATOR "DEB")
include(CPack)
