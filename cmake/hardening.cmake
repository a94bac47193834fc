# Hardened programs on Linux (KELDO_HARDENING, on by default): position
# independent executables, the stack protector, full RELRO with BIND_NOW,
# and _FORTIFY_SOURCE in the optimised configurations (it needs the
# optimiser). Left out of sanitizer and fuzzing builds, whose runtimes bring
# their own checks.
option(KELDO_HARDENING "Build hardened programs (PIE, stack protector, RELRO, BIND_NOW, FORTIFY)" ON)
if(KELDO_HARDENING AND NOT KELDO_SANITIZE AND NOT KELDO_BUILD_FUZZ
   AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
                      "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
