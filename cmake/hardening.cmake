# Hardened programs on Linux (KELDO_HARDENING, on by default): position
# independent executables, the stack protector, full RELRO with BIND_NOW,
# and _FORTIFY_SOURCE=2 where it can act: in the optimised configurations
# (it needs the optimiser), or with an empty build type when the caller's
# flags optimise. A level the caller or the compiler already sets (a
# distribution's -D_FORTIFY_SOURCE=3) is kept as it is. Left out of
# sanitizer and fuzzing builds, whose runtimes bring their own checks.
option(KELDO_HARDENING "Build hardened programs (PIE, stack protector, RELRO, BIND_NOW, FORTIFY)" ON)
if(KELDO_HARDENING AND NOT KELDO_SANITIZE AND NOT KELDO_BUILD_FUZZ
   AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  add_link_options(LINKER:-z,relro LINKER:-z,now)

  # Does the compiler define a level itself when it optimises?
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -O2)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE\n#error set\n#endif\nint main() {}"
                            KELDO_COMPILER_LEAVES_FORTIFY_UNSET)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
  set(keldo_flags "${CMAKE_CXX_FLAGS}")
  if(KELDO_COMPILER_LEAVES_FORTIFY_UNSET AND NOT keldo_flags MATCHES "_FORTIFY_SOURCE")
    set(keldo_optimised_configs)
    foreach(config Release RelWithDebInfo MinSizeRel)
      string(TOUPPER ${config} upper)
      if(NOT CMAKE_CXX_FLAGS_${upper} MATCHES "_FORTIFY_SOURCE")
        list(APPEND keldo_optimised_configs ${config})
      endif()
    endforeach()
    list(JOIN keldo_optimised_configs "," keldo_optimised_configs)
    if(keldo_flags MATCHES "(^| )-O([1-3sz]|fast)?( |$)")
      # The caller's own flags optimise: every configuration but Debug.
      add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
    elseif(keldo_optimised_configs)
      add_compile_options("$<$<CONFIG:${keldo_optimised_configs}>:-D_FORTIFY_SOURCE=2>")
    endif()
  endif()
endif()
