// szamlalo: asks how many values will follow, asks for each of them, and
// tells how many of the accepted values lie between 1 and 50.
//
// This file is the program: the value list and its routines, in the order a
// run meets them. The layers beneath it, each in a header of its own and
// calling only those included before it, are the platform, the kernel, the
// list's memory, output and input.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "input.hpp"
#include "kernel.hpp"
#include "memory.hpp"
#include "output.hpp"
#include "platform.hpp"

std::vector<std::int32_t, Tarhely<std::int32_t>> h;  // the values, in the order given

// ---- Making room ----

// The one report of running out of memory, for the list.
[[noreturn]] static void Elfogyott() { Hiba(stderr, "szamlalo: nincs eleg memoria"); }

// Room for `n` values, reserved at once so the list is never copied as it
// grows, and committed as values arrive, so that every count runs out of
// memory at the same value. Where the system has less address space than
// that, as much as it has; the list grows beyond it if it can, as it does by
// copying where nothing can be reserved.
static void Helyet(std::int32_t n) {
  h.clear();
  h.shrink_to_fit();
  const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(n), h.max_size());
  if (m == 0) return;
  if (const std::size_t foglalt = tartalek.Lefoglal(m * sizeof h[0])) h.reserve(foglalt / sizeof h[0]);
}

// Makes slots i to i + db - 1 at the end of the list, or as many of them as
// it can hold, ready to be written, and returns how many. Their memory is
// committed before they are made, and where the system commits only some,
// only those are made. The room taken is filled before the list grows past
// it, which moves the list to memory that is committed already. No room for
// even one value ends the run.
static std::size_t Bovit(std::size_t i, std::size_t db) {
  db = std::min(db, h.max_size() - i);
  if (i < h.capacity()) db = std::min(db, h.capacity() - i);
  if (db == 0) Elfogyott();
  if (i + db <= h.capacity()) {
    const std::size_t lekotve = tartalek.Lekot(h.data(), (i + db) * sizeof h[0]) / sizeof h[0];
    if (lekotve <= i) Elfogyott();
    db = std::min(db, lekotve - i);
  }
  h.resize(i + db);
  return db;
}

// ---- The count ----

// Reads the count as a formatted decimal integer: the byte after its digits
// stays unread. Anything but a whole number from 0 to 2147483647 ends the run.
static std::int32_t Elemszam() {
  Szam sz;
  bemenet.Szamot(sz);
  if (!sz.jegyes || (sz.negativ && sz.abszolut > 0) || sz.abszolut > 2147483647u) {
    Hiba(stderr, "szamlalo: hibas elemszam: 0 es 2147483647 kozotti egesz szamot kerek");
  }
  return static_cast<std::int32_t>(sz.abszolut);
}

// ---- The values ----

// Reads the values of slots i to i + db - 1 into hova: through the fast path
// while it can, otherwise the byte-wise way. Input that ends first ends the
// program. The prompts of the values read go out after them, in one piece;
// before the program may wait for a value, the prompts up to that value's
// are out. With SZAMLALO_SIMA every word goes the byte-wise way, the
// reference the fast path is checked against.
static void Ertekek(std::int32_t* hova, std::size_t i, std::size_t db) {
  std::size_t j = 0;     // values read
  std::size_t kint = 0;  // prompts out, from slot i on
  while (j < db) {
#ifndef SZAMLALO_SIMA
    j += bemenet.Gyorsan(hova + j, db - j);
    if (j == db) break;
#endif
    Kerdesek(i + kint, i + j + 1);
    kint = j + 1;
#ifndef SZAMLALO_SIMA
    if (bemenet.Utantolt()) continue;
#endif
    std::int32_t c;
    switch (bemenet.Lassan(c)) {
      case Bemenet::Talalat::elfogadva:
        hova[j++] = c;
        break;
      case Bemenet::Talalat::atugorva:
        break;
      case Bemenet::Talalat::nincs:
        Hiba(stderr, "szamlalo: a bemenet veget ert, mielott minden ertek megerkezett");
    }
  }
  Kerdesek(i + kint, i + db);
}

void Beolvas() {
  Ir("hany elem lesz: ");
  const std::int32_t n = Elemszam();
  Helyet(n);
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
  const std::uint64_t hossz = bemenet.Szo(nemkell, &fnev, nevhely);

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
  bemenet.Darab(Konzol(0));
  KiDarab(Konzol(1));
  sajatablak = SajatAblak();
  Beolvas();
  const std::int32_t db = Szamol();
  char szam[12];
  const std::to_chars_result r = std::to_chars(szam, szam + sizeof szam, db);
  Ir("az eredmeny: ");
  Ir(szam, static_cast<std::size_t>(r.ptr - szam));
  Ir("\n");
  Kiurit();
  Bucsu();
  return 0;
}
