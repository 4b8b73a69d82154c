// szamlalo: asks how many values will follow, asks for each of them, and
// tells how many of the accepted values lie between 1 and 50.
//
// Standard input is read through one buffer and standard output written
// through another. Output is handed on only when the buffer fills or when the
// program is about to wait for input, so a person at a console always sees the
// prompt while piped input does not cost one write per prompt.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// ---- Platform spot: the only lines that differ between systems and processors ----
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the Windows macros
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#if defined(MADV_POPULATE_WRITE)
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#define SZAMLALO_ELORE 1  // the list's pages are faulted in ahead of the reader
#endif
#endif
#if !defined(SZAMLALO_PORTABLE) && defined(__SSE2__)
#include <immintrin.h>
#define SZAMLALO_SSE2 1
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SZAMLALO_AVX2 1  // chosen at run time, when the processor reports it
#endif
#endif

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

// Blocks of memory for the value list. Small blocks come from the C heap and
// large ones are mapped; both are committed, charged by the system when they
// are handed out. Returns nullptr when there is no room.
constexpr std::size_t nagyblokk = std::size_t{1} << 20;

static void* Foglal(std::size_t n) {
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

static void Felszabadit(void* p, std::size_t n) {
  if (n < nagyblokk) return std::free(p);
#if defined(_WIN32)
  VirtualFree(p, 0, MEM_RELEASE);
#elif defined(MAP_ANONYMOUS)
  munmap(p, n);
#else
  std::free(p);
#endif
}

// Address space for n bytes that can be neither touched nor charged until
// Lekot commits a part of it, so that reserving a huge announced count costs
// nothing, under strict overcommit too. Large pages are asked for, since
// mapping hundreds of megabytes 4 KiB at a time costs more than reading the
// input. Returns nullptr when there is no room, or no such thing here.
static void* Lefoglal(std::size_t n) {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, n, MEM_RESERVE, PAGE_NOACCESS);
#elif defined(MAP_ANONYMOUS)
  void* p = mmap(nullptr, n, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
  madvise(p, n, MADV_HUGEPAGE);
#endif
  return p;
#else
  (void)n;
  return nullptr;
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

// Gives back a block of n bytes from Lefoglal.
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

// Marks the white-space bytes of `blokkok` 64-byte blocks from p in the bit
// map `ures`: bit j of ures[i] is set when byte 8 * i + j is white space. Each
// form below does the same; the portable one is what every platform has.
static bool UresBajt(unsigned char u) { return u == ' ' || (u >= '\t' && u <= '\r'); }

// 8 bytes as a 64-bit number, the first byte lowest, whatever the byte order:
// one load where the order is already that, which is almost everywhere.
static std::uint64_t Csere(std::uint64_t x) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t y = 0;
    for (unsigned k = 0; k < 8; ++k) y |= ((x >> (8 * k)) & 0xFF) << (56 - 8 * k);
    return y;
  }
  return x;
}
static std::uint64_t Betolt(const void* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return Csere(x);
}

// The 64 bits of one block into the bit map, lowest first.
static void Tarol(unsigned char* hova, std::uint64_t maszk) {
  maszk = Csere(maszk);
  std::memcpy(hova, &maszk, 8);
}

// Eight bytes at a time in one 64-bit word, without a branch. Each byte's low
// seven bits y are tested with sums that cannot carry into the next byte: the
// high bit of its sum tells whether y is not ' ', and whether y is below 9 or
// above 13. A byte with neither, and without a high bit of its own, is white
// space; the multiplication gathers those eight high bits into one byte.
[[maybe_unused]] static void UresHordozhato(const char* p, std::size_t blokkok, unsigned char* ures) {
  constexpr std::uint64_t also7 = 0x7F7F7F7F7F7F7F7F, felso = 0x8080808080808080, egyes = 0x0101010101010101;
  for (std::size_t b = 0; b < blokkok; ++b) {
    std::uint64_t maszk = 0;
    for (unsigned j = 0; j < 64; j += 8) {
      const std::uint64_t x = Betolt(p + 64 * b + j);
      const std::uint64_t y = x & also7;
      const std::uint64_t nemszokoz = (y ^ egyes * ' ') + also7;                         // y is not ' '
      const std::uint64_t kivul = (egyes * (0x80 + 8) - y) | (y + egyes * (0x80 - 14));  // y < 9 or y > 13
      const std::uint64_t jelolt = ~((nemszokoz & kivul) | x) & felso;
      maszk |= (jelolt * 0x0002040810204081) >> 56 << j;
    }
    Tarol(ures + 8 * b, maszk);
  }
}

