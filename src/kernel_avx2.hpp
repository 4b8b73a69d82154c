// The kernel's AVX2 pieces, for 32-bit and 64-bit x86 alike: the
// white-space scanner, and the step of the fast path that converts four
// words at a time, built on the portable kernel's pieces. Each is
// compiled for AVX2 by its target attribute and run only where the platform
// says the processor has it (Avx2), so nothing here may need a 64-bit general
// register. The scanner does exactly what the portable form in kernel.hpp
// does: bit j of ures[i] is set when byte 8 * i + j of the `blokkok` 64-byte
// blocks from p is white space; x86 stores the lowest byte first, so a
// block's 64 bits are its 8 bytes of the map. Each step gives, for its
// words, the values and count the portable conversion gives.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel.hpp"
#include "platform.hpp"

#ifdef SZAMLALO_X86
#include <immintrin.h>

// Thirty-two bytes at a time: a byte is white space when it equals ' ', or
// when it minus 9 is at most 4 as an unsigned byte.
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
    std::memcpy(ures + 8 * b, &maszk, 8);
  }
}

// Which of `szavak` slots to keep, for each set of words passed over (bit i
// for the i-th): the 32-bit lanes of the values kept, in order, for
// _mm256_permutevar8x32_epi32, a row of eight entries of Sav for each set,
// aligned to its size, and how many. The values of four words a step fill
// the low halves of 64-bit lanes, so a word's 32-bit lane is 8 / szavak times
// its place.
template <unsigned szavak, typename Sav>
struct Tomorites {
  alignas(8 * sizeof(Sav)) Sav savok[1u << szavak][8];
  std::uint8_t hany[1u << szavak];
};
template <unsigned szavak, typename Sav>
constexpr Tomorites<szavak, Sav> Tomorito() {
  Tomorites<szavak, Sav> t{};
  for (unsigned elvet = 0; elvet < (1u << szavak); ++elvet) {
    unsigned k = 0;
    for (unsigned i = 0; i < szavak; ++i) {
      if (!(elvet >> i & 1)) t.savok[elvet][k++] = static_cast<Sav>(8 / szavak * i);
    }
    t.hany[elvet] = static_cast<std::uint8_t>(k);
  }
  return t;
}

// NegyAvx2's: a row of 32-bit lanes, one aligned 32-byte load.
static constexpr auto tomorites = Tomorito<4, std::int32_t>();
static_assert(sizeof tomorites.savok[0] == 32 && alignof(decltype(tomorites)) == 32);

// White space for a byte shuffle by the bytes themselves, in both halves:
// the entry at a byte's low four bits is the one of the six bytes with those
// bits, or 0, so a byte is white space when the shuffle gives it back (one
// with its high bit set gets 0, and 0 itself gets ' ').
__attribute__((target("avx2"), always_inline)) static inline __m256i UresTablaAvx2() {
  return _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0,  //
                          ' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
}

