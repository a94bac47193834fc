# keldo_check_changelog_version(CHANGELOG VERSION): stops with an error
# unless the top entry of the Debian changelog CHANGELOG is for VERSION, so
# a version bump cannot ship the entry of an earlier release.
#
# As a script: cmake -DCHANGELOG=FILE -DVERSION=V -P changelog_version.cmake
function(keldo_check_changelog_version changelog version)
  file(STRINGS ${changelog} top LIMIT_COUNT 1)
  if(NOT top MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\) ")
    message(FATAL_ERROR "${changelog}: the first line is no changelog entry: ${top}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR "${changelog}: the top entry is for ${CMAKE_MATCH_1}, the project is "
                        "${version}: add an entry for ${version}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  keldo_check_changelog_version(${CHANGELOG} ${VERSION})
endif()