#ifdef SZAMLALO_SSE2
// Sixteen bytes at a time: a byte is white space when it equals ' ', or when
// it minus 9 is at most 4 as an unsigned byte.
static void UresSse2(const char* p, std::size_t blokkok, unsigned char* ures) {
  const __m128i szokoz = _mm_set1_epi8(' '), kilenc = _mm_set1_epi8(9), negy = _mm_set1_epi8(4);
  for (std::size_t b = 0; b < blokkok; ++b) {
    std::uint64_t maszk = 0;
    for (unsigned j = 0; j < 64; j += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64 * b + j));
      const __m128i d = _mm_sub_epi8(v, kilenc);
      const __m128i jelolt =
          _mm_or_si128(_mm_cmpeq_epi8(v, szokoz), _mm_cmpeq_epi8(_mm_min_epu8(d, negy), d));
      maszk |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(jelolt))} << j;
    }
    Tarol(ures + 8 * b, maszk);
  }
}
#endif

#ifdef SZAMLALO_AVX2
// The same test, thirty-two bytes at a time.
__attribute__((target("avx2"))) static void UresAvx2(const char* p, std::size_t blokkok,
                                                     unsigned char* ures) {
  const __m256i szokoz = _mm256_set1_epi8(' '), kilenc = _mm256_set1_epi8(9), negy = _mm256_set1_epi8(4);
  for (std::size_t b = 0; b < blokkok; ++b) {
    std::uint64_t maszk = 0;
    for (unsigned j = 0; j < 64; j += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64 * b + j));
      const __m256i d = _mm256_sub_epi8(v, kilenc);
      const __m256i jelolt =
          _mm256_or_si256(_mm256_cmpeq_epi8(v, szokoz), _mm256_cmpeq_epi8(_mm256_min_epu8(d, negy), d));
      maszk |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(jelolt))} << j;
    }
    Tarol(ures + 8 * b, maszk);
  }
}
#endif

// Fresh memory is zeroed by the system at the first touch of each page, and
// on a virtual machine that can cost as much as reading the values that fill
// it. So while a list fills a large block, a helper thread faults its
// committed pages in ahead of the reader, on another processor, in steps of
// 2 MiB: never much beyond twice what the reader has written, so that a huge
// count with few values still costs little. Ahead of the reader it naps,
// briefly while values stream in and up to a tenth of a second while a person
// types; the reader only publishes its progress and never wakes it, since a
// thread woken by another tends to be run on that one's processor. It looks
// at its stop flag before every step, so Megall returns within one step.
// Where there is no such call, it does nothing.
class Elore {
 public:
  Elore() = default;
#ifdef SZAMLALO_ELORE
  // Starts on the block of n bytes at p, of which nothing is committed yet.
  void Indit(char* p, std::size_t n) {
    if (n < 8 * nagyblokk) return;  // a small block is zeroed in a moment anyway
    allj = false;
    irt = 0;
    vallalt = 0;
    try {
      szal = std::thread([this, p, n] { Dolgozik(p, n); });
    } catch (const std::system_error&) {
      // No thread to spare: the reader faults the pages in as it goes.
    }
  }
  // The reader is about to have written the first `irva` bytes; the first
  // `vallalva` are committed.
  void Halad(std::size_t irva, std::size_t vallalva) {
    irt.store(irva, std::memory_order_relaxed);
    vallalt.store(vallalva, std::memory_order_release);
  }
  // Stops the thread and waits for it: after this, it touches nothing.
  void Megall() {
    if (!szal.joinable()) return;
    {
      const std::lock_guard<std::mutex> zarva(zar);
      allj = true;
    }
    ebreszt.notify_one();
    szal.join();
  }

 private:
  void Dolgozik(char* q, std::size_t n) {
    constexpr std::chrono::microseconds rovid{500}, hosszu{100000};
    std::chrono::microseconds szunet = rovid;         // the next nap
    std::size_t latott = 0;                           // irt at the last nap
    for (std::size_t kesz = 0; kesz < n && !allj;) {  // bytes faulted in
      const std::size_t irva = irt.load(std::memory_order_relaxed);
      const std::size_t vege = vallalt.load(std::memory_order_acquire);
      if (kesz < vege && kesz / 2 < irva + 2 * nagyblokk) {  // kesz < 2 irva + 4 MiB, without overflow
        const std::size_t k = std::min(2 * nagyblokk, vege - kesz);
        if (madvise(q + kesz, k, MADV_POPULATE_WRITE) != 0) return;  // the reader faults its own
        kesz += k;
        continue;
      }
      szunet = irva != latott ? rovid : std::min(2 * szunet, hosszu);
      latott = irva;
      std::unique_lock<std::mutex> zarva(zar);
      if (ebreszt.wait_for(zarva, szunet, [this] { return allj.load(); })) return;
    }
  }

