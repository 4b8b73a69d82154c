// The platform: every line that differs between systems and processors, each
// routine a thin wrapper around the system's calls or the processor's
// answers, with a branch for each system; nothing here calls the program's
// own code.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the Windows macros
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#if defined(MADV_POPULATE_WRITE)
#define SZAMLALO_ELORE 1  // pages can be faulted in ahead, by a helper thread
#include <limits.h>
#include <pthread.h>

#include <algorithm>
#endif
#endif

// The x86 vector forms of the kernels: compiled in for 32-bit and 64-bit x86
// alike, each behind its function's target attribute whatever the compiler
// targets by default, and run only where the processor has what they need.
#if !defined(SZAMLALO_PORTABLE) && (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#define SZAMLALO_X86 1
#endif

// Whether the processor runs the SSE2 forms: every x86-64 processor does, a
// 32-bit one may not.
static bool Sse2() {
#if defined(SZAMLALO_X86)
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
#else
  return false;
#endif
}

// Whether the processor runs the AVX2 forms: AVX2, with the BMI and POPCNT
// instructions beside it, which every processor with AVX2 has unless a
// virtual machine hides them. The answer is no where the system does not
// save the AVX registers.
static bool Avx2() {
#if defined(SZAMLALO_X86)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

// Whether a standard stream (0 or 1) is a console. Windows consoles before
// Windows 8 refuse a read or write of more than about 64 KB, so a console is
// handed pieces of at most `konzoldarab` bytes; it hands over a line at a time
// anyway. Pipes and files take whole buffers.
static bool Konzol(int fd) {
#ifdef _WIN32
  return _isatty(fd) != 0;
#else
  return isatty(fd) != 0;
#endif
}
constexpr unsigned konzoldarab = 4096;

// Whether the program has a console window of its own, which closes as the
// program ends: it is the only process attached to its console, as when
// started by a double-click rather than from a Command Prompt or a script,
// and standard input and output are that console, so that a request on it is
// seen and answered there. Never elsewhere.
static bool SajatAblak() {
#ifdef _WIN32
  DWORD folyamatok[2];
  DWORD mod;
  return GetConsoleProcessList(folyamatok, 2) == 1 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mod) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mod);
#else
  return false;
#endif
}

// Reads up to n bytes of standard input, waiting only while none is ready.
// Returns the number read, 0 at the end of input, -1 on a read error.
static long BemenetResz(char* hova, unsigned n) {
#ifdef _WIN32
  // Text mode, like the rest of the console: CR LF arrives as LF, Ctrl-Z ends.
  return _read(0, hova, n);
#else
  for (;;) {
    const ssize_t k = read(0, hova, n);
    if (k >= 0 || errno != EINTR) return static_cast<long>(k);
  }
#endif
}

// Reads standard input up to the end of a line, or of the input. At a
// console, only a line typed from now on counts: lines typed ahead are
// dropped first.
static void SorraVar() {
#ifdef _WIN32
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
#endif
  char c[256];
  for (long k; (k = BemenetResz(c, sizeof c)) > 0;) {
    if (std::memchr(c, '\n', static_cast<std::size_t>(k))) return;
  }
}

