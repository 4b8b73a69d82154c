// The fast path's AVX2 form, for 32-bit and 64-bit x86 alike: the walk over
// the blocks that lists the words' starts and takes the steps of the
// kernel_avx2 headers over them. Compiled for AVX2 by its target attributes and
// run only where the platform says the processor has it (Avx2). It keeps
// Mag's contract and gives Mag's results.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kernel.hpp"
#include "kernel_avx2.hpp"
#include "kernel_avx2_classes.hpp"
#include "kernel_avx2_eight.hpp"
#include "kernel_avx2_sixteen.hpp"
#include "platform.hpp"

#ifdef SZAMLALO_X86
#include <immintrin.h>

// The places of the set bits of each byte, lowest first, padded with zeros:
// 256 entries of 8 bytes, 2 KiB, which stays in the first cache level.
static constexpr auto bithelyek = [] {
  std::array<std::array<std::uint8_t, 8>, 256> t{};
  for (unsigned bajt = 0; bajt < 256; ++bajt) {
    unsigned k = 0;
    for (unsigned j = 0; j < 8; ++j) {
      if (bajt >> j & 1) t[bajt][k++] = static_cast<std::uint8_t>(j);
    }
  }
  return t;
}();

// Lists the starts marked in the 64 bits of kezd, as eltol plus their
// places, from k on, and returns past the last; writes up to 8 entries past
// it. With no loop run once for every few starts: such a loop ends where the
// branch predictor cannot foresee wherever the blocks hold differing numbers
// of words, as they do in mixed input, and that cost a quarter of the time
// there. A block of up to four starts, as long words make, goes by trailing
// zeros, four at once, a general register's width of the map at a time (two
// pieces on a 32-bit processor), as BMI's tzcnt gives the width for no bit.
// With `nyolcig`, set where the batch before held seven starts a block or
// fewer on the whole, so that few hold more than eight and the test is
// foreseen, one of up to eight goes so too, eight at once. Any other goes by
// bithelyek, a byte of the map at a time.
__attribute__((target("avx2,bmi,popcnt"), always_inline)) static inline Kezdet* Listaz(std::uint64_t kezd,
                                                                                       Kezdet eltol,
                                                                                       Kezdet* k,
                                                                                       bool nyolcig) {
  const auto hany = std::popcount(kezd);
  if (hany > 4 && !(nyolcig && hany <= 8)) {
    __m256i hely = _mm256_set1_epi32(static_cast<std::int32_t>(eltol));
    // Unrolled at every level of optimisation: GCC's -O2 keeps the loop,
    // which makes `mixed` and `blanks` 15 to 20% slower than -O3 does.
#pragma GCC unroll 8
    for (unsigned j = 0; j < 64; j += 8) {
      const auto bajt = static_cast<unsigned>(kezd >> j) & 0xFF;
      const __m256i helyek =
          _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bithelyek[bajt].data())));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(k), _mm256_add_epi32(helyek, hely));
      k += std::popcount(bajt);
      hely = _mm256_add_epi32(hely, _mm256_set1_epi32(8));
    }
    return k;
  }
  const auto Nullakkal = [&](auto egyszerre) {
    using Darab = std::uintptr_t;
    for (unsigned tol = 0; tol < 64; tol += 8 * sizeof(Darab)) {
      auto darab = static_cast<Darab>(kezd >> tol);
      Kezdet* const vege = k + std::popcount(darab);
      for (unsigned i = 0; i < decltype(egyszerre)::value; ++i) {
        *k++ = static_cast<Kezdet>(eltol + tol + static_cast<unsigned>(std::countr_zero(darab)));
        darab &= darab - 1;
        // Hidden, or GCC branches on whether no start is left, which it
        // could tell, and the branch predictor could not.
        __asm__("" : "+r"(darab));
      }
      k = vege;
    }
  };
  if (hany <= 4) {
    Nullakkal(std::integral_constant<unsigned, 4>());
  } else {
    Nullakkal(std::integral_constant<unsigned, 8>());
  }
  return k;
}

