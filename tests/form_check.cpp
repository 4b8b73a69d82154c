// The forms of the kernel the program chooses on the processor it runs on,
// each compared with the portable form on generated spans. Without
// GoogleTest, so that it runs wherever the program does: under each
// processor model of an emulator, and as a Windows program.
//
//   form_check [SCANNER FAST-PATH]
//
// The choice must be the one the processor's flags, read here apart from the
// program's own reading, call for; and with the two names (portable, SSE2 or
// AVX2; scalar or AVX2), those too. Exit status 1 on a wrong choice or any
// difference.
#include <cstdio>

#include "cpu_flags.hpp"
#include "kernel_check.hpp"

int main(int argc, char** argv) {
  const auto [scanner, fast] = kernel_check::Chosen();
  std::printf("chosen: %s scanner, %s fast path\n", scanner.c_str(), fast.c_str());
  const cpu_flags::Flags flags = cpu_flags::Read();
  const auto [want_scanner, want_fast] = cpu_flags::Expected(flags);
  if (scanner != want_scanner || fast != want_fast) {
    std::fprintf(stderr, "form_check: the flags (%s) call for the %s scanner and the %s fast path\n",
                 cpu_flags::Shown(flags).c_str(), want_scanner.c_str(), want_fast.c_str());
    return 1;
  }
  if (argc == 3 && (scanner != argv[1] || fast != argv[2])) {
    std::fprintf(stderr, "form_check: want the %s scanner and the %s fast path here\n", argv[1], argv[2]);
    return 1;
  }
  constexpr std::size_t cases = 3000;
  const std::string difference = kernel_check::GeneratedSpans(1, cases);
  if (!difference.empty()) {
    std::fprintf(stderr, "form_check: %s\n", difference.c_str());
    return 1;
  }
  std::printf("every form agrees with the portable one on %zu spans\n", cases);
  return 0;
}
