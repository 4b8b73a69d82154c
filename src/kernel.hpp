// The kernel: the white-space scanners, the branch-free conversion and the
// fast path over whole words. Functions of their arguments alone: no state of
// the program's, nothing of the program's called, so each can be tested by
// itself. The vector forms of the scanner are in kernel_x86.hpp.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel_x86.hpp"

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

// The fastest form of the scanner compiled in that a processor runs, given
// whether it runs AVX2.
static UresFv LegjobbUres([[maybe_unused]] bool avx2) {
#if defined(SZAMLALO_AVX2)
  if (avx2) return UresAvx2;
#endif
#if defined(SZAMLALO_SSE2)
  return UresSse2;
#else
  return UresHordozhato;
#endif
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

// How many bytes after the end of its input the fast path may read.
constexpr std::size_t magutan = 64;

// The fast path: reads the words of [p, e) into hova until `db` values (one
// at least) are accepted, and returns where it stopped: after the word of the
// last value once `db` are accepted, at the first word it leaves to the
// byte-wise way (a number of five digits or more), or at e. A word is
// accepted as Elfogad says; one that is not is passed over. `db` comes back
// as the number accepted. `ures` is a form of the white-space scanner.
//
// Contract: [p, e) holds whole words only: p is at white space or at the
// start of a word, whatever comes before it, and e is p or follows white
// space; the `magutan` bytes from e on can be read, and are not taken for
// words.
//
// A word starts at a byte that is not white space after one that is, so the
// starts in a 64-byte block are its white-space bits ANDed with themselves
// moved up by one; they are taken lowest first. The bits come from `ures`, a
// few blocks at a time, and never reach further than the block that holds e.
[[maybe_unused]] static const char* Mag(const char* p, const char* e, std::int32_t* hova, std::size_t& db,
                                        UresFv ures) {
  assert(db > 0 && p <= e && (p == e || Ures(e[-1])));
  std::int32_t* const elso = hova;      // the first value's slot
  std::int32_t* const veg = hova + db;  // past the last one's
  if (p == e) {
    db = 0;
    return e;
  }
  static constexpr std::size_t csoport = 8;  // blocks mapped at a time
  unsigned char terkep[8 * csoport];         // their white-space bits
  const auto Terkep = [&terkep, e, ures](const char* tol) {
    ures(tol, std::min(csoport, static_cast<std::size_t>(e - tol + 63) / 64), terkep);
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
        if (!Elfogad(c, s[0], Ures(s[1]))) continue;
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
