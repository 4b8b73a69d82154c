# The 64-bit Windows program, run under Wine for the tests (Debian's wine64
# makes the plain `wine` command run 64-bit programs).
set(MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
