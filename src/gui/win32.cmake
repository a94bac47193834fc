# The desktop program on Windows: the forms layer on the Win32 API
# (keldo::forms), the main window unit tavrune1 from the same sources and
# design table as elsewhere, and tavrune.exe, a GUI-subsystem program with
# the version record and MAINICON of the companion's resource file and an
# application manifest. No Qt.
add_library(keldo_forms STATIC
  forms/win32/application.cpp forms/win32/application.hpp
  forms/win32/controls.cpp forms/win32/controls.hpp
  forms/win32/form.cpp forms/win32/form.hpp
  forms/win32/start_toolkit.cpp
  forms/win32/text.cpp forms/win32/text.hpp)
add_library(keldo::forms ALIAS keldo_forms)
target_include_directories(keldo_forms PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
target_compile_definitions(keldo_forms PUBLIC UNICODE _UNICODE)
target_link_libraries(keldo_forms PUBLIC keldo::forms_core keldo::core comctl32 gdi32 user32
                      shell32 ole32 uuid
                      PRIVATE keldo::warnings)

add_library(keldo_tavrune1 STATIC tavrune1.cpp tavrune1.hpp tavrune1_design.hpp)
add_library(keldo::tavrune1 ALIAS keldo_tavrune1)
target_link_libraries(keldo_tavrune1 PUBLIC keldo::forms PRIVATE keldo::warnings)

add_executable(tavrune WIN32 tavrune_win32.cpp)
target_link_libraries(tavrune PRIVATE keldo::window_start_common shell32 keldo::warnings)
target_link_options(tavrune PRIVATE -municode)
keldo_add_windows_resources(tavrune)
set(keldo_manifest ${PROJECT_SOURCE_DIR}/data/windows/tavrune.manifest)
set(keldo_manifest_rc ${CMAKE_CURRENT_BINARY_DIR}/tavrune_manifest.rc)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/tavrune_manifest.rc.in ${keldo_manifest_rc} @ONLY)
target_sources(tavrune PRIVATE ${keldo_manifest_rc})
set_source_files_properties(${keldo_manifest_rc} PROPERTIES OBJECT_DEPENDS ${keldo_manifest})

if(KELDO_INSTALL)
  install(TARGETS tavrune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT keldo_gui)
endif()
