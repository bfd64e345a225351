// dither_planes.cpp: the ordered dither offsets of a run of colours held as three planes, and the
// dithered run's box numbers in the same pass, portable and with SSE2 sixteen colours a step (the
// same values).
//
// The offsets of one row repeat every four colours. A sum clamped to 0..255 is the saturating add
// of a positive offset; that of a negative one is 255 less the saturating add of its size to 255
// less the channel, the channel with all bits flipped. The flipped channels also tell pure white
// as pure black tells in the others: all three 0. An offset of 0 flips nothing and adds 0.
#include <algorithm>
#include <cstdlib>

#include "quantize/plane_boxes_sse2.h"
#include "quantize/quantizer.h"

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

RowDither::RowDither(const int16_t* rowOffsets, uint32_t rowPhase) : offsets(rowOffsets), phase(rowPhase)
{
    for (uint32_t i = 0; i < 16; ++i) {
        const int o = offsets[(phase + i) & 3];
        flip[i] = o < 0 ? 0xFF : 0;
        size[i] = uint8_t(std::abs(o));
    }
}

void DitherPlaneBoxesPortable(uint8_t* red, uint8_t* green, uint8_t* blue, int count, const RowDither& dither, uint32_t* boxes)
{
    DitherPlanesPortable(red, green, blue, count, dither.offsets, dither.phase);
    PlaneBoxesPortable(red, green, blue, count, boxes);
}

#if WX_QUANTIZE_SSE2

void DitherPlaneBoxesSse2(uint8_t* red, uint8_t* green, uint8_t* blue, int count, const RowDither& dither, uint32_t* boxes)
{
    const __m128i flip = sse2::Load16(dither.flip), size = sse2::Load16(dither.size);
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < count; i += 16) {
        const __m128i r = _mm_xor_si128(sse2::Load16(red + i), flip);
        const __m128i g = _mm_xor_si128(sse2::Load16(green + i), flip);
        const __m128i b = _mm_xor_si128(sse2::Load16(blue + i), flip);
        const __m128i pure = _mm_cmpeq_epi8(_mm_or_si128(_mm_or_si128(r, g), b), zero);
        const __m128i step = _mm_andnot_si128(pure, size);
        const __m128i dr = _mm_xor_si128(_mm_adds_epu8(r, step), flip);
        const __m128i dg = _mm_xor_si128(_mm_adds_epu8(g, step), flip);
        const __m128i db = _mm_xor_si128(_mm_adds_epu8(b, step), flip);
        sse2::Store16(red + i, dr);
        sse2::Store16(green + i, dg);
        sse2::Store16(blue + i, db);
        quantize::SixteenBoxes(dr, dg, db, boxes + i);
    }
}

#endif

}  // namespace wx
