// The kernel's portable forms, which every platform has: the white-space
// scanner, the conversion of a whole word and the fast path over whole words.
// Functions of their arguments alone: no state of the program's, nothing of
// the program's called, so each can be tested by itself. The vector forms
// build on them in kernel_sse2.hpp, the kernel_avx2 headers and kernel_x86.hpp, and
// kernel_choice.hpp picks among them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform.hpp"

// White space: the blank, and tab to carriage return.
static bool UresBajt(unsigned char u) { return u == ' ' || (u >= '\t' && u <= '\r'); }
static bool Ures(char c) { return UresBajt(static_cast<unsigned char>(c)); }

// Whether a word is accepted, given its number c, its first byte, and whether
// it is one byte long: its number is not 0, or it is exactly "0".
[[gnu::always_inline]] inline bool Elfogad(std::int32_t c, char elso, bool egybajtos) {
  return c != 0 || (elso == '0' && egybajtos);
}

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

// The trailing zero bits of a 64-bit x, 64 for none: one instruction on a
// 64-bit processor; on a 32-bit one, the half that holds the lowest bit,
// where GCC would call a library routine for the whole.
[[gnu::always_inline]] inline unsigned Nullak(std::uint64_t x) {
  if constexpr (sizeof(std::uintptr_t) >= sizeof x) return static_cast<unsigned>(std::countr_zero(x));
  const auto also = static_cast<std::uint32_t>(x);
  return also != 0 ? static_cast<unsigned>(std::countr_zero(also))
                   : 32 + static_cast<unsigned>(std::countr_zero(static_cast<std::uint32_t>(x >> 32)));
}

// Marks the white-space bytes of `blokkok` 64-byte blocks from p in the bit
// map `ures`: bit j of ures[i] is set when byte 8 * i + j is white space.
using UresFv = void (*)(const char* p, std::size_t blokkok, unsigned char* ures);

// The portable form, which every platform has: eight bytes at a time in one
// 64-bit word, without a branch. Each byte's low seven bits y are tested with
// sums that cannot carry into the next byte: the high bit of its sum tells
// whether y is not ' ', and whether y is below 9 or above 13. A byte with
// neither, and without a high bit of its own, is white space; the
// multiplication gathers those eight high bits into one byte.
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
    maszk = Csere(maszk);  // the 64 bits into the map lowest first
    std::memcpy(ures + 8 * b, &maszk, 8);
  }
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

// The high bit of each byte of t, bytes less '0', that is not a digit: a digit
// becomes 0 to 9 and every other byte something above 9 that sets its high bit
// here. A carry can only spoil the bytes after the first that is not a digit,
// and only that first one counts.
[[gnu::always_inline]] inline std::uint64_t Nemjegy(std::uint64_t t) {
  return ((t + 0x7676767676767676) | t) & 0x8080808080808080;
}

// The number of eight digits, each less '0', the most significant lowest; to
// take k < 8 digits, move them to the top with zeros below. Multiplying by
// 10 * 256 + 1 puts ten times each digit plus the next in the byte above it,
// then 100 * 2^16 + 1 does the same for pairs and 10000 * 2^32 + 1 for
// fours: no sum reaches the part above it, and the products not wanted fall
// out of 64 bits or are masked off.
[[gnu::always_inline]] inline std::uint64_t Nyolcjegy(std::uint64_t t) {
  t = (t * 0x0A01 >> 8) & 0x00FF00FF00FF00FF;
  t = (t * 0x00640001 >> 16) & 0x0000FFFF0000FFFF;
  return t * 0x0000271000000001 >> 32;
}

// Where a number's magnitude is held once past it: 2^31, the most a '-'
// takes. Every form of the conversion holds it there.
constexpr std::uint64_t hatar = 2147483648u;

