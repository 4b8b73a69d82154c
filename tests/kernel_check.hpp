// Runs every form of the fast path this processor runs on one span of words
// and compares it with the portable form, and the portable form with a plain
// byte-wise reading built on the model. Shared by the kernel test and the
// kernel fuzz target. Needs the kernel alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../src/kernel.hpp"
#include "../src/kernel_choice.hpp"
#include "../src/kernel_x86.hpp"
#include "model.hpp"

namespace kernel_check {

struct Scanner {
  const char* name;
  UresFv scan;
};

// Every form of the white-space scan this build has and this processor runs.
inline std::vector<Scanner> Scanners() {
  std::vector<Scanner> forms = {{"portable", UresHordozhato}};
#ifdef SZAMLALO_X86
  if (Sse2()) forms.push_back({"SSE2", UresSse2});
  if (Avx2()) forms.push_back({"AVX2", UresAvx2});
#endif
  return forms;
}

struct Kernel {
  const char* name;
  MagFv run;
};

// The most bytes a form's walk maps at a time, a batch: a span of a few
// crosses the batches' edges in every form.
#ifdef SZAMLALO_X86
constexpr std::size_t batch_bytes = 64 * std::max(magcsoport, terkepcsoport);
#else
constexpr std::size_t batch_bytes = 64 * magcsoport;
#endif

// Every form of the fast path this build has and this processor runs; the
// first is the portable one, the reference for the others.
inline std::vector<Kernel> Kernels() {
  std::vector<Kernel> forms = {{"scalar", Mag}};
#ifdef SZAMLALO_X86
  if (LegjobbMag(Avx2()) == MagAvx2) {
    forms.push_back({"AVX2", MagAvx2});
    forms.push_back({"AVX2, four at a time", MagAvx2Negyes});
    forms.push_back({"AVX2, sixteen bytes a word", MagAvx2Tizenhat});
    forms.push_back({"AVX2, sixteen bytes past leading zeros", MagAvx2Nullak});
    forms.push_back({"AVX2, short and long apart", MagAvx2Osztalyok});
    forms.push_back({"AVX2, eight short or four", MagAvx2Nyolcas});
  }
#endif
  return forms;
}

// The names of the scanner and the fast path the program chooses on this
// processor, among the forms above.
inline std::pair<std::string, std::string> Chosen() {
  std::pair<std::string, std::string> names{"unknown", "unknown"};
  for (const Scanner& s : Scanners()) {
    if (s.scan == LegjobbUres(Sse2(), Avx2())) names.first = s.name;
  }
  for (const Kernel& k : Kernels()) {
    if (k.run == LegjobbMag(Avx2())) names.second = k.name;
  }
  return names;
}

// What a fast path did: where it stopped, and the values it took.
struct Result {
  std::size_t stop = 0;
  std::size_t taken = 0;  // the count the fast path reports
  std::vector<std::int32_t> values;
  bool wrote_past = false;  // a slot past the room given was written
  bool operator==(const Result&) const = default;
};

// The words of text[begin, end) read one at a time by the model's rules,
// until `room` values are taken.
inline Result Reference(const std::string& text, std::size_t begin, std::size_t end, std::size_t room) {
  Result r;
  std::size_t i = begin;
  for (;;) {
    while (i < end && model::IsSpace(text[i])) ++i;
    if (i == end) break;
    const std::size_t start = i;
    while (!model::IsSpace(text[i])) ++i;
    const std::string word = text.substr(start, i - start);
    const std::int32_t value = model::Atoi(word);
    if (value == 0 && word != "0") continue;
    r.values.push_back(value);
    if (r.values.size() == room) break;
  }
  r.stop = i;
  r.taken = r.values.size();
  return r;
}

// Runs one form on text[begin, end), with `magutan` bytes of text after end
// that it may read. The span is copied to the very end of an allocation of
// its own, so that a sanitizer sees any read past what may be read.
inline Result Run(const Kernel& kernel, const Scanner& scanner, const std::string& text, std::size_t begin,
                  std::size_t end, std::size_t room) {
  const std::size_t length = end + magutan;
  const std::unique_ptr<char[]> copy(new char[length]);
  std::memcpy(copy.get(), text.data(), length);
  constexpr std::int32_t unset = 0x5A5A5A5A;
  std::vector<std::int32_t> slots(room + 4, unset);
  std::size_t db = room;
  const char* const stop = kernel.run(copy.get() + begin, copy.get() + end, slots.data(), db, scanner.scan);
  Result r;
  r.stop = static_cast<std::size_t>(stop - copy.get());
  r.taken = db;
  r.values.assign(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(std::min(db, room)));
  r.wrote_past = std::any_of(slots.begin() + static_cast<std::ptrdiff_t>(room), slots.end(),
                             [](std::int32_t v) { return v != unset; });
  return r;
}

// Up to 40 of r's values, from the first where `other` differs.
inline std::string Shown(const Result& r, const Result& other) {
  std::size_t from = 0;
  while (from < r.values.size() && from < other.values.size() && r.values[from] == other.values[from]) ++from;
  from = from < r.values.size() ? from : 0;
  std::ostringstream s;
  s << "stop " << r.stop << ", " << r.taken << " taken, " << r.values.size() << " values";
  if (r.wrote_past) s << ", wrote past the room";
  s << (from > 0 ? ", from value " + std::to_string(from) : "") << ":";
  for (std::size_t i = from; i < r.values.size() && i < from + 40; ++i) s << ' ' << r.values[i];
  if (r.values.size() > from + 40) s << " ...";
  return s.str();
}

// The first difference between the forms, or between the portable form and
// the reference, on text[begin, end) with room for `room` values; empty when
// there is none. text holds `magutan` bytes after end, and [begin, end) meets
// the fast path's contract.
inline std::string Difference(const std::string& text, std::size_t begin, std::size_t end, std::size_t room) {
  const Result expected = Reference(text, begin, end, room);
  const std::vector<Kernel> kernels = Kernels();
  const Result portable = Run(kernels[0], Scanners()[0], text, begin, end, room);
  if (!(portable == expected)) {
    return "reference: " + Shown(expected, portable) + "\nscalar/portable: " + Shown(portable, expected);
  }
  for (const Kernel& kernel : kernels) {
    for (const Scanner& scanner : Scanners()) {
      const Result got = Run(kernel, scanner, text, begin, end, room);
      if (!(got == portable)) {
        return std::string("scalar/portable: ") + Shown(portable, got) + "\n" + kernel.name + "/" +
               scanner.name + ": " + Shown(got, portable);
      }
    }
  }
  return "";
}

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

