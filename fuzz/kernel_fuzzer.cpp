// Fuzzes the fast path: every form this processor runs against the portable
// one, and that against a plain byte-wise reading (tests/kernel_check.hpp).
// The first two bytes give the room, the third where the span starts; the
// rest is the text, white space added at its end when it ends in a word, and
// followed by the bytes the fast path may read but not take.
#include "../tests/kernel_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t room = 1 + (data[0] | std::size_t{data[1]} << 8) % 1200;
  std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
  // The span may start anywhere: what comes before it is not looked at.
  const std::size_t begin = std::min<std::size_t>(data[2], text.size());
  if (!text.empty() && !model::IsSpace(text.back())) text += '\n';
  const std::size_t end = text.size();
  for (std::size_t i = 0; i < magutan; ++i) text += static_cast<char>('0' + i % 10);
  const std::string difference = kernel_check::Difference(text, begin, end, room);
  if (!difference.empty()) {
    std::fprintf(stderr, "the fast paths differ, room %zu, span [%s]\n%s\n", room,
                 text.substr(begin, end - begin).c_str(), difference.c_str());
    std::abort();
  }
  return 0;
}