  std::atomic<std::size_t> irt{0};      // bytes the reader has written, or is about to
  std::atomic<std::size_t> vallalt{0};  // bytes committed: the thread stays below
  std::mutex zar;                       // taken to set allj, so a nap cannot miss it
  std::condition_variable ebreszt;      // ends a nap when the block is done with
  std::atomic<bool> allj{false};        // the block is done with: stop
  std::thread szal;
#else
  void Indit(char*, std::size_t) {}
  void Halad(std::size_t, std::size_t) {}
  void Megall() {}
#endif
  Elore(const Elore&) = delete;
  Elore& operator=(const Elore&) = delete;
};

using UresFv = void (*)(const char*, std::size_t, unsigned char*);

// The fastest form this processor runs.
static UresFv LegjobbUres() {
#if defined(SZAMLALO_AVX2)
  if (__builtin_cpu_supports("avx2")) return UresAvx2;
#endif
#if defined(SZAMLALO_SSE2)
  return UresSse2;
#else
  return UresHordozhato;
#endif
}
static const UresFv Ures64 = LegjobbUres();
// ---- End of the platform spot ----

// ---- The list's memory ----

// The block that the value list fills once its count is announced: reserved
// whole at once, so the list is never copied as it grows, and committed in
// steps as values arrive, so that a count nobody means to type costs nothing.
// It owns the helper that faults the block in, and stops it before the block
// is given back, whichever way the program ends: the list's release at exit
// comes here too.
class Tartalek {
 public:
  // Reserves n bytes for the list's next allocation of exactly n bytes;
  // false when the system has no room for them.
  bool Foglal(std::size_t n) {
    assert(!blokk && "the list's earlier block is given back first");
    blokk = static_cast<char*>(Lefoglal(n));
    foglalt = n;
    vallalt = 0;
    atadva = false;
    return blokk != nullptr;
  }
  // The reserved block, if it is n bytes and the list does not hold it yet.
  void* Atad(std::size_t n) {
    if (!blokk || atadva || n != foglalt) return nullptr;
    atadva = true;
    elore.Indit(blokk, foglalt);
    return blokk;
  }
  bool Sajat(const void* p) const { return blokk && p == blokk; }
  // The first `kell` bytes of the list at p are about to be written: commits
  // them if they are in this block. It commits ahead as far as the helper may
  // go, and at least doubling, so there are few commits; only what is needed
  // when the system refuses more. False when it refuses that too. The list's
  // memory from elsewhere is committed already.
  bool Vallal(const void* p, std::size_t kell) {
    if (!Sajat(p)) return true;
    // As far as the helper may go, twice kell and 4 MiB, held at the block's
    // end without overflow: on a 32-bit system kell can reach 2 GiB.
    const std::size_t elore_ig = kell + std::min(kell + 4 * nagyblokk, foglalt - kell);
    if (elore_ig > vallalt) {
      for (const std::size_t uj : {Lapig(std::max(elore_ig, 2 * vallalt)), Lapig(kell)}) {
        if (uj <= vallalt || Lekot(blokk + vallalt, uj - vallalt)) {
          vallalt = std::max(vallalt, uj);
          break;
        }
      }
    }
    elore.Halad(kell, vallalt);
    return kell <= vallalt;
  }
  // Stops the helper, then gives the block back.
  void Felszabadit() {
    elore.Megall();
    Elenged(blokk, foglalt);
    blokk = nullptr;
  }

 private:
  // n rounded up so that the block's first n bytes end on a large page, or
  // the whole block when that is near: the sum below then stays inside it.
  std::size_t Lapig(std::size_t n) const {
    constexpr std::uintptr_t lap = 2 * nagyblokk;
    if (n >= foglalt || foglalt - n <= lap) return foglalt;
    const auto eleje = reinterpret_cast<std::uintptr_t>(blokk);
    return static_cast<std::size_t>(((eleje + n + lap - 1) & ~(lap - 1)) - eleje);
  }

  char* blokk = nullptr;    // the block, or nullptr
  std::size_t foglalt = 0;  // its bytes
  std::size_t vallalt = 0;  // its bytes committed, from its start
  bool atadva = false;      // the list holds it
  Elore elore;
};

// Defined before the list, so that it is destroyed after it.
static Tartalek tartalek;

