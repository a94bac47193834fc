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
