// Fuzzes the file loader with arbitrary file contents, comparing every run with
// the model: the exact output, the status, the values appended.
#include "../tests/differential.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const std::string difference = differential::LoaderDifference(file);
  if (!difference.empty()) {
    std::fprintf(stderr, "program and model differ on the file [%s]\n%s\n", differential::Shown(file).c_str(),
                 difference.c_str());
    std::abort();
  }
  return 0;
}