// Storage for the value list: the reserved block when one is waiting for it,
// otherwise the blocks above. Like operator new, it calls the new handler when
// there is no room, so running out is reported the one way.
template <typename T>
struct Tarhely {
  using value_type = T;
  Tarhely() = default;
  template <typename U>
  Tarhely(const Tarhely<U>&) {}
  T* allocate(std::size_t n) {
    if (n <= SIZE_MAX / sizeof(T)) {
      if (void* p = tartalek.Atad(n * sizeof(T))) return static_cast<T*>(p);
      if (void* p = Foglal(n * sizeof(T))) return static_cast<T*>(p);
    }
    if (const std::new_handler kezelo = std::get_new_handler()) kezelo();
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t n) {
    if (tartalek.Sajat(p)) return tartalek.Felszabadit();
    Felszabadit(p, n * sizeof(T));
  }
  // The most values the list can hold: as many as a signed index reaches,
  // less on a 32-bit system than the largest count. A test build sets fewer.
  std::size_t max_size() const noexcept {
#ifdef SZAMLALO_LEGTOBB
    return SZAMLALO_LEGTOBB;
#else
    return static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T);
#endif
  }
  // Slots are made without a value: each is given one as it is read, so
  // making room for them does not write over memory it need not touch.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  friend bool operator==(const Tarhely&, const Tarhely&) { return true; }
};

// ---- Output ----

static char ki[1 << 18];                 // output not yet handed to stdout
static std::size_t kihossz;              // bytes of ki in use
static std::size_t kidarab = sizeof ki;  // the most handed to stdout at once

// Hands the output to stdout and flushes it, in pieces of at most kidarab;
// false if stdout could not take it.
static bool Kiad() {
  bool jo = true;
  for (std::size_t i = 0; jo && i < kihossz; i += kidarab) {
    const std::size_t n = std::min(kidarab, kihossz - i);
    jo = std::fwrite(ki + i, 1, n, stdout) == n && std::fflush(stdout) == 0;
  }
  kihossz = 0;
  return std::fflush(stdout) == 0 && jo;
}

// The one way out after a failure: what was written so far still reaches
// stdout, then the message as one line on `hova`, then exit status 1.
[[noreturn]] static void Hiba(std::FILE* hova, const char* uzenet) {
  Kiad();
  std::fputs(uzenet, hova);
  std::fputc('\n', hova);
  std::fflush(hova);
  std::exit(1);
}

static void Kiurit() {
  if (!Kiad()) Hiba(stderr, "szamlalo: a kimenet nem irhato");
}

// Writes text to the output, handing on what is there first if it would not fit.
static void Ir(const char* s, std::size_t n) {
  if (n > sizeof ki - kihossz) Kiurit();  // every piece written is far smaller than ki
  std::memcpy(ki + kihossz, s, n);
  kihossz += n;
}

static void Ir(const char* s) { Ir(s, std::strlen(s)); }

// ---- Prompts ----

// The prompts of a hundred slots, 100 t to 100 t + 99, one after another, so
// that the prompts of a run of slots leave in one piece. From the second
// hundred on they differ only in their last two digits, so moving on to the
// next hundred rewrites in place only the digits of t that change, mostly
// the last one.
static char szaz[100 * 32];
static std::uint16_t szazkezd[101];    // where each prompt starts in szaz; the last, where they end
static std::size_t szazas = SIZE_MAX;  // t, or SIZE_MAX before the first
static char tjegy[12];                 // the digits of t
static std::size_t tjegyek;            // how many

// Makes szaz the prompts of hundred t.
static void Szazas(std::size_t t) {
  std::size_t elso = 0;                          // the first digit of t that changes
  const bool utana = t == szazas + 1 && t >= 2;  // the hundred after the last, past the first two
  if (utana) {                                   // t - 1 plus one, counted up in place as decimal text
    elso = tjegyek;
    while (elso > 0 && tjegy[elso - 1] == '9') tjegy[--elso] = '0';
    if (elso > 0) {
      ++tjegy[--elso];
    } else {
      std::memmove(tjegy + 1, tjegy, tjegyek++);
      tjegy[0] = '1';
    }
  } else {
    tjegyek = static_cast<std::size_t>(std::to_chars(tjegy, tjegy + sizeof tjegy, t).ptr - tjegy);
  }
  szazas = t;
  const std::size_t hossz = 9 + tjegyek + 2 + 9;  // of each, but in the first hundred
  if (utana && szazkezd[1] == hossz) {            // t has as many digits as t - 1: only they change
    for (; elso < tjegyek; ++elso) {
      char* q = szaz + 9 + elso;
#pragma GCC unroll 10
      for (std::size_t j = 0; j < 100; ++j, q += hossz) *q = tjegy[elso];
    }
    return;
  }
  std::size_t hol = 0;
  for (std::size_t j = 0; j < 100; ++j) {
    szazkezd[j] = static_cast<std::uint16_t>(hol);
    char* q = szaz + hol;
    std::memcpy(q, "kerem az ", 9);
    q += 9;
    if (t > 0) {
      std::memcpy(q, tjegy, tjegyek);
      q += tjegyek;
      *q++ = static_cast<char>('0' + j / 10);
      *q++ = static_cast<char>('0' + j % 10);
    } else {
      q = std::to_chars(q, q + 2, j).ptr;
    }
    std::memcpy(q, ". erteket", 9);
    hol = static_cast<std::size_t>(q + 9 - szaz);
  }
  szazkezd[100] = static_cast<std::uint16_t>(hol);
}

