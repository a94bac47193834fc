# keldo_gzip(INPUT OUTPUT): OUTPUT (a name ending in .gz) is INPUT compressed
# as Debian wants its manual pages and changelogs: gzip at the highest level,
# no name and no time stamp in the header, so the bytes depend on the input
# alone. Adds OUTPUT to the target keldo_compressed_files, built by default.
find_program(KELDO_GZIP gzip REQUIRED)
add_custom_target(keldo_compressed_files ALL)
function(keldo_gzip input output)
  string(REGEX REPLACE "\\.gz$" "" plain ${output})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${input} ${plain}
    COMMAND ${KELDO_GZIP} -9 -n -f ${plain}
    DEPENDS ${input}
    COMMENT "Compressing ${output}"
    VERBATIM)
  get_filename_component(name ${output} NAME)
  string(MAKE_C_IDENTIFIER "keldo_gzip_${name}" target)
  add_custom_target(${target} DEPENDS ${output})
  add_dependencies(keldo_compressed_files ${target})
endfunction()
