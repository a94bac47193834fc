# The programs' bytes do not depend on where the tree or the build folder
# lies (KELDO_REPRODUCIBLE, on by default): source and build paths in debug
# information and in __FILE__ are written relative to them, so two builds of
# one commit in two folders give the same files and the same build id. A
# debugger then finds the sources with `directory TREE`.
option(KELDO_REPRODUCIBLE "Keep the tree's and the build folder's paths out of the programs" ON)
if(KELDO_REPRODUCIBLE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # The build folder may lie inside the tree; its mapping comes last, so it
  # is the one applied to its paths.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                      "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
endif()

# Qt's generated code: moc's files include their headers through the
# include path ("gui/forms/form.hpp") rather than by a path relative to the
# build folder, which would put the folder's depth into the debug
# information; and rcc, which stores each resource file's time, stores
# SOURCE_DATE_EPOCH instead of the time the file was checked out. Every
# custom command of this project runs with it (rcc's among them).
if(KELDO_REPRODUCIBLE)
  set(CMAKE_AUTOMOC_PATH_PREFIX ON)
  include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
  keldo_source_date_epoch(keldo_build_epoch ${PROJECT_SOURCE_DIR})
  if(NOT keldo_build_epoch STREQUAL "")
    get_property(keldo_custom_launcher DIRECTORY PROPERTY RULE_LAUNCH_CUSTOM)
    set_property(DIRECTORY PROPERTY RULE_LAUNCH_CUSTOM
                 "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${keldo_build_epoch} ${keldo_custom_launcher}")
  endif()
endif()

# Directories an install makes are 0755 whatever the umask of the build (a
# desktop's 002 would make them 0775), in a plain install and in the
# packages (cmake/packaging.cmake).
set(keldo_directory_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${keldo_directory_permissions})
