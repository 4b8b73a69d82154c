// The fast path's AVX2 step for short words, eight at a time, for 32-bit and
// 64-bit x86 alike: each word's first four bytes in a 32-bit lane, converted
// by the four-word step's rules. Compiled for AVX2 by its target attributes
// and run only where the platform says the processor has it (Avx2); nothing
// here needs a 64-bit general register.
#pragma once

#include <cstdint>

#include "kernel.hpp"
#include "kernel_avx2.hpp"
#include "platform.hpp"

#ifdef SZAMLALO_X86
#include <immintrin.h>

// NyolcAvx2's: a row of bytes, one 8-byte load widened by
// _mm256_cvtepu8_epi32. 256 entries of 9 bytes: 2.3 KiB, which stays in the
// first cache level.
static constexpr auto tomorites8 = Tomorito<8, std::uint8_t>();
static_assert(sizeof tomorites8.savok[0] == 8 && sizeof tomorites8 == 256 * 9);

// NyolcAvx2's constants, made once for a run of its steps: GCC would build
// each anew in every step from a general register, in three instructions.
struct NyolcAllandok {
  __m256i elso4, tavol, minta, lepcso, nulla_jegy, minusz, plusz, elso, kilenc, egy32, mind, nyolc8, egy8,
      egy16, tizes, szazas, tabla;
};
__attribute__((target("avx2"), always_inline)) static inline NyolcAllandok NyolcAllandokAvx2() {
  NyolcAllandok a = {
      _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4),
      _mm256_set1_epi32(16 - 4),
      // Each lane's start in every byte of it (plus lepcso: 0, 1, 2, 3).
      _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12,  //
                       0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12),
      _mm256_set1_epi32(0x03020100),
      _mm256_set1_epi8('0'),
      _mm256_set1_epi8('-' - '0'),
      _mm256_set1_epi8('+' - '0'),
      _mm256_set1_epi32(0xFF),
      _mm256_set1_epi8(9),
      _mm256_set1_epi32(1),
      _mm256_set1_epi32(-1),
      _mm256_set1_epi8(8),
      _mm256_set1_epi8(1),
      _mm256_set1_epi16(1),
      _mm256_set1_epi16(0x010A),
      _mm256_set1_epi32(0x00010064),
      UresTablaAvx2(),
  };
  // Hidden, so that they are kept, not built again; a few at a time, as a
  // 32-bit processor has eight vector registers.
  __asm__(""
          : "+x"(a.elso4), "+x"(a.tavol), "+x"(a.minta), "+x"(a.lepcso), "+x"(a.nulla_jegy), "+x"(a.minusz));
  __asm__("" : "+x"(a.plusz), "+x"(a.elso), "+x"(a.kilenc), "+x"(a.egy32), "+x"(a.mind), "+x"(a.nyolc8));
  __asm__("" : "+x"(a.egy8), "+x"(a.egy16), "+x"(a.tizes), "+x"(a.szazas), "+x"(a.tabla));
  return a;
}

// The values of eight words from the first four bytes of each, one word in
// each 32-bit lane of v, as NyolcAvx2 converts them: the values, the lanes
// of the words passed over, and the lanes whose four bytes are all the
// word's run (a sign counting as a leading 0), so that they do not tell its
// value: all ones in each. `a` comes from NyolcAllandokAvx2.
struct Nyolcas {
  __m256i x, elvet, teli;
};
__attribute__((target("avx2"), always_inline)) static inline Nyolcas NyolcErtekAvx2(__m256i v,
                                                                                    const NyolcAllandok& a) {
  const __m256i nulla = _mm256_setzero_si256();
  const __m256i t0 = _mm256_sub_epi8(v, a.nulla_jegy);
  const __m256i minusz = _mm256_cmpeq_epi8(t0, a.minusz);
  const __m256i jel = _mm256_and_si256(_mm256_or_si256(minusz, _mm256_cmpeq_epi8(t0, a.plusz)), a.elso);
  const __m256i t = _mm256_andnot_si256(jel, t0);
  const __m256i jegy = _mm256_cmpeq_epi8(_mm256_min_epu8(t, a.kilenc), t);
  const __m256i elol = _mm256_andnot_si256(_mm256_add_epi32(jegy, a.egy32), jegy);
  const __m256i teli = _mm256_cmpeq_epi32(elol, a.mind);  // may go on past four bytes
  // Eight bits for each byte after the leading digits, summed in the lane.
  const __m256i tolas =
      _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_andnot_si256(elol, a.nyolc8), a.egy8), a.egy16);
  __m256i x = _mm256_sllv_epi32(t, tolas);
  x = _mm256_madd_epi16(_mm256_maddubs_epi16(x, a.tizes), a.szazas);
  x = _mm256_sign_epi32(x, _mm256_or_si256(_mm256_slli_epi32(minusz, 24), a.egy32));
  const __m256i ures = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(a.tabla, v), v);
  const __m256i pontosan = _mm256_and_si256(_mm256_cmpeq_epi8(t0, nulla), _mm256_srli_epi32(ures, 8));
  return {x, _mm256_cmpeq_epi32(_mm256_or_si256(x, _mm256_and_si256(pontosan, a.elso)), nulla), teli};
}

// Converts the eight words that start at alap + o[0..7], when they are short,
// and writes the accepted values from hova on, in eight slots; returns how
// many were accepted, or `nyolcnem` without writing when the words are not
// all short. Short: the first four bytes of each, a sign counting as a
// leading 0, hold a byte that is not a digit, so that they tell its value,
// and the first four words lie within the 16 bytes from the first, the last
// four within the 16 from the fifth. Reads those 32 bytes alone: each half of
// a register takes one 16-byte chunk, and one byte shuffle, its indices
// the starts less the chunk's, puts each word's first four bytes in a 32-bit
// lane of its own. Then the digits are moved to the top of the lane and
// converted by two multiply-adds, eight at a time, with the sign, the exact
// "0" and the packing of NegyAvx2's.
// The eight offsets ascend, `a` comes from NyolcAllandokAvx2, and the eight
// slots from hova may be written, whatever is kept.
constexpr unsigned nyolcnem = ~0u;
__attribute__((target("avx2"), always_inline)) static inline unsigned NyolcAvx2(const char* alap,
                                                                                const Kezdet* o,
                                                                                std::int32_t* hova,
                                                                                const NyolcAllandok& a) {
  const __m256i kezd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o));
  const __m256i hely = _mm256_sub_epi32(kezd, _mm256_permutevar8x32_epi32(kezd, a.elso4));
  const __m256i messze = _mm256_cmpgt_epi32(hely, a.tavol);
  if (!_mm256_testz_si256(messze, messze)) return nyolcnem;
  const __m256i darabok = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alap + o[0]))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(alap + o[4])), 1);
  const __m256i v =
      _mm256_shuffle_epi8(darabok, _mm256_add_epi8(_mm256_shuffle_epi8(hely, a.minta), a.lepcso));
  const Nyolcas n = NyolcErtekAvx2(v, a);
  if (!_mm256_testz_si256(n.teli, n.teli)) return nyolcnem;
  const auto m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(n.elvet)));
  const __m256i sav =
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tomorites8.savok[m])));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(hova), _mm256_permutevar8x32_epi32(n.x, sav));
  return tomorites8.hany[m];
}
#endif
