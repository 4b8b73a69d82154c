# The same source as a 32-bit program, as on 32-bit Windows: 32-bit size_t and
# a 4 GiB address space. This kernel cannot start 32-bit programs, so the tests
# run under QEMU's user-mode emulator. Debian's GoogleTest library is 64-bit
# only; the tests build it from the sources that libgtest-dev ships.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386-static)
set(SZAMLALO_GTEST_SOURCES /usr/src/googletest)
