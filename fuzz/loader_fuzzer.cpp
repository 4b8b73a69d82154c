// Fuzzes the file loader with arbitrary file contents.
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/szamlalo-loader-fuzz-" + std::to_string(getpid()) + ".txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();

  harness::SetInput(path.data(), path.size());
  h.clear();
  if (harness::Completes(Fajlbololvas)) {
    // Each value needs a record, and each record three dots.
    const auto dots = static_cast<std::size_t>(std::count(data, data + size, '.'));
    if (h.size() * 3 > dots) std::abort();
  }
  return 0;
}
