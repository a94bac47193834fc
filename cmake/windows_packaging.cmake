# Windows packages of the installed tree, from the windows preset
# (cpack in build/windows): a portable ZIP and a 64-bit NSIS installer.
# Both hold the two install components, keldo_cli (tavrune-convert,
# keldo-sample, the README and copyright) and keldo_gui (tavrune),
# stripped, with LICENSE and a short README for Windows users. The
# installer installs into Program Files, adds a Start menu shortcut to the
# window program and has an uninstaller that removes every file it
# installed.
# scripts/check-windows-package.sh builds both and checks them under wine.
# Included by cmake/packaging.cmake before include(CPack), in a top-level
# build only.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt
        COMPONENT keldo_cli)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .
        COMPONENT keldo_cli)

set(CPACK_PACKAGE_FILE_NAME "keldo-converter-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "KELDO Converter")
set(CPACK_GENERATOR "ZIP;NSIS")
# One package of every component: NSIS's component pages would replace
# CPACK_NSIS_DEFINES, and with it the 64-bit target below.
set(CPACK_MONOLITHIC_INSTALL ON)

# The programs lie in bin/ in both packages.
set(CPACK_PACKAGE_EXECUTABLES "tavrune;KELDO Converter")
set(CPACK_NSIS_PACKAGE_NAME "KELDO Converter")
set(CPACK_NSIS_DISPLAY_NAME "KELDO Converter ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\tavrune.exe")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/data/icons/tavrune.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/data/icons/tavrune.ico")
# A 64-bit installer into the 64-bit Program Files: a 32-bit one would not
# start where only 64-bit programs run (wine64 among them).
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
