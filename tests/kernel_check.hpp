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
#include <sstream>
#include <string>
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
#ifdef SZAMLALO_SSE2
  forms.push_back({"SSE2", UresSse2});
#endif
#ifdef SZAMLALO_AVX2
  if (Avx2()) forms.push_back({"AVX2", UresAvx2});
#endif
  return forms;
}

struct Kernel {
  const char* name;
  MagFv run;
};

// Every form of the fast path this build has and this processor runs; the
// first is the portable one, the reference for the others.
inline std::vector<Kernel> Kernels() {
  std::vector<Kernel> forms = {{"scalar", Mag}};
#ifdef SZAMLALO_AVX2
  if (LegjobbMag(Avx2()) == MagAvx2) forms.push_back({"AVX2", MagAvx2});
#endif
  return forms;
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

}  // namespace kernel_check