// Writes the prompts of slots a to b - 1.
static void Kerdesek(std::size_t a, std::size_t b) {
  while (a < b) {
    if (a / 100 != szazas) Szazas(a / 100);
    const std::size_t j = a % 100, k = std::min<std::size_t>(100, j + (b - a));
    Ir(szaz + szazkezd[j], static_cast<std::size_t>(szazkezd[k] - szazkezd[j]));
    a += k - j;
  }
}

// ---- Input ----

constexpr std::size_t behossz = 1 << 16;  // the most read at once
constexpr std::size_t atvitel = 64;       // the longest unfinished word moved to the front for a refill
// Bytes read from stdin, after the unfinished word carried over from the
// last refill. The 64 after them let the fast path take a whole block, and a
// word be loaded whole, at the end of what was read.
static char be[atvitel + behossz + 64];
static const char* bp = be;         // next byte of be not yet used
static const char* bv = be;         // end of the bytes read into be
static const char* begesz = be;     // end of the whole words in be: after its last white space
static bool bevege;                 // stdin has ended: read no more
static unsigned bedarab = behossz;  // the most read from stdin at once

// Blank, and tab to carriage return.
static bool Ures(char c) { return UresBajt(static_cast<unsigned char>(c)); }

// Refills be after the bytes not yet used, at most `atvitel` of them, which
// move to its front: a word cut by the end of the last refill is whole again.
// This is where the program may wait, so stdout is flushed first. Returns
// false at the end of input; a read error ends the program.
static bool Tolt() {
  assert(bv - bp <= static_cast<std::ptrdiff_t>(atvitel));
  if (bevege) return false;
  Kiurit();
  const auto marad = static_cast<std::size_t>(bv - bp);
  std::memmove(be, bp, marad);
  bp = begesz = be;
  bv = be + marad;
  const long k = BemenetResz(be + marad, bedarab);
  if (k < 0) Hiba(stderr, "szamlalo: a bemenet nem olvashato");
  if (k == 0) {
    bevege = true;
    return false;
  }
  bv += k;
  const char* v = bv;
  while (v > be && !Ures(v[-1])) --v;
  begesz = v;
  return true;
}

// Sets the piece sizes for the standard streams: small for a console.
static void Darabok(bool bekonzol, bool kikonzol) {
  bedarab = bekonzol ? konzoldarab : behossz;
  kidarab = kikonzol ? konzoldarab : sizeof ki;
}

// ---- Integer conversion ----

// The state of an atoi conversion over text that may arrive in pieces. Only the
// sign and the magnitude are kept, so the text may be of any length.
struct Szam {
  enum { eleje, jegyek, vege } hol = eleje;  // before the number, after its sign, done
  bool negativ = false;
  bool jegyes = false;         // a digit has been seen
  std::uint64_t abszolut = 0;  // magnitude, held at 2147483648 once past it
};

// Feeds [p, e) to the conversion. Returns where it stopped: e if it could take
// more, otherwise the first byte after the number, which it has not used.
static const char* Atalakit(Szam& sz, const char* p, const char* e) {
  switch (sz.hol) {
    case Szam::eleje:
      while (p < e && Ures(*p)) ++p;
      if (p == e) return e;
      sz.hol = Szam::jegyek;
      if (*p == '+' || *p == '-') sz.negativ = *p++ == '-';
      [[fallthrough]];
    case Szam::jegyek: {
      const char* const elso = p;
      std::uint64_t a = sz.abszolut;
      for (; p < e; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d > 9) {
          sz.hol = Szam::vege;
          break;
        }
        a = std::min<std::uint64_t>(a * 10 + d, 2147483648u);
      }
      sz.abszolut = a;
      sz.jegyes = sz.jegyes || p > elso;
      return p;
    }
    case Szam::vege:
      break;
  }
  return p;
}

// The converted value, held at the 32-bit limits rather than wrapped.
static std::int32_t Ertek(const Szam& sz) {
  if (sz.negativ) return static_cast<std::int32_t>(-static_cast<std::int64_t>(sz.abszolut));
  return static_cast<std::int32_t>(std::min<std::uint64_t>(sz.abszolut, 2147483647u));
}

