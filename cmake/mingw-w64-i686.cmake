# The 32-bit Windows console program users run. This kernel cannot run 32-bit
# programs, so it has no emulator: its build is checked, not run.
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
