// sse2.h: the SSE2 pieces the resampling and compositing kernels share: unaligned loads and
// stores, and the pmaddwd pair forms of taps and sums. Only where the build has SSE2.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace wx::sse2 {

// 16, 8 and 4 bytes at any address (the 32-bit DLL's heap aligns blocks to 8 bytes only).
inline __m128i Load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store16(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i Load8(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void Store4(void* p, __m128i v)
{
    const auto bits = uint32_t(_mm_cvtsi128_si32(v));
    std::memcpy(p, &bits, 4);
}

// The 4 bytes at p (blue, green, red, alpha of a 32-bit pixel) as 16-bit values in the low four lanes.
inline __m128i Widen4(const uint8_t* p)
{
    int32_t bytes;
    std::memcpy(&bytes, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), _mm_setzero_si128());
}

// Two 16-bit taps as one 32-bit lane of pmaddwd weights: a for the low half, b for the high half.
inline int32_t TapPair(int32_t a, int32_t b) { return int32_t(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)); }

// A sum V of up to 20 bits in pair form, (V & 15) low and V >> 4 high (|V >> 4| < 2^15), so that
// one pmaddwd with a tap pair (h, 16 h) gives h * V exactly.
inline int32_t PairLane(int32_t v) { return int32_t((uint32_t(v) & 15u) | (uint32_t(v >> 4) << 16)); }
inline __m128i PairForm(__m128i v)
{
    return _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(15)), _mm_slli_epi32(_mm_srai_epi32(v, 4), 16));
}

}  // namespace wx::sse2

#endif
