// dither_planes.cpp: the ordered dither offsets of a run of colours held as three planes, portable
// and with SSE2 sixteen colours a step (the same values).
//
// The offsets of one row repeat every four colours; a sum clamped to 0..255 is the saturating add
// of a positive offset or the saturating subtraction of a negative one, so each offset is split
// into its positive and its negative part, one of them 0.
#include <algorithm>

#include "quantize/quantizer.h"

#if WX_QUANTIZE_SSE2
#include <emmintrin.h>

#include "frame/sse2.h"
#endif

namespace wx {

void DitherPlanesPortable(uint8_t* red, uint8_t* green, uint8_t* blue, int count, const int16_t* offsets, uint32_t phase)
{
    for (int i = 0; i < count; ++i) {
        const bool pure = (red[i] | green[i] | blue[i]) == 0 || (red[i] & green[i] & blue[i]) == 255;
        if (pure) continue;
        const int o = offsets[(phase + uint32_t(i)) & 3];
        red[i] = uint8_t(std::clamp(red[i] + o, 0, 255));
        green[i] = uint8_t(std::clamp(green[i] + o, 0, 255));
        blue[i] = uint8_t(std::clamp(blue[i] + o, 0, 255));
    }
}

#if WX_QUANTIZE_SSE2

void DitherPlanesSse2(uint8_t* red, uint8_t* green, uint8_t* blue, int count, const int16_t* offsets, uint32_t phase)
{
    alignas(16) uint8_t up[16], down[16];
    for (uint32_t i = 0; i < 16; ++i) {
        const int o = offsets[(phase + i) & 3];
        up[i] = uint8_t(std::max(o, 0));
        down[i] = uint8_t(std::max(-o, 0));
    }
    const __m128i add = sse2::Load16(up), subtract = sse2::Load16(down);
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(-1);
    for (int i = 0; i < count; i += 16) {
        const __m128i r = sse2::Load16(red + i), g = sse2::Load16(green + i), b = sse2::Load16(blue + i);
        const __m128i pure = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_or_si128(r, g), b), zero),
                                          _mm_cmpeq_epi8(_mm_and_si128(_mm_and_si128(r, g), b), full));
        const __m128i a = _mm_andnot_si128(pure, add), s = _mm_andnot_si128(pure, subtract);
        sse2::Store16(red + i, _mm_subs_epu8(_mm_adds_epu8(r, a), s));
        sse2::Store16(green + i, _mm_subs_epu8(_mm_adds_epu8(g, a), s));
        sse2::Store16(blue + i, _mm_subs_epu8(_mm_adds_epu8(b, a), s));
    }
}

#endif

}  // namespace wx
