# Runs the program once with CASE.in on standard input and compares standard
# output, standard error and the exit status with CASE.out, CASE.err and STATUS,
# byte for byte.
execute_process(
  COMMAND ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${CASE}.in
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status
  TIMEOUT 60)
file(READ ${CASE}.out want_out)
file(READ ${CASE}.err want_err)

function(shown var text)
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${var} "[${text}]" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(stream out err)
  if(NOT "${${stream}}" STREQUAL "${want_${stream}}")
    shown(got "${${stream}}")
    shown(want "${want_${stream}}")
    string(APPEND failures "std${stream}:\n  got  ${got}\n  want ${want}\n")
  endif()
endforeach()
if(NOT "${status}" STREQUAL "${STATUS}")
  string(APPEND failures "exit status: got ${status}, want ${STATUS}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
