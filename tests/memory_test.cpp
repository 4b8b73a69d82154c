// In-process tests of the value list's memory: the sizes where its storage
// changes kind, and the helper that faults the list's pages in, which must be
// gone before the list's block is.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "differential.hpp"

namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

// Counts just below, at and just above each size where the list's storage
// changes kind: a block of 1 MiB, the first one mapped rather than taken from
// the heap, and one of 8 MiB, the first one with a helper. Every value is
// given, so the list is filled to its end.
TEST(Memory, ListsAroundEachSizeWhereTheStorageChangesKindAgree) {
  for (const std::size_t bytes : {mib, 8 * mib}) {
    for (const std::size_t n : {bytes / 4 - 1, bytes / 4, bytes / 4 + 1}) {
      std::string input = std::to_string(n);
      for (std::size_t i = 0; i < n; ++i) input += i % 3 ? " 7" : "\n-70";
      EXPECT_EQ(differential::DialogueDifference(input), "") << "a count of " << n;
    }
  }
}

// The loader's appends, to a list that holds no block yet, go through the
// same sizes as the list doubles, each block given back when the list
// outgrows it.
TEST(Memory, RecordFilesAroundTheFirstMappedBlockAgree) {
  for (const std::size_t n : {mib / 4 - 1, mib / 4, mib / 4 + 1}) {
    h.clear();
    h.shrink_to_fit();
    std::string file;
    for (std::size_t i = 0; i < n; ++i) file += i % 2 ? "a.b.c.5\n" : "1.2.3.-60\n";
    EXPECT_EQ(differential::LoaderDifference(file), "") << n << " records";
  }
}

std::size_t Threads() {
  std::size_t n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

// Whether any mapping of this process covers the byte at p.
bool Mapped(const void* p) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  for (std::string line; std::getline(maps, line);) {
    const std::uintptr_t start = std::stoull(line, nullptr, 16);
    const std::uintptr_t end = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
    if (start <= at && at < end) return true;
  }
  return false;
}

// Waits up to a second for the process to have `n` threads: a thread that
// has been joined may take a moment to leave /proc.
bool ThreadsBecome(std::size_t n) {
  for (int i = 0; i < 1000 && Threads() != n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Threads() == n;
}

// An error ends the program through exit, which gives the list back without
// returning to the reader. Here exit comes back as an exception, after which
// the list is released the way exit releases it: the helper, still working
// for the list until then, must be stopped and gone before the block is.
TEST(Memory, TheHelperIsGoneWhenTheListIsReleasedAfterAnError) {
#ifndef SZAMLALO_ELORE
  GTEST_SKIP() << "no helper on this system";
#endif
  const std::size_t alone = Threads();
  const model::Run run = differential::Dialogue("2000000000 1 2 3");
  ASSERT_EQ(run.status, 1);
  ASSERT_TRUE(tartalek.Sajat(h.data())) << "the list is in its reserved block";
  const void* block = h.data();
  EXPECT_EQ(Threads(), alone + 1) << "the helper works on the list until it is released";

  h.clear();
  h.shrink_to_fit();
  EXPECT_FALSE(Mapped(block)) << "the block is given back";
  EXPECT_TRUE(ThreadsBecome(alone)) << "the helper outlives the list";
}

std::size_t ResidentBytes(const void* p, std::size_t n) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((n + page - 1) / page);
  if (mincore(const_cast<void*>(p), n, in.data()) != 0) return 0;
  std::size_t resident = 0;
  for (const unsigned char c : in) resident += (c & 1) * page;
  return resident;
}

// Whether this system faults pages in on request: QEMU's user mode accepts
// the request and does nothing.
bool FaultsInOnRequest() {
#ifdef SZAMLALO_ELORE
  void* p = mmap(nullptr, mib, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const bool works =
      p != MAP_FAILED && madvise(p, mib, MADV_POPULATE_WRITE) == 0 && ResidentBytes(p, mib) == mib;
  if (p != MAP_FAILED) munmap(p, mib);
  return works;
#else
  return false;
#endif
}

long PeakKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A gibibyte of list committed, half of it about to be written: the helper
// faults the whole block in, 2 MiB at a time. Released while it does, the
// list waits for at most the step under way, not for the rest of the block.
TEST(Memory, TheHelperStopsWithinAStepWhenTheListIsReleased) {
  if (!FaultsInOnRequest()) GTEST_SKIP() << "pages are not faulted in on request here";
  constexpr std::size_t block = 1024 * mib;
  Helyet(static_cast<std::int32_t>(block / 4));
  ASSERT_TRUE(tartalek.Sajat(h.data()));
  Bovit(0, block / 8);
  const long before = PeakKib();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ResidentBytes(h.data(), 16 * mib) < 8 * mib && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_GE(ResidentBytes(h.data(), 16 * mib), 8 * mib) << "the helper never started";

  h.clear();
  h.shrink_to_fit();
  const long grown_kib = PeakKib() - before;
  EXPECT_LT(grown_kib, static_cast<long>(block / 2 / 1024)) << "the helper went on faulting the block in";
}

}  // namespace
