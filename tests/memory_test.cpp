// In-process tests of the value list's memory: the sizes where its storage
// changes kind, and the helper that faults the list's pages in, which must be
// gone before the list's block is.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <bit>
#include <chrono>
#include <fstream>
#include <new>
#include <thread>
#include <utility>

#include "differential.hpp"
#include "sanitizer.hpp"

namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

// Counts just below, at and just above 1 MiB of list, where the loader's
// list moves from the heap to memory of its own (a dialogue's must not
// care), and 8 MiB, the first block with a helper; and a block that ends
// inside a 2 MiB commit step, whose last step must stop at its end. Every
// value is given, so the list is filled to its end.
TEST(Memory, ListsAroundEachSizeWhereTheStorageChangesKindAgree) {
  for (const std::size_t n :
       {mib / 4 - 1, mib / 4, mib / 4 + 1, 2 * mib - 1, 2 * mib, 2 * mib + 1, std::size_t{1400000}}) {
    std::string input = std::to_string(n);
    for (std::size_t i = 0; i < n; ++i) input += i % 3 ? " 7" : "\n-70";
    EXPECT_EQ(differential::DialogueDifference(input), "") << "a count of " << n;
  }
}

// The protection of the mapping that holds the byte at p: "r", "w" and "x"
// or "-" for each, or "" when none does.
std::string Access(const void* p) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  for (std::string line; std::getline(maps, line);) {
    const std::uintptr_t start = std::stoull(line, nullptr, 16);
    const std::uintptr_t end = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
    if (start <= at && at < end) return line.substr(line.find(' ') + 1, 3);
  }
  return "";
}

// A block that ends inside a 2 MiB commit step, filled to its end: the last
// step stops there. The block starts on a 2 MiB boundary, so its first step,
// past 4 MiB, would reach 6 MiB, beyond its end; right after it lies 2 MiB
// of this test's own without access, which must keep it. The test reserves
// that and the block's room, and frees the room just before the block is
// made, which the system then places there.
TEST(Memory, TheLastCommitStopsAtTheBlocksEnd) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t guard = 2 * mib;
  for (const std::size_t n : {std::size_t{1100000}, std::size_t{1400000}}) {
    h.clear();
    h.shrink_to_fit();
    const std::size_t bytes = (n * 4 + page - 1) / page * page;
    const std::size_t total = 2 * mib + bytes + guard;
    void* const p = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    char* const region = static_cast<char*>(p);
    const auto at = reinterpret_cast<std::uintptr_t>(region);
    char* const room = region + ((at + 2 * mib - 1) / (2 * mib) * (2 * mib) - at);
    char* const after = room + bytes;
    munmap(region, static_cast<std::size_t>(after - region));
    if (region + total > after + guard)
      munmap(after + guard, static_cast<std::size_t>(region + total - after - guard));
    Helyet(static_cast<std::int32_t>(n));
    ASSERT_TRUE(tartalek.Sajat(h.data()));
    const bool placed = static_cast<void*>(h.data()) == room;
    if (placed) {
      ASSERT_EQ(Access(after), "---");
      for (std::size_t i = 0; i < n;) i += Bovit(i, std::min<std::size_t>(n - i, 4096));
      std::fill(h.begin(), h.end(), 7);
      EXPECT_EQ(Access(after), "---") << "a count of " << n;
    }
    h.clear();
    h.shrink_to_fit();
    munmap(after, guard);
    if (!placed) GTEST_SKIP() << "the system placed the block elsewhere";
  }
}

