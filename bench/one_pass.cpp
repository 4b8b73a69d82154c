// One pass of the fast path the program chooses here, over the values of the
// file named (after its count's line), with room for all of them: what
// bench/instructions.py counts the instructions of, under QEMU, as a 32-bit
// and a 64-bit program. Prints the values taken.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../src/kernel_choice.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: one_pass INPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t begin = std::min(text.find('\n'), text.size());
  text += '\n';
  const std::size_t end = text.size();
  text.append(magutan, '\n');
  std::vector<std::int32_t> slots(end / 2 + 8);
  std::size_t db = slots.size() - 4;
  LegjobbMag(Avx2())(text.data() + begin, text.data() + end, slots.data(), db, LegjobbUres(Sse2(), Avx2()));
  std::printf("%zu\n", db);
  return 0;
}
