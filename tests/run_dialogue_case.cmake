# Runs the program once with CASE.in on standard input and compares standard
# output, standard error and the exit status with CASE.out, CASE.err and STATUS,
# byte for byte. The streams go through files and are compared as hex: CMake
# drops the CR of every CR LF it reads as text, from a process or a file,
# which would hide a Windows program's wrong line ends.
execute_process(
  COMMAND ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${CASE}.in
  OUTPUT_FILE ${CASE}.got-out
  ERROR_FILE ${CASE}.got-err
  RESULT_VARIABLE status
  TIMEOUT 120)
foreach(stream out err)
  file(READ ${CASE}.got-${stream} ${stream} HEX)
  file(READ ${CASE}.${stream} want_${stream} HEX)
endforeach()

# How many leading bytes the hex texts `a` and `b` share, by halving.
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
  math(EXPR low "${low} / 2")
  set(${var} ${low} PARENT_SCOPE)
endfunction()

# The hex text `hex` as a failure shows it: CR and LF as \r and \n, other
# control bytes as \xNN; a long one only from a little before byte `from`,
# where it differs.
function(shown var hex from)
  string(LENGTH "${hex}" length)
  math(EXPR length "${length} / 2")
  set(head "")
  if(length GREATER 300)
    math(EXPR from "${from} - 60")
    if(from LESS 0)
      set(from 0)
    endif()
    math(EXPR start "${from} * 2")
    string(SUBSTRING "${hex}" ${start} 400 hex)
    set(head "from byte ${from} of ${length}: ")
  endif()
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(text "")
  foreach(byte IN LISTS bytes)
    math(EXPR code "0x${byte}")
    if(byte STREQUAL "0d")
      string(APPEND text "\\r")
    elseif(byte STREQUAL "0a")
      string(APPEND text "\\n")
    elseif(code LESS 32 OR code GREATER 126)
      string(APPEND text "\\x${byte}")
    else()
      string(ASCII ${code} char)
      string(APPEND text "${char}")
    endif()
  endforeach()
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
