# Runs the program once with CASE.in on standard input and compares standard
# output, standard error and the exit status with CASE.out, CASE.err and STATUS,
# byte for byte.
execute_process(
  COMMAND ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${CASE}.in
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status
  TIMEOUT 120)
file(READ ${CASE}.out want_out)
file(READ ${CASE}.err want_err)

# How many leading bytes `a` and `b` share, by halving.
function(same_start var a b)
  string(LENGTH "${a}" low_a)
  string(LENGTH "${b}" high)
  if(low_a LESS high)
    set(high ${low_a})
  endif()
  set(low 0)
  while(low LESS high)
    math(EXPR middle "(${low} + ${high} + 1) / 2")
    string(SUBSTRING "${a}" 0 ${middle} part_a)
    string(SUBSTRING "${b}" 0 ${middle} part_b)
    if("${part_a}" STREQUAL "${part_b}")
      set(low ${middle})
    else()
      math(EXPR high "${middle} - 1")
    endif()
  endwhile()
  set(${var} ${low} PARENT_SCOPE)
endfunction()

# `text` as a failure shows it, line breaks made visible; a long one only
# from a little before byte `from`, where it differs.
function(shown var text from)
  string(LENGTH "${text}" length)
  set(head "")
  if(length GREATER 300)
    math(EXPR from "${from} - 60")
    if(from LESS 0)
      set(from 0)
    endif()
    string(SUBSTRING "${text}" ${from} 200 text)
    set(head "from byte ${from} of ${length}: ")
  endif()
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${var} "${head}[${text}]" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(stream out err)
  if(NOT "${${stream}}" STREQUAL "${want_${stream}}")
    same_start(from "${${stream}}" "${want_${stream}}")
    shown(got "${${stream}}" ${from})
    shown(want "${want_${stream}}" ${from})
    string(APPEND failures "std${stream}:\n  got  ${got}\n  want ${want}\n")
  endif()
endforeach()
if(NOT "${status}" STREQUAL "${STATUS}")
  string(APPEND failures "exit status: got ${status}, want ${STATUS}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
