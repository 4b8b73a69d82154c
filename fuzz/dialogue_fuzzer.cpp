// Fuzzes the console dialogue with arbitrary standard input, comparing every
// run with the model: the exact output, the error line, the status, the list.
#include "../tests/differential.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string difference = differential::DialogueDifference(input);
  if (!difference.empty()) {
    std::fprintf(stderr, "program and model differ on [%s]\n%s\n", differential::Shown(input).c_str(),
                 difference.c_str());
    std::abort();
  }
  return 0;
}