  // Any byte but white space.
  char Solid() {
    for (;;) {
      const auto c = static_cast<char>(Below(256));
      if (!model::IsSpace(c)) return c;
    }
  }

  std::string Digits(std::size_t length) {
    std::string s;
    if (OneIn(6)) s.append(1 + Below(12), '0');
    for (std::size_t i = 0; i < length; ++i) s += static_cast<char>('0' + Below(10));
    return s;
  }

  std::string Word() {
    static const char* const fixed[] = {"0",  "00",  "-0", "+0",  "-",   "+",          "0abc",
                                        "x1", "0.5", ".5", "--5", "+-5", "2147483648", "-2147483649",
                                        "50", "-50", "51", "1",   "/5",  ":5",         "5:"};
    std::string w;
    switch (Below(10)) {
      case 0:
        return fixed[Below(std::size(fixed))];
      case 1:  // any bytes
        for (std::size_t n = 1 + Below(20); n > 0; --n) w += Solid();
        return w;
      case 2:  // a long number, sometimes very long
        w = Digits(OneIn(20) ? 100 + Below(3000) : 1 + Below(80));
        break;
      case 3:
        w = Digits(5 + Below(12));
        break;
      default:  // short, as most values typed are
        w = Digits(1 + Below(4));
    }
    if (OneIn(3)) w = (OneIn(2) ? "-" : "+") + w;
    if (OneIn(8)) w += Solid();
    if (OneIn(16)) w += Digits(1 + Below(20));
    return w;
  }

  std::string Space() {
    static const char spaces[] = {' ', '\n', '\t', '\v', '\f', '\r'};
    std::string s(1, OneIn(2) ? ' ' : spaces[Below(6)]);
    while (OneIn(5)) s += spaces[Below(6)];
    if (OneIn(30)) s.append(1 + Below(150), spaces[Below(6)]);
    return s;
  }

 private:
  std::mt19937 rng_;
};

// Spans meeting the contract, of every kind of word and white space, each
// after some bytes the span does not hold (ending in white space or not), and
// ending anywhere in a block before bytes that must not be taken; the room is
// sometimes smaller than the values, sometimes exactly theirs, sometimes more.
// The first difference, with its case, or empty when every form agrees on
// all `cases`.
inline std::string GeneratedSpans(std::uint32_t seed, std::size_t cases) {
  Generator g(seed);
  for (std::size_t n = 0; n < cases; ++n) {
    std::string text;
    for (std::size_t k = g.Below(4) == 0 ? g.Below(70) : 0; k > 0; --k) text += g.OneIn(3) ? ' ' : g.Solid();
    const std::size_t begin = text.size();
    if (g.OneIn(2)) text += g.Space();
    std::size_t words = g.OneIn(10) ? 0 : 1 + g.Below(g.OneIn(4) ? 600 : 40);
    for (; words > 0; --words) text += g.Word() + g.Space();
    const std::size_t end = text.size();
    for (std::size_t i = 0; i < magutan; ++i)
      text += g.OneIn(2) ? static_cast<char>('0' + g.Below(10)) : g.Solid();
    const std::size_t values = Reference(text, begin, end, SIZE_MAX).values.size();
    const std::size_t choices[] = {
        1, 2, 3, 4, 5, 6, 9, values, values + 1, values + 5, 1 + g.Below(values + 2)};
    std::size_t room = choices[g.Below(std::size(choices))];
    if (room > 1 && g.OneIn(4)) --room;
    room = std::max<std::size_t>(room, 1);
    const std::string difference = Difference(text, begin, end, room);
    if (!difference.empty()) {
      return "case " + std::to_string(n) + ", room " + std::to_string(room) + ", span [" +
             text.substr(begin, std::min<std::size_t>(end - begin, 300)) + "]\n" + difference;
    }
  }
  return "";
}

}  // namespace kernel_check
