# keldo_warnings: an interface target every project target links to get the
# same warning set. Warnings are errors only in CI (KELDO_WARNINGS_AS_ERRORS).
option(KELDO_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

add_library(keldo_warnings INTERFACE)
add_library(keldo::warnings ALIAS keldo_warnings)
target_compile_options(keldo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
if(KELDO_WARNINGS_AS_ERRORS)
  target_compile_options(keldo_warnings INTERFACE -Werror)
endif()
