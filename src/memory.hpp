// The list's memory: the block reserved for an announced count, committed as
// values arrive, the helper that faults its pages in ahead of the reader, and
// the allocator that gives the list its storage. Calls the platform only.
//
// Words for memory, each meaning one thing: reserve (address space, neither
// touchable nor charged), commit (made writable and charged), release (a
// reserved block given back), hand out and take back (committed memory, as
// from the heap).
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform.hpp"

#ifdef SZAMLALO_ELORE
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#endif

// Values the list is grown by at a time, each batch's room made before its
// values are read. Where the room fills in the middle of the fast path's
// batch, its next call lists and converts again what the last had done past
// the room's end: at 4096 values that cost 3 to 8% of the fast path, at
// 16384 under 1%.
constexpr std::size_t adag = 16384;

// How far ahead of the first `irva` bytes written to a block of `n` the
// list's pages are committed and faulted in: twice as far and 4 MiB more, so
// that a huge count with few values costs little, held at the block's end
// without overflow (on a 32-bit system irva can reach 2 GiB).
static std::size_t Eloreig(std::size_t irva, std::size_t n) {
  return irva + std::min(irva + 4 * nagyblokk, n - std::min(irva, n));
}

// The largest size up to n for which fits(size) holds: n itself, or else a
// whole number of `lepes` from `also` up, found by halving the range between
// what fits and what does not; 0 when not even `also` fits. fits must hold
// for every size below one it holds for, as free room does. Asks it about
// 2 + log2(n / lepes) times.
template <typename Fits>
std::size_t Legnagyobb(std::size_t n, std::size_t also, std::size_t lepes, Fits fits) {
  assert(lepes > 0 && also % lepes == 0 && n <= SIZE_MAX - lepes);
  if (fits(n)) return n;
  if (also >= n || !fits(also)) return 0;
  std::size_t jo = also / lepes, rossz = (n + lepes - 1) / lepes;  // in steps: fits, and does not
  while (rossz - jo > 1) {
    const std::size_t kozep = jo + (rossz - jo) / 2;
    (fits(kozep * lepes) ? jo : rossz) = kozep;
  }
  return jo * lepes;
}

// Fresh memory is cleared by the system at the first touch of each page, and
// on a virtual machine that can cost as much as reading the values that fill
// it. So while a list fills a large block, a helper thread faults its
// committed pages in ahead of the reader, on another processor, in steps of
// 2 MiB, never beyond Eloreig. Ahead of the reader it naps, briefly while
// values stream in and up to a tenth of a second while a person types; the
// reader only publishes its progress and never wakes it, since a thread woken
// by another tends to be run on that one's processor. It looks at its stop
// flag before every step, so Megall returns within one step. Where pages
// cannot be faulted in ahead, it does nothing. Its thread's stack is small,
// so that the helper costs no more memory than the pages it faults in.
class Elore {
 public:
  Elore() = default;
  Elore(const Elore&) = delete;
  Elore& operator=(const Elore&) = delete;
#ifdef SZAMLALO_ELORE
  // Starts on the block of n bytes at p, of which nothing is committed yet.
  void Indit(char* p, std::size_t n) {
    if (n < 8 * nagyblokk) return;  // a small block is cleared in a moment anyway
    allj = false;
    irt = 0;
    lekotott = 0;
    blokk = p;
    meret = n;
    constexpr std::size_t verem = 64 << 10;  // far more than a nap and a madvise take
    const auto fut = [](void* e) -> void* {
      Elore& elore = *static_cast<Elore*>(e);
      elore.Dolgozik(elore.blokk, elore.meret);
      return nullptr;
    };
    // With no thread to spare, the reader faults the pages in as it goes.
    indult = SzalIndit(szal, fut, this, verem);
  }
  // The reader is about to have written the first `irva` bytes; the first
  // `lekotve` are committed.
  void Halad(std::size_t irva, std::size_t lekotve) {
    irt.store(irva, std::memory_order_relaxed);
    lekotott.store(lekotve, std::memory_order_release);
  }
  // Stops the thread and waits for it: after this, it touches nothing.
  void Megall() {
    if (!indult) return;
    {
      const std::lock_guard<std::mutex> zarva(zar);
      allj = true;
    }
    ebreszt.notify_one();
    SzalBevar(szal);
    indult = false;
  }

