// The processor's own flags for the instructions the kernel's forms use, read
// here with CPUID and XGETBV rather than through the program's platform
// layer, and the forms a build should choose from them: a choice that trusts
// a wrong answer there shows up against these. CPUID, unlike /proc/cpuinfo,
// answers for the processor model an emulator presents, and on Windows too.
// Needs the standard library and the compiler's <cpuid.h> alone.
#pragma once

#include <string>
#include <utility>

#if !defined(SZAMLALO_PORTABLE) && (defined(__x86_64__) || defined(__i386__))
#define CPU_FLAGS_X86 1  // a build with the vector forms
#if defined(_WIN32)
// MinGW-w64's own __cpuid, declared first: once <cpuid.h> has made that name
// a macro, <intrin.h> no longer compiles.
#include <intrin.h>
#endif
#include <cpuid.h>
#endif

namespace cpu_flags {

struct Flags {
  bool sse2 = false;
  bool popcnt = false;
  bool bmi1 = false;
  bool avx2 = false;
  bool ymm_saved = false;  // the system saves the AVX registers' upper halves
};

// The flags of the processor this runs on; all false where this build has
// no vector forms, since none would be asked about.
inline Flags Read() {
  Flags f;
#if defined(CPU_FLAGS_X86)
  // Each call answers false for a leaf the processor does not have, as a
  // 32-bit processor from before CPUID has none.
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
  f.sse2 = (d >> 26) & 1;
  f.popcnt = (c >> 23) & 1;
  // XGETBV may only run where the system has turned it on (OSXSAVE); it
  // tells which register states the system saves: XMM (bit 1) and YMM (bit 2).
  if ((c >> 27) & 1) {
    unsigned xcr0 = 0, high = 0;
    __asm__ __volatile__("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
    f.ymm_saved = (xcr0 & 6) == 6;
  }
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    f.bmi1 = (b >> 3) & 1;
    f.avx2 = (b >> 5) & 1;
  }
#endif
  return f;
}

// The flags as text, for a failure's message.
inline std::string Shown(const Flags& f) {
  std::string s;
  for (const auto& [name, set] :
       {std::pair{"sse2", f.sse2}, std::pair{"popcnt", f.popcnt}, std::pair{"bmi1", f.bmi1},
        std::pair{"avx2", f.avx2}, std::pair{"ymm-saved", f.ymm_saved}}) {
    s += std::string(s.empty() ? "" : " ") + (set ? "+" : "-") + name;
  }
  return s;
}

// The names of the scanner and the fast path this build should choose on a
// processor with flags f, as kernel_check::Chosen names them: the AVX2 forms
// need BMI and POPCNT beside AVX2, and a system that saves the AVX
// registers.
inline std::pair<std::string, std::string> Expected([[maybe_unused]] const Flags& f) {
#if defined(CPU_FLAGS_X86)
  if (f.avx2 && f.bmi1 && f.popcnt && f.ymm_saved) return {"AVX2", "AVX2"};
  if (f.sse2) return {"SSE2", "scalar"};
#endif
  return {"portable", "scalar"};
}

}  // namespace cpu_flags
