// plane_boxes.cpp: the box numbers of a run of colours held as three planes and the bytes of their
// entries, portable and with SSE2 sixteen colours a step (the same values).
//
// A box number is (R >> 1) << 14 | (G >> 1) << 7 | B >> 1: its low 16 bits take B >> 1, G >> 1
// and the low two bits of R >> 1, its high ones R >> 3, so that SSE2 builds both halves in
// 16-bit lanes and interleaves them.
#include <algorithm>

#include "quantize/quantizer.h"

#if WX_QUANTIZE_SSE2
#include <emmintrin.h>

#include "frame/sse2.h"
#endif

namespace wx {

static_assert(kBoxShift == 1, "the SSE2 form below builds boxes of 2 levels a side");

void PlaneBoxesPortable(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count, uint32_t* boxes)
{
    for (int i = 0; i < count; ++i) boxes[i] = BoxOf(red[i], green[i], blue[i]);
}

void EntryBytesPortable(const uint32_t* entries, int count, uint8_t* bytes)
{
    for (int i = 0; i < count; ++i) bytes[i] = uint8_t(std::min<uint32_t>(entries[i], 255));
}

#if WX_QUANTIZE_SSE2

namespace {

// Eight box numbers from eight 16-bit red, green and blue values, into boxes[0..7].
inline void EightBoxes(__m128i r, __m128i g, __m128i b, uint32_t* boxes)
{
    const __m128i low = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(b, 1), _mm_slli_epi16(_mm_srli_epi16(g, 1), 7)),
                                     _mm_slli_epi16(_mm_srli_epi16(r, 1), 14));
    const __m128i high = _mm_srli_epi16(r, 3);
    sse2::Store16(boxes, _mm_unpacklo_epi16(low, high));
    sse2::Store16(boxes + 4, _mm_unpackhi_epi16(low, high));
}

}  // namespace

void PlaneBoxesSse2(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count, uint32_t* boxes)
{
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < count; i += 16) {
        const __m128i r = sse2::Load16(red + i), g = sse2::Load16(green + i), b = sse2::Load16(blue + i);
        EightBoxes(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(b, zero), boxes + i);
        EightBoxes(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(b, zero), boxes + i + 8);
    }
}

// Entries up to 0xFFFF: the signed pack keeps those below kPairBox and saturates the others to
// 0x7FFF, the unsigned one keeps 0..255 and saturates the rest to 255.
void EntryBytesSse2(const uint32_t* entries, int count, uint8_t* bytes)
{
    for (int i = 0; i < count; i += 16) {
        const __m128i low = _mm_packs_epi32(sse2::Load16(entries + i), sse2::Load16(entries + i + 4));
        const __m128i high = _mm_packs_epi32(sse2::Load16(entries + i + 8), sse2::Load16(entries + i + 12));
        sse2::Store16(bytes + i, _mm_packus_epi16(low, high));
    }
}

#endif

}  // namespace wx
