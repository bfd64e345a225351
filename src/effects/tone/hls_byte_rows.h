// hls_byte_rows.h: the HLS adjustment of 24- and 32-bit pixels in two forms, the table rows of
// hls_tables.cpp (one pixel a step) and the SSE2 rows of hls_sse2.cpp (eight a step), which give
// the same bytes; the named kernels ControlHls24 and ControlHls32 take the SSE2 form where the
// build has SSE2. Here too are the entries both forms build their per-call tables from, and the
// SSE2 form's exact quotient. Private to src/effects/tone/.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "effects/tone/hls.h"
#include "effects/tone/hls_math.h"
#include "wendax.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wx::effects {

bool ControlHls24Tables(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls32Tables(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
#if defined(__SSE2__)
bool ControlHls24Sse2(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls32Sse2(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
#endif

// The levels m1 and m2 - m1 (both 0..1024) of the adjusted lightness and saturation of a pixel
// whose brightest byte is `max` and least `min`. A grey pixel, or an adjusted saturation of 0,
// gives m1 = m2 = the adjusted lightness, whose channels are the grey the converting rows write.
struct HlsLevels8 {
    int16_t low;
    int16_t spread;
};
inline HlsLevels8 PairLevels8(const HlsAdjustTable& table, int32_t max, int32_t min)
{
    const Hls hls = HlsOfUnit(Unit8(min), Unit8(min), Unit8(max));   // red brightest, blue least
    const int32_t lightness = table.lightness[hls.lightness], saturation = table.saturation[hls.saturation];
    const Levels m = saturation == 0 ? Levels{lightness, lightness} : LevelsOf(lightness, saturation);
    return {int16_t(m.m1), int16_t(m.m2 - m.m1)};
}

// The weights (0..8192) of the upper level in blue, green and red at the adjusted hue of hue
// index k (0..1023).
struct HlsWeights8 {
    int16_t blue, green, red, unused;   // four, so that an entry is 8 bytes
};
inline HlsWeights8 HueWeights8(const HlsAdjustTable& table, int32_t k)
{
    const int32_t hue = table.hue[k];
    return {int16_t(HueWeight(hue - 16384)), int16_t(HueWeight(hue)), int16_t(HueWeight(hue + 16384)), 0};
}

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