// How far ahead the list is committed: twice the bytes written and 4 MiB
// more, held at the block's end. On a 32-bit system the largest block is
// just under 2 GiB, and near its end twice the bytes written are near 4 GiB,
// where a sum would wrap.
TEST(Memory, TheCommitAheadBoundStaysInsideTheBlock) {
  constexpr std::size_t most = PTRDIFF_MAX / 4 * 4;  // the largest block the list takes
  const struct {
    std::size_t written, block, bound;
  } cases[] = {
      {0, 8 * mib, 4 * mib},
      {16384, 8 * mib, 4 * mib + 32768},
      {mib, 8 * mib, 6 * mib},
      {3 * mib, 8 * mib, 8 * mib},
      {8 * mib, 8 * mib, 8 * mib},
      {0, most, 4 * mib},
      {most / 4, most, most / 2 + 4 * mib},
      {most / 2 - 2 * mib, most, most},
      {most / 2 + 4, most, most},
      {most - 16384, most, most},
      {most, most, most},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Eloreig(c.written, c.block), c.bound) << c.written << " bytes written of " << c.block;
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

// A figure of this process's from /proc/self/status, in KiB.
long StatusKib(const char* name) {
  std::ifstream status("/proc/self/status");
  const std::string key = std::string(name) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

// Bytes of the list's block that are committed: its mappings with access.
std::size_t CommittedBytes(const void* p, std::size_t n) {
  std::ifstream maps("/proc/self/maps");
  const auto from = reinterpret_cast<std::uintptr_t>(p), to = from + n;
  std::size_t committed = 0;
  for (std::string line; std::getline(maps, line);) {
    const std::uintptr_t start = std::stoull(line, nullptr, 16);
    const std::uintptr_t end = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
    const std::string access = line.substr(line.find(' ') + 1, 3);
    if (access != "---" && start < to && end > from) committed += std::min(end, to) - std::max(start, from);
  }
  return committed;
}

// A count of two thousand million with three values holds, beyond what a run
// of three values holds, the list's first commit and the helper that faults
// it in, whose thread costs less than 1 MiB.
TEST(Memory, AHugeCountHoldsItsFirstCommitAndLittleMore) {
#ifdef SZAMLALO_ASAN
  GTEST_SKIP() << "the address sanitizer's own memory for a thread is counted too";
#endif
  if (sizeof(void*) == 4) GTEST_SKIP() << "under QEMU the figures are the emulator's";
  h.clear();
  h.shrink_to_fit();
  const std::size_t alone = Threads();
  ASSERT_EQ(differential::Dialogue("3 1 2 3").status, 0);
  const long plain = StatusKib("VmData");
  ASSERT_EQ(differential::Dialogue("2000000000 1 2 3").status, 1);
  const long huge = StatusKib("VmData");
  ASSERT_TRUE(tartalek.Sajat(h.data()));
  const std::size_t first_commit = CommittedBytes(h.data(), h.capacity() * sizeof h[0]);
  if (FaultsInOnRequest()) {
    EXPECT_EQ(Threads(), alone + 1) << "the helper works on the list";
  }
  EXPECT_GT(first_commit, 0u);
  EXPECT_LE(first_commit, 8 * mib);
  EXPECT_LE(huge - plain, static_cast<long>((first_commit + mib) / 1024))
      << "VmData " << plain << " KiB after three values, " << huge << " KiB after a huge count; first commit "
      << first_commit / 1024 << " KiB";
  h.clear();
  h.shrink_to_fit();
  EXPECT_TRUE(ThreadsBecome(alone));
}

// The largest block of address space the system gives, to the page, found
// by trying: doubling until a size does not fit, then halving back.
std::size_t LargestBlock() {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto fits = [page](std::size_t pages) {
    void* p = mmap(nullptr, pages * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) munmap(p, pages * page);
    return p != MAP_FAILED;
  };
  std::size_t fit = 0, unfit = 1;  // in pages
  while (fits(unfit)) fit = std::exchange(unfit, 2 * unfit);
  while (unfit - fit > 1) {
    const std::size_t mid = fit + (unfit - fit) / 2;
    (fits(mid) ? fit : unfit) = mid;
  }
  return fit * page;
}

// Under an address-space limit, the block for a huge count is the largest
// the system gives, to the page, however small: all of the room but what
// else the child maps; and the list fills it to its last slot, in batches
// that do not divide it, before it runs out. Each in a child process, so
// that the limit stays there.
TEST(Memory, UnderAnAddressSpaceLimitTheBlockIsTheLargestThatFits) {
#ifdef SZAMLALO_ASAN
  GTEST_SKIP() << "the address sanitizer reserves terabytes of address space and cannot run under a limit";
#endif
  if (sizeof(void*) == 4) GTEST_SKIP() << "under QEMU the address space is the emulator's";
  h.clear();
  h.shrink_to_fit();
  for (const std::size_t room : {mib / 2, 96 * mib, 200 * mib}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      const long used = StatusKib("VmSize");
      const rlimit space{(static_cast<rlim_t>(used) << 10) + room, (static_cast<rlim_t>(used) << 10) + room};
      if (used < 0 || setrlimit(RLIMIT_AS, &space) != 0) _exit(2);
      const std::size_t largest = LargestBlock();
      Helyet(2000000000);
      std::size_t found[4] = {h.capacity() * sizeof h[0], tartalek.Sajat(h.data()), 0, largest};
      try {
        for (;;) found[2] += Bovit(found[2], 4095);
      } catch (const ProgramExit&) {  // a commit refused
      } catch (
          const std::bad_alloc&) {  // no larger block to grow into: the program's new handler is not set here
      }
      _exit(write(ends[1], found, sizeof found) == sizeof found ? 0 : 3);
    }
    close(ends[1]);
    std::size_t found[4] = {0, 0, 0, 0};
    const bool got = read(ends[0], found, sizeof found) == sizeof found;
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(found[1]) << "the list holds a reserved block";
    EXPECT_LE(found[0], room);
    EXPECT_GT(found[0], room - room / 8) << "a block of " << found[0] << " bytes in a room of " << room;
    EXPECT_NEAR(found[0], found[3], sysconf(_SC_PAGESIZE))
        << "a block of " << found[0] << " bytes; the largest there is, " << found[3];
    EXPECT_EQ(found[2], found[0] / sizeof h[0]) << "slots made before memory ran out";
  }
}

// The search for the largest block: given a room, the largest size it
// holds up to the one asked for, to the step, in a handful of questions; the
// one asked for when it fits, whatever its steps; nothing when not even the
// least fits. Sizes within 32 bits, so the 32-bit build searches them too.
TEST(Memory, TheSearchFindsTheLargestSizeTheRoomHolds) {
  constexpr std::size_t page = 4096, least = mib;
  const struct {
    std::size_t asked, room, want;
  } cases[] = {
      {3000 * mib, 4000 * mib, 3000 * mib},                    // it fits whole
      {3000 * mib + 100, 3000 * mib + 100, 3000 * mib + 100},  // exactly, not a whole number of pages
      {3000 * mib, 1536 * mib + 5 * page + 100, 1536 * mib + 5 * page},
      {3000 * mib, 3000 * mib - 1, 3000 * mib - page},
      {3000 * mib + 1, 3000 * mib, 3000 * mib},  // one byte past a whole number of pages
      {3000 * mib, least, least},
      {3000 * mib, least + page - 1, least},
      {3000 * mib, least - 1, 0},
      {least + page, least + page - 1, least},
      {least, least - 1, 0},
  };
  for (const auto& c : cases) {
    std::size_t asked = 0;
    const std::size_t got = Legnagyobb(c.asked, least, page, [&](std::size_t n) {
      ++asked;
      return n <= c.room;
    });
    EXPECT_EQ(got, c.want) << "asked for " << c.asked << " in a room of " << c.room;
    EXPECT_LE(asked, 2 + std::bit_width(c.asked / page))
        << "asked for " << c.asked << " in a room of " << c.room;
  }
  // From nothing up, as a commit of the pages that fit searches.
  for (const std::size_t room : {std::size_t{0}, page - 1, page, 7 * page + 1, 64 * page}) {
    const std::size_t got = Legnagyobb(64 * page + 10, 0, page, [&](std::size_t n) { return n <= room; });
    EXPECT_EQ(got, room / page * page) << "a room of " << room;
  }
}

}  // namespace