// What each byte gives a number that starts with it: the sign's length, 1
// for '+' and '-', and the factor for the digits' value, -1 for '-'.
struct Elojel {
  std::int8_t hossz, szorzo;
};
static constexpr std::array<Elojel, 256> elojelek = [] {
  std::array<Elojel, 256> t{};
  for (Elojel& e : t) e = {0, 1};
  t['+'] = {1, 1};
  t['-'] = {1, -1};
  return t;
}();

// Converts the word at s from one 8-byte load after its sign and without a
// branch, when its number has at most four digits, as nearly every value typed
// has; false otherwise, for the byte-wise way. The load may read 9 bytes past
// the word's first: the caller sees that they can be read.
[[gnu::always_inline]] static inline bool Gyors(const char* s, std::int32_t& c) {
  const Elojel& jel = elojelek[static_cast<unsigned char>(*s)];
  // Digits become 0 to 9 and every other byte something above 9, which sets the
  // high bit of its byte in `nemjegy`. A carry can only spoil the bytes after
  // the first that is not a digit, and only that first one counts. Bit 47
  // stands in for byte 5, so the count of leading digits needs no test for
  // zero, and five or more are declined: z is 8 k + 7 for k leading digits.
  const std::uint64_t t = Betolt(s + jel.hossz) ^ 0x3030303030303030;
  const std::uint64_t nemjegy = ((t + 0x7676767676767676) | t) & 0x8080808080808080;
  const unsigned z = static_cast<unsigned>(std::countr_zero(nemjegy | std::uint64_t{1} << 47));
  if (z > 39) return false;
  // The k digits, the most significant lowest, move to the top of 32 bits with
  // zeros below them. Multiplying by 10 * 256 + 1 puts ten times each digit
  // plus the next in the byte above it, the pairs are kept, and multiplying by
  // 100 * 65536 + 1 puts a hundred times the first pair plus the second in the
  // upper half. No sum reaches the byte or half above it, and the 32 bits drop
  // the products that are not wanted.
  auto v = static_cast<std::uint32_t>(t << (39 - z));
  v = (v * 0x0A01 >> 8) & 0x00FF00FF;
  v = v * 0x00640001 >> 16;
  c = static_cast<std::int32_t>(v) * jel.szorzo;
  return true;
}

// ---- Words ----

// Reads the next word from stdin, feeding it to `sz`. Keeps up to `hely` of its
// bytes in `szoveg` when given. Returns the word's length, 0 if input ended
// before a word began.
static std::uint64_t Szo(Szam& sz, std::string* szoveg = nullptr, std::size_t hely = 0) {
  for (;;) {
    while (bp < bv && Ures(*bp)) ++bp;
    if (bp < bv) break;
    if (!Tolt()) return 0;
  }
  std::uint64_t hossz = 0;
  do {
    const char* v = Atalakit(sz, bp, bv);  // the number, if any, ends inside the word
    while (v < bv && !Ures(*v)) ++v;
    if (szoveg && szoveg->size() < hely) {
      szoveg->append(bp, std::min<std::size_t>(static_cast<std::size_t>(v - bp), hely - szoveg->size()));
    }
    hossz += static_cast<std::uint64_t>(v - bp);
    bp = v;
  } while (bp == bv && Tolt());
  return hossz;
}

// The next word read byte by byte, across refills if it must: sets c and tells
// whether the word is accepted. Kept out of line: it is the rare way, and the
// common one stays small around it.
[[gnu::noinline]] static bool Lassan(std::int32_t& c) {
  Szam sz;
  const std::uint64_t hossz = Szo(sz);
  if (hossz == 0) Hiba(stderr, "szamlalo: a bemenet veget ert, mielott minden ertek megerkezett");
  c = Ertek(sz);
  return c != 0 || (hossz == 1 && sz.jegyes);  // a lone digit giving 0 is "0"
}

