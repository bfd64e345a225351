// plane_boxes_sse2.h: the SSE2 box numbers of sixteen colours held in three vectors of bytes, the
// step that the plain and the dithered numbering of planes share. Private to src/quantize/; only
// where the build has SSE2.
#pragma once

#include "quantize/quantizer.h"

#if WX_QUANTIZE_SSE2
#include <emmintrin.h>

#include "frame/sse2.h"

namespace wx::quantize {

static_assert(kBoxShift == 1, "the SSE2 numbers below are of boxes of 2 levels a side");

// A box number is (R >> 1) << 14 | (G >> 1) << 7 | B >> 1: its low 16 bits take B >> 1, G >> 1
// and the low two bits of R >> 1, its high ones R >> 3, so that both halves are built in 16-bit
// lanes and interleaved. Eight numbers from eight 16-bit red, green and blue values, into boxes[0..7].
inline void EightBoxes(__m128i r, __m128i g, __m128i b, uint32_t* boxes)
{
    const __m128i low = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(b, 1), _mm_slli_epi16(_mm_srli_epi16(g, 1), 7)),
                                     _mm_slli_epi16(_mm_srli_epi16(r, 1), 14));
    const __m128i high = _mm_srli_epi16(r, 3);
    sse2::Store16(boxes, _mm_unpacklo_epi16(low, high));
    sse2::Store16(boxes + 4, _mm_unpackhi_epi16(low, high));
}

// Sixteen numbers from sixteen red, green and blue bytes, into boxes[0..15].
inline void SixteenBoxes(__m128i r, __m128i g, __m128i b, uint32_t* boxes)
{
    const __m128i zero = _mm_setzero_si128();
    EightBoxes(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(b, zero), boxes);
    EightBoxes(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(b, zero), boxes + 8);
}

}  // namespace wx::quantize

#endif
