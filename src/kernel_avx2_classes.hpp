// The fast path's AVX2 step for short and long words mixed: the words of a
// batch taken by length, short ones eight at a time wherever they lie, the
// others four at a time, and the values put back in the words' order. For
// 32-bit and 64-bit x86 alike; compiled for AVX2 by its target attributes
// and run only where the platform says the processor has it (Avx2).
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel.hpp"
#include "kernel_avx2.hpp"
#include "kernel_avx2_eight.hpp"
#include "kernel_avx2_sixteen.hpp"
#include "platform.hpp"

#ifdef SZAMLALO_X86
#include <immintrin.h>

// For each set of eight words (bit i for the i-th), the rank of each among
// them: entry i is how many of the set come before word i. 2 KiB.
static constexpr auto helyezesek = [] {
  std::array<std::array<std::uint8_t, 8>, 256> t{};
  for (unsigned halmaz = 0; halmaz < 256; ++halmaz) {
    for (unsigned i = 0; i < 8; ++i)
      t[halmaz][i] = static_cast<std::uint8_t>(std::popcount(halmaz & ((1u << i) - 1)));
  }
  return t;
}();

// The words of a batch, and what OsztalyonkentAvx2 keeps of them between its
// passes: for each group of eight, the values of its short words in place and
// the lanes to pass over (all ones), and which of its words are long; the
// long words' starts in order, and their values and lanes to pass over, in
// the same order. On the stack, so read and written by unaligned loads and
// stores: 64-bit Windows does not align it for more than 16 bytes. The
// groups of a call are at most those of as many words as a batch's blocks
// hold, a start every other byte; a batch's few more wait for the four-word
// steps.
struct Osztalyok {
  static constexpr std::size_t csoportok = terkepcsoport * 64 / 2 / 8;
  static constexpr std::size_t szavak = 8 * csoportok;
  std::int32_t ertek[szavak], elvet[szavak];
  std::uint8_t hosszu[csoportok];
  Kezdet hosszuk[szavak + 4];
  std::int32_t hosszu_ertek[szavak + 8], hosszu_elvet[szavak + 8];
};

// Whether taking words apart pays, given `hosszuk` long words among
// `szavak`: where a quarter of them or more are short, and one in sixteen or
// more long. Where nearly all are short, NegyAvx2's branch for a long one is
// foreseen, and as cheap.
constexpr bool OsztvaFizet(std::size_t hosszuk, std::size_t szavak) {
  return 4 * hosszuk <= 3 * szavak && 16 * hosszuk >= szavak;
}

// A group's eight entries: from rovid where `melyik` is 0, and where it is
// all ones, from hosszuak by each lane's rank among those (hely).
__attribute__((target("avx2"), always_inline)) static inline __m256i EgybenAvx2(const std::int32_t* rovid,
                                                                                const std::int32_t* hosszuak,
                                                                                __m256i hely,
                                                                                __m256i melyik) {
  return _mm256_blendv_epi8(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rovid)),
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(hosszuak)), hely),
      melyik);
}

// OsztalyonkentAvx2's first pass over group c of the words listed from k:
// the values of its short words stored in place, with the lanes to pass
// over, which of its words are long, and their starts listed from h on.
// Returns past the last long one.
__attribute__((target("avx2,popcnt"), always_inline)) static inline std::size_t OsztalyozAvx2(
    const char* alap, const Kezdet* k, std::size_t c, std::size_t h, const NyolcAllandok& a, Osztalyok& o) {
  const Kezdet* const s = k + 8 * c;
  const auto Negy = [alap](Kezdet i) {
    std::int32_t x;
    std::memcpy(&x, alap + i, 4);
    return x;
  };
  const __m256i v = _mm256_setr_epi32(Negy(s[0]), Negy(s[1]), Negy(s[2]), Negy(s[3]), Negy(s[4]), Negy(s[5]),
                                      Negy(s[6]), Negy(s[7]));
  const Nyolcas n = NyolcErtekAvx2(v, a);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o.ertek + 8 * c), n.x);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o.elvet + 8 * c), n.elvet);
  const auto hosszu = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(n.teli)));
  o.hosszu[c] = static_cast<std::uint8_t>(hosszu);
  // The long words' starts: the lanes tomorites8 keeps when the short ones
  // are the lanes it passes over.
  const __m256i sav = _mm256_cvtepu8_epi32(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tomorites8.savok[~hosszu & 0xFF])));
  _mm256_storeu_si256(
      reinterpret_cast<__m256i*>(o.hosszuk + h),
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), sav));
  return h + static_cast<unsigned>(std::popcount(hosszu));
}

// Four long words' values and lanes to pass over, from the 32-bit lanes
// `sorrend` names, stored in the words' order at ertek and elvetek.
__attribute__((target("avx2"), always_inline)) static inline void HosszuTarol(__m256i x, __m256i elvet,
                                                                              __m256i sorrend,
                                                                              std::int32_t* ertek,
                                                                              std::int32_t* elvetek) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ertek),
                   _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(x, sorrend)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(elvetek),
                   _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(elvet, sorrend)));
}
// The same for four long words TizenhatErtekAvx2 leaves, by NegyErtekAvx2:
// out of line, as inline its addresses would be kept on the stack for every
// group.
__attribute__((target("avx2"), noinline)) static void HosszuKulonAvx2(const char* alap, const Kezdet* o,
                                                                      std::int32_t* ertek,
                                                                      std::int32_t* elvetek) {
  const Negyes n = NegyErtekAvx2(alap, o, NegyAllandokAvx2());
  HosszuTarol(n.x, n.elvet, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6), ertek, elvetek);
}