 private:
  void Dolgozik(char* q, std::size_t n) {
    constexpr std::chrono::microseconds rovid{500}, hosszu{100000};
    std::chrono::microseconds szunet = rovid;         // the next nap
    std::size_t latott = 0;                           // irt at the last nap
    for (std::size_t kesz = 0; kesz < n && !allj;) {  // bytes faulted in
      const std::size_t irva = irt.load(std::memory_order_relaxed);
      const std::size_t vege = lekotott.load(std::memory_order_acquire);
      if (kesz < vege && kesz < Eloreig(irva, n)) {  // whole steps, as committed: page-aligned
        const std::size_t k = std::min(nagylap, vege - kesz);
        if (!Behiv(q + kesz, k)) return;  // the reader faults its own
        kesz += k;
        continue;
      }
      szunet = irva != latott ? rovid : std::min(2 * szunet, hosszu);
      latott = irva;
      std::unique_lock<std::mutex> zarva(zar);
      if (ebreszt.wait_for(zarva, szunet, [this] { return allj.load(); })) return;
    }
  }

  std::atomic<std::size_t> irt{0};       // bytes the reader has written, or is about to
  std::atomic<std::size_t> lekotott{0};  // bytes committed: the thread stays below
  std::mutex zar;                        // taken to set allj, so a nap cannot miss it
  std::condition_variable ebreszt;       // ends a nap when the block is done with
  std::atomic<bool> allj{false};         // the block is done with: stop
  char* blokk = nullptr;                 // the block the thread works on
  std::size_t meret = 0;                 // and its bytes
  Szal szal;
  bool indult = false;  // the thread runs, or has ended and waits to be joined
#else
  void Indit(char*, std::size_t) {}
  void Halad(std::size_t, std::size_t) {}
  void Megall() {}
#endif
};

// The block that the value list fills once its count is announced: reserved
// whole at once, so the list is never copied as it grows, and committed in
// steps as values arrive, so that a count nobody means to type costs nothing.
// It owns the helper that faults the block in, and stops it before the block
// is released.
class Tartalek {
 public:
  // Reserves n bytes for the list's next allocation of as many; where the
  // address space has no room for them, the largest block it has, to the
  // page. Returns the bytes reserved, 0 for none. Past such a block the list
  // cannot grow by copying, as that needs a larger one beside it, so the
  // largest is as far as memory allows.
  std::size_t Lefoglal(std::size_t n) {
    assert(!blokk && "the list's earlier block is released first");
    lekotott = 0;
    atadva = false;
    foglalt = n;
    blokk = static_cast<char*>(::Lefoglal(n));
    const auto Fer = [](std::size_t m) {
      void* p = ::Lefoglal(m);
      if (p) ::Elenged(p, m);
      return p != nullptr;
    };
    // Another thread of the process (on Windows, one the system started)
    // may take address space between the search and the reservation: then
    // the search runs again on what is left.
    for (int probak = 0; !blokk && probak < 3; ++probak) {
      foglalt = Legnagyobb(n, Lapmeret(), Lapmeret(), Fer);
      if (foglalt == 0) break;
      blokk = static_cast<char*>(::Lefoglal(foglalt));
    }
    if (!blokk) foglalt = 0;
    return foglalt;
  }
  // The reserved block, if it is n bytes and the list does not hold it yet.
  void* Atad(std::size_t n) {
    if (!blokk || atadva || n != foglalt) return nullptr;
    atadva = true;
    elore.Indit(blokk, foglalt);
    return blokk;
  }
  bool Sajat(const void* p) const { return blokk && p == blokk; }
  // Commits the first `kell` bytes of the list's storage at p, if p is this
  // block, and returns how many of its bytes are committed: `kell` or more
  // when they all are. Storage from elsewhere is committed already. Commits
  // ahead as far as Eloreig, and at least doubling, so there are few
  // commits; when the system refuses more, only the pages that hold the
  // `kell` bytes; when it refuses those too, the helper is stopped, which
  // gives back its stack, and then as many of those pages as it will
  // commit. So where a run runs out depends only on what its values need.
  std::size_t Lekot(const void* p, std::size_t kell) {
    if (!Sajat(p)) return SIZE_MAX;
    if (Eloreig(kell, foglalt) > lekotott) {
      for (const std::size_t uj : {Lapig(std::max(Eloreig(kell, foglalt), 2 * lekotott)), Lapra(kell)}) {
        if (uj <= lekotott || ::Lekot(blokk + lekotott, uj - lekotott)) {
          lekotott = std::max(lekotott, uj);
          break;
        }
      }
    }
    if (kell > lekotott) {
      elore.Megall();
      const auto Fer = [this](std::size_t m) { return m == 0 || ::Lekot(blokk + lekotott, m); };
      lekotott += Legnagyobb(Lapra(kell) - lekotott, 0, Lapmeret(), Fer);
    }
    elore.Halad(kell, lekotott);
    return lekotott;
  }
  // Stops the helper, which writes into the block, then releases the block.
  void Elenged() {
    elore.Megall();
    ::Elenged(blokk, foglalt);
    blokk = nullptr;
  }