// The number of the eight digits, less '0', of each 64-bit lane, the most
// significant lowest, as Nyolcjegy: pairs, fours and eights by multiply-adds.
__attribute__((target("avx2"), always_inline)) static inline __m256i NyolcjegyAvx2(__m256i x) {
  x = _mm256_maddubs_epi16(x, _mm256_set1_epi16(0x010A));
  x = _mm256_madd_epi16(x, _mm256_set1_epi32(0x00010064));
  return _mm256_add_epi64(_mm256_mul_epu32(x, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(x, 32));
}

// The byte constants of the four-word steps, made once for a run of them and
// hidden from the compiler, which would otherwise build each anew in every
// step from a general register, in three instructions.
struct NegyAllandok {
  __m256i nulla_jegy, minusz, plusz, kilenc, elso, hatvannegy, plafon;
};
__attribute__((target("avx2"), always_inline)) static inline NegyAllandok NegyAllandokAvx2() {
  NegyAllandok a = {_mm256_set1_epi8('0'),
                    _mm256_set1_epi8('-' - '0'),
                    _mm256_set1_epi8('+' - '0'),
                    _mm256_set1_epi8(9),
                    _mm256_set1_epi64x(0xFF),
                    _mm256_set1_epi64x(64),
                    _mm256_set1_epi64x(static_cast<std::int64_t>(hatar) - 1)};
  __asm__("" : "+x"(a.nulla_jegy), "+x"(a.minusz), "+x"(a.plusz), "+x"(a.kilenc));
  __asm__("" : "+x"(a.elso), "+x"(a.hatvannegy), "+x"(a.plafon));
  return a;
}

// The digits that lead each lane of x, bytes less '0', without a break (0xFF
// for each): a digit is at most 9 (kilenc) as an unsigned byte, and the
// lane's trailing ones are what adding 1 clears.
__attribute__((target("avx2"), always_inline)) static inline __m256i ElolAvx2(__m256i x, __m256i kilenc) {
  const __m256i jegy = _mm256_cmpeq_epi8(_mm256_min_epu8(x, kilenc), x);
  return _mm256_andnot_si256(_mm256_add_epi64(jegy, _mm256_set1_epi64x(1)), jegy);
}

// Eight bits for each byte of a lane that is not in `elol`.
__attribute__((target("avx2"), always_inline)) static inline __m256i TolasAvx2(__m256i elol) {
  return _mm256_sad_epu8(_mm256_andnot_si256(elol, _mm256_set1_epi8(8)), _mm256_setzero_si256());
}

// The number of each 64-bit lane's word, from its first 8 bytes t (digits
// less '0', a sign made a leading 0) and its next 8 w (less '0'): the
// leading run of all 16 where the first 8 are all the run (`teli`), else of
// the first 8, moved to the top of the 16 as one number (8 bits for each
// byte after it) and converted 16 digits to a lane by multiply-adds: fours,
// packed to 16 bits, eights, and the two eights joined. So a run of any
// length up to 16 costs the same. `elol2` marks the run's bytes among the
// last 8 taken: all ones where the run fills the 16, and may go on. With
// `mind_teli`, every lane's first 8 are all its run, and the conversion
// need not wait for teli: the lanes take w and t whole.
struct Tizenhatjegy {
  __m256i y, elol2;
};
template <bool mind_teli = false>
__attribute__((target("avx2"), always_inline)) static inline Tizenhatjegy TizenhatjegyAvx2(
    __m256i t, __m256i teli, __m256i w, __m256i kilenc, __m256i hatvannegy) {
  assert(!mind_teli || _mm256_movemask_pd(_mm256_castsi256_pd(teli)) == 0xF);
  const __m256i u = mind_teli ? w : _mm256_blendv_epi8(t, w, teli);
  const __m256i elol2 = ElolAvx2(u, kilenc);
  const __m256i tolas = TolasAvx2(elol2);
  const __m256i fo = mind_teli ? t : _mm256_and_si256(t, teli);
  const __m256i felso = _mm256_sllv_epi64(fo, tolas);
  const __m256i also = _mm256_or_si256(_mm256_sllv_epi64(u, tolas),
                                       _mm256_srlv_epi64(fo, _mm256_sub_epi64(hatvannegy, tolas)));
  const __m256i tizes = _mm256_set1_epi16(0x010A), szazas = _mm256_set1_epi32(0x00010064);
  const __m256i f4 = _mm256_madd_epi16(_mm256_maddubs_epi16(felso, tizes), szazas);
  const __m256i a4 = _mm256_madd_epi16(_mm256_maddubs_epi16(also, tizes), szazas);
  // Each lane's two eights, f's and a's, side by side.
  const __m256i nyolcak = _mm256_shuffle_epi32(
      _mm256_madd_epi16(_mm256_packus_epi32(f4, a4), _mm256_set1_epi32(0x00012710)), _MM_SHUFFLE(3, 1, 2, 0));
  return {_mm256_add_epi64(_mm256_mul_epu32(nyolcak, _mm256_set1_epi64x(100000000)),
                           _mm256_srli_epi64(nyolcak, 32)),
          elol2};
}

// The 8 bytes from alap plus o[0..3] plus `tol`, one in each lane. Loaded
// straight into vector registers, on a 32-bit processor too.
template <typename Hely>
__attribute__((target("avx2"), always_inline)) static inline __m256i NegyBetolt(const char* alap,
                                                                                const Hely* o,
                                                                                std::size_t tol) {
  std::int64_t b[4];
  for (unsigned i = 0; i < 4; ++i) std::memcpy(&b[i], alap + o[i] + tol, 8);
  return _mm256_set_epi64x(b[3], b[2], b[1], b[0]);
}

// Takes on the numbers y of the lanes in `tovabb`, words that go on past the
// bytes taken, by the 8 bytes at tol from each alap + o[i]; the ones that pass
// plafon are held there (folotte), and those whose 8 bytes were all digits
// stay in tovabb, whose bits it returns. Each y in tovabb is at most plafon,
// below 2^32.
template <typename Hely>
__attribute__((target("avx2"), always_inline)) static inline unsigned TovabbAvx2(
    const char* alap, const Hely* o, std::size_t tol, __m256i plafon, __m256i& y, __m256i& folotte,
    __m256i& tovabb) {
  const __m256i nulla = _mm256_setzero_si256();
  assert(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_and_si256(tovabb, _mm256_cmpgt_epi64(y, plafon)))) ==
         0);
  const __m256i w = _mm256_sub_epi8(NegyBetolt(alap, o, tol), _mm256_set1_epi8('0'));
  const __m256i elol = ElolAvx2(w, _mm256_set1_epi8(9));
  const __m256i tolas = TolasAvx2(elol);
  const __m256i teljes = _mm256_cmpgt_epi64(nulla, elol);  // all 8 are digits
  // y times ten to the k more digits, by one 32-bit product, plus those:
  // 10^k from a table for k < 8.
  const __m256i k = _mm256_sub_epi64(_mm256_set1_epi64x(8), _mm256_srli_epi64(tolas, 3));
  const __m256i tizhatvany = _mm256_setr_epi32(1, 10, 100, 1000, 10000, 100000, 1000000, 10000000);
  const __m256i szorzo =
      _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(tizhatvany, k), _mm256_set1_epi64x(100000000), teljes);
  const __m256i tovabbi =
      _mm256_add_epi64(_mm256_mul_epu32(y, szorzo), NyolcjegyAvx2(_mm256_sllv_epi64(w, tolas)));
  y = _mm256_blendv_epi8(y, tovabbi, tovabb);
  folotte = _mm256_cmpgt_epi64(y, plafon);
  tovabb = _mm256_andnot_si256(folotte, _mm256_and_si256(tovabb, teljes));
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(tovabb)));
}

