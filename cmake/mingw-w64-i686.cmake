# The 32-bit Windows console program users run. This kernel cannot run 32-bit
# code, natively or under Wine, so the tests run it under Wine inside an
# emulated PC (tests/win32/run.sh; the PC is made on the first test run).
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/win32/run.sh ABSOLUTE)
