// The white-space scanner's SSE2 form, for 32-bit and 64-bit x86 alike:
// compiled for SSE2 by its target attribute and run only where the platform
// says the processor has it (Sse2). It does exactly what the portable form
// in kernel.hpp does: bit j of ures[i] is set when byte 8 * i + j of the
// `blokkok` 64-byte blocks from p is white space. x86 stores the lowest byte
// first, so a block's 64 bits are its 8 bytes of the map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform.hpp"

#ifdef SZAMLALO_X86
#include <immintrin.h>

// Sixteen bytes at a time: a byte is white space when it equals ' ', or when
// it minus 9 is at most 4 as an unsigned byte.
__attribute__((target("sse2"))) static void UresSse2(const char* p, std::size_t blokkok,
                                                     unsigned char* ures) {
  const __m128i szokoz = _mm_set1_epi8(' '), kilenc = _mm_set1_epi8(9), negy = _mm_set1_epi8(4);
  for (std::size_t b = 0; b < blokkok; ++b) {
    std::uint64_t maszk = 0;
    for (unsigned j = 0; j < 64; j += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64 * b + j));
      const __m128i d = _mm_sub_epi8(v, kilenc);
      const __m128i jelolt =
          _mm_or_si128(_mm_cmpeq_epi8(v, szokoz), _mm_cmpeq_epi8(_mm_min_epu8(d, negy), d));
      maszk |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(jelolt))} << j;
    }
    std::memcpy(ures + 8 * b, &maszk, 8);
  }
}
#endif