// Takes the words listed from k to vege in groups of eight while eight are
// listed and hova is below `nyolcig`, which the caller sets eight slots short
// of the room's end (at its start for a room of eight or fewer), as
// NyolcankentAvx2 does; returns where it stopped. A word is short when its
// first four bytes tell its value (NyolcErtekAvx2); these are gathered,
// eight at a time, wherever they lie. The long ones are listed apart and
// taken four at a time by TizenhatErtekAvx2, or by NegyErtekAvx2 where it
// leaves them. Then each group's values are put together in the words'
// order, the long words' by a permutation of theirs by their ranks, and
// those of the words passed over packed out. Reads what NegyAvx2 reads from
// each start; writes up to eight slots from hova a group. The groups after
// the room fills are converted and not kept. Tells in `fizet` whether taking
// the words apart pays (OsztvaFizet) on those it looked at, if it looked at
// any; where more than three in four are long, NegyAvx2 takes them for less,
// so it takes none, unless `feltetlen`.
enum class Fizet { nem_tudni, igen, nem };
__attribute__((target("avx2,bmi,popcnt"), noinline)) static Tovabb OsztalyonkentAvx2(
    const char* alap, const Kezdet* k, const Kezdet* vege, std::int32_t* hova, const std::int32_t* nyolcig,
    Fizet& fizet, bool feltetlen) {
  assert(k <= vege);
  fizet = Fizet::nem_tudni;
  if (hova >= nyolcig || vege - k < 8) return {k, hova};
  Osztalyok o;
  const auto csoportok = std::min(static_cast<std::size_t>(vege - k) / 8, Osztalyok::csoportok);
  const NyolcAllandok a = NyolcAllandokAvx2();
  // Each group's short words converted in place, its long ones listed; the
  // first two groups all long, the batch most likely is too.
  std::size_t h = 0;  // the long words listed
  std::size_t c = 0;
  for (; c < std::min<std::size_t>(2, csoportok); ++c) h = OsztalyozAvx2(alap, k, c, h, a, o);
  if (h == 16 && !feltetlen) {
    fizet = Fizet::nem;
    return {k, hova};
  }
  for (; c < csoportok; ++c) h = OsztalyozAvx2(alap, k, c, h, a, o);
  fizet = OsztvaFizet(h, 8 * csoportok) ? Fizet::igen : Fizet::nem;
  if (4 * h > 3 * 8 * csoportok && !feltetlen) return {k, hova};
  // The long words, four at a time; the last group's missing ones read the
  // first word again.
  for (std::size_t i = h; i < h + 4; ++i) o.hosszuk[i] = k[0];
  std::size_t i = 0;
  const TizenhatAllandok ta = TizenhatAllandokAvx2();
  for (; i < h; i += 4) {
    unsigned leghosszabb;
    // None is exactly "0": that one's first four bytes tell its value.
    const Tizenhatos t = TizenhatErtekAvx2<true>(alap, o.hosszuk + i, ta, leghosszabb);
    if (t.nem) [[unlikely]] {
      HosszuKulonAvx2(alap, o.hosszuk + i, o.hosszu_ertek + i, o.hosszu_elvet + i);
      continue;
    }
    HosszuTarol(t.x, t.elvet, _mm256_setr_epi32(0, 4, 2, 6, 0, 4, 2, 6), o.hosszu_ertek + i,
                o.hosszu_elvet + i);
  }
  // Read past the last, and not kept.
  for (std::size_t j = i; j < i + 8; ++j) o.hosszu_ertek[j] = o.hosszu_elvet[j] = 0;
  // Each group's values in order, those passed over packed out.
  const __m256i bitek = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  c = 0;
  h = 0;
  for (; c < csoportok && hova < nyolcig; ++c) {
    assert(h <= i);  // the eight long values read were written
    const unsigned hosszu = o.hosszu[c];
    const __m256i hely =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(helyezesek[hosszu].data())));
    const __m256i melyik = _mm256_cmpeq_epi32(
        _mm256_and_si256(_mm256_set1_epi32(static_cast<std::int32_t>(hosszu)), bitek), bitek);
    const __m256i x = EgybenAvx2(o.ertek + 8 * c, o.hosszu_ertek + h, hely, melyik);
    const __m256i elvet = EgybenAvx2(o.elvet + 8 * c, o.hosszu_elvet + h, hely, melyik);
    const auto m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(elvet)));
    const __m256i sav =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tomorites8.savok[m])));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hova), _mm256_permutevar8x32_epi32(x, sav));
    hova += tomorites8.hany[m];
    h += static_cast<unsigned>(std::popcount(hosszu));
  }
  return {k + 8 * c, hova};
}
#endif
