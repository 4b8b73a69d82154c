// Compiles the program's source into a test binary, its entry point renamed so
// the test framework's own can run, and its opening of files watched; gives
// tests a way to set standard input and catch standard output around a call.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace harness {
// Called with each name the program opens, before it opens it: a test that
// sets it sees which files were tried.
inline void (*on_open)(const char* name) = nullptr;
}  // namespace harness

namespace std {
inline FILE* harness_fopen(const char* name, const char* mode) {
  if (harness::on_open) harness::on_open(name);
  return ::fopen(name, mode);
}
}  // namespace std

#define main szamlalo_main
#define fopen harness_fopen
#include "../src/main.cpp"
#undef fopen
#undef main

namespace harness {

// The value list as a plain vector, to compare with expected values.
inline std::vector<std::int32_t> List() { return {h.begin(), h.end()}; }

// The bytes of a file, whole.
inline std::string Read(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[1 << 16];
  for (std::size_t k; (k = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, k);
  return text;
}

// Makes `text` the program's standard input and drops whatever the reader had
// buffered from earlier input.
inline void SetInput(const std::string& text) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
  std::rewind(f);
  ASSERT_EQ(dup2(fileno(f), 0), 0);
  std::fclose(f);
  bemenet.Elolrol();
}

// Runs `call` with standard output going to a file, and returns what it wrote.
inline std::string CaptureOutput(const std::function<void()>& call) {
  std::fflush(stdout);
  std::FILE* f = std::tmpfile();
  const int saved = dup(1);
  dup2(fileno(f), 1);
  call();
  Kiad();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string text = Read(f);
  std::fclose(f);
  return text;
}

}  // namespace harness