// The magnitude of a number of eight digits or more from d, held at hatar
// once past it; t is its first eight digits less '0'. The digits after them
// come 8 bytes at a load: a number past the limit stays past it whatever
// follows, and below it the digits so far may be leading zeros.
[[gnu::noinline]] static std::uint64_t Hosszu(const char* d, std::uint64_t t) {
  static constexpr std::uint64_t tizhatvany[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  std::uint64_t a = Nyolcjegy(t);  // below hatar from here on, so each step fits 64 bits
  for (const char* q = d + 8;; q += 8) {
    const std::uint64_t u = Betolt(q) ^ 0x3030303030303030;
    const std::uint64_t nemjegy = Nemjegy(u);
    if (nemjegy != 0) {
      const unsigned z = Nullak(nemjegy);  // 8 k + 7 for k more digits
      return std::min(a * tizhatvany[z / 8] + Nyolcjegy(u << 8 << (63 - z)), hatar);
    }
    a = a * 100000000 + Nyolcjegy(u);
    if (a >= hatar) [[likely]] {  // past 32 bits, as more than 16 digits mostly are
      return hatar;
    }
  }
}

// The number of the word at s, as atoi gives it held at the 32-bit limits. A
// number of up to four digits, as nearly every value typed is, takes one
// 8-byte load after the sign, two multiplications and no branch but the one
// that sends longer ones on; the sign's length and factor come from a byte
// table. Reads at most 17 bytes from s, and past that 8 at a time while
// they are digits: no further than the byte that ends the word and 7 more.
[[gnu::always_inline]] inline std::int32_t Szamertek(const char* s) {
  const Elojel& jel = elojelek[static_cast<unsigned char>(*s)];
  const char* const d = s + jel.hossz;
  const std::uint64_t t = Betolt(d) ^ 0x3030303030303030;
  const std::uint64_t nemjegy = Nemjegy(t);
  // z is 8 k + 7 for k leading digits; bit 63 stands in for a byte after
  // eight, so that z needs no test for zero.
  const unsigned z = Nullak(nemjegy | std::uint64_t{1} << 63);
  if (z < 40) [[likely]] {
    // Nyolcjegy's first two steps on the top half, which holds all k.
    auto v = static_cast<std::uint32_t>(t << (39 - z));
    v = (v * 0x0A01 >> 8) & 0x00FF00FF;
    v = v * 0x00640001 >> 16;
    return static_cast<std::int32_t>(v) * jel.szorzo;
  }
  // z = 63 for seven digits, or for eight when the eighth is a digit too.
  if (z < 63 || (t >> 56) > 9) return static_cast<std::int32_t>(Nyolcjegy(t << (71 - z))) * jel.szorzo;
  const std::int64_t x = static_cast<std::int64_t>(Hosszu(d, t)) * jel.szorzo;
  return static_cast<std::int32_t>(std::min<std::int64_t>(x, 2147483647));
}

// How many bytes after the end of its input the fast path may read: the
// scanner maps whole 64-byte blocks, so the block that holds the last byte
// before the end reaches 63 bytes past it; a word before the end, converted,
// reads up to 17 bytes from its start (24 four at a time, 31 past leading
// zeros sixteen at a time), and further only up to the byte that ends it
// and 7 more.
constexpr std::size_t magutan = 64;
static_assert(magutan >= 63 && magutan >= 31);

// The bytes of the block at `tol` that lie before e, as bits: the starts past
// e are dropped once a block, not tested once a word.
[[gnu::always_inline]] inline std::uint64_t Elotte(const char* e, const char* tol) {
  const auto n = static_cast<std::size_t>(e - tol);
  return n >= 64 ? ~std::uint64_t{0} : ~std::uint64_t{0} >> (64 - n);
}

// One word taken by itself, as every form of the fast path takes the words it
// does not take several at a time: the word at s is converted, and its value
// stored at hova, which moves on, when Elfogad accepts it. With `telhet`
// (the room may fill here), once hova reaches veg it returns where the fast
// path stops, after the word; otherwise nullptr. s starts a word that ends
// before e, as Mag's contract has it, and hova is below veg.
[[gnu::always_inline]] inline const char* Vesz(const char* s, std::int32_t*& hova, const std::int32_t* veg,
                                               bool telhet) {
  assert(!Ures(*s) && hova < veg);
  const std::int32_t c = Szamertek(s);
  if (c == 0) [[unlikely]] {
    if (!Elfogad(c, s[0], Ures(s[1]))) return nullptr;
  }
  *hova++ = c;
  if (telhet && hova == veg) [[unlikely]] {
    while (!Ures(*s)) ++s;  // the word ends before e
    return s;
  }
  return nullptr;
}

// The fast path: converts the words of [p, e) into hova until `db` values (one
// at least) are accepted, and returns where it stopped: after the word of the
// last value once `db` are accepted, otherwise at e. A word is accepted as
// Elfogad says; one that is not is passed over. `db` comes back as the number
// accepted; the slots after the last value taken, up to the `db` given, may
// have been written. `ures` is a form of the white-space scanner. Every form
// of the fast path (LegjobbMag) keeps this contract and gives the same
// results.
//
// Contract: [p, e) holds whole words only: p is at white space or at the
// start of a word, whatever comes before it, and e is p or follows white
// space; the `magutan` bytes from e on can be read, and are not taken for
// words. A word starts before e and ends before e, so the 31 bytes a
// conversion reads from its start lie within e + magutan, and so do its
// longer reads, which stop at the byte that ends it and 7 more.
//
// A word starts at a byte that is not white space after one that is, so the
// starts in a 64-byte block are its white-space bits ANDed with themselves
// moved up by one; they are taken lowest first. The bits come from `ures`, a
// few blocks at a time, and never reach further than the block that holds e.
using MagFv = const char* (*)(const char* p, const char* e, std::int32_t* hova, std::size_t& db, UresFv ures);
constexpr std::size_t magcsoport = 8;  // blocks Mag maps at a time
[[maybe_unused]] static const char* Mag(const char* p, const char* e, std::int32_t* hova, std::size_t& db,
                                        UresFv ures) {
  assert(db > 0 && p <= e && (p == e || Ures(e[-1])));
  std::int32_t* const elso = hova;      // the first value's slot
  std::int32_t* const veg = hova + db;  // past the last one's
  if (p == e) {
    db = 0;
    return e;
  }
  static constexpr std::size_t csoport = magcsoport;  // blocks mapped at a time
  unsigned char terkep[8 * csoport];                  // their white-space bits
  const auto Terkep = [&terkep, e, ures](const char* tol) {
    ures(tol, std::min(csoport, static_cast<std::size_t>(e - tol + 63) / 64), terkep);
  };
  const char* blokk = p;  // the block being walked
  std::size_t b = 0;      // its place in the blocks mapped
  Terkep(blokk);
  std::uint64_t w = Betolt(terkep);  // its white-space bits
  // Its starts not yet taken; p counts as after white space.
  std::uint64_t kezd = ~w & (w << 1 | 1) & Elotte(e, blokk);
  for (;;) {
    // A block holds at most 32 starts, so with room for more values than
    // that the list cannot fill up in it, and needs no test for each value.
    const bool bove = veg - hova > 32;
    while (kezd != 0) {
      const char* const s = blokk + Nullak(kezd);
      kezd &= kezd - 1;
      if (const char* const v = Vesz(s, hova, veg, !bove)) [[unlikely]] {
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
    kezd = ~w & (w << 1 | elozo) & Elotte(e, blokk);
  }
}
