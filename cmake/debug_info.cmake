# Debug information in DWARF 4 from clang, whose default is DWARF 5: the
# valgrind of Debian 12 (3.19) cannot read version 5, and its tests would
# fail on every clang Debug build. GCC 12 writes DWARF 5 in a form valgrind
# reads.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gdwarf-4>)
endif()
