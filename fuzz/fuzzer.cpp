// Fuzzes one of the program's readers, comparing every run with the model: the
// exact output, the error line, the status, the values. Built twice, with
// FUZZ_DIALOGUE (arbitrary standard input to the console dialogue, read whole
// and in small pieces) or FUZZ_LOADER (arbitrary file contents to the file
// loader).
#include "../tests/differential.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
#if defined(FUZZ_DIALOGUE)
  std::string difference = differential::DialogueDifference(input);
  if (difference.empty())
    difference = differential::PiecesDifference(input);  // the same, read in small pieces
#else
  const std::string difference = differential::LoaderDifference(input);
#endif
  if (!difference.empty()) {
    std::fprintf(stderr, "program and model differ on [%s]\n%s\n", differential::Shown(input).c_str(),
                 difference.c_str());
    std::abort();
  }
  return 0;
}