// The fast path, a function of what it is given alone: reads the words of
// [p, e) into hova until `db` values (one at least) are accepted, and returns where it
// stopped: after the word of the last value once `db` are accepted, at the
// first word it leaves to the byte-wise way (a number of five digits or
// more), or at e. A word that converts to 0 without being exactly "0" is
// passed over. `db` comes back as the number accepted.
//
// Contract: [p, e) holds whole words only: p is at white space or at the
// start of a word, whatever comes before it, and e is p or follows white
// space; the 64 bytes from e on can be read, and are not taken for words.
//
// A word starts at a byte that is not white space after one that is, so the
// starts in a 64-byte block are its white-space bits ANDed with themselves
// moved up by one; they are taken lowest first. The bits come from Ures64, a
// few blocks at a time, and never reach further than the block that holds e.
[[maybe_unused]] static const char* Mag(const char* p, const char* e, std::int32_t* hova, std::size_t& db) {
  assert(db > 0 && p <= e && (p == e || Ures(e[-1])));
  std::int32_t* const elso = hova;      // the first value's slot
  std::int32_t* const veg = hova + db;  // past the last one's
  if (p == e) {
    db = 0;
    return e;
  }
  static constexpr std::size_t csoport = 8;  // blocks mapped at a time
  unsigned char terkep[8 * csoport];         // their white-space bits
  const auto Terkep = [&terkep, e](const char* tol) {
    Ures64(tol, std::min(csoport, static_cast<std::size_t>(e - tol + 63) / 64), terkep);
  };
  // The bytes of the block at `tol` that lie before e, as bits: the starts
  // past e are dropped once a block, not tested once a word.
  const auto Elotte = [e](const char* tol) {
    const auto n = static_cast<std::size_t>(e - tol);
    return n >= 64 ? ~std::uint64_t{0} : ~std::uint64_t{0} >> (64 - n);
  };
  const char* blokk = p;  // the block being walked
  std::size_t b = 0;      // its place in the blocks mapped
  Terkep(blokk);
  std::uint64_t w = Betolt(terkep);  // its white-space bits
  // Its starts not yet taken; p counts as after white space.
  std::uint64_t kezd = ~w & (w << 1 | 1) & Elotte(blokk);
  for (;;) {
    // A block holds at most 32 starts, so with room for more values than
    // that the list cannot fill up in it, and needs no test for each value.
    const bool bove = veg - hova > 32;
    while (kezd != 0) {
      const char* const s = blokk + static_cast<unsigned>(std::countr_zero(kezd));
      kezd &= kezd - 1;
      std::int32_t c;
      if (!Gyors(s, c)) {
        db = static_cast<std::size_t>(hova - elso);
        return s;
      }
      if (c == 0) [[unlikely]] {
        if (!(s[0] == '0' && Ures(s[1]))) continue;
      }
      *hova++ = c;
      if (!bove && hova == veg) [[unlikely]] {
        const char* v = s;
        while (!Ures(*v)) ++v;  // the word ends before e
        db = static_cast<std::size_t>(hova - elso);
        return v;
      }
    }
    if (blokk + 64 >= e) {
      db = static_cast<std::size_t>(hova - elso);
      return e;
    }
    blokk += 64;
    if (++b == csoport) {
      Terkep(blokk);
      b = 0;
    }
    const std::uint64_t elozo = w >> 63;  // the byte before this block is white space
    w = Betolt(terkep + 8 * b);
    kezd = ~w & (w << 1 | elozo) & Elotte(blokk);
  }
}

// Reads the values of slots i to i + db - 1 into hova: whole words through
// the fast path, and a word it leaves, or one longer than the carry-over cut
// by a refill, the byte-wise way. Input that ends first ends the program.
// The prompts of the values read go out after them, in one piece; before
// the program may wait for a value, the prompts up to that value's are out.
// With SZAMLALO_SIMA every word goes the byte-wise way, the reference the
// fast path is checked against.
static void Ertekek(std::int32_t* hova, std::size_t i, std::size_t db) {
  std::size_t j = 0;     // values read
  std::size_t kint = 0;  // prompts out, from slot i on
  while (j < db) {
#ifndef SZAMLALO_SIMA
    std::size_t k = db - j;
    bp = Mag(bp, std::max(bp, begesz), hova + j, k);
    j += k;
    if (j == db) break;
#endif
    Kerdesek(i + kint, i + j + 1);
    kint = j + 1;
#ifndef SZAMLALO_SIMA
    // At the end of the whole words: a refill makes the word cut by it whole.
    if (bp >= begesz && bv - bp <= static_cast<std::ptrdiff_t>(atvitel) && Tolt()) continue;
#endif
    std::int32_t c;
    if (Lassan(c)) hova[j++] = c;
  }
  Kerdesek(i + kint, i + db);
}

// Reads the count as a formatted decimal integer: the byte after its digits
// stays unread. Anything but a whole number from 0 to 2147483647 ends the run.
static std::int32_t Elemszam() {
  Szam sz;
  do {
    bp = Atalakit(sz, bp, bv);
    if (sz.hol == Szam::vege) break;
  } while (bp < bv || Tolt());
  if (!sz.jegyes || (sz.negativ && sz.abszolut > 0) || sz.abszolut > 2147483647u) {
    Hiba(stderr, "szamlalo: hibas elemszam: 0 es 2147483647 kozotti egesz szamot kerek");
  }
  return static_cast<std::int32_t>(sz.abszolut);
}

