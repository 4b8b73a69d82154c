// Compiles the program's source into a test, its entry point renamed so that
// the test's own can run, and its exit turned into an exception that carries
// the status: a failing run is an outcome to look at rather than the end of
// the test process, and the program's source is compiled as it is. Every
// header the program uses comes first, so that the renaming reaches only the
// program's own calls.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#endif
#ifdef __SSE2__
#include <immintrin.h>
#endif

struct ProgramExit {
  int status;
};

namespace std {
[[noreturn]] inline void test_exit(int status) { throw ProgramExit{status}; }
}  // namespace std

#define exit test_exit
#define main szamlalo_main
#include "../src/main.cpp"
#undef main
#undef exit
