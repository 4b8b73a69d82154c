# Checks that PROGRAM is a Windows console program for MACHINE (i386 or amd64)
# and imports no DLL but Windows' own, reading its PE header and, with OBJDUMP,
# its import table.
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
message(STATUS "${PROGRAM}: ${MACHINE} console program; imports ${imports}")
