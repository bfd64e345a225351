// hsv_sse2.h: the integer steps of the SSE2 HSV rows on eight 16-bit lanes, each exact over its
// whole stated range. Private to src/effects/tone/ (and its tests); only where the build has SSE2.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <array>
#include <cstdint>

namespace wx::effects {

// The divisor d (1..1024) of a hue quotient raised to D = d x scale in 512..1024 by a power of two,
// and R = floor(2^24 / D) + 1 (16385..32769). Both 0 for d = 0.
struct HueDivisor {
    uint16_t scale, reciprocal;
};
inline constexpr auto kHueDivisors = [] {
    std::array<HueDivisor, 1025> table{};
    for (uint32_t d = 1; d <= 1024; ++d) {
        uint32_t scale = 1;
        while (d * scale < 512) scale *= 2;
        table[d] = {uint16_t(scale), uint16_t((uint32_t(1) << 24) / (d * scale) + 1)};
    }
    return table;
}();

// floor(n x 8192 / d) (0..8192) for 0 <= n <= d <= 1024, of d's scale and reciprocal (0 and 0 for
// d = 0, which gives 0). With N = n x scale <= D, the high product (32 N x R) >> 16 is the quotient
// or one above it: R overshoots 2^24 / D by at most 1 / D, which adds at most N / 2048 <= 1/2.
// The remainder N x 8192 - Q x D then lies in -D..D - 1, so its low 16 bits give its sign.
inline __m128i HueQuotients(__m128i n, __m128i d, __m128i scale, __m128i reciprocal)
{
    const __m128i scaledN = _mm_mullo_epi16(n, scale), scaledD = _mm_mullo_epi16(d, scale);
    const __m128i q = _mm_mulhi_epu16(_mm_slli_epi16(scaledN, 5), reciprocal);
    const __m128i remainder = _mm_sub_epi16(_mm_slli_epi16(scaledN, 13), _mm_mullo_epi16(q, scaledD));
    return _mm_add_epi16(q, _mm_srai_epi16(remainder, 15));
}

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

// An 8-bit channel c on 0..1024, (c << 10) / 255: 4c + c / 64, and 1 more for 255.
inline __m128i UnitLanes(__m128i c)
{
    const __m128i full = _mm_cmpeq_epi16(c, _mm_set1_epi16(255));
    return _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(c, 2), _mm_srli_epi16(c, 6)), full);
}

}  // namespace wx::effects

#endif