// ---- The program ----

std::vector<std::int32_t, Tarhely<std::int32_t>> h;  // the values, in the order given

// The one report of running out of memory, for the list.
[[noreturn]] static void Elfogyott() { Hiba(stderr, "szamlalo: nincs eleg memoria"); }

// Room for `n` values, taken at once so the list is never copied as it grows:
// a small list from the heap, a large one as a reserved block. Where the
// system has less address space than that, as much as it has; the list grows
// beyond it if it must.
static void Helyet(std::int32_t n) {
  h.clear();
  h.shrink_to_fit();
  std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(n), h.max_size());
  if (m * sizeof h[0] < nagyblokk) return h.reserve(m);
  for (; m * sizeof h[0] >= nagyblokk; m /= 2) {
    if (tartalek.Foglal(m * sizeof h[0])) return h.reserve(m);
  }
}

// Makes slots i to i + db - 1 at the end of the list, or as many of them as
// it can hold, ready to be written, and returns how many. No room for even
// one, or memory the system will not commit, ends the run.
static std::size_t Bovit(std::size_t i, std::size_t db) {
  db = std::min(db, h.max_size() - i);
  if (db == 0) Elfogyott();
  h.resize(i + db);
  if (!tartalek.Vallal(h.data(), (i + db) * sizeof h[0])) Elfogyott();
  return db;
}

void Beolvas() {
  Ir("hany elem lesz: ");
  const std::int32_t n = Elemszam();
  Helyet(n);
  constexpr std::size_t adag = 4096;  // values read at a time: room is made for them first
  for (std::size_t i = 0; i < static_cast<std::size_t>(n);) {
    const std::size_t db = Bovit(i, std::min(static_cast<std::size_t>(n) - i, adag));
    Ertekek(&h[i], i, db);
    i += db;
  }
}

void Fajlbololvas() {
  Ir("kerem a fajl nevet: ");
  Kiurit();
  std::string fnev;
  Szam nemkell;
  constexpr std::size_t nevhely = 1 << 16;  // longer than any name a system opens
  const std::uint64_t hossz = Szo(nemkell, &fnev, nevhely);

  // A name cut short or holding a NUL byte would open some other file.
  std::FILE* f = nullptr;
  if (hossz > 0 && hossz <= nevhely && fnev.find('\0') == std::string::npos) {
    f = std::fopen(fnev.c_str(), "r+");  // must exist and be writable; never written
  }
  if (!f) Hiba(stdout, "hibas fajl");

  char sor[1 << 16];     // a stretch of the file
  int mezo = 1;          // field of the record being read, 1 to 4
  bool csakures = true;  // the record so far is only white space
  Szam sz;               // field 4's number
  for (;;) {
    const std::size_t k = std::fread(sor, 1, sizeof sor, f);
    if (k == 0) break;
    const char* p = sor;
    const char* const e = sor + k;
    while (p < e) {
      if (mezo < 4) {
        const char* pont = static_cast<const char*>(std::memchr(p, '.', static_cast<std::size_t>(e - p)));
        const char* v = pont ? pont : e;
        for (; csakures && p < v; ++p) csakures = Ures(*p);
        if (!pont) break;
        csakures = false;
        ++mezo;
        p = pont + 1;
      } else {
        const char* sorvege = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
        const char* v = sorvege ? sorvege : e;
        Atalakit(sz, p, v);
        if (!sorvege) break;
        Bovit(h.size(), 1);
        h.back() = Ertek(sz);
        mezo = 1;
        csakures = true;
        sz = Szam();
        p = sorvege + 1;
      }
    }
  }
  const bool hibas = std::ferror(f) != 0;
  std::fclose(f);
  if (hibas || (mezo < 4 && !csakures)) Hiba(stdout, "hibas fajl");
  if (mezo == 4) {  // a last line without a line break
    Bovit(h.size(), 1);
    h.back() = Ertek(sz);
  }
}

std::int32_t Szamol() {
  std::int32_t db = 0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    db += h[i] > 0 && h[i] <= 50;  // without a branch, so the compiler can take many at once
  }
  return db;
}

int main() {
  std::set_new_handler(Elfogyott);
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // ki is the buffer: each piece is one write
  Darabok(Konzol(0), Konzol(1));
  Beolvas();
  const std::int32_t db = Szamol();
  char szam[12];
  const std::to_chars_result r = std::to_chars(szam, szam + sizeof szam, db);
  Ir("az eredmeny: ");
  Ir(szam, static_cast<std::size_t>(r.ptr - szam));
  Ir("\n");
  Kiurit();
  return 0;
}