 private:
  // n rounded up so that the block's first n bytes end on a large page, or
  // the whole block when that is near: the sum below then stays inside it.
  std::size_t Lapig(std::size_t n) const {
    constexpr std::uintptr_t lap = nagylap;
    static_assert(std::has_single_bit(lap), "rounded by a mask");
    if (n >= foglalt || foglalt - n <= lap) return foglalt;
    const auto eleje = reinterpret_cast<std::uintptr_t>(blokk);
    return static_cast<std::size_t>(((eleje + n + lap - 1) & ~(lap - 1)) - eleje);
  }
  // n rounded up to whole pages, within the block.
  std::size_t Lapra(std::size_t n) const {
    static const std::size_t lap = Lapmeret();
    return n >= foglalt ? foglalt : std::min(foglalt, (n + lap - 1) / lap * lap);
  }

  char* blokk = nullptr;     // the block, or nullptr
  std::size_t foglalt = 0;   // its bytes
  std::size_t lekotott = 0;  // its bytes committed, from its start
  bool atadva = false;       // the list holds it
  Elore elore;
};

// Never destroyed, so that it outlives the list whatever the order in which
// the program's objects are destroyed at exit: the list's storage comes back
// here then. In static storage rather than on the heap, since before main
// there is no way to report that the heap is full; on cache lines of its
// own, as the helper thread reads it while the reader writes its neighbours.
template <typename T>
union alignas(64) Orokos {
  T t;
  Orokos() : t() {}
  ~Orokos() {}
};
static Orokos<Tartalek> orokos;
static Tartalek& tartalek = orokos.t;

// Storage for the value list: the reserved block when one is waiting for it,
// otherwise memory handed out by the platform. Like operator new, it calls
// the new handler when there is no room, so running out is reported the one
// way. A slot's memory is committed before the slot is made: the list's
// owner commits its block (Tartalek::Lekot) before it grows into it.
template <typename T>
struct Tarhely {
  using value_type = T;
  Tarhely() = default;
  template <typename U>
  Tarhely(const Tarhely<U>&) {}
  T* allocate(std::size_t n) {
    if (n <= SIZE_MAX / sizeof(T)) {
      if (void* p = tartalek.Atad(n * sizeof(T))) return static_cast<T*>(p);
      if (void* p = Kioszt(n * sizeof(T))) return static_cast<T*>(p);
    }
    if (const std::new_handler kezelo = std::get_new_handler()) kezelo();
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t n) {
    if (tartalek.Sajat(p)) return tartalek.Elenged();
    Visszavesz(p, n * sizeof(T));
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
  // Slots are made without a value, each given one as it is read, so making
  // room for them does not write over memory it need not touch: a saving.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  friend bool operator==(const Tarhely&, const Tarhely&) { return true; }
};
