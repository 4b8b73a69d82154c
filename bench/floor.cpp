// The floor of the benchmark: the least any faithful run must do, and no
// more. It reads all of standard input the way the program reads it, writes
// the prompts of the count's values and a result line through the program's
// own output, and scans, converts and stores nothing: of the input it looks
// only at the count. The benchmark divides the program's time by this one's.
#include <cstddef>
#include <cstdio>

#include "../src/kernel.hpp"
#include "../src/output.hpp"
#include "../src/platform.hpp"

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  static char be[1 << 16];
  long k = BemenetResz(be, sizeof be);
  std::size_t n = 0;  // the count, from the first read alone
  long i = 0;
  while (i < k && Ures(be[i])) ++i;
  for (; i < k && be[i] >= '0' && be[i] <= '9'; ++i) n = n * 10 + static_cast<std::size_t>(be[i] - '0');
  Ir("hany elem lesz: ");
  Kerdesek(0, n);
  while (k > 0) k = BemenetResz(be, sizeof be);
  Ir("az eredmeny: 0\n");
  Kiurit();
  return 0;
}