// Takes the words listed from k to vege four at a time while four are
// listed and hova is below `negyig`, which the caller sets four slots short
// of the room's end (at its start for a room of four or fewer): more than
// four slots are free before the end. Each run of steps is a function of its
// own, called once for a few blocks, so that the constants of each stay in
// registers through its loop.
template <bool nulla_ritka = false, bool tul_gyakori = false>
__attribute__((target("avx2"), always_inline)) static inline Tovabb NegyenkentAvx2(
    const char* alap, const Kezdet* k, const Kezdet* vege, std::int32_t* hova, const std::int32_t* negyig) {
  const NegyAllandok a = NegyAllandokAvx2();
  for (; vege - k >= 4 && hova < negyig; k += 4) hova += NegyAvx2<nulla_ritka, tul_gyakori>(alap, k, hova, a);
  return {k, hova};
}

// The same, where a 0 is rare (NegyErtekAvx2's `nulla_ritka`): for a batch
// whose words go four at a time, none dense enough to go eight at a time
// nor mixed enough to be taken apart, so long ones as a rule; and with
// `tul_gyakori` where they are `tavol` bytes apart or more on the whole, as
// numbers past the limit mostly are and numbers within it mostly are not (a
// sign, 10 digits and CR LF make 13). The blocks' bytes count whole, so a
// short span looks sparser than it is: that costs speed only. Out of line,
// so that the walk holds one copy of each loop.
constexpr std::ptrdiff_t tavol = 14;
template <bool tul_gyakori>
__attribute__((target("avx2"), noinline)) static Tovabb NegyenkentRitkaAvx2(const char* alap, const Kezdet* k,
                                                                            const Kezdet* vege,
                                                                            std::int32_t* hova,
                                                                            const std::int32_t* negyig) {
  return NegyenkentAvx2<true, tul_gyakori>(alap, k, vege, hova, negyig);
}

// The same, out of line: for the group of eight that NyolcAvx2 did not take.
__attribute__((target("avx2"), noinline)) static Tovabb NegyenkentKulonAvx2(const char* alap, const Kezdet* k,
                                                                            const Kezdet* vege,
                                                                            std::int32_t* hova,
                                                                            const std::int32_t* negyig) {
  return NegyenkentAvx2(alap, k, vege, hova, negyig);
}

// Takes the words listed from k to vege four at a time, as NegyenkentAvx2
// does, each group by TizenhatAvx2 (past leading zeros at once, as `elore`
// says), or by NegyAvx2 where that leaves it to it. Counts those groups in
// `nemek`; in `hosszuk` and `nagyon` the groups with a word whose run is 8
// bytes or more, which NegyAvx2 takes its longer way, and 16 or more, which
// it takes further still; and in `nullasok` those with a word long by its
// leading zeros, which NegyAvx2 takes 8 bytes at a time. Past leading zeros
// at once, `nullasok` counts the groups with a word of four leading zeros
// or more, TizenhatNullakAvx2's guess, and the runs' lengths are not
// measured.
template <bool elore>
__attribute__((target("avx2,bmi"), noinline)) static Tovabb TizenhatankentAvx2(
    const char* alap, const Kezdet* k, const Kezdet* vege, std::int32_t* hova, const std::int32_t* negyig,
    unsigned& nemek, unsigned& hosszuk, unsigned& nagyon, unsigned& nullasok) {
  const TizenhatAllandok a = TizenhatAllandokAvx2();
  // Counted here, not through the references, which the values' stores
  // might change as far as the compiler knows.
  unsigned nem = 0, hosszu = 0, nagy = 0, nullasa = 0;
  for (; vege - k >= 4 && hova < negyig; k += 4) {
    assert(vege - k >= 4 && hova < negyig);
    unsigned hosszak;
    bool nullas;
    const unsigned n = TizenhatAvx2<elore>(alap, k, hova, a, hosszak, nullas);
    hosszu += hosszak >= 8;
    nagy += hosszak >= 16;
    nullasa += nullas;
    if (n == tizenhatnem) [[unlikely]] {
      ++nem;
      hova = NegyenkentKulonAvx2(alap, k, k + 4, hova, negyig).hova;
    } else {
      hova += n;
    }
  }
  nemek += nem;
  hosszuk += hosszu;
  nagyon += nagy;
  nullasok += nullasa;
  return {k, hova};
}

