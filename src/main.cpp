// szamlalo: asks how many values will follow, asks for each of them, and
// tells how many of the accepted values lie between 1 and 50.
//
// Standard input is read through one buffer and standard output written
// through another. Output is handed on only when the buffer fills or when the
// program is about to wait for input, so a person at a console always sees the
// prompt while piped input does not cost one write per prompt.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// ---- Platform spot: the only lines that differ between Windows and POSIX ----
#ifdef _WIN32
#include <io.h>
#else
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#endif

// Reads up to n bytes of standard input, waiting only while none is ready.
// Returns the number read, 0 at the end of input, -1 on a read error.
static long BemenetResz(char* hova, unsigned n) {
#ifdef _WIN32
  // Text mode, like the rest of the console: CR LF arrives as LF, Ctrl-Z ends.
  return _read(0, hova, n);
#else
  for (;;) {
    const ssize_t k = read(0, hova, n);
    if (k >= 0 || errno != EINTR) return static_cast<long>(k);
  }
#endif
}

// Asks for large pages under a big block that is about to be filled, where the
// system offers them: mapping it 4 KiB at a time costs more than reading the
// input. A hint only; elsewhere it does nothing.
static void NagyLapok(void* p, std::size_t n) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t lap = std::uintptr_t{2} << 20;
  const std::uintptr_t eleje = (reinterpret_cast<std::uintptr_t>(p) + lap - 1) & ~(lap - 1);
  const std::uintptr_t vege = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(lap - 1);
  if (vege > eleje) madvise(reinterpret_cast<void*>(eleje), vege - eleje, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}
// ---- End of the platform spot ----

// ---- Output ----

static char ki[1 << 16];     // output not yet handed to stdout
static std::size_t kihossz;  // bytes used in ki

// Hands ki to stdout and flushes it; false if stdout could not take it.
static bool Kiad() {
  const bool jo = std::fwrite(ki, 1, kihossz, stdout) == kihossz;
  kihossz = 0;
  return std::fflush(stdout) == 0 && jo;
}

// The one way out after a failure: what was written so far still reaches
// stdout, then the message as one line on `hova`, then exit status 1.
[[noreturn]] static void Hiba(std::FILE* hova, const char* uzenet) {
  Kiad();
  std::fputs(uzenet, hova);
  std::fputc('\n', hova);
  std::fflush(hova);
  std::exit(1);
}

static void Kiurit() {
  if (!Kiad()) Hiba(stderr, "szamlalo: a kimenet nem irhato");
}

static void Ir(const char* s, std::size_t n) {
  if (n > sizeof ki - kihossz) Kiurit();  // every piece written is far smaller than ki
  std::memcpy(ki + kihossz, s, n);
  kihossz += n;
}

static void Ir(const char* s) { Ir(s, std::strlen(s)); }

// ---- Input ----

static char be[1 << 16];     // bytes read from stdin
static const char* bp = be;  // next byte of be not yet used
static const char* bv = be;  // end of the bytes read into be
static bool bevege;          // stdin has ended: read no more

// Refills be. This is where the program may wait, so stdout is flushed first.
// Returns false at the end of input; a read error ends the program.
static bool Tolt() {
  if (bevege) return false;
  Kiurit();
  const long k = BemenetResz(be, sizeof be);
  if (k < 0) Hiba(stderr, "szamlalo: a bemenet nem olvashato");
  if (k == 0) {
    bevege = true;
    return false;
  }
  bp = be;
  bv = be + k;
  return true;
}

// Blank, and tab to carriage return: one test, no branch, as it runs per byte.
static bool Ures(char c) {
  const unsigned u = static_cast<unsigned char>(c);
  return u <= 32 && ((0x100003E00ull >> u) & 1);
}

// ---- Integer conversion ----

// The state of an atoi conversion over text that may arrive in pieces. Only the
// sign and the magnitude are kept, so the text may be of any length.
struct Szam {
  enum { eleje, jegyek, vege } hol = eleje;  // before the number, after its sign, done
  bool negativ = false;
  bool jegyes = false;         // a digit has been seen
  std::uint64_t abszolut = 0;  // magnitude, held at 2147483648 once past it
};

