# keldo_add_console_program(NAME SOURCES...): a command-line program as
# tavrune-convert and keldo-sample are: its arguments and console in UTF-8
# (src/cli/console.cpp; on Windows CommandLineToArgvW, from shell32), the
# options reader, the common warnings, on Windows the version record and
# MAINICON, and installed with the command-line programs (keldo_cli).
function(keldo_add_console_program name)
  add_executable(${name} ${ARGN} ${PROJECT_SOURCE_DIR}/src/cli/console.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE keldo::options keldo::warnings)
  if(WIN32)
    target_link_libraries(${name} PRIVATE shell32)
  endif()
  keldo_add_windows_resources(${name})
  if(KELDO_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT keldo_cli)
  endif()
endfunction()
