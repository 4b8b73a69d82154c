// The fast path's AVX2 step for words of every length, four at a time, each
// from the 16 bytes at its start: one load a word whatever its length, no
// branch on it, so a group of short and long words costs what a group of
// short ones does; and, out of the common way, a second from past its
// leading zeros where they make it long. Compiled for AVX2 and BMI by its
// target attributes and run only where the platform says the processor has
// them (Avx2); nothing here needs a 64-bit general register.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "kernel.hpp"
#include "kernel_avx2.hpp"
#include "platform.hpp"

#ifdef SZAMLALO_X86
#include <immintrin.h>

// For a run of d leading bytes, a byte shuffle that moves them to the top of
// their 16 with zeros below: byte i takes byte i + d - 16, none where that
// is below 0 (an index with its high bit set gives 0).
static constexpr auto felulre = [] {
  std::array<std::array<std::int8_t, 16>, 17> t{};
  for (int d = 0; d <= 16; ++d) {
    for (int i = 0; i < 16; ++i) t[d][i] = static_cast<std::int8_t>(i + d - 16 >= 0 ? i + d - 16 : -128);
  }
  return t;
}();

// TizenhatAvx2's values come out in the 64-bit lanes of words 0, 2, 1, 3:
// the packing table takes them back into the words' order.
static constexpr auto tomorites16 = [] {
  constexpr unsigned lane[4] = {0, 2, 1, 3};  // each word's 64-bit lane
  Tomorites<4, std::int32_t> t{};
  for (unsigned elvet = 0; elvet < 16; ++elvet) {
    unsigned k = 0;
    for (unsigned i = 0; i < 4; ++i) {
      if (!(elvet >> lane[i] & 1)) t.savok[elvet][k++] = static_cast<std::int32_t>(2 * lane[i]);
    }
    t.hany[elvet] = static_cast<std::uint8_t>(k);
  }
  return t;
}();

// TizenhatAvx2's constants, made once for a run of its steps and hidden from
// the compiler, as NyolcAllandokAvx2's are.
struct TizenhatAllandok {
  __m256i nulla_jegy, kilenc, minusz, plusz, tizes, szazas, tizezres, szazmillio, plafon, egy, tabla, elso;
};
__attribute__((target("avx2"), always_inline)) static inline TizenhatAllandok TizenhatAllandokAvx2() {
  TizenhatAllandok a = {
      _mm256_set1_epi8('0'),
      _mm256_set1_epi8(9),
      _mm256_set1_epi8('-' - '0'),
      _mm256_set1_epi8('+' - '0'),
      _mm256_set1_epi16(0x010A),
      _mm256_set1_epi32(0x00010064),
      _mm256_set1_epi32(0x00012710),
      _mm256_set1_epi64x(100000000),
      _mm256_set1_epi64x(static_cast<std::int64_t>(hatar) - 1),
      _mm256_set1_epi64x(1),
      UresTablaAvx2(),
      _mm256_set1_epi64x(0xFF),
  };
  __asm__("" : "+x"(a.nulla_jegy), "+x"(a.kilenc), "+x"(a.minusz), "+x"(a.plusz));
  __asm__("" : "+x"(a.tizes), "+x"(a.szazas), "+x"(a.tizezres), "+x"(a.szazmillio));
  __asm__("" : "+x"(a.plafon), "+x"(a.egy), "+x"(a.tabla), "+x"(a.elso));
  return a;
}

// Two words' 16 bytes from their starts, one in each half of a register.
__attribute__((target("avx2"), always_inline)) static inline __m256i KettoBetolt(const char* alap, Kezdet o0,
                                                                                 Kezdet o1) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alap + o0))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(alap + o1)), 1);
}

