# What is installed beside the programs, and the package settings. The
# install components are
#   keldo_cli  tavrune-convert, keldo-sample, their manual pages and bash
#              completion, the copyright file, the README and the user documents of docs/
#              (on Windows: LICENSE.txt and README.txt);
#   keldo_gui  tavrune, its manual page, bash completion, desktop entry,
#              metainfo and icons, and the copyright file;
# the Debian packages' own files are in cmake/debian_packaging.cmake, the
# Windows ZIP and installer in cmake/windows_packaging.cmake.
# Included when KELDO_INSTALL is on; CPack only in a top-level build, so
# that a parent project keeps its own package settings.
#
# KELDO_PACKAGE_MAINTAINER and KELDO_HOMEPAGE (cache variables, set in the
# top-level CMakeLists.txt) name who builds the package and where the
# project lives.
set(keldo_cli_package keldo-converter-cli)
set(keldo_gui_package keldo-converter)

# The Linux documents; on Windows, cmake/windows_packaging.cmake installs
# LICENSE.txt and README.txt instead.
if(UNIX)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
                 ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  # The README and what it links to for users: the guarantees and the build
  # system recipes, gzipped as Debian wants its documents.
  set(keldo_documents)
  foreach(document README.md docs/guarantees.md docs/build-systems.md)
    get_filename_component(name ${document} NAME)
    keldo_gzip(${PROJECT_SOURCE_DIR}/${document} ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    list(APPEND keldo_documents ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${keldo_documents}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${keldo_cli_package} COMPONENT keldo_cli)
  if(KELDO_BUILD_GUI)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${keldo_gui_package} COMPONENT keldo_gui)
  endif()
endif()

# bash completion, one script that bash-completion loads by the name of
# each program.
if(UNIX)
  set(keldo_completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  foreach(program tavrune-convert keldo-sample)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/keldo-converter
            DESTINATION ${keldo_completions} RENAME ${program} COMPONENT keldo_cli)
  endforeach()
  if(KELDO_BUILD_GUI)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/keldo-converter
            DESTINATION ${keldo_completions} RENAME tavrune COMPONENT keldo_gui)
  endif()
endif()

if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_PACKAGE_NAME "keldo-converter")
set(CPACK_PACKAGE_VENDOR "KELDO Converter developers")
set(CPACK_PACKAGE_CONTACT "${KELDO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "keldo-converter")
set(CPACK_STRIP_FILES ON)
# The packages' directories as installed: 0755 under any umask
# (cmake/reproducible.cmake).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${keldo_directory_permissions})
# Package builds of one commit give the same bytes: cpack takes its time
# stamps from SOURCE_DATE_EPOCH, which this file sets from the last commit
# when the caller has not.
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)

include(CPackComponent)
if(UNIX)
  include(${PROJECT_SOURCE_DIR}/cmake/debian_packaging.cmake)
endif()
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/windows_packaging.cmake)
endif()
include(CPack)
