// Compiles the program's source into a libFuzzer target.
//
// The program ends its run through std::exit on every error. In a fuzz target
// that exit comes back to the harness as an exception, so an error is an
// outcome to check, not the end of the fuzzing process, and the program's
// source is compiled as it is. Standard input is a memory file that each input
// refills; standard output goes to /dev/null.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct ProgramExit {
  int status;
};

namespace std {
[[noreturn]] inline void fuzz_exit(int status) { throw ProgramExit{status}; }
}  // namespace std

#define exit fuzz_exit
#define main szamlalo_main
#include "../src/main.cpp"
#undef main
#undef exit

namespace harness {

inline int StdinFile() {
  static const int fd = [] {
    const int f = memfd_create("stdin", 0);
    const int null = open("/dev/null", O_WRONLY);
    if (f < 0 || null < 0 || dup2(f, 0) != 0 || dup2(null, 1) != 1) std::abort();
    close(null);
    return f;
  }();
  return fd;
}

// Makes `data` the whole of standard input and forgets what the program had
// buffered from the previous input, in both directions.
inline void SetInput(const void* data, std::size_t size) {
  const int fd = StdinFile();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  bp = bv = be;
  bevege = false;
  kihossz = 0;
}

// Runs `call`; an error must end it the program's one way, with status 1.
// Returns whether it ran to the end.
template <typename F>
bool Completes(F call) {
  try {
    call();
    return true;
  } catch (const ProgramExit& e) {
    if (e.status != 1) std::abort();
    return false;
  }
}

}  // namespace harness
