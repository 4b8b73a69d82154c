// Input: the buffer behind standard input, its refill with the carry-over,
// the conversion of text that arrives in pieces, words, and the two ways of
// reading a value: the kernel's fast path over the whole words buffered, and
// the plain byte-wise reader. Calls the kernel, the output (to hand prompts
// on before a wait, and to fail) and the platform.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel.hpp"
#include "kernel_choice.hpp"
#include "output.hpp"
#include "platform.hpp"

// ---- Integer conversion ----

// The state of an atoi conversion over text that may arrive in pieces. Only the
// sign and the magnitude are kept, so the text may be of any length.
struct Szam {
  enum { eleje, jegyek, vege } hol = eleje;  // before the number, after its sign, done
  bool negativ = false;
  bool jegyes = false;         // a digit has been seen
  std::uint64_t abszolut = 0;  // magnitude, held at hatar once past it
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
        a = std::min(a * 10 + d, hatar);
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

// ---- The input buffer ----

// Standard input, read through one buffer. Its layout and limits are its
// own: callers are handed values and words, never the buffer.
class Bemenet {
 public:
  static constexpr std::size_t olvasas = 1 << 16;  // the most read at once
  static constexpr std::size_t atvitel = 64;       // the longest unfinished word carried to the front

  // What the byte-wise reader found.
  enum class Talalat { elfogadva, atugorva, nincs };

  // Reads a console in pieces of at most konzoldarab bytes, anything else a
  // whole buffer at a time.
  void Darab(bool konzol) { darab = konzol ? konzoldarab : olvasas; }

  // Forgets whatever was buffered: the next read starts on standard input
  // afresh.
  void Elolrol() {
    bp = bv = begesz = be;
    vege = false;
  }

  // Bytes read ahead and not used yet.
  std::size_t Olvasatlan() const { return static_cast<std::size_t>(bv - bp); }

  // Feeds input to the conversion until its number ends, or input does; the
  // byte after the number stays unread.
  void Szamot(Szam& sz) {
    do {
      bp = Atalakit(sz, bp, bv);
      if (sz.hol == Szam::vege) return;
    } while (bp < bv || Tolt());
  }

  // Reads the next word, feeding it to `sz`. Keeps up to `hely` of its bytes
  // in `szoveg` when given. Returns the word's length, 0 if input ended
  // before a word began.
  std::uint64_t Szo(Szam& sz, std::string* szoveg = nullptr, std::size_t hely = 0) {
    return Kovetkezo() ? Szoban(sz, szoveg, hely) : 0;
  }

  // The next word read byte by byte, across refills if it must: sets c when
  // it is accepted. Kept out of line: it is the rare way, and the common one
  // stays small around it.
  [[gnu::noinline]] Talalat Lassan(std::int32_t& c) {
    if (!Kovetkezo()) return Talalat::nincs;
    const char elso = *bp;
    Szam sz;
    const std::uint64_t hossz = Szoban(sz);
    c = Ertek(sz);
    return Elfogad(c, elso, hossz == 1) ? Talalat::elfogadva : Talalat::atugorva;
  }

  // Reads values through the kernel's fast path from the whole words
  // buffered, into hova, at most db (one at least). Returns how many; fewer
  // than db only when the whole words ran out.
  std::size_t Gyorsan(std::int32_t* hova, std::size_t db) {
    bp = mag(bp, std::max(bp, begesz), hova, db, ures);
    return db;
  }

  // At the end of the whole words, a refill makes the word it cut whole
  // again when that word fits the carry-over. True when it did; false when
  // Lassan is to read on: a longer cut word, or the end of input.
  bool Utantolt() { return bp >= begesz && bv - bp <= static_cast<std::ptrdiff_t>(atvitel) && Tolt(); }

 private:
  // Reads the word at bp, as Szo does.
  std::uint64_t Szoban(Szam& sz, std::string* szoveg = nullptr, std::size_t hely = 0) {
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

  // Skips white space up to the next word, refilling as it must; false when
  // input ends first.
  bool Kovetkezo() {
    for (;;) {
      while (bp < bv && Ures(*bp)) ++bp;
      if (bp < bv) return true;
      if (!Tolt()) return false;
    }
  }

  // Refills be after the bytes not yet used, which move to its front: a word
  // cut by the end of the last refill is whole again. Called with all of them
  // used, or with at most `atvitel` left (Utantolt); the read never reaches
  // past the buffer, whatever is left. Output the program may wait on is
  // handed on first. Returns false at the end of input; a read error ends
  // the program.
  bool Tolt() {
    assert(bv - bp <= static_cast<std::ptrdiff_t>(atvitel));
    if (vege) return false;
    if (!BemenetKesz()) Kiurit();
    const auto marad = static_cast<std::size_t>(bv - bp);
    std::memmove(be, bp, marad);
    bp = begesz = be;
    bv = be + marad;
    const std::size_t hely = atvitel + olvasas - marad;  // never beyond the buffer
    const long k = BemenetResz(be + marad, static_cast<unsigned>(std::min<std::size_t>(darab, hely)));
    if (k < 0) Hiba(stderr, "szamlalo: a bemenet nem olvashato");
    if (k == 0) {
      vege = true;
      return false;
    }
    bv += k;
    const char* v = bv;
    while (v > be && !Ures(v[-1])) --v;
    begesz = v;
    return true;
  }

  // Bytes read from stdin, after the unfinished word carried over from the
  // last refill, then `magutan` more that the fast path may read beyond the
  // last whole word.
  char be[atvitel + olvasas + magutan];
  const char* bp = be;                              // next byte not yet used
  const char* bv = be;                              // end of the bytes read
  const char* begesz = be;                          // end of the whole words: after the last white space read
  bool vege = false;                                // stdin has ended: read no more
  std::size_t darab = olvasas;                      // the most read from stdin at once
  const UresFv ures = LegjobbUres(Sse2(), Avx2());  // the fastest scanner this processor runs
  const MagFv mag = LegjobbMag(Avx2());             // and fast path
};

static Bemenet bemenet;
