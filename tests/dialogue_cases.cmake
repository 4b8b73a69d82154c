# The dialogue table: standard input in; standard output, standard error and
# exit status out. A "\n" in an expected text stands for the target platform's
# line break.

string(ASCII 11 VT)
string(ASCII 12 FF)
set(ASK "hany elem lesz: ")
set(COUNT_ERROR "szamlalo: hibas elemszam: 0 es 2147483647 kozotti egesz szamot kerek\n")
set(INPUT_ENDED "szamlalo: a bemenet veget ert, mielott minden ertek megerkezett\n")

# The value prompts for slots 0 to count - 1, in `var`. Past the first
# hundred they are made a hundred at a time, from one block in which only the
# hundreds differ, and gathered in pieces: a prompt at a time, a long text
# takes CMake minutes.
function(slot_prompts var count)
  set(block "")
  foreach(i RANGE 99)
    if(i LESS 10)
      set(i "0${i}")
    endif()
    string(APPEND block "kerem az @H@${i}. erteket")
  endforeach()
  set(text "")
  set(piece "")
  set(i 0)
  while(i LESS count)
    math(EXPR left "${count} - ${i}")
    if(i GREATER_EQUAL 100 AND left GREATER_EQUAL 100)
      math(EXPR h "${i} / 100")
      string(REPLACE "@H@" "${h}" hundred "${block}")
      string(APPEND piece "${hundred}")
      math(EXPR i "${i} + 100")
    else()
      string(APPEND piece "kerem az ${i}. erteket")
      math(EXPR i "${i} + 1")
    endif()
    string(LENGTH "${piece}" n)
    if(n GREATER 30000)
      string(APPEND text "${piece}")
      set(piece "")
    endif()
  endwhile()
  set(${var} "${text}${piece}" PARENT_SCOPE)
endfunction()

# What the tests will ask an emulated PC to run: the program, the file for
# its standard input (blank for none) and any arguments, a line each. See
# below.
function(emulator_request program input)
  list(JOIN ARGN "\t" arguments)
  if(ARGN)
    string(PREPEND arguments "\t")
  endif()
  set_property(GLOBAL APPEND_STRING PROPERTY emulator_requests "${program}\t${input}${arguments}\n")
endfunction()

function(dialogue_case name input want_out want_err want_status)
  set(case ${CMAKE_CURRENT_BINARY_DIR}/dialogue/${name})
  if(WIN32)
    string(REPLACE "\n" "\r\n" want_out "${want_out}")
    string(REPLACE "\n" "\r\n" want_err "${want_err}")
  endif()
  file(WRITE ${case}.in "${input}")
  file(WRITE ${case}.out "${want_out}")
  file(WRITE ${case}.err "${want_err}")
  foreach(processor ${processors})
    processor_test_name(test dialogue.${name} ${processor})
    add_test(NAME ${test}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:szamlalo> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
              -DCASE=${case} -DSTATUS=${want_status} -P ${CMAKE_CURRENT_SOURCE_DIR}/run_dialogue_case.cmake)
    set_tests_properties(${test} PROPERTIES
      LABELS dialogue ENVIRONMENT "${emulator_environment};${processor_environment_${processor}}"
      FIXTURES_REQUIRED emulator)
  endforeach()
  emulator_request($<TARGET_FILE:szamlalo> ${case}.in)
endfunction()

# The processor models the tests that run the kernel run under, each with the
# forms of the kernel it chooses (scanner, then fast path; none where the
# processor is this machine's own, which may be any). QEMU's user-mode
# emulator offers a model for each choice: its default, `max`, which has
# AVX2, one with SSE2 only and one with neither; each without the 64-bit
# features a 32-bit program cannot have, which QEMU would warn of on
# standard error. The emulated PC has AVX2.
if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "qemu-i386")
  set(processors max pentium2 core2duo)
  set(processor_environment_max "QEMU_CPU=max,lm=off,syscall=off")
  set(processor_environment_pentium2 "QEMU_CPU=pentium2")
  set(processor_environment_core2duo "QEMU_CPU=core2duo,lm=off,syscall=off")
  set(processor_forms_max AVX2 AVX2)
  set(processor_forms_pentium2 portable scalar)
  set(processor_forms_core2duo SSE2 scalar)
elseif(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "win32/run.sh$")
  set(processors max)
  set(processor_forms_max AVX2 AVX2)
else()
  set(processors here)
endif()

# A test's name under a processor model: the first model's is the name
# itself.
function(processor_test_name var name processor)
  list(GET processors 0 first)
  if(processor STREQUAL first)
    set(${var} ${name} PARENT_SCOPE)
  else()
    set(${var} ${name}.${processor} PARENT_SCOPE)
  endif()
endfunction()

