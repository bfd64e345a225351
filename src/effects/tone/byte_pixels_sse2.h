// byte_pixels_sse2.h: eight 24- or 32-bit pixels in and out of SSE2 registers, for the tone rows
// that work on a pixel's channels in 16-bit lanes. Private to src/effects/tone/; only where the
// build has SSE2.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>

#include "frame/sse2.h"

namespace wx::effects {

// Eight pixels as two registers of four 32-bit lanes, blue in the low byte, then green, red and
// (32 bits) alpha; the fourth byte of a 24-bit pixel is left unspecified.
struct EightPixels {
    __m128i low, high;   // pixels 0..3 and 4..7
};

// The 32-bit lanes of the pixels that start at bytes a, b, c and d of v.
template <int a, int b, int c, int d>
inline __m128i PixelsAt(__m128i v)
{
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_srli_si128(v, a), _mm_srli_si128(v, b)),
                              _mm_unpacklo_epi32(_mm_srli_si128(v, c), _mm_srli_si128(v, d)));
}

// Reads exactly the 8 x kBytes bytes at p.
template <int kBytes>
inline EightPixels LoadEightPixels(const uint8_t* p)
{
    if constexpr (kBytes == 4) {
        return {sse2::Load16(p), sse2::Load16(p + 16)};
    } else {
        // Bytes 0..15 hold pixels 0..4, bytes 8..23 pixels 4..7 (from their byte 4).
        const __m128i front = sse2::Load16(p), back = sse2::Load16(p + 8);
        return {PixelsAt<0, 3, 6, 9>(front), PixelsAt<4, 7, 10, 13>(back)};
    }
}

// The four 32-bit lanes of v, whose fourth bytes are 0, as 12 bytes at the bottom of a register.
inline __m128i PackThreeBytes(__m128i v)
{
    const __m128i low32 = _mm_set_epi32(0, -1, 0, -1);
    // Each 64-bit lane: its second pixel moved down a byte onto the first's empty fourth byte.
    const __m128i pairs = _mm_or_si128(_mm_and_si128(v, low32), _mm_srli_epi64(_mm_andnot_si128(low32, v), 8));
    return _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_srli_si128(pairs, 8), 6));
}

// Writes exactly the 8 x kBytes bytes at p; for 24 bits the fourth byte of every lane must be 0.
template <int kBytes>
inline void StoreEightPixels(uint8_t* p, const EightPixels& px)
{
    if constexpr (kBytes == 4) {
        sse2::Store16(p, px.low);
        sse2::Store16(p + 16, px.high);
    } else {
        const __m128i low = PackThreeBytes(px.low), high = PackThreeBytes(px.high);
        sse2::Store16(p, _mm_or_si128(low, _mm_slli_si128(high, 12)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_srli_si128(high, 4));
    }
}

// One byte of each of the eight pixels (shift 0: blue, 8: green, 16: red) as 16-bit lanes.
template <int kShift>
inline __m128i ChannelLanes(const EightPixels& px)
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(px.low, kShift), byte),
                           _mm_and_si128(_mm_srli_epi32(px.high, kShift), byte));
}

// An 8-bit channel c on 0..1024, (c << 10) / 255 = 4c + floor(4c / 255). The high product
// (1029 c) >> 16 gives the second term: it exceeds 4c / 255 by c x 251 / (65536 x 255) < 1 / 255,
// less than the distance from 4c / 255 up to the next integer.
inline __m128i UnitLanes(__m128i c)
{
    return _mm_add_epi16(_mm_slli_epi16(c, 2), _mm_mulhi_epu16(c, _mm_set1_epi16(1029)));
}

// Blue, green and red lanes (0..255 each) back as pixels whose fourth byte is 0.
inline EightPixels PixelsOfLanes(__m128i blue, __m128i green, __m128i red)
{
    const __m128i blueGreen = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
    return {_mm_unpacklo_epi16(blueGreen, red), _mm_unpackhi_epi16(blueGreen, red)};
}

}  // namespace wx::effects

#endif
