// Output: the buffer in front of standard output, the one path out after an
// error, and the prompts of the values. Calls the platform only.
//
// Standard output is unbuffered behind `ki`, so each piece handed on is one
// write. Output is handed on when the buffer fills, when the input layer is
// about to read input that is not there yet (so a person always sees the
// prompt the program waits on), and at the end.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.hpp"

static char ki[1 << 18];                 // output not yet handed to stdout
static std::size_t kihossz;              // bytes of ki in use
static std::size_t kidarab = sizeof ki;  // the most handed to stdout at once

// Hands a console pieces of at most konzoldarab bytes, anything else whole
// buffers.
static void KiDarab(bool konzol) { kidarab = konzol ? konzoldarab : sizeof ki; }

// Hands n bytes at p to stdout, in pieces of at most kidarab; false if stdout
// could not take them.
static bool Kuld(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; i += kidarab) {
    const std::size_t k = std::min(kidarab, n - i);
    if (std::fwrite(p + i, 1, k, stdout) != k) return false;
  }
  return true;
}

// Hands the buffered output to stdout and flushes it; false if stdout could
// not take it.
static bool Kiad() {
  const bool jo = Kuld(ki, kihossz);
  kihossz = 0;
  return std::fflush(stdout) == 0 && jo;
}

// Set when the program's console window is its own, and closes when it ends.
static bool sajatablak = false;

// The last thing a run does before it ends: in a window of its own, asks for
// Enter and waits for it, so that the last line can be read before the window
// closes; elsewhere nothing.
static void Bucsu() {
  if (!sajatablak) return;
  std::fputs("nyomja meg az Entert a kilepeshez\n", stdout);
  std::fflush(stdout);
  SorraVar();
}

// The one way out after a failure: what was written so far still reaches
// stdout, then the message as one line on `hova`, then Bucsu, then exit
// status 1.
[[noreturn]] static void Hiba(std::FILE* hova, const char* uzenet) {
  Kiad();
  std::fputs(uzenet, hova);
  std::fputc('\n', hova);
  std::fflush(hova);
  Bucsu();
  std::exit(1);
}

static void Kiurit() {
  if (!Kiad()) Hiba(stderr, "szamlalo: a kimenet nem irhato");
}

// Writes n bytes to the output when they do not fit after what is there:
// hands that on first, and these too when they would not fit even then.
[[gnu::noinline]] static void IrNagy(const char* s, std::size_t n) {
  Kiurit();
  if (n > sizeof ki) {
    if (!Kuld(s, n)) Hiba(stderr, "szamlalo: a kimenet nem irhato");
    return;
  }
  std::memcpy(ki, s, n);
  kihossz = n;
}

// Writes n bytes to the output.
static void Ir(const char* s, std::size_t n) {
  if (n > sizeof ki - kihossz) return IrNagy(s, n);
  std::memcpy(ki + kihossz, s, n);
  kihossz += n;
}

static void Ir(const char* s) { Ir(s, std::strlen(s)); }

// ---- Prompts ----

// The prompts of a hundred slots, 100 t to 100 t + 99, one after another, so
// that the prompts of a run of slots leave in one piece. From the second
// hundred on they differ only in their last two digits, so moving on to the
// next hundred rewrites in place only the digits of t that change, mostly
// the last one.
static char szaz[100 * 32];
static std::uint16_t szazkezd[101];    // where each prompt starts in szaz; the last, where they end
static std::size_t szazas = SIZE_MAX;  // t, or SIZE_MAX before the first
static char tjegy[12];                 // the digits of t
static std::size_t tjegyek;            // how many

// Makes szaz the prompts of hundred t.
static void Szazas(std::size_t t) {
  std::size_t elso = 0;                          // the first digit of t that changes
  const bool utana = t == szazas + 1 && t >= 2;  // the hundred after the last, past the first two
  if (utana) {                                   // t - 1 plus one, counted up in place as decimal text
    elso = tjegyek;
    while (elso > 0 && tjegy[elso - 1] == '9') tjegy[--elso] = '0';
    if (elso > 0) {
      ++tjegy[--elso];
    } else {
      std::memmove(tjegy + 1, tjegy, tjegyek++);
      tjegy[0] = '1';
    }
  } else {
    tjegyek = static_cast<std::size_t>(std::to_chars(tjegy, tjegy + sizeof tjegy, t).ptr - tjegy);
  }
  szazas = t;
  const std::size_t hossz = 9 + tjegyek + 2 + 9;  // of each, but in the first hundred
  if (utana && szazkezd[1] == hossz) {            // t has as many digits as t - 1: only they change
    for (; elso < tjegyek; ++elso) {
      char* q = szaz + 9 + elso;
#pragma GCC unroll 10
      for (std::size_t j = 0; j < 100; ++j, q += hossz) *q = tjegy[elso];
    }
    return;
  }
  std::size_t hol = 0;
  for (std::size_t j = 0; j < 100; ++j) {
    szazkezd[j] = static_cast<std::uint16_t>(hol);
    char* q = szaz + hol;
    std::memcpy(q, "kerem az ", 9);
    q += 9;
    if (t > 0) {
      std::memcpy(q, tjegy, tjegyek);
      q += tjegyek;
      *q++ = static_cast<char>('0' + j / 10);
      *q++ = static_cast<char>('0' + j % 10);
    } else {
      q = std::to_chars(q, q + 2, j).ptr;
    }
    std::memcpy(q, ". erteket", 9);
    hol = static_cast<std::size_t>(q + 9 - szaz);
  }
  szazkezd[100] = static_cast<std::uint16_t>(hol);
}

// Writes the prompts of slots a to b - 1.
static void Kerdesek(std::size_t a, std::size_t b) {
  while (a < b) {
    if (a / 100 != szazas) Szazas(a / 100);
    const std::size_t j = a % 100, k = std::min<std::size_t>(100, j + (b - a));
    Ir(szaz + szazkezd[j], static_cast<std::size_t>(szazkezd[k] - szazkezd[j]));
    a += k - j;
  }
}