// The 64-byte blocks the walk (MagAvx2Forma) maps and lists at a time, a
// batch. At a batch's end a few words are left to a step of four, in mixed
// input one with hard branches, and each batch sets up its steps anew: the
// more blocks, the rarer both; more than 32 were no faster.
constexpr std::size_t terkepcsoport = 32;

// A word's start, as its offset from the place the walk counts from
// (MagAvx2Forma's `alap`): it spans a batch's bytes, and the starts left
// over from the batch before.
using Kezdet = std::uint32_t;

// Where a run of steps stopped: past the last word taken and past the last
// value.
struct Tovabb {
  const Kezdet* k;
  std::int32_t* hova;
};

// The values of the four words that start at alap + o[0..3], in the low 32
// bits of the 64-bit lanes, and the lanes of the words passed over, all
// ones; NegyAvx2 below writes the accepted values. Each word's first 8 bytes
// fill one 64-bit lane. A sign counts as a leading 0, so that
// one byte's test sets the lane's sign apart from its digits. The leading
// digits are moved to the top of their lane with zeros below, by eight bits
// for each byte after them (summed by psadbw), and combined. A word with more
// goes on into its next 8 bytes, the 16 moved up together as one number;
// one of 16 or more that is still below the limit, as leading zeros make it,
// goes on 8 bytes at a time until it ends or passes the limit. Reads the 24
// bytes from each start, and further only within a word's digits and the 8
// bytes after them. A word is passed over by the permutation that packs the
// others, without a branch; with `nulla_ritka`, where a 0 is rare, as among
// long numbers, the test for an exact "0" is left out of a group without a
// 0, and a group whose four words each fill their first 8 bytes converts
// them without waiting to tell which do, each by a branch; with
// `tul_gyakori`, where most words are past the limit, as among long numbers
// far apart, a group of four that MindTulAvx2 finds past it is held there
// without a conversion, by a branch.
struct Negyes {
  __m256i x, elvet;
};
// The four-word steps' last stage: the magnitudes x, each in the low 32 bits
// of its 64-bit lane, signed; and the lanes to pass over, all ones: a 0 that
// is not exactly "0". Each lane's word starts with the 8 bytes of v, t0 is v
// less '0', minusz its bytes that are '-', elso 0xFF in each lane's byte 0,
// and tabla UresTablaAvx2's. With `nulla_ritka`, where a 0 is rare, as among
// long numbers, a group without one skips the test for an exact "0", by a
// branch; with `pontos_nincs`, where no word is exactly "0", as no long
// word is, every 0 is passed over.
template <bool nulla_ritka, bool pontos_nincs = false>
__attribute__((target("avx2"), always_inline)) static inline Negyes ElojelNullaAvx2(
    __m256i x, __m256i v, __m256i t0, __m256i minusz, __m256i elso, __m256i tabla) {
  const __m256i nulla = _mm256_setzero_si256();
  // A '-' moved to the top byte of the value's 32 bits makes them negative
  // for psignd, and the 1 keeps the rest; 2^31 negated stays -2^31.
  x = _mm256_sign_epi32(x, _mm256_or_si256(_mm256_slli_epi64(minusz, 24), _mm256_set1_epi64x(1)));
  // Passed over: 0, unless the word is '0' and white space.
  const __m256i nullak = _mm256_cmpeq_epi64(x, nulla);
  if (pontos_nincs || (nulla_ritka && _mm256_testz_si256(nullak, nullak))) return {x, nullak};
  const __m256i ures = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(tabla, v), v);
  const __m256i pontosan = _mm256_and_si256(_mm256_cmpeq_epi8(t0, nulla), _mm256_srli_epi64(ures, 8));
  return {x, _mm256_andnot_si256(_mm256_cmpeq_epi64(_mm256_and_si256(pontosan, elso), elso), nullak)};
}