// One half of TizenhatAvx2: two words' 16 bytes in v, one in each 128-bit
// lane. Gives each lane's leading run (the first byte when it is a sign, as
// `elojellel` allows, and the digits after it) moved to the top of the lane
// as digits less '0', the sign dropped; and in byte 0 of each lane, whether
// the first byte is '-' (minusz) and whether the word is exactly "0"
// (pontosan); and in `nullak` and `jelek`, a bit for each byte that is '0',
// and for each lane's first byte that is a sign.
struct TizenhatFel {
  __m256i szamjegyek, minusz, pontosan;
  unsigned nullak, jelek;
};
template <bool elojellel = true>
__attribute__((target("avx2,bmi"), always_inline)) static inline TizenhatFel TizenhatFelAvx2(
    __m256i v, const TizenhatAllandok& a) {
  const __m256i t = _mm256_sub_epi8(v, a.nulla_jegy);
  const __m256i jegy = _mm256_cmpeq_epi8(_mm256_min_epu8(t, a.kilenc), t);
  const __m256i minusz = _mm256_cmpeq_epi8(t, a.minusz);
  const __m256i jel = _mm256_or_si256(minusz, _mm256_cmpeq_epi8(t, a.plusz));
  const __m256i nulla = _mm256_cmpeq_epi8(t, _mm256_setzero_si256());
  // Each lane's run: the bytes up to its first that is not in it, or 16; a
  // sign is in it as its first byte only.
  const unsigned jelek = static_cast<unsigned>(_mm256_movemask_epi8(jel)) & 0x00010001u;
  const unsigned kivul = ~(static_cast<unsigned>(_mm256_movemask_epi8(jegy)) | (elojellel ? jelek : 0u));
  const auto d0 = static_cast<unsigned>(std::countr_zero(kivul | 0x10000u));
  const auto d1 = static_cast<unsigned>(std::countr_zero(kivul >> 16 | 0x10000u));
  const __m256i felul = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(felulre[d0].data()))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(felulre[d1].data())), 1);
  const __m256i ures = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(a.tabla, v), v);
  return {_mm256_shuffle_epi8(_mm256_and_si256(t, jegy), felul), minusz,
          _mm256_and_si256(nulla, _mm256_bsrli_epi128(ures, 1)),
          static_cast<unsigned>(_mm256_movemask_epi8(nulla)), jelek};
}

// Where the digits of the two words of a half, at offsets o0 and o1, start
// past each one's sign and leading zeros, from TizenhatFelAvx2's bits;
// `messze` when that is 16 bytes or more from either's start, and not
// within the 16 bytes read.
struct Ertekes {
  Kezdet tol0, tol1;
  bool messze;
  bool nullas;  // either has four leading zeros or more
};
__attribute__((target("avx2,bmi"), always_inline)) static inline Ertekes ErtekesAvx2(const TizenhatFel& f,
                                                                                     Kezdet o0, Kezdet o1) {
  const unsigned j0 = f.jelek & 1, j1 = f.jelek >> 16;
  // The bits shifted in from above are 0, so the trailing ones stop by 16.
  const unsigned z0 = j0 + static_cast<unsigned>(std::countr_zero(~((f.nullak & 0xFFFFu) >> j0)));
  const unsigned z1 = j1 + static_cast<unsigned>(std::countr_zero(~(f.nullak >> 16 >> j1)));
  return {o0 + z0, o1 + z1, ((z0 | z1) & 16) != 0, z0 - j0 >= 4 || z1 - j1 >= 4};
}

