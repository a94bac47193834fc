# keldo_add_windows_resources(target): on Windows, compiles the version
# record and the main icon MAINICON (data/windows/keldo.rc.in) into
# `target` with the resource compiler (windres under mingw). The icon is the
# committed data/icons/tavrune.ico, so that builds without Qt need no
# keldo-icon; a GUI test checks it against the XPM images.
if(WIN32)
  enable_language(RC)
endif()

function(keldo_add_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  set(keldo_windows_icon ${PROJECT_SOURCE_DIR}/data/icons/tavrune.ico)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/keldo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${keldo_windows_icon})
endfunction()
