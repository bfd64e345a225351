// k_level_words.h: the K level of 48- and 64-bit pixels by factors of the brightest word, shared by
// the scalar rows and the SSE2 rows: one entry per brightest word, the exact rescale it carries in
// both forms, and the one-pixel form that also takes words outside the 14-bit form.
#pragma once

#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wx::effects {

// For words in 0..16383 the brightest word is M = 16383 - k, and word w of a pixel whose brightest
// word is M (1..16383) becomes T - ((c x factor) >> 8), held to a signed word, with
// c = floor((M - w) x 16383 / M), T = the table's entry at M (16383 - k') and factor =
// (T x 256) / 16383 (Q8, truncated toward zero, -512..512): all but w depend on M alone.
//
// c is (x x rescale) >> 32 with x = (M - w) x scale, scale = 16384 >> floor(log2 M) (so that
// 16384 <= M x scale < 32768 and x < 2^15) and rescale = ceil(16383 x 2^32 / (M x scale)), which lies
// in 2^31..2^32. The product over 2^32 exceeds (M - w) x 16383 / M by less than x / 2^32 < 2^-17,
// while a quotient that is not whole lies at least 1 / M > 2^-14 below the next integer: the floor
// is exact, and the product's low 32 bits stay below 2^32 - 2^18 + 2^15.
struct WordFactors {
    uint16_t rescaleHigh, rescaleLow;   // rescale = high x 2^16 + low
    uint16_t scale;
    int16_t factor;
    int16_t curve[4];   // T four times: the lanes of one pixel in the SSE2 rows
};
static_assert(sizeof(WordFactors) == 16, "one 16-byte load per pixel in the SSE2 rows");

// Entries 0..16383 from the K-level table (65536 entries, word + 32768), or null with -1 when they
// cannot be made. Entry 0 serves black pixels (M = 0, so M - w = 0): its scale and factor are 0 and
// its curve holds the word that the conversions give black.
std::unique_ptr<WordFactors[]> NewWordFactors(const int32_t* table);

// floor(x x rescale / 2^32) for x = (M - w) x scale, 0..32767.
inline int32_t RescaleWord(uint32_t x, const WordFactors& f)
{
    const uint32_t rescale = uint32_t(f.rescaleHigh) << 16 | f.rescaleLow;
    return int32_t((uint64_t(x) * rescale) >> 32);
}

// One pixel of 48 or 64 bits from `in` to `to` (the same address when in place; a fourth word is
// copied): by the factors when its words lie in 0..16383, else by the conversions to CMYK and
// back that every form of the K level matches.
void KLevelWordPixel48(const uint8_t* in, uint8_t* to, const WordFactors* factors, const int32_t* table);
void KLevelWordPixel64(const uint8_t* in, uint8_t* to, const WordFactors* factors, const int32_t* table);

#if defined(__SSE2__)
// The rescale on eight lanes of x (0..32767) with rescaleHigh and rescaleLow in the lanes: x x high
// in two halves, and x x low >> 16 rounded up, whose carry into the upper half comes from pavgw
// ((a + b + 1) >> 1 on 17 bits). Rounding up adds at most 2^16 to the low 32 bits of the product,
// which the margin above absorbs, so the result is the scalar RescaleWord's.
inline __m128i RescaleWordsSse2(__m128i x, __m128i high, __m128i low)
{
    const __m128i upper = _mm_mulhi_epu16(x, high), lower = _mm_mullo_epi16(x, high);
    const __m128i carry = _mm_srli_epi16(_mm_avg_epu16(lower, _mm_mulhi_epu16(x, low)), 15);
    return _mm_add_epi16(upper, carry);
}
#endif

}  // namespace wx::effects
