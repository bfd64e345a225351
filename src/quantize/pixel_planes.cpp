// pixel_planes.cpp: the colours of a run of 24- or 32-bit pixels into three planes, the form in
// which the searches number and settle them; portable and with SSE2 sixteen pixels a step (the
// same bytes).
#include "quantize/quantizer.h"

#if WX_QUANTIZE_SSE2
#include <emmintrin.h>

#include "frame/sse2.h"
#endif

namespace wx {

void PixelPlanesPortable(const uint8_t* pixels, int step, int count, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    for (int i = 0; i < count; ++i, pixels += step) {
        blue[i] = pixels[0];
        green[i] = pixels[1];
        red[i] = pixels[2];
    }
}

#if WX_QUANTIZE_SSE2

namespace {

// One round over the 48 bytes of sixteen 3-byte pixels held in a, b and c: the first half of the
// bytes interleaved with the second, which moves byte q to 2q mod 47 (byte 47 stays).
inline void InterleaveHalves(__m128i& a, __m128i& b, __m128i& c)
{
    const __m128i first = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
    const __m128i second = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
    const __m128i third = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
    a = first;
    b = second;
    c = third;
}

// Channel `shift` / 8 of four 4-byte pixels a vector, as sixteen bytes.
inline __m128i ChannelOf16(const __m128i (&pixels)[4], int shift)
{
    const __m128i low = _mm_set1_epi32(0xFF);
    const auto channel = [&](int k) { return _mm_and_si128(_mm_srli_epi32(pixels[k], shift), low); };
    return _mm_packus_epi16(_mm_packs_epi32(channel(0), channel(1)), _mm_packs_epi32(channel(2), channel(3)));
}

}  // namespace

// Four rounds move byte q to 16q mod 47, which takes byte 3i + c, channel c of pixel i, to
// 16c + i: blue, green and red in order. Only whole groups of sixteen pixels are loaded, so
// nothing past the last pixel is read; the rest go one by one.
void PixelPlanesSse2(const uint8_t* pixels, int step, int count, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    int i = 0;
    if (step == 3) {
        for (; i + 16 <= count; i += 16) {
            const uint8_t* p = pixels + 3 * i;
            __m128i a = sse2::Load16(p), b = sse2::Load16(p + 16), c = sse2::Load16(p + 32);
            for (int round = 0; round < 4; ++round) InterleaveHalves(a, b, c);
            sse2::Store16(blue + i, a);
            sse2::Store16(green + i, b);
            sse2::Store16(red + i, c);
        }
    } else {
        for (; i + 16 <= count; i += 16) {
            const uint8_t* p = pixels + 4 * i;
            const __m128i q[4] = {sse2::Load16(p), sse2::Load16(p + 16), sse2::Load16(p + 32), sse2::Load16(p + 48)};
            sse2::Store16(blue + i, ChannelOf16(q, 0));
            sse2::Store16(green + i, ChannelOf16(q, 8));
            sse2::Store16(red + i, ChannelOf16(q, 16));
        }
    }
    PixelPlanesPortable(pixels + step * i, step, count - i, red + i, green + i, blue + i);
}

#endif

}  // namespace wx
