// hue_quotient.h: the hue's quotient floor(a x 8192 / d) of the SSE2 HLS and HSV rows, exact in
// 16-bit lanes through a per-divisor scale and reciprocal that their per-call tables carry.
// Private to src/effects/tone/.
#pragma once

#include <cstdint>

#include "effects/tone/hls_math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wx::effects {

// The divisor d (0..1024) of the hue's quotient as the SSE2 form takes it: the power of two
// `scale` that puts d x scale in 513..1024, and reciprocal = floor(2^24 / (d x scale)), in
// 16384..32704; both 0 where d is 0.
struct HueDivisor {
    int16_t scale, reciprocal;
};
constexpr HueDivisor HueDivisorOf(int32_t d)
{
    if (d == 0) return {0, 0};
    int32_t scale = 1;
    while (d * scale * 2 <= kUnit10) scale *= 2;
    return {int16_t(scale), int16_t((int32_t(1) << 24) / (d * scale))};
}

#if defined(__SSE2__)
// floor(a x 8192 / d) in each 16-bit lane for 0 <= a <= d <= 1024, and 0 where d is 0, with d's
// scale and reciprocal from HueDivisorOf. The reciprocal falls short of 2^24 / (d scale) by less
// than 1, so the product of 32 a scale (at most 32768) and it, over 2^16, falls short of the
// quotient a x 8192 / d by less than 1/2: its high half is the quotient or one below. The
// remainder a x 8192 - estimate x d then lies in 0..2d - 1, exact in 16 bits though both terms
// wrap, and one above d - 1 (above 0 where d is 0) says the estimate was one short.
inline __m128i HueQuotients(__m128i a, __m128i d, __m128i scale, __m128i reciprocal)
{
    const __m128i estimate = _mm_mulhi_epu16(_mm_slli_epi16(_mm_mullo_epi16(a, scale), 5), reciprocal);
    const __m128i remainder = _mm_sub_epi16(_mm_slli_epi16(a, 13), _mm_mullo_epi16(estimate, d));
    const __m128i below = _mm_max_epi16(_mm_sub_epi16(d, _mm_set1_epi16(1)), _mm_setzero_si128());
    return _mm_sub_epi16(estimate, _mm_cmpgt_epi16(remainder, below));
}
#endif

}  // namespace wx::effects
