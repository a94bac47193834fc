# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# cpack gives the three members of a .deb (debian-binary, control.tar.*,
# data.tar.*) the modes its temporary files got from the umask, so a build
# under umask 002 differed from one under 022 in those bytes alone. This
# writes mode 100644 into each member's ar header, in place.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} size)
  set(offset 8)  # after "!<arch>\n"
  while(offset LESS size)
    # A member header: name 16, time 12, owner 6, group 6, mode 8, size 10,
    # end 2 bytes; the member follows, padded to an even length.
    file(READ ${package} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND sh -c "printf '100644  ' | dd of='${package}' bs=1 seek=${mode_at} conv=notrunc status=none"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${package}: the mode of the member at byte ${offset} was not written")
    endif()
    math(EXPR offset "${offset} + 60 + ${member_size} + (${member_size} % 2)")
  endwhile()
endforeach()