// Whether a read of standard input returns at once: it is a file, or bytes (or
// its end) are there already. Where that cannot be told cheaply, false.
static bool BemenetKesz() {
#ifdef _WIN32
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK;
#else
  pollfd p{0, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && p.revents != 0;
#endif
}

// From this size on, memory comes straight from the system in whole pages
// rather than from the C heap.
constexpr std::size_t nagyblokk = std::size_t{1} << 20;

// A large page, where the system has them: the unit worth aligning to.
constexpr std::size_t nagylap = std::size_t{2} << 20;

// Hands out n bytes of committed memory, charged by the system now, from the
// C heap below `nagyblokk` and straight from the system from there on;
// nullptr when there is no room.
static void* Kioszt(std::size_t n) {
  if (n < nagyblokk) return std::malloc(n);
#if defined(_WIN32)
  return VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#elif defined(MAP_ANONYMOUS)
  void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
#else
  return std::malloc(n);
#endif
}

// Takes back n bytes handed out by Kioszt.
static void Visszavesz(void* p, std::size_t n) {
  if (n < nagyblokk) return std::free(p);
#if defined(_WIN32)
  VirtualFree(p, 0, MEM_RELEASE);
#elif defined(MAP_ANONYMOUS)
  munmap(p, n);
#else
  std::free(p);
#endif
}

// Reserves address space for n bytes that can be neither touched nor charged
// until Lekot commits a part of it, so that reserving for a huge announced
// count costs nothing, under strict overcommit too. Large pages are asked
// for, since mapping hundreds of megabytes 4 KiB at a time costs more than
// reading the input. Returns nullptr when there is no room, or no such thing
// here.
static void* Lefoglal(std::size_t n) {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, n, MEM_RESERVE, PAGE_NOACCESS);
#elif defined(MAP_ANONYMOUS)
  void* p = mmap(nullptr, n, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
  if (n >= nagylap) madvise(p, n, MADV_HUGEPAGE);  // smaller holds no large page
#endif
  return p;
#else
  (void)n;
  return nullptr;
#endif
}

// The size of a page: the unit in which memory is committed.
static std::size_t Lapmeret() {
#if defined(_WIN32)
  SYSTEM_INFO rendszer;
  GetSystemInfo(&rendszer);
  return rendszer.dwPageSize;
#else
  const long lap = sysconf(_SC_PAGESIZE);
  return lap > 0 ? static_cast<std::size_t>(lap) : 4096;
#endif
}

// Commits n bytes at p, page-aligned inside a block from Lefoglal, for reading
// and writing; false when the system has no room to charge them to.
static bool Lekot(void* p, std::size_t n) {
#if defined(_WIN32)
  return VirtualAlloc(p, n, MEM_COMMIT, PAGE_READWRITE) != nullptr;
#elif defined(MAP_ANONYMOUS)
  return mprotect(p, n, PROT_READ | PROT_WRITE) == 0;
#else
  (void)p, (void)n;
  return false;
#endif
}

// Releases a whole block of n bytes from Lefoglal.
static void Elenged(void* p, std::size_t n) {
#if defined(_WIN32)
  (void)n;
  VirtualFree(p, 0, MEM_RELEASE);
#elif defined(MAP_ANONYMOUS)
  munmap(p, n);
#else
  (void)p, (void)n;
#endif
}

#if defined(SZAMLALO_ELORE)
// A thread with a stack of its own of `verem` bytes rather than the system's
// default, which on Linux is 8 MiB of private memory, charged to a data limit
// and, under strict overcommit, committed like the list itself. The stack is
// mapped here and unmapped when the thread has ended, as the C library would
// keep its own stacks for later threads, still charged.
struct Szal {
  pthread_t azon{};
  void* verem = nullptr;  // the stack's mapping, a guard page lowest
  std::size_t meret = 0;  // and its bytes
};

// Starts f(arg) on a thread of its own; false when the system has none to
// spare.
static bool SzalIndit(Szal& szal, void* (*f)(void*), void* arg, std::size_t verem) {
  const std::size_t lap = Lapmeret();
  const std::size_t meret = (std::max<std::size_t>(verem, PTHREAD_STACK_MIN) + lap - 1) / lap * lap + lap;
  void* p = mmap(nullptr, meret, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (p == MAP_FAILED) return false;
  pthread_attr_t tulajdonsag;
  bool jo = mprotect(p, lap, PROT_NONE) == 0 && pthread_attr_init(&tulajdonsag) == 0;
  if (jo) {
    jo = pthread_attr_setstack(&tulajdonsag, static_cast<char*>(p) + lap, meret - lap) == 0 &&
         pthread_create(&szal.azon, &tulajdonsag, f, arg) == 0;
    pthread_attr_destroy(&tulajdonsag);
  }
  if (!jo) {
    munmap(p, meret);
    return false;
  }
  szal.verem = p;
  szal.meret = meret;
  return true;
}

// Waits for the thread to end, and releases its stack.
static void SzalBevar(Szal& szal) {
  pthread_join(szal.azon, nullptr);
  munmap(szal.verem, szal.meret);
  szal.verem = nullptr;
}
#endif

// Faults in n committed bytes at p, so that the system clears their pages now
// rather than at their first write; false when it will not.
[[maybe_unused]] static bool Behiv(void* p, std::size_t n) {
#if defined(SZAMLALO_ELORE)
  return madvise(p, n, MADV_POPULATE_WRITE) == 0;
#else
  (void)p, (void)n;
  return false;
#endif
}