// Feeds [p, e) to the conversion. Returns where it stopped: e if it could take
// more, otherwise the first byte after the number, which it has not used.
// Inline: called once per value, it is most of the reader's work.
static inline const char* Atalakit(Szam& sz, const char* p, const char* e) {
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
        a = std::min<std::uint64_t>(a * 10 + d, 2147483648u);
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

// ---- Words ----

// Reads the next word from stdin, feeding it to `sz`. Keeps up to `hely` of its
// bytes in `szoveg` when given. Returns the word's length, 0 if input ended
// before a word began.
static std::uint64_t Szo(Szam& sz, std::string* szoveg = nullptr, std::size_t hely = 0) {
  for (;;) {
    while (bp < bv && Ures(*bp)) ++bp;
    if (bp < bv) break;
    if (!Tolt()) return 0;
  }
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

// Reads the count as a formatted decimal integer: the byte after its digits
// stays unread. Anything but a whole number from 0 to 2147483647 ends the run.
static std::int32_t Elemszam() {
  Szam sz;
  do {
    bp = Atalakit(sz, bp, bv);
    if (sz.hol == Szam::vege) break;
  } while (bp < bv || Tolt());
  if (!sz.jegyes || (sz.negativ && sz.abszolut > 0) || sz.abszolut > 2147483647u) {
    Hiba(stderr, "szamlalo: hibas elemszam: 0 es 2147483647 kozotti egesz szamot kerek");
  }
  return static_cast<std::int32_t>(sz.abszolut);
}

// ---- The program ----

std::vector<std::int32_t> h;  // the values, in the order given

void Beolvas() {
  Ir("hany elem lesz: ");
  const std::int32_t n = Elemszam();

  // Room for the announced count is only address space until values arrive,
  // so memory follows what is read; the cap keeps a huge count from taking
  // more than 64 MiB of it. Beyond the cap the list grows as it must.
  constexpr std::int32_t foglalas = 1 << 24;
  h.clear();
  h.shrink_to_fit();
  h.reserve(static_cast<std::size_t>(std::min(n, foglalas)));
  NagyLapok(h.data(), h.capacity() * sizeof h[0]);

  // The prompt, its slot number counted up in place as decimal text.
  char kerdes[32] = "kerem az 0. erteket";
  std::size_t kerdeshossz = 19;

  for (std::int32_t i = 0; i < n; ++i) {
    // The whole buffer is copied, a fixed size the compiler turns into a few moves.
    if (sizeof ki - kihossz < sizeof kerdes) Kiurit();
    std::memcpy(ki + kihossz, kerdes, sizeof kerdes);
    kihossz += kerdeshossz;

    // Counted up for the next slot now rather than just before it is copied,
    // which would stall the copy on the bytes just stored.
    std::size_t k = kerdeshossz - 10;  // the last digit
    for (; kerdes[k] == '9'; --k) kerdes[k] = '0';
    if (kerdes[k] == ' ') {  // all nines: one digit more
      std::memmove(kerdes + k + 2, kerdes + k + 1, kerdeshossz - k - 1);
      kerdes[k + 1] = '1';
      ++kerdeshossz;
    } else {
      ++kerdes[k];
    }

    std::int32_t c;
    bool nemjo;
    do {
      Szam sz;
      const std::uint64_t hossz = Szo(sz);
      if (hossz == 0) Hiba(stderr, "szamlalo: a bemenet veget ert, mielott minden ertek megerkezett");
      c = Ertek(sz);
      nemjo = c == 0 && !(hossz == 1 && sz.jegyes);  // a lone digit giving 0 is "0"
    } while (nemjo);
    h.push_back(c);
  }
}

void Fajlbololvas() {
  Ir("kerem a fajl nevet: ");
  Kiurit();
  std::string fnev;
  Szam nemkell;
  constexpr std::size_t nevhely = 1 << 16;  // longer than any name a system opens
  const std::uint64_t hossz = Szo(nemkell, &fnev, nevhely);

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
        h.push_back(Ertek(sz));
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
  if (mezo == 4) h.push_back(Ertek(sz));  // a last line without a line break
}

std::int32_t Szamol() {
  std::int32_t db = 0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    if (h[i] > 0) {
      if (h[i] <= 50) ++db;
    }
  }
  return db;
}

int main() {
  std::set_new_handler([] { Hiba(stderr, "szamlalo: nincs eleg memoria"); });
  Beolvas();
  const std::int32_t db = Szamol();
  char szam[12];
  const std::to_chars_result r = std::to_chars(szam, szam + sizeof szam, db);
  Ir("az eredmeny: ");
  Ir(szam, static_cast<std::size_t>(r.ptr - szam));
  Ir("\n");
  Kiurit();
  return 0;
}
