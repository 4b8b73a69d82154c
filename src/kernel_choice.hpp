// The choice among the kernel's forms: the fastest white-space scanner and
// fast path compiled in that the processor runs. It sits above the portable
// forms (kernel.hpp) and the vector forms built on them (kernel_sse2.hpp,
// kernel_avx2.hpp, kernel_x86.hpp).
#pragma once

#include "kernel.hpp"
#include "kernel_avx2.hpp"
#include "kernel_sse2.hpp"
#include "kernel_x86.hpp"
#include "platform.hpp"

// The fastest form of the scanner compiled in that a processor runs, given
// whether it runs the SSE2 and the AVX2 forms.
static UresFv LegjobbUres([[maybe_unused]] bool sse2, [[maybe_unused]] bool avx2) {
#if defined(SZAMLALO_X86)
  if (avx2) return UresAvx2;
  if (sse2) return UresSse2;
#endif
  return UresHordozhato;
}

// The fastest form of the fast path compiled in that a processor runs, given
// whether it runs the AVX2 forms.
static MagFv LegjobbMag([[maybe_unused]] bool avx2) {
#if defined(SZAMLALO_X86)
  if (avx2) return MagAvx2;
#endif
  return Mag;
}
