# Checks that PROGRAM is a Windows console program for MACHINE (i386 or amd64),
# marked large-address-aware, that imports no DLL but Windows' own and holds
# the kernel's AVX2 forms, reading its PE header and, with OBJDUMP, its import
# table and its code.
function(read_le var offset size)
  file(READ "${PROGRAM}" hex OFFSET ${offset} LIMIT ${size} HEX)
  string(LENGTH "${hex}" n)
  math(EXPR want "${size} * 2")
  if(NOT n EQUAL want)
    message(FATAL_ERROR "${PROGRAM} is not a PE file: too short")
  endif()
  set(value "")
  while(n GREATER 0)  # bytes come lowest first
    math(EXPR n "${n} - 2")
    string(SUBSTRING "${hex}" ${n} 2 byte)
    string(APPEND value "${byte}")
  endwhile()
  math(EXPR value "0x${value}")
  set(${var} ${value} PARENT_SCOPE)
endfunction()

read_le(pe 60 4)
read_le(signature ${pe} 4)
math(EXPR at "${pe} + 4")
read_le(machine ${at} 2)
math(EXPR at "${pe} + 24 + 68")
read_le(subsystem ${at} 2)
math(EXPR at "${pe} + 4 + 18")
read_le(characteristics ${at} 2)

set(machines_i386 332)    # IMAGE_FILE_MACHINE_I386
set(machines_amd64 34404) # IMAGE_FILE_MACHINE_AMD64
if(NOT signature EQUAL 17744)  # "PE\0\0"
  message(FATAL_ERROR "${PROGRAM} is not a PE file")
endif()
if(NOT machine EQUAL ${machines_${MACHINE}})
  message(FATAL_ERROR "${PROGRAM} is built for machine ${machine}, not ${MACHINE}")
endif()
if(NOT subsystem EQUAL 3)  # IMAGE_SUBSYSTEM_WINDOWS_CUI
  message(FATAL_ERROR "${PROGRAM} has subsystem ${subsystem}, not the console (3)")
endif()
math(EXPR large "${characteristics} & 0x20")  # IMAGE_FILE_LARGE_ADDRESS_AWARE
if(NOT large)
  message(FATAL_ERROR "${PROGRAM} is not marked large-address-aware: a 32-bit program gets only 2 GB")
endif()

execute_process(COMMAND ${OBJDUMP} -p "${PROGRAM}" OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "no import table found in ${PROGRAM}")
endif()
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll MATCHES "^(kernel32|msvcrt|ntdll|user32|advapi32|api-ms-win-.*)\\.dll$")
    message(FATAL_ERROR "${PROGRAM} needs ${dll}, which Windows does not bring")
  endif()
endforeach()
# The vector forms of the kernel, compiled in for whichever processor runs
# it: instructions on the 256-bit AVX registers.
execute_process(COMMAND ${OBJDUMP} -d "${PROGRAM}" OUTPUT_VARIABLE code COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "%ymm[0-9]+" wide "${code}")
list(LENGTH wide wide)
if(wide EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} holds no AVX2 code: the kernel's vector forms are missing")
endif()
# The version resource: its key, and the product name, are stored as UTF-16.
function(utf16_hex var text)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${var} "${hex}" PARENT_SCOPE)
endfunction()
file(READ "${PROGRAM}" whole HEX)
foreach(text VS_VERSION_INFO ProductName FileVersion)
  utf16_hex(want ${text})
  string(FIND "${whole}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} carries no version information (${text} missing)")
  endif()
endforeach()
message(STATUS "${PROGRAM}: ${MACHINE} large-address-aware console program with version information and ${wide} AVX register operands; imports ${imports}")
