// hsv_sse2.h: the integer steps of the SSE2 HSV rows on eight 16-bit lanes, each exact over its
// whole stated range. Private to src/effects/tone/ (and its tests); only where the build has SSE2.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <array>
#include <cstdint>

namespace wx::effects {

// The reciprocal of a hue quotient's divisor d (1..1024), R = floor(2^29 / d) + 1, in two halves
// (R >> 16 is at most 8192); both 0 for d = 0.
struct HueDivisor {
    uint16_t high, low;
};
inline constexpr auto kHueDivisors = [] {
    std::array<HueDivisor, 1025> table{};
    for (uint32_t d = 1; d <= 1024; ++d) {
        const uint32_t reciprocal = (uint32_t(1) << 29) / d + 1;
        table[d] = {uint16_t(reciprocal >> 16), uint16_t(reciprocal)};
    }
    return table;
}();

// floor(n x 8192 / d) (0..8192) for 0 <= n <= d <= 1024, of d's reciprocal halves (0 for d = 0).
// (n x R) >> 16 is n x high + (n x low) >> 16, the first at most 8192 since n <= d; it is the
// quotient or one above it, R overshooting 2^29 / d by at most 1 / d, which adds at most n / 2^16 < 1.
// The remainder n x 8192 - Q x d then lies in -d..d - 1, so its low 16 bits give its sign.
inline __m128i HueQuotients(__m128i n, __m128i d, __m128i high, __m128i low)
{
    const __m128i q = _mm_add_epi16(_mm_mullo_epi16(n, high), _mm_mulhi_epu16(n, low));
    const __m128i remainder = _mm_sub_epi16(_mm_slli_epi16(n, 13), _mm_mullo_epi16(q, d));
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

// An 8-bit channel c on 0..1024, (c << 10) / 255 = 4c + floor(4c / 255). The high product
// (1029 c) >> 16 gives the second term: it exceeds 4c / 255 by c x 251 / (65536 x 255) < 1 / 255,
// less than the distance from 4c / 255 up to the next integer.
inline __m128i UnitLanes(__m128i c)
{
    return _mm_add_epi16(_mm_slli_epi16(c, 2), _mm_mulhi_epu16(c, _mm_set1_epi16(1029)));
}

}  // namespace wx::effects

#endif