# The 32-bit Windows program runs under Wine in an emulated PC
# (tests/win32/), whose restore alone takes seconds. Its setup test makes the
# PC when there is none yet, then runs every request the tests will make in
# one go, and the emulator answers each test's run with what that gave.
set(emulator_environment "")
set(emulated_pc ${PROJECT_SOURCE_DIR}/tests/win32/run.sh)
if(CMAKE_CROSSCOMPILING_EMULATOR STREQUAL emulated_pc)
  set(emulator_environment "SZVM_DIR=${CMAKE_BINARY_DIR}/vm;SZVM_RESULTS=${CMAKE_BINARY_DIR}/vm-results")
  add_test(NAME emulator.start COMMAND ${emulated_pc} --batch ${CMAKE_CURRENT_BINARY_DIR}/emulator_requests.txt)
  add_test(NAME emulator.stop COMMAND ${emulated_pc} --forget)
  # Making the PC takes minutes, the first time.
  set_tests_properties(emulator.start PROPERTIES
    ENVIRONMENT "${emulator_environment}" FIXTURES_SETUP emulator TIMEOUT 3600)
  set_tests_properties(emulator.stop PROPERTIES ENVIRONMENT "${emulator_environment}" FIXTURES_CLEANUP emulator)
elseif(CMAKE_CROSSCOMPILING_EMULATOR)
  # Wine makes its prefix on first start, which takes seconds and must not
  # happen in several tests at once, and starts its server anew for each
  # program unless one is kept running: one setup test does both for the
  # whole run.
  set(emulator_environment "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wine")
  add_test(NAME emulator.start COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/start_wine.sh)
  add_test(NAME emulator.stop COMMAND wineserver -k)
  set_tests_properties(emulator.start PROPERTIES ENVIRONMENT "${emulator_environment}" FIXTURES_SETUP emulator)
  set_tests_properties(emulator.stop PROPERTIES ENVIRONMENT "${emulator_environment}" FIXTURES_CLEANUP emulator)
endif()

# A finished run: the count's prompt, one prompt per slot, the result line.
function(counted name input slots result)
  slot_prompts(p ${slots})
  dialogue_case(${name} "${input}" "${ASK}${p}az eredmeny: ${result}\n" "" 0)
endfunction()

# A run that ends in an error after `slots` value prompts.
function(failed name input slots message)
  slot_prompts(p ${slots})
  dialogue_case(${name} "${input}" "${ASK}${p}" "${message}" 1)
endfunction()

counted(typical_run "2\n7\n99\n" 2 1)
counted(all_words_at_once "3 10 60 abc 0" 3 1)
counted(zero_count "0\n" 0 0)
counted(range_bounds "7 1 50 0 51 -1 -2147483648 2147483647" 7 2)
counted(repeats_count_each_time "3 5 5 5\n" 3 3)
counted(lone_zero_is_accepted "2 0 3" 2 1)
counted(zero_lookalikes_are_passed_over "1 00 -0 +0 0abc 0.5 .5 x - + 7\n" 1 1)
counted(number_prefixes_are_accepted "5 12abc 3.9 -5 +7 007\n" 5 4)
counted(out_of_range_words_saturate "3 4294967301 2147483698 -4294967295\n" 3 0)
counted(count_with_sign "+2 1 2" 2 2)
counted(count_with_leading_zero "011 1 2 3 4 5 6 7 8 9 10 11\n" 11 11)
counted(count_minus_zero "-0\n" 0 0)
counted(count_hex_prefix "0x5 1 2 3 4 5\n" 0 0)
counted(count_trailing_letters "3abc 1 2 3\n" 3 3)
counted(count_digit_group "1,000 5\n" 1 1)
counted(count_followed_by_a_signed_word "1-5 7" 1 0)
counted(all_six_white_spaces "2\t7${VT}${FF}\r\n 8" 2 2)
counted(crlf_lines "2\r\n7\r\n99\r\n" 2 1)
counted(white_space_before_count " \n\t 1 5" 1 1)

failed(empty_input "" 0 "${COUNT_ERROR}")
failed(count_not_a_number "abc\n" 0 "${COUNT_ERROR}")
failed(count_lone_sign "- 3\n" 0 "${COUNT_ERROR}")
failed(count_negative "-3 1 2 3\n" 0 "${COUNT_ERROR}")
failed(count_minus_one "-1 5\n" 0 "${COUNT_ERROR}")
failed(count_past_32_bits "2147483648 1\n" 0 "${COUNT_ERROR}")
failed(count_far_past_32_bits "99999999999999999999 1\n" 0 "${COUNT_ERROR}")
failed(input_ends_early "3 1 2\n" 3 "${INPUT_ENDED}")
failed(input_ends_after_rejected_word "1 abc\n" 1 "${INPUT_ENDED}")
failed(count_larger_than_input "2147483647 1 2 3\n" 4 "${INPUT_ENDED}")

# A long run, through the input's and the output's buffers many times over:
# 100000 values, a hundred different ones a thousand times, a word passed
# over after each hundred. Its result is counted here from the hundred.
set(hundred "")
set(in_range 0)
foreach(i RANGE 99)
  math(EXPR value "${i} * 37 % 101 - 25")
  string(APPEND hundred "${value}\n")
  if(value GREATER_EQUAL 1 AND value LESS_EQUAL 50)
    math(EXPR in_range "${in_range} + 1")
  endif()
endforeach()
string(REPEAT "${hundred}abc\n" 1000 values)
math(EXPR in_range "${in_range} * 1000")
counted(hundred_thousand_values "100000\n${values}" 100000 ${in_range})
