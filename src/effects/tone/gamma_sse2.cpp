// gamma_sse2.cpp: the word range of a 48- or 64-bit DIB with SSE2, the portable scan's range.
//
// Eight signed words a step through pminsw and pmaxsw. A 48-bit row is all colour words; in a
// 64-bit row every fourth word is alpha, which the step replaces by a word that moves neither
// bound (32767 for the least, -32768 for the greatest). The last part of each row that is shorter
// than a step goes word by word, so no byte past the row's pixels is read.
#include "effects/tone/gamma.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>

#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "frame/sse2.h"

namespace wx::effects {

WordRange ScanWordRangeSse2(const DibInfo& dib)
{
    const bool alpha = dib.bitCount == 64;
    // Alpha lanes 3 and 7 of a 64-bit step: all ones there, so that (v & ~mask) | (neutral & mask)
    // puts the neutral word in their place.
    const __m128i mask = alpha ? _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0) : _mm_setzero_si128();
    const __m128i highest = _mm_and_si128(mask, _mm_set1_epi16(32767));
    const __m128i lowest = _mm_and_si128(mask, _mm_set1_epi16(-32768));
    __m128i lo = _mm_set1_epi16(MinValue14), hi = _mm_set1_epi16(MaxValue14);
    const size_t rowBytes = size_t(dib.width) * size_t(dib.bytesPerPixel);
    const size_t steps = rowBytes / 16 * 16;   // whole 16-byte steps: 8 words, or 2 pixels of 64 bits
    WordRange tail{MinValue14, MaxValue14};
    for (int32_t y = 0; y < dib.height; ++y) {
        const uint8_t* row = RowPtr(dib, y);
        for (size_t k = 0; k < steps; k += 16) {
            const __m128i v = _mm_andnot_si128(mask, sse2::Load16(row + k));
            lo = _mm_min_epi16(lo, _mm_or_si128(v, highest));
            hi = _mm_max_epi16(hi, _mm_or_si128(v, lowest));
        }
        // 48 bits: the rest are colour words; 64 bits: the rest is one whole pixel or none.
        for (size_t k = steps; k < rowBytes; k += 2) {
            if (alpha && (k / 2) % 4 == 3) continue;
            const int32_t w = px::LoadWord(row + k);
            tail.lo = std::min(tail.lo, w), tail.hi = std::max(tail.hi, w);
        }
    }
    // The least and greatest of the eight lanes.
    lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 8)), hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 8));
    lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 4)), hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 4));
    lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 2)), hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 2));
    const auto lane0 = [](__m128i v) { return int32_t(int16_t(_mm_cvtsi128_si32(v))); };
    return {std::min(tail.lo, lane0(lo)), std::max(tail.hi, lane0(hi))};
}

}  // namespace wx::effects

#endif
