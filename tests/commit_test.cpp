// A count of 2000000000 with three values, then the end of input: the list's
// block must be reserved for the whole count but committed only for a few
// MiB, as the system itself reports it: VirtualQuery on Windows, the
// mapping's access in /proc/self/maps elsewhere. A plain program rather than a
// GoogleTest one, so that the same check runs on Linux and under Wine; it
// prints what it found and ends with status 0 when the check holds.
#include "in_process.hpp"

namespace {

// Makes `text` the program's standard input, through a pipe.
bool SetInput(const std::string& text) {
  int ends[2];
#ifdef _WIN32
  if (_pipe(ends, 4096, _O_BINARY) != 0) return false;
  const bool written =
      _write(ends[1], text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
  _close(ends[1]);
  const bool moved = _dup2(ends[0], 0) == 0;
  _close(ends[0]);
#else
  if (pipe(ends) != 0) return false;
  const bool written = write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(ends[1]);
  const bool moved = dup2(ends[0], 0) == 0;
  close(ends[0]);
#endif
  return written && moved;
}

// Bytes of [from, to) that the system has committed, and those it holds as
// reserved only.
struct Regions {
  std::size_t committed = 0;
  std::size_t reserved = 0;
};

Regions Look(const char* from, const char* to) {
  Regions r;
#ifdef _WIN32
  for (const char* p = from; p < to;) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(p, &info, sizeof info) == 0) break;
    const char* end = std::min(static_cast<const char*>(info.BaseAddress) + info.RegionSize, to);
    const auto size = static_cast<std::size_t>(end - p);
    if (info.State == MEM_COMMIT) r.committed += size;
    if (info.State == MEM_RESERVE) r.reserved += size;
    p = end;
  }
#else
  // A mapping without access is not charged; one with write access is.
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return r;
  char line[512];
  const auto lo = reinterpret_cast<std::uintptr_t>(from), hi = reinterpret_cast<std::uintptr_t>(to);
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long long start = 0, end = 0;
    char access[5] = "";
    if (std::sscanf(line, "%llx-%llx %4s", &start, &end, access) != 3) continue;
    const std::uintptr_t a = std::max<std::uintptr_t>(static_cast<std::uintptr_t>(start), lo);
    const std::uintptr_t b = std::min<std::uintptr_t>(static_cast<std::uintptr_t>(end), hi);
    if (a >= b) continue;
    if (std::strncmp(access, "---", 3) == 0) {
      r.reserved += b - a;
    } else {
      r.committed += b - a;
    }
  }
  std::fclose(maps);
#endif
  return r;
}

}  // namespace

int main() {
  std::set_new_handler(Elfogyott);
  if (!SetInput("2000000000 1 2 3")) {
    std::puts("FAIL: could not set up standard input");
    return 1;
  }
  int status = 0;
  try {
    Beolvas();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  std::fflush(stdout);

  const char* start = reinterpret_cast<const char*>(h.data());
  const std::size_t bytes = h.capacity() * sizeof h[0];
  const Regions r = Look(start, start + bytes);
  constexpr std::size_t mib = std::size_t{1} << 20;
  std::printf(
      "\nstatus %d; list of %zu values, room for %zu (%zu MiB): %zu KiB committed, %zu MiB reserved\n",
      status, h.size(), h.capacity(), bytes / mib, r.committed / 1024, r.reserved / mib);

  bool good = true;
  const auto expect = [&good](bool holds, const char* what) {
    if (!holds) std::printf("FAIL: %s\n", what);
    good = good && holds;
  };
  expect(status == 1, "the input ended before the values did: status 1");
  expect(h.size() >= 3 && h[0] == 1 && h[1] == 2 && h[2] == 3, "the three values are in the list");
  expect(bytes >= 64 * mib, "the list has room reserved for far more than three values");
  expect(r.committed + r.reserved == bytes, "the list's room is one reserved region");
  expect(r.committed > 0 && r.committed <= 8 * mib, "at most a few MiB of it are committed");
  return good ? 0 : 1;
}
