// The floor of the benchmark: the least any faithful run must do, and no
// more. It reads all of standard input the way the program reads it, writes
// the prompts of the count's values and a result line through the program's
// own output, and scans and converts nothing: of the input it looks only at
// the count. The benchmark divides the program's time by this one's.
//
// With the argument `store` it also stores one 4-byte value for each of the
// count's values, into a list that takes its memory the way the program's
// does (the block reserved for the count, committed a batch at a time, the
// helper faulting pages in ahead), a batch after each read and the rest at
// the end: what storing the list costs, apart from reading the values.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../src/kernel.hpp"
#include "../src/memory.hpp"
#include "../src/output.hpp"
#include "../src/platform.hpp"

namespace {

std::vector<std::int32_t, Tarhely<std::int32_t>> h;

// Makes and fills the next up to `adag` slots of n, as the program does a
// batch; false when the list is full or no memory is left.
bool Tarol(std::size_t n) {
  const std::size_t i = h.size();
  std::size_t db = std::min(n - i, adag);
  if (db == 0) return false;
  if (i + db <= h.capacity()) {
    const std::size_t lekotve = tartalek.Lekot(h.data(), (i + db) * sizeof h[0]) / sizeof h[0];
    if (lekotve <= i) return false;
    db = std::min(db, lekotve - i);
  }
  h.resize(i + db);
  for (std::size_t j = i; j < i + db; ++j) h[j] = static_cast<std::int32_t>(j);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool tarol = argc > 1 && std::strcmp(argv[1], "store") == 0;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  static char be[1 << 16];
  long k = BemenetResz(be, sizeof be);
  std::size_t n = 0;  // the count, from the first read alone
  long i = 0;
  while (i < k && Ures(be[i])) ++i;
  for (; i < k && be[i] >= '0' && be[i] <= '9'; ++i) n = n * 10 + static_cast<std::size_t>(be[i] - '0');
  Ir("hany elem lesz: ");
  if (tarol) {
    if (n * sizeof h[0] < nagyblokk) {
      h.reserve(n);
    } else if (const std::size_t foglalt = tartalek.Lefoglal(n * sizeof h[0])) {
      h.reserve(foglalt / sizeof h[0]);
    }
  }
  Kerdesek(0, n);
  while (k > 0) {
    if (tarol) Tarol(n);
    k = BemenetResz(be, sizeof be);
  }
  while (tarol && Tarol(n)) {
  }
  Ir("az eredmeny: 0\n");
  Kiurit();
  return 0;
}
