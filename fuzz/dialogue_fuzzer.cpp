// Fuzzes the console dialogue with arbitrary standard input.
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  harness::SetInput(data, size);
  if (harness::Completes(Beolvas)) {
    // Every accepted value took at least one byte of input.
    if (h.size() > size) std::abort();
    const std::int32_t db = Szamol();
    if (db < 0 || static_cast<std::size_t>(db) > h.size()) std::abort();
  }
  return 0;
}
