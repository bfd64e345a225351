// hsv_sse2.h: the integer steps of the SSE2 HSV rows on eight 16-bit lanes, each exact over its
// whole stated range. Private to src/effects/tone/ (and its tests); only where the build has SSE2.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>

namespace wx::effects {

// trunc(u x S / 8192) for u in 0..8192 and S in -32767..32767: the magnitude is the high product
// of 4u (<= 32768) and 2|S| (<= 65534), the sign put back.
inline __m128i SectorPart(__m128i u, __m128i saturation)
{
    const __m128i sign = _mm_srai_epi16(saturation, 15);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(saturation, sign), sign);
    const __m128i part = _mm_mulhi_epu16(_mm_slli_epi16(u, 2), _mm_slli_epi16(magnitude, 1));
    return _mm_sub_epi16(_mm_xor_si128(part, sign), sign);
}

// The output channel of a level v: clamp(v, 0, 1024) x 255 >> 10, as a high product by 255 x 64.
inline __m128i ChannelOfLevels(__m128i level)
{
    const __m128i held = _mm_min_epi16(_mm_max_epi16(level, _mm_setzero_si128()), _mm_set1_epi16(1024));
    return _mm_mulhi_epu16(held, _mm_set1_epi16(255 * 64));
}

// The output channel of the level (F x V) >> 10 for F and V in -32768..32767. The 32-bit product
// is hi x 65536 + lo; below 0 (hi < 0) the channel is 0, from 2^20 (hi >= 16) it is 255, and in
// between the level is hi x 64 + (lo >> 10). Holding hi to -1..16 first keeps every lane in range.
inline __m128i ChannelOfProducts(__m128i factor, __m128i value)
{
    const __m128i lo = _mm_mullo_epi16(factor, value);
    const __m128i hi = _mm_min_epi16(_mm_max_epi16(_mm_mulhi_epi16(factor, value), _mm_set1_epi16(-1)), _mm_set1_epi16(16));
    return ChannelOfLevels(_mm_add_epi16(_mm_slli_epi16(hi, 6), _mm_srli_epi16(lo, 10)));
}

}  // namespace wx::effects

#endif