// When a step that pays only on some words is taken (TizenhatAvx2, or
// taking short and long words apart) and when the batches go without it:
// the batches left without it, and how many the next time it does not pay.
struct Valto {
  static constexpr unsigned elso = 16, leghosszabb = 1024;
  unsigned kihagy = 0, szunet = elso;
  bool elore = false;  // for TizenhatAvx2: the next batch read past leading zeros at once
  // After a batch, given whether the step did not pay in it.
  static void Utana(Valto& v, bool nem_fizetett) {
    if (nem_fizetett) {
      v.kihagy = v.szunet;
      v.szunet = std::min(2 * v.szunet, leghosszabb);
    } else {
      v.szunet = elso;
    }
  }
};

// How often a step that pays only on some words is taken: never, as the
// batches before show it pays, or always.
enum class Mikor { soha, valtva, mindig };

// TizenhatankentAvx2 over a batch, and what it shows for the next.
// TizenhatAvx2 pays where NegyAvx2's branches for a group with a word of 8
// or 16 bytes or more are hard to foresee: where such groups are neither
// few nor nearly all; and where one group in eight or more has words long
// by their leading zeros, which NegyAvx2 takes 8 bytes at a time; so long
// as no more than a quarter of the groups have zeros that run past 16
// bytes. Words come in runs of a kind, so after a batch that shows it does
// not pay, the next go by NegyAvx2 alone, more of them each time it does
// not. Where nearly every group has words long by their leading zeros, the
// next batch reads each word past them at once, as `nullak` says and
// `valto.elore` keeps, and so do the batches after it while nearly every
// group has a word of four leading zeros or more. Out of line, so that the
// walk's loop stays as it is for the batches that do not come here.
template <Mikor nullak>
__attribute__((target("avx2,bmi"), noinline)) static Tovabb TizenhatValtvaAvx2(
    const char* alap, const Kezdet* k, const Kezdet* vege, std::int32_t* hova, const std::int32_t* negyig,
    Valto& valto) {
  unsigned nemek = 0, hosszuk = 0, nagyon = 0, nullasok = 0;
  const bool most = nullak == Mikor::mindig || (nullak == Mikor::valtva && valto.elore);
  const Tovabb t =
      most ? TizenhatankentAvx2<true>(alap, k, vege, hova, negyig, nemek, hosszuk, nagyon, nullasok)
           : TizenhatankentAvx2<false>(alap, k, vege, hova, negyig, nemek, hosszuk, nagyon, nullasok);
  const auto csoportok = static_cast<unsigned>(t.k - k) / 4;
  const auto nehez = [csoportok](unsigned n) { return 8 * n >= csoportok && 8 * n <= 7 * csoportok; };
  // Read at once past leading zeros, the runs' lengths are not measured.
  const bool fizet = 8 * nullasok >= csoportok || (!most && (nehez(hosszuk) || nehez(nagyon)));
  Valto::Utana(valto, 4 * nemek > csoportok || !fizet);
  if (csoportok > 0) valto.elore = 8 * nullasok >= 7 * csoportok;
  return t;
}

// Takes the words listed from k to vege eight at a time while NyolcAvx2
// takes them, eight are listed and hova is below `nyolcig`, which the caller
// sets eight slots short of the room's end (at its start for a room of eight
// or fewer): more than eight slots are free before the end.
__attribute__((target("avx2"), noinline)) static Tovabb NyolcankentAvx2(const char* alap, const Kezdet* k,
                                                                        const Kezdet* vege,
                                                                        std::int32_t* hova,
                                                                        const std::int32_t* nyolcig) {
  const NyolcAllandok a = NyolcAllandokAvx2();
  while (vege - k >= 8 && hova < nyolcig) {
    // Steps that both the list and the room hold, whatever each takes: a
    // step leaves at most eight slots fewer.
    for (auto lepes = std::min((vege - k) / 8, (nyolcig - hova + 7) / 8); lepes > 0; --lepes) {
      assert(vege - k >= 8 && hova < nyolcig);
      const unsigned n = NyolcAvx2(alap, k, hova, a);
      if (n == nyolcnem) return {k, hova};
      hova += n;
      k += 8;
    }
  }
  return {k, hova};
}

