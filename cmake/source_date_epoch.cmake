# keldo_source_date_epoch(OUT SOURCE_DIR): the time every build product of
# one commit carries, as seconds since 1970: SOURCE_DATE_EPOCH from the
# environment when the caller (a distribution's build) sets it, else the
# time of the last commit of SOURCE_DIR; empty when there is neither.
function(keldo_source_date_epoch out source_dir)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(epoch STREQUAL "")
    find_program(keldo_git git)
    if(keldo_git)
      execute_process(COMMAND ${keldo_git} -C "${source_dir}" log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE result ERROR_QUIET)
      if(NOT result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        set(epoch "")
      endif()
    endif()
  endif()
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()