// The values of a group of four words, in the low 32 bits of the 64-bit
// lanes of words 0, 2, 1 and 3, and the lanes of the words passed over, all
// ones; or `nem` when a word's first 16 bytes do not tell its value, and
// the caller takes the group another way.
struct Tizenhatos {
  __m256i x, elvet;
  bool nem;
};
// The values from the halves e (words 0 and 1) and m (words 2 and 3), the
// sign and the exact "0" from ej and mj.
__attribute__((target("avx2,bmi"), always_inline)) static inline Tizenhatos TizenhatbolAvx2(
    const TizenhatFel& e, const TizenhatFel& m, const TizenhatFel& ej, const TizenhatFel& mj,
    const TizenhatAllandok& a) {
  // 16 digits to a lane: fours by two multiply-adds, then pairs of fours
  // packed to 16 bits, eights, and the two eights of each word in one
  // 64-bit lane; the lanes hold words 0, 2, 1 and 3.
  const __m256i e4 = _mm256_madd_epi16(_mm256_maddubs_epi16(e.szamjegyek, a.tizes), a.szazas);
  const __m256i m4 = _mm256_madd_epi16(_mm256_maddubs_epi16(m.szamjegyek, a.tizes), a.szazas);
  const __m256i nyolcak = _mm256_madd_epi16(_mm256_packus_epi32(e4, m4), a.tizezres);
  __m256i x = _mm256_add_epi64(_mm256_mul_epu32(nyolcak, a.szazmillio), _mm256_srli_epi64(nyolcak, 32));
  // The flags in byte 0 of the same lanes.
  // Only byte 0 of these counts: the sign's is moved to the top of the
  // value's 32 bits, the rest of which are 0 (psignd), and only its lowest bit
  // is added to the limit; the exact "0"'s is moved to the top of the lane.
  const __m256i minusz = _mm256_unpacklo_epi64(ej.minusz, mj.minusz);
  const __m256i plafon = _mm256_add_epi64(a.plafon, _mm256_and_si256(minusz, a.egy));
  const __m256i folotte = _mm256_cmpgt_epi64(x, plafon);
  x = _mm256_blendv_epi8(x, plafon, folotte);
  x = _mm256_sign_epi32(x, _mm256_or_si256(_mm256_slli_epi64(minusz, 24), a.egy));
  const __m256i pontosan = _mm256_slli_epi64(_mm256_unpacklo_epi64(ej.pontosan, mj.pontosan), 56);
  return {x, _mm256_cmpeq_epi64(_mm256_or_si256(x, pontosan), _mm256_setzero_si256()), false};
}
// The values of the four words that start at alap + o[0..3]. Each word's
// number is its leading run: a sign as its first byte, then digits. The 16
// bytes from each start are split into two 64-bit lanes, its first 8 and
// its next 8, so that the run is found and converted four words at a time
// as NegyAvx2 takes a long word (TizenhatjegyAvx2), whatever its length,
// without a branch. A run of 16 bytes is past the limit when its first 16
// are (the rest can only add to it); otherwise, as leading zeros make it,
// the group is `nem`. Reads the 16 bytes from each start, with the sign and
// the exact "0" of NegyAvx2's. `leghosszabb` is 8 or more when a run is, 16
// or more when one is 16. With `pontos_nincs`, where no word is exactly
// "0", the test for one is left out (ElojelNullaAvx2's).
template <bool pontos_nincs = false>
__attribute__((target("avx2,bmi"), always_inline)) static inline Tizenhatos TizenhatErtekAvx2(
    const char* alap, const Kezdet* o, const TizenhatAllandok& a, unsigned& leghosszabb) {
  const __m256i nulla = _mm256_setzero_si256();
  const __m256i e = KettoBetolt(alap, o[0], o[1]), m = KettoBetolt(alap, o[2], o[3]);
  // Each word's first 8 bytes, and its next 8, in the lanes of words 0, 2, 1, 3.
  const __m256i v = _mm256_unpacklo_epi64(e, m);
  const __m256i t0 = _mm256_sub_epi8(v, a.nulla_jegy);
  const __m256i minusz = _mm256_cmpeq_epi8(t0, a.minusz);
  const __m256i jel = _mm256_and_si256(_mm256_or_si256(minusz, _mm256_cmpeq_epi8(t0, a.plusz)), a.elso);
  const __m256i t = _mm256_andnot_si256(jel, t0);                         // the sign as a leading 0
  const __m256i teli = _mm256_cmpgt_epi64(nulla, ElolAvx2(t, a.kilenc));  // the first 8 all the run
  const Tizenhatjegy j = TizenhatjegyAvx2(t, teli, _mm256_sub_epi8(_mm256_unpackhi_epi64(e, m), a.nulla_jegy),
                                          a.kilenc, _mm256_set1_epi64x(64));
  const __m256i plafon = _mm256_add_epi64(a.plafon, _mm256_and_si256(minusz, a.egy));
  const __m256i folotte = _mm256_cmpgt_epi64(j.y, plafon);
  const auto tizenhat = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(j.elol2)));
  leghosszabb = (_mm256_movemask_pd(_mm256_castsi256_pd(teli)) != 0 ? 8u : 0u) | (tizenhat != 0 ? 16u : 0u);
  const bool nem = (tizenhat & ~static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(folotte)))) != 0;
  const Negyes n = ElojelNullaAvx2<false, pontos_nincs>(_mm256_blendv_epi8(j.y, plafon, folotte), v, t0,
                                                        minusz, a.elso, a.tabla);
  return {n.x, n.elvet, nem};
}
// TizenhatErtekAvx2's way for a group it leaves, or for every group where
// leading zeros are many: each word read again past its sign and leading
// zeros, and its digits from there converted as it converts a run, without
// a sign: they are at most 15, or past the limit, since the first is not 0.
// Reads the 16 bytes from each start and the 16 from up to 15 bytes after
// it: 31 in all. `nem` where a word's sign and leading zeros fill its first
// 16 bytes, and the group is left to NegyAvx2. `nullas` tells that a word has
// four leading zeros or more, as a word long by its leading zeros has: a
// guess, cheaper than the runs' lengths, of where TizenhatErtekAvx2 would
// leave the group.
__attribute__((target("avx2,bmi"), always_inline)) static inline Tizenhatos TizenhatNullakAvx2(
    const char* alap, const Kezdet* o, const TizenhatAllandok& a, bool& nullas) {
  const TizenhatFel e = TizenhatFelAvx2(KettoBetolt(alap, o[0], o[1]), a);
  const TizenhatFel m = TizenhatFelAvx2(KettoBetolt(alap, o[2], o[3]), a);
  const Ertekes ee = ErtekesAvx2(e, o[0], o[1]), me = ErtekesAvx2(m, o[2], o[3]);
  nullas = ee.nullas || me.nullas;
  if (ee.messze || me.messze) return {_mm256_setzero_si256(), _mm256_setzero_si256(), true};
  const TizenhatFel e2 = TizenhatFelAvx2<false>(KettoBetolt(alap, ee.tol0, ee.tol1), a);
  const TizenhatFel m2 = TizenhatFelAvx2<false>(KettoBetolt(alap, me.tol0, me.tol1), a);
  return TizenhatbolAvx2(e2, m2, e, m, a);
}