// Mag with words converted several at a time. The starts of a few blocks are
// listed first, a test a block rather than a word, so that they can be taken
// whichever blocks they lie in; up to three left over wait for the next
// blocks. With `nyolcasaval`, eight short words are taken at a time where
// NyolcAvx2 takes them, and four where it does not; without, four always:
// the form the others are measured and tested against. Among words not
// dense enough for that, as `osztalyokkal` says (never, where the batches
// before show it pays, or always), short and long words are taken apart by
// OsztalyonkentAvx2, and the few it leaves go four at a time by NegyAvx2.
// Elsewhere groups of four go by NegyAvx2, or by TizenhatAvx2 as `tizenhat`
// says, the same three ways (but among short words taken eight at a time),
// each word read past its leading zeros at once as `nullak` says.
// Steps are taken only while more slots are free than the step fills, so
// the list cannot fill up among them; the rest go one at a time. A block's
// starts are listed by Listaz, as offsets from `alap`: p at first,
// then the first start left over from the blocks before, or the next blocks'
// first byte when none is.
template <bool nyolcasaval, Mikor tizenhat, Mikor osztalyokkal, Mikor nullak>
__attribute__((target("avx2,bmi,popcnt"))) static const char* MagAvx2Forma(const char* p, const char* e,
                                                                           std::int32_t* hova,
                                                                           std::size_t& db, UresFv ures) {
  assert(db > 0 && p <= e && (p == e || Ures(e[-1])));
  // Words converted at a time, into as many slots by one 16-byte store; and
  // twice as many by one 32-byte store.
  constexpr std::size_t negy = 4, nyolc = 8;
  static_assert(sizeof(__m128i) == negy * sizeof(std::int32_t) &&
                sizeof(__m256i) == nyolc * sizeof(std::int32_t));
  std::int32_t* const elso = hova;                                // the first value's slot
  std::int32_t* const veg = hova + db;                            // past the last one's
  std::int32_t* const negyig = db > negy ? veg - negy : elso;     // below it, more than four slots are free
  std::int32_t* const nyolcig = db > nyolc ? veg - nyolc : elso;  // and more than eight
  constexpr std::size_t csoport = terkepcsoport;                  // blocks mapped at a time
  unsigned char terkep[8 * csoport];                              // their white-space bits
  // Their starts, as offsets from `alap`. A start follows white space, so a
  // block holds at most 32; fewer than four are left over from the blocks
  // before, since four are taken while four are listed; and Listaz writes up
  // to 8 entries past the list's end.
  constexpr std::size_t blokkban = 64 / 2, maradhat = negy - 1, tulir = 8;
  Kezdet kezdek[maradhat + csoport * blokkban + tulir];
  // Starts wait for the next blocks only this far, so that offsets stay
  // small whatever runs of white space follow them.
  constexpr std::size_t messzire = std::size_t{1} << 16;
  static_assert(messzire + 64 * csoport <= INT32_MAX);
  Kezdet* listavege = kezdek;  // past the last start listed
  const char* alap = p;        // where the offsets count from
  std::uint64_t elozo = 1;     // the byte before the block is white space; p counts as after it
  Valto valto, osztalyvalto;
  bool nyolcig_ritka = false;  // as Listaz's `nyolcig`
  for (const char* blokk = p; blokk < e;) {
    const std::size_t blokkok = std::min(csoport, static_cast<std::size_t>(e - blokk + 63) / 64);
    ures(blokk, blokkok, terkep);
    const Kezdet* const listazott = listavege;
    for (std::size_t b = 0; b < blokkok; ++b) {
      const std::uint64_t w = Betolt(terkep + 8 * b);
      const std::uint64_t kezd = ~w & (w << 1 | elozo);
      elozo = w >> 63;
      assert(listavege + std::popcount(kezd) + tulir <= std::end(kezdek));
      listavege = Listaz(kezd, static_cast<Kezdet>(blokk - alap + 64 * b), listavege, nyolcig_ritka);
    }
    // Listaz's `nyolcig` for the next batch.
    nyolcig_ritka = static_cast<std::size_t>(listavege - listazott) <= 7 * blokkok;
    // The starts past the span's end, from the bytes read past it, once the
    // span ends among these blocks: the last listed, as the list ascends.
    if (static_cast<std::size_t>(e - blokk) < 64 * blokkok) {
      const auto vegig = static_cast<Kezdet>(e - alap);
      while (listavege != kezdek && listavege[-1] >= vegig) --listavege;
    }
    blokk += 64 * blokkok;
    assert(listavege == kezdek || alap + listavege[-1] < e);
    const Kezdet* k = kezdek;
    // Eight at a time only among words four bytes apart or closer on the
    // whole, as short ones are: elsewhere few groups of eight would be
    // short. Four of a group not taken go by the four-word step, and the
    // rest eight at a time again.
    const bool suru = nyolcasaval && 4 * (listavege - k) >= blokk - alap;
    while (suru) {
      Tovabb t = NyolcankentAvx2(alap, k, listavege, hova, nyolcig);
      if (listavege - t.k < static_cast<std::ptrdiff_t>(nyolc) || t.hova >= nyolcig) {
        k = t.k;
        hova = t.hova;
        break;
      }
      t = NegyenkentKulonAvx2(alap, t.k, t.k + negy, t.hova, negyig);
      k = t.k;
      hova = t.hova;
    }
    bool osztva = false;  // the batch's words were taken apart
    if (osztalyokkal == Mikor::mindig || (osztalyokkal == Mikor::valtva && !suru)) {
      if (osztalyokkal == Mikor::mindig || osztalyvalto.kihagy == 0) {
        Fizet fizet;
        const Tovabb t =
            OsztalyonkentAvx2(alap, k, listavege, hova, nyolcig, fizet, osztalyokkal == Mikor::mindig);
        osztva = t.k != k;
        if (fizet != Fizet::nem_tudni) Valto::Utana(osztalyvalto, fizet == Fizet::nem);
        k = t.k;
        hova = t.hova;
      } else {
        --osztalyvalto.kihagy;
      }
    }
    Tovabb t;
    if (tizenhat == Mikor::mindig || (tizenhat == Mikor::valtva && valto.kihagy == 0 && !suru && !osztva)) {
      t = TizenhatValtvaAvx2<nullak>(alap, k, listavege, hova, negyig, valto);
    } else {
      valto.kihagy -= valto.kihagy > 0;
      t = suru || osztva ? NegyenkentAvx2(alap, k, listavege, hova, negyig)
          : tavol * (listavege - k) <= blokk - alap
              ? NegyenkentRitkaAvx2<true>(alap, k, listavege, hova, negyig)
              : NegyenkentRitkaAvx2<false>(alap, k, listavege, hova, negyig);
    }
    k = t.k;
    hova = t.hova;
    const char* const tol = k < listavege ? alap + *k : blokk;  // the first left over
    if (blokk < e && hova < negyig && blokk - tol <= static_cast<std::ptrdiff_t>(messzire)) {
      assert(listavege - k <= static_cast<std::ptrdiff_t>(maradhat));
      // Forwards, as the two may overlap; counted from the first of them.
      const auto eltol = static_cast<Kezdet>(tol - alap);
      Kezdet* q = kezdek;
      while (k < listavege) *q++ = static_cast<Kezdet>(*k++ - eltol);
      listavege = q;
      alap = tol;
      continue;
    }
    // The last blocks, room for four values or fewer, or the few left over
    // before a long run of white space: one at a time.
    for (; k < listavege; ++k) {
      if (const char* const v = Vesz(alap + *k, hova, veg, true)) {
        db = static_cast<std::size_t>(hova - elso);
        return v;
      }
    }
    listavege = kezdek;
    alap = blokk;
  }
  db = static_cast<std::size_t>(hova - elso);
  return e;
}
static constexpr MagFv MagAvx2 = MagAvx2Forma<true, Mikor::valtva, Mikor::valtva, Mikor::valtva>;
static constexpr MagFv MagAvx2Negyes = MagAvx2Forma<false, Mikor::soha, Mikor::soha, Mikor::soha>;
static constexpr MagFv MagAvx2Tizenhat = MagAvx2Forma<false, Mikor::mindig, Mikor::soha, Mikor::soha>;
static constexpr MagFv MagAvx2Nullak = MagAvx2Forma<false, Mikor::mindig, Mikor::soha, Mikor::mindig>;
static constexpr MagFv MagAvx2Osztalyok = MagAvx2Forma<false, Mikor::soha, Mikor::mindig, Mikor::soha>;
static constexpr MagFv MagAvx2Nyolcas = MagAvx2Forma<true, Mikor::soha, Mikor::soha, Mikor::soha>;
static constexpr MagFv MagAvx2Elozo = MagAvx2Forma<true, Mikor::valtva, Mikor::soha, Mikor::soha>;
#endif
