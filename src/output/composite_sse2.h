// composite_sse2.h: the SSE2 bilinear and four-tap filters of 32-bit sources, the compositors' fast
// forms. Private to src/output/; byte for byte the results of BilinearFilter<Source32> and
// FourTapFilter<Source32>, which the tests hold them to.
//
// Bilinear: the four weights are products of the two axes' (1024 - f, f), so the weighted sum is
// the same integer when taken one axis at a time: c0 = (1024 - fy) p(x, y) + fy p(x, y + 1) and c1
// likewise at x + 1 (pmaddwd), then (1024 - fx) c0 + fx c1, with c0 and c1 (below 2^18) in the pair
// form below.
//
// Four-tap: the sums are those of FourTapFilter, kept in four 32-bit lanes (blue, green, red, alpha):
//   vertical: pmaddwd of the rows' samples in pairs (s0, s1), (s2, s3) with their row taps;
//   horizontal: a column sum V (8-bit samples, Q10 taps) needs 20 bits, so it is kept as the pair
//   (V & 15, V >> 4) in its lane (|V >> 4| < 2^15) and each column tap h as the pair (h, 16 h)
//   (|16 h| <= 16384): one pmaddwd gives h * V exactly.
// The blend of the filtered sample is the portable one.
#pragma once

#if defined(__SSE2__)
#define WX_COMPOSITE_SSE2 1

#include <emmintrin.h>

#include "frame/sse2.h"
#include "output/composite_kernels.h"

namespace wx::composite {

// Filtered blue, green, red, alpha (the Q20 total >> 20) blended into the background pixel.
inline void BlendTotal(uint8_t* out, __m128i total, int shift, const Weigher& weigher, bool clampResult)
{
    alignas(16) int32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm_srai_epi32(total, shift));
    if (clampResult)
        BlendPixel<Source32, true>(out, v, weigher);
    else
        BlendPixel<Source32, false>(out, v, weigher);
}

struct BilinearFilterSse2 {
    using Source = Source32;
    struct Column {
        int32_t offset0, offset1;   // columns x and x + 1 (x at the right edge)
        int32_t tapPairs[2];        // (1024 - fx, 16 (1024 - fx)) and (fx, 16 fx)
    };

    static Column MakeColumn(const DibInfo& src, int64_t posX)
    {
        const BilinearFilter<Source32>::Column plain = BilinearFilter<Source32>::MakeColumn(src, posX);
        return Column{plain.offset0, plain.offset1,
                      {sse2::TapPair(1024 - plain.fx, 16 * (1024 - plain.fx)), sse2::TapPair(plain.fx, 16 * plain.fx)}};
    }

    static void Row(const DibInfo& src, int64_t posY, const Column* columns, int32_t count, uint8_t* out,
                    const Weigher& weigher)
    {
        const auto y = int32_t(posY >> kPosBits);
        const int32_t y1 = y == src.height - 1 ? y : y + 1;
        const uint8_t* row0 = RowPtr(src, y);
        const uint8_t* row1 = RowPtr(src, y1);
        const auto fy = int32_t((posY & kFracMask) >> 4);
        const __m128i rowTaps = _mm_set1_epi32(sse2::TapPair(1024 - fy, fy));
        for (int32_t i = 0; i < count; ++i, out += 3) {
            const Column& column = columns[i];
            const __m128i c0 = _mm_madd_epi16(
                _mm_unpacklo_epi16(sse2::Widen4(row0 + column.offset0), sse2::Widen4(row1 + column.offset0)), rowTaps);
            const __m128i c1 = _mm_madd_epi16(
                _mm_unpacklo_epi16(sse2::Widen4(row0 + column.offset1), sse2::Widen4(row1 + column.offset1)), rowTaps);
            const __m128i total =
                _mm_add_epi32(_mm_madd_epi16(sse2::PairForm(c0), _mm_set1_epi32(column.tapPairs[0])),
                              _mm_madd_epi16(sse2::PairForm(c1), _mm_set1_epi32(column.tapPairs[1])));
            BlendTotal(out, total, kBilinearShift, weigher, Source32::kClamp);
        }
    }
};

struct FourTapFilterSse2 {
    using Source = Source32;
    struct Column {
        int32_t offset[4];     // columns x - 1, x, x + 1, x + 2, kept inside 0..W - 1
        int32_t tapPairs[4];   // (h, 16 h) of the column phase's four taps
    };

    static Column MakeColumn(const DibInfo& src, int64_t posX)
    {
        const FourTapFilter<Source32>::Column plain = FourTapFilter<Source32>::MakeColumn(src, posX);
        Column column;
        const int16_t* taps = CubicWeightTable[plain.phase];
        for (int k = 0; k < 4; ++k) {
            column.offset[k] = plain.offset[k];
            column.tapPairs[k] = sse2::TapPair(taps[k], 16 * taps[k]);
        }
        return column;
    }

    static void Row(const DibInfo& src, int64_t posY, const Column* columns, int32_t count, uint8_t* out,
                    const Weigher& weigher)
    {
        const FourTapRows rows(src, posY);
        const __m128i taps01 = _mm_set1_epi32(sse2::TapPair(rows.taps[0], rows.taps[1]));
        const __m128i taps23 = _mm_set1_epi32(sse2::TapPair(rows.taps[2], rows.taps[3]));
        // Column sums in pair form (wrapped: a vector type's attributes do not pass as a template
        // argument).
        struct PairSum {
            __m128i lanes;
        };
        const auto sumColumn = [&](int32_t offset) {
            const uint8_t* const* r = rows.rows;
            const __m128i v = _mm_add_epi32(
                _mm_madd_epi16(_mm_unpacklo_epi16(sse2::Widen4(r[0] + offset), sse2::Widen4(r[1] + offset)), taps01),
                _mm_madd_epi16(_mm_unpacklo_epi16(sse2::Widen4(r[2] + offset), sse2::Widen4(r[3] + offset)), taps23));
            return PairSum{sse2::PairForm(v)};
        };
        HeldColumnSums<PairSum> held;
        for (int32_t i = 0; i < count; ++i, out += 3) {
            const Column& column = columns[i];
            const PairSum* sums = held.Update(column.offset, Source32::kBytes, sumColumn);
            const __m128i taps = sse2::Load16(column.tapPairs);
            const __m128i total = _mm_add_epi32(
                _mm_add_epi32(_mm_madd_epi16(sums[0].lanes, _mm_shuffle_epi32(taps, 0x00)),
                              _mm_madd_epi16(sums[1].lanes, _mm_shuffle_epi32(taps, 0x55))),
                _mm_add_epi32(_mm_madd_epi16(sums[2].lanes, _mm_shuffle_epi32(taps, 0xAA)),
                              _mm_madd_epi16(sums[3].lanes, _mm_shuffle_epi32(taps, 0xFF))));
            BlendTotal(out, total, kFourTapShift, weigher, true);
        }
    }
};

}  // namespace wx::composite

#else
#define WX_COMPOSITE_SSE2 0
#endif
