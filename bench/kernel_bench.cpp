// The fast path by itself: nanoseconds a value for each form this processor
// runs, on the values of an input file held in memory, with room for all of
// them. Each form runs over the whole span several times; the best time
// counts, the least disturbed by the rest of the machine.
//
//   kernel_bench FILE...   (one line a file: its name, then each form's ns/value)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../src/kernel.hpp"
#include "../src/kernel_choice.hpp"
#include "../src/kernel_x86.hpp"

namespace {

struct Form {
  const char* name;
  MagFv mag;
  UresFv ures;
};

std::vector<Form> Forms() {
  std::vector<Form> forms = {{"portable", Mag, UresHordozhato}};
#ifdef SZAMLALO_X86
  if (Sse2()) forms.push_back({"SSE2", Mag, UresSse2});
  if (Avx2()) {
    forms.push_back({"Mag+AVX2 scan", Mag, UresAvx2});
    forms.push_back({"AVX2", MagAvx2, UresAvx2});
    forms.push_back({"AVX2, four", MagAvx2Negyes, UresAvx2});
    forms.push_back({"AVX2, sixteen", MagAvx2Tizenhat, UresAvx2});
    forms.push_back({"AVX2, past zeros", MagAvx2Nullak, UresAvx2});
    forms.push_back({"AVX2, apart", MagAvx2Osztalyok, UresAvx2});
    forms.push_back({"AVX2, before", MagAvx2Elozo, UresAvx2});
    forms.push_back({"AVX2, 8 or 4", MagAvx2Nyolcas, UresAvx2});
  }
#endif
  return forms;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Form> forms = Forms();
  std::printf("%-28s %12s", "input", "values");
  for (const Form& f : forms) std::printf(" %16s", f.name);
  std::printf("   (ns a value, best of 5)\n");
  for (int a = 1; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
      std::fprintf(stderr, "kernel_bench: cannot read %s\n", argv[a]);
      return 1;
    }
    // The values after the count's line, whole words only, with the bytes
    // the fast path may read past the end.
    const std::size_t begin = std::min(text.find('\n'), text.size());
    text += '\n';
    const std::size_t end = text.size();
    text.append(magutan, ' ');
    std::vector<std::int32_t> slots(end - begin);  // more than the words there can be
    std::string name = argv[a];
    name = name.substr(name.find_last_of('/') + 1);
    std::size_t values = 0;
    std::vector<double> best;
    for (const Form& f : forms) {
      double fastest = 1e300;
      for (int round = 0; round < 5; ++round) {
        std::size_t db = slots.size();
        const auto start = std::chrono::steady_clock::now();
        f.mag(text.data() + begin, text.data() + end, slots.data(), db, f.ures);
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
        values = db;
      }
      best.push_back(fastest);
    }
    std::printf("%-28s %12zu", name.c_str(), values);
    for (const double ns : best)
      std::printf(" %16.2f", ns / static_cast<double>(std::max<std::size_t>(values, 1)));
    std::printf("\n");
  }
  return 0;
}
