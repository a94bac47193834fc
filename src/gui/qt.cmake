# The desktop program on Qt 6 Widgets, on every system but Windows: the
# forms layer's Qt backend (keldo::forms), the main window unit tavrune1,
# the program's start -- command line, display, data folder
# (keldo::window_start) -- and tavrune with its desktop files.
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets)

add_library(keldo_forms STATIC
  forms/qt/application.cpp forms/qt/application.hpp
  forms/qt/controls.cpp forms/qt/controls.hpp
  forms/qt/design_scaling.cpp forms/qt/design_scaling.hpp
  forms/qt/display_text.cpp forms/qt/display_text.hpp
  forms/qt/folder_drop.cpp forms/qt/folder_drop.hpp
  forms/qt/form.cpp forms/qt/form.hpp
  forms/qt/start_toolkit.cpp
  forms/qt/toolkit_scaling.cpp forms/qt/toolkit_scaling.hpp)
add_library(keldo::forms ALIAS keldo_forms)
set_target_properties(keldo_forms PROPERTIES AUTOMOC ON)
target_include_directories(keldo_forms PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
target_link_libraries(keldo_forms PUBLIC keldo::forms_core Qt6::Widgets keldo::core
                      PRIVATE keldo::warnings)

add_library(keldo_tavrune1 STATIC tavrune1.cpp tavrune1.hpp tavrune1_design.hpp)
add_library(keldo::tavrune1 ALIAS keldo_tavrune1)
target_link_libraries(keldo_tavrune1 PUBLIC keldo::forms PRIVATE keldo::warnings)

add_library(keldo_window_start STATIC display_presence.cpp display_presence.hpp)
add_library(keldo::window_start ALIAS keldo_window_start)
target_link_libraries(keldo_window_start PUBLIC keldo::window_start_common Qt6::Core
                      PRIVATE keldo::options keldo::warnings)

# The program's icon, 32x32 and 16x16 in 16 colours: the application's and
# every window's icon.
set(keldo_icon_dir ${PROJECT_SOURCE_DIR}/data/icons)
set_source_files_properties(${keldo_icon_dir}/tavrune-32.xpm PROPERTIES QT_RESOURCE_ALIAS 32x32.xpm)
set_source_files_properties(${keldo_icon_dir}/tavrune-16.xpm PROPERTIES QT_RESOURCE_ALIAS 16x16.xpm)
qt_add_resources(keldo_tavrune1 "tavrune_icons" PREFIX "/icons/MAINICON"
  FILES ${keldo_icon_dir}/tavrune-32.xpm ${keldo_icon_dir}/tavrune-16.xpm)

add_executable(tavrune tavrune.cpp)
target_compile_definitions(tavrune PRIVATE KELDO_VERSION="${PROJECT_VERSION}")
target_link_libraries(tavrune PRIVATE keldo::tavrune1 keldo::window_start keldo::warnings)

# Installed: the program, its desktop entry, its AppStream metainfo and its
# icon in the hicolor theme (the install component keldo_gui).
# The desktop entry is installed under the metainfo's id, as AppStream
# wants; the metainfo's release is the changelog's top entry.
set(keldo_metainfo ${CMAKE_CURRENT_BINARY_DIR}/${KELDO_APPSTREAM_ID}.metainfo.xml)
include(${PROJECT_SOURCE_DIR}/cmake/changelog_version.cmake)
keldo_changelog_release(${PROJECT_SOURCE_DIR}/packaging/changelog keldo_release_version
                        keldo_release_date keldo_release_notes)
string(REGEX REPLACE "<li>" "          <li>" keldo_release_notes "${keldo_release_notes}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/changelog)
configure_file(${PROJECT_SOURCE_DIR}/data/tavrune.metainfo.xml.in ${keldo_metainfo} @ONLY)
if(KELDO_INSTALL)
  install(TARGETS tavrune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT keldo_gui)
  install(FILES ${PROJECT_SOURCE_DIR}/data/tavrune.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${KELDO_APPSTREAM_ID}.desktop
          COMPONENT keldo_gui)
  install(DIRECTORY ${keldo_icon_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
          COMPONENT keldo_gui)
  install(FILES ${keldo_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT keldo_gui)
endif()