// Writes the accepted values of t from hova on, in four slots, packed as
// NegyAvx2 packs them; returns how many.
__attribute__((target("avx2"), always_inline)) static inline unsigned TizenhatTarol(const Tizenhatos& t,
                                                                                    std::int32_t* hova) {
  const auto k = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(t.elvet)));
  const __m256i sav = _mm256_load_si256(reinterpret_cast<const __m256i*>(tomorites16.savok[k]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hova),
                   _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(t.x, sav)));
  return tomorites16.hany[k];
}

// Writes the values TizenhatNullakAvx2 gives for the four words at alap +
// o[0..3] as TizenhatTarol does, and returns how many, or `tizenhatnem`
// without writing where it leaves the group to NegyAvx2.
constexpr unsigned tizenhatnem = ~0u;
__attribute__((target("avx2,bmi"), always_inline)) static inline unsigned TizenhatNullakTarol(
    const char* alap, const Kezdet* o, std::int32_t* hova, const TizenhatAllandok& a, bool& nullas) {
  const Tizenhatos u = TizenhatNullakAvx2(alap, o, a, nullas);
  return u.nem ? tizenhatnem : TizenhatTarol(u, hova);
}
// The same out of line, with constants of its own, for the few groups
// TizenhatErtekAvx2 leaves: inline, it would cost every group's loop
// registers.
__attribute__((target("avx2,bmi"), noinline)) static unsigned TizenhatNullakKulonAvx2(const char* alap,
                                                                                      const Kezdet* o,
                                                                                      std::int32_t* hova) {
  bool nullas;
  return TizenhatNullakTarol(alap, o, hova, TizenhatAllandokAvx2(), nullas);
}

// Converts the four words that start at alap + o[0..3] and writes the
// accepted values from hova on, in four slots, packed as NegyAvx2 packs
// them; returns how many were accepted, or `tizenhatnem` without writing
// where TizenhatNullakAvx2 leaves the group to NegyAvx2. Each group goes
// by TizenhatErtekAvx2, and by TizenhatNullakAvx2 where that leaves it,
// as `nullas` then tells; with `elore`, by TizenhatNullakAvx2 at once, with
// its `nullas`, and `leghosszabb` 0 (not measured); else `leghosszabb` as
// TizenhatErtekAvx2 gives it.
template <bool elore>
__attribute__((target("avx2,bmi"), always_inline)) static inline unsigned TizenhatAvx2(
    const char* alap, const Kezdet* o, std::int32_t* hova, const TizenhatAllandok& a, unsigned& leghosszabb,
    bool& nullas) {
  if (elore) {
    leghosszabb = 0;
    return TizenhatNullakTarol(alap, o, hova, a, nullas);
  }
  const Tizenhatos t = TizenhatErtekAvx2(alap, o, a, leghosszabb);
  nullas = t.nem;
  // Each way stores its own: values merged from the two would go through
  // the stack.
  if (!t.nem) [[likely]]
    return TizenhatTarol(t, hova);
  return TizenhatNullakKulonAvx2(alap, o, hova);
}
#endif
