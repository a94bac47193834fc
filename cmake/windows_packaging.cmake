# Windows packages of the installed tree, from the windows preset
# (cpack in build/windows): a portable ZIP and a 64-bit NSIS installer.
# Both hold the three programs of the two install components, keldo_cli
# (tavrune-convert, keldo-sample) and keldo_gui (tavrune), stripped, with
# LICENSE.txt and README.txt for Windows users, both with CRLF line ends;
# the Linux documents (cmake/packaging.cmake) are not installed on Windows.
# The installer installs into Program Files, carries a version record, adds
# a Start menu shortcut to the window program, an Add/Remove Programs entry
# with its install location and size, and "Convert with KELDO Converter" to
# the menu of folders in Explorer (packaging/windows/installer.nsh.in). Its
# uninstaller removes every file and registry key it added, and refuses
# while one of the programs runs.
# scripts/check-windows-package.sh builds both and checks them under wine.
# Included by cmake/packaging.cmake before include(CPack), in a top-level
# build only.
set(keldo_windows_documents ${PROJECT_BINARY_DIR}/packaging/windows)
# Copies with CRLF line ends (the two hold no @-names).
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${keldo_windows_documents}/LICENSE.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
               ${keldo_windows_documents}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${keldo_windows_documents}/LICENSE.txt ${keldo_windows_documents}/README.txt
        DESTINATION . COMPONENT keldo_cli)

set(CPACK_PACKAGE_FILE_NAME "keldo-converter-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "KELDO Converter")
# Without a version in it, so that an installer of another version finds
# the installed one and removes it first.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "KELDO Converter")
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
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE keldo_copyright REGEX "^Copyright" LIMIT_COUNT 1)
set(keldo_installer_script ${keldo_windows_documents}/installer.nsh)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsh.in
               ${keldo_installer_script} @ONLY)
# Single quotes: CPack writes these values into its configuration file
# unescaped.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode\n  !include '${keldo_installer_script}'")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "  !insertmacro KeldoInstallExtras")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "  !insertmacro KeldoUninstallExtras")
