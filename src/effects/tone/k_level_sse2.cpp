// k_level_sse2.cpp: the K level of 48- and 64-bit pixels with SSE2, the scalar rows' bytes two
// pixels a step.
//
// A step holds two pixels as eight words, one pixel in each half: a 64-bit pair as it lies, a
// 48-bit pair from two 8-byte loads (the fourth word of each half then belongs to no pixel). Each
// half takes its pixel's brightest word, and the factors of that word spread over its lanes; the
// rescale, the Q8 factor and the clamp (a saturating subtraction) then run on all eight lanes. A
// pair with a word outside 0..16383, and the last pixel of an odd row, go through the scalar
// pixel; no byte outside the pair's pixels is read or written.
#include "effects/tone/k_level.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include "effects/effect_frame.h"
#include "effects/tone/k_level_words.h"
#include "frame/sse2.h"

namespace wx::effects {

namespace {

// Lane kLane of each half of v in all four lanes of that half.
template <int kLane>
__m128i SpreadHalves(__m128i v)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, kLane * 0x55), kLane * 0x55);
}

// The two pixels at `in` as the halves of one step.
template <bool kAlpha>
__m128i LoadPair(const uint8_t* in)
{
    if constexpr (kAlpha) return sse2::Load16(in);
    return _mm_unpacklo_epi64(sse2::Load8(in), _mm_srli_epi64(sse2::Load8(in + 4), 16));
}

// The colour words of both halves to `to`; a 64-bit pair keeps the alpha words of `pair`.
template <bool kAlpha>
void StorePair(uint8_t* to, __m128i words, __m128i pair)
{
    if constexpr (kAlpha) {
        const __m128i alpha = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        sse2::Store16(to, _mm_or_si128(_mm_andnot_si128(alpha, words), _mm_and_si128(alpha, pair)));
    } else {
        // Words 0, 1, 2 and 4 (the second pixel's blue in place of the fourth), then words 5 and 6.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_insert_epi16(words, _mm_extract_epi16(words, 4), 3));
        sse2::Store4(to + 8, _mm_srli_si128(words, 10));
    }
}

template <bool kAlpha>
void KLevelWordRowSse2(const uint8_t* in, uint8_t* to, int32_t width, const WordFactors* factors,
                       const int32_t* table)
{
    constexpr int32_t kStep = kAlpha ? 8 : 6;
    const auto pixel = kAlpha ? KLevelWordPixel64 : KLevelWordPixel48;
    // Bits 14 and 15 of the colour lanes: set in a word outside 0..16383.
    const __m128i outside = _mm_set_epi16(0, -16384, -16384, -16384, 0, -16384, -16384, -16384);
    const __m128i zero = _mm_setzero_si128();
    int32_t j = 0;
    for (; j + 2 <= width; j += 2, in += 2 * kStep, to += 2 * kStep) {
        const __m128i pair = LoadPair<kAlpha>(in);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(pair, outside), zero)) != 0xFFFF) {
            pixel(in, to, factors, table);
            pixel(in + kStep, to + kStep, factors, table);
            continue;
        }
        // Lanes 0 and 4: the brightest of lanes 0..2 and 4..6; then over each half.
        __m128i most = _mm_max_epi16(pair, _mm_srli_epi64(pair, 16));
        most = _mm_max_epi16(most, _mm_srli_epi64(pair, 32));
        const __m128i brightest = SpreadHalves<0>(most);
        // The factors of the two brightest words: rescale halves, scale and factor, and the curve.
        const __m128i first = sse2::Load16(&factors[_mm_extract_epi16(most, 0)]);
        const __m128i second = sse2::Load16(&factors[_mm_extract_epi16(most, 4)]);
        const __m128i both = _mm_unpacklo_epi64(first, second), curve = _mm_unpackhi_epi64(first, second);
        const __m128i scaled = _mm_mullo_epi16(_mm_sub_epi16(brightest, pair), SpreadHalves<2>(both));
        const __m128i c = RescaleWordsSse2(scaled, SpreadHalves<0>(both), SpreadHalves<1>(both));
        // (c x factor) >> 8 from the product's halves: c < 2^14 and |factor| <= 512 keep it a word.
        const __m128i factor = SpreadHalves<3>(both);
        const __m128i shifted = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epi16(c, factor), 8),
                                             _mm_srli_epi16(_mm_mullo_epi16(c, factor), 8));
        StorePair<kAlpha>(to, _mm_subs_epi16(curve, shifted), pair);
    }
    if (j < width) pixel(in, to, factors, table);
}

template <bool kAlpha>
bool KLevelWordRowsSse2(const DibInfo& src, const RECT& work, const DibInfo& out, const WordFactors* factors,
                        const int32_t* table, ProgressCallback progress)
{
    constexpr int32_t kStep = kAlpha ? 8 : 6;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        KLevelWordRowSse2<kAlpha>(RowPtr(src, work.top + i) + ptrdiff_t(work.left) * kStep, RowPtr(out, i), out.width,
                                  factors, table);
    });
}

}  // namespace

bool ControlKLevelWideSse2(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                           ProgressCallback progress)
{
    const auto factors = NewWordFactors(table);
    if (!factors) return false;
    return (src.bitCount == 64 ? KLevelWordRowsSse2<true> : KLevelWordRowsSse2<false>)(src, work, out, factors.get(),
                                                                                        table, progress);
}

}  // namespace wx::effects

#endif