// Whether all four words are at least 10^10 by their first 12 bytes, and so
// held at the limit whatever follows: each lane's first 8 bytes t (a sign
// made a 0) are all its run (teli), which goes on into the next 8, w, by 3
// bytes more after a first byte not 0, or by 4 after a second not 0.
__attribute__((target("avx2"), always_inline)) static inline bool MindTulAvx2(__m256i t, __m256i teli,
                                                                              __m256i w, __m256i kilenc) {
  const __m256i nemnulla = _mm256_andnot_si256(
      _mm256_slli_epi64(_mm256_cmpeq_epi8(t, _mm256_setzero_si256()), 16), ElolAvx2(w, kilenc));
  const __m256i eleg = _mm256_and_si256(
      _mm256_slli_epi64(_mm256_or_si256(nemnulla, _mm256_slli_epi64(nemnulla, 8)), 32), teli);
  return _mm256_movemask_pd(_mm256_castsi256_pd(eleg)) == 0xF;
}

template <bool nulla_ritka = false, bool tul_gyakori = false>
__attribute__((target("avx2"), always_inline)) static inline Negyes NegyErtekAvx2(const char* alap,
                                                                                  const Kezdet* o,
                                                                                  const NegyAllandok& a) {
  const __m256i v = NegyBetolt(alap, o, 0);
  const __m256i nulla = _mm256_setzero_si256(), elso = a.elso;
  const __m256i t0 = _mm256_sub_epi8(v, a.nulla_jegy);
  const __m256i minusz = _mm256_cmpeq_epi8(t0, a.minusz);
  const __m256i jel = _mm256_and_si256(_mm256_or_si256(minusz, _mm256_cmpeq_epi8(t0, a.plusz)), elso);
  const __m256i t = _mm256_andnot_si256(jel, t0);
  const __m256i elol = ElolAvx2(t, a.kilenc);
  __m256i x;
  if (_mm256_movemask_pd(_mm256_castsi256_pd(elol)) != 0) {
    const __m256i teli = _mm256_cmpgt_epi64(nulla, elol);  // the lanes of more than 8 bytes
    const __m256i w = _mm256_sub_epi8(NegyBetolt(alap, o, 8), a.nulla_jegy);
    // Past 2^31 - 1, or 2^31 after '-', it is held there: the digits after
    // cannot bring it back.
    const __m256i plafon = _mm256_add_epi64(a.plafon, _mm256_and_si256(minusz, _mm256_set1_epi64x(1)));
    if (tul_gyakori && MindTulAvx2(t, teli, w, a.kilenc)) {  // none 0, so none exactly "0"
      // The conversion would say so too.
      assert(_mm256_movemask_pd(_mm256_castsi256_pd(
                 _mm256_cmpgt_epi64(TizenhatjegyAvx2(t, teli, w, a.kilenc, a.hatvannegy).y, plafon))) == 0xF);
      return ElojelNullaAvx2<nulla_ritka, true>(plafon, v, t0, minusz, elso, UresTablaAvx2());
    }
    // Among long words, mostly all four fill their first 8 bytes, and the
    // branch is foreseen; elsewhere it would not be.
    const Tizenhatjegy j = nulla_ritka && _mm256_movemask_pd(_mm256_castsi256_pd(teli)) == 0xF
                               ? TizenhatjegyAvx2<true>(t, teli, w, a.kilenc, a.hatvannegy)
                               : TizenhatjegyAvx2(t, teli, w, a.kilenc, a.hatvannegy);
    __m256i y = j.y;
    __m256i folotte = _mm256_cmpgt_epi64(y, plafon);
    // The lanes whose word goes on past the bytes taken, below the limit.
    __m256i tovabb = _mm256_andnot_si256(folotte, _mm256_cmpgt_epi64(nulla, j.elol2));
    if (_mm256_movemask_pd(_mm256_castsi256_pd(tovabb)) != 0) {
      unsigned m = TovabbAvx2(alap, o, 16, plafon, y, folotte, tovabb);
      // Past 24 bytes: each lane's next 8; a lane that has ended reads its
      // last again.
      std::size_t q[4] = {o[0] + std::size_t{16}, o[1] + std::size_t{16}, o[2] + std::size_t{16},
                          o[3] + std::size_t{16}};
      while (m != 0) {
        for (unsigned i = 0; i < 4; ++i) q[i] += 8 * (m >> i & 1);
        m = TovabbAvx2(alap, q, 0, plafon, y, folotte, tovabb);
      }
    }
    x = _mm256_blendv_epi8(y, plafon, folotte);
  } else {
    x = NyolcjegyAvx2(_mm256_sllv_epi64(t, TolasAvx2(elol)));
  }
  return ElojelNullaAvx2<nulla_ritka>(x, v, t0, minusz, elso, UresTablaAvx2());
}
// Converts the four words that start at alap + o[0..3] and writes the
// accepted values from hova on, in four slots; returns how many were
// accepted.
template <bool nulla_ritka = false, bool tul_gyakori = false>
__attribute__((target("avx2"), always_inline)) static inline unsigned NegyAvx2(const char* alap,
                                                                               const Kezdet* o,
                                                                               std::int32_t* hova,
                                                                               const NegyAllandok& a) {
  const Negyes n = NegyErtekAvx2<nulla_ritka, tul_gyakori>(alap, o, a);
  if (nulla_ritka && _mm256_testz_si256(n.elvet, n.elvet)) {  // all four kept, as mostly there
    const __m256i sav = _mm256_load_si256(reinterpret_cast<const __m256i*>(tomorites.savok[0]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hova),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(n.x, sav)));
    return 4;
  }
  const auto m = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(n.elvet)));
  const __m256i sav = _mm256_load_si256(reinterpret_cast<const __m256i*>(tomorites.savok[m]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hova),
                   _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(n.x, sav)));
  return tomorites.hany[m];
}
#endif
