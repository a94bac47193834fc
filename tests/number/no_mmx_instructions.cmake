# Fails when any of FILES (a ;-list of built programs, libraries or
# objects) holds an MMX instruction: one that names an MMX register
# (%mm0 to %mm7) or emms. MMX code left without emms breaks the x87 code
# after it in the same thread, and the lanes of number/byte_vector.hpp are
# written so that no compiler has a reason to use it.
# cmake -DOBJDUMP=objdump -DFILES=a;b -P no_mmx_instructions.cmake
set(findings 0)
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${file}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "mmx check: ${OBJDUMP} failed on ${file}")
  endif()
  string(REGEX MATCHALL "[^\n]*(%mm[0-7]|[ \t]emms)[^\n]*" found "${listing}")
  list(LENGTH found count)
  if(count GREATER 0)
    math(EXPR findings "${findings} + ${count}")
    list(GET found 0 first)
    message("${file}: ${count} MMX instructions, the first: ${first}")
  endif()
endforeach()
if(findings GREATER 0)
  message(FATAL_ERROR "mmx check: ${findings} MMX instructions")
endif()
message("mmx check: none in ${FILES}")
