// four_tap_sse2.cpp: the SSE2 four-tap kernel of the byte forms (grey levels, 24 and 32 bits).
//
// Per output row it computes once the column sum of every source column that the part's records
// touch (each is needed by a run of output columns), then forms each output pixel from four
// of them. The integer sums are those of FourTapKernel; only their order differs, and none can
// overflow, so the bytes are the same.
//
// pmaddwd multiplies 16-bit pairs, and a column sum V (8-bit samples, Q10 taps) needs 20 bits.
// So each sum is kept as the pair (V & 15, V >> 4) in one 32-bit lane (|V >> 4| < 2^15) and each
// column tap h as the pair (h, 16 h) (|16 h| <= 16384): one pmaddwd gives h * V exactly.
#include "resample/four_tap_kernels.h"

#if WX_FOUR_TAP_SSE2

#include <emmintrin.h>

#include <cstring>

#include "frame/alloc.h"
#include "frame/sse2.h"

namespace wx {
namespace {

using namespace sse2;

// Vertical pass over 8 samples of each of the four rows (8-bit values widened to 16 bits):
// rowTap0 * s0 + rowTap1 * s1 and rowTap2 * s2 + rowTap3 * s3 by pmaddwd, stored as 8 pair lanes.
inline void StoreColumnSums8(__m128i s0, __m128i s1, __m128i s2, __m128i s3, __m128i taps01, __m128i taps23,
                             int32_t* lanes)
{
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(s0, s1), taps01),
                                      _mm_madd_epi16(_mm_unpacklo_epi16(s2, s3), taps23));
    const __m128i high = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(s0, s1), taps01),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(s2, s3), taps23));
    Store16(lanes, PairForm(low));
    Store16(lanes + 4, PairForm(high));
}

// Column sums of the source bytes [begin, end) of the four rows into out[0 .. end - begin).
void ColumnSums(const FourTapRows& rows, const int16_t* rowTaps, size_t begin, size_t end, int32_t* out)
{
    const __m128i taps01 = _mm_set1_epi32(TapPair(rowTaps[0], rowTaps[1]));
    const __m128i taps23 = _mm_set1_epi32(TapPair(rowTaps[2], rowTaps[3]));
    const __m128i zero = _mm_setzero_si128();
    const uint8_t* const* row = rows.row;
    const auto sixteen = [&](size_t b) {
        const __m128i r0 = Load16(row[0] + b);
        const __m128i r1 = Load16(row[1] + b);
        const __m128i r2 = Load16(row[2] + b);
        const __m128i r3 = Load16(row[3] + b);
        StoreColumnSums8(_mm_unpacklo_epi8(r0, zero), _mm_unpacklo_epi8(r1, zero), _mm_unpacklo_epi8(r2, zero),
                         _mm_unpacklo_epi8(r3, zero), taps01, taps23, out + (b - begin));
        StoreColumnSums8(_mm_unpackhi_epi8(r0, zero), _mm_unpackhi_epi8(r1, zero), _mm_unpackhi_epi8(r2, zero),
                         _mm_unpackhi_epi8(r3, zero), taps01, taps23, out + (b - begin) + 8);
    };
    const auto eight = [&](size_t b) {
        const auto load = [&](int r) {
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row[r] + b)), zero);
        };
        StoreColumnSums8(load(0), load(1), load(2), load(3), taps01, taps23, out + (b - begin));
    };
    const size_t length = end - begin;
    if (length >= 16) {
        size_t b = begin;
        for (; b + 16 <= end; b += 16) sixteen(b);
        if (b < end) sixteen(end - 16);   // the tail again, overlapping: the same sums
    } else if (length >= 8) {
        eight(begin);
        eight(end - 8);
    } else {
        for (size_t b = begin; b < end; ++b) {
            int32_t v = 0;
            for (int r = 0; r < 4; ++r) v += int32_t(rowTaps[r]) * row[r][b];
            out[b - begin] = PairLane(v);
        }
    }
}

// A run of source columns whose sums some output column of the part needs, in padded column
// numbers: padded column q holds source column q - 1, padded 0 repeats column 0, and padded W + 1
// and W + 2 repeat column W - 1, so the four columns of a record are padded x .. x + 3.
struct PaddedSpan {
    int32_t first;
    int32_t last;
};

// The unclamped Q20 sums of output column i: four 32-bit lanes, one per channel (the fourth
// lane of a 24-bit pixel is the next pixel's blue and is dropped), or for grey the four
// products whose sum is the result.
template <int kBpp>
inline __m128i ColumnProducts(const FourTapColumn& column, const int32_t* lanes, int32_t firstLane,
                              const int32_t (*phaseTaps)[4])
{
    const int32_t* sums = lanes + (column.offset[1] - firstLane);
    const auto* taps = reinterpret_cast<const __m128i*>(phaseTaps);
    const auto load = [&](int k) { return Load16(sums + k * kBpp); };
    if constexpr (kBpp == 1) {
        // The sums of columns x - 1 .. x + 2 lie side by side.
        return _mm_madd_epi16(load(0), _mm_load_si128(taps));
    } else {
        __m128i acc = _mm_madd_epi16(load(0), _mm_load_si128(taps));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(load(1), _mm_load_si128(taps + 1)));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(load(2), _mm_load_si128(taps + 2)));
        return _mm_add_epi32(acc, _mm_madd_epi16(load(3), _mm_load_si128(taps + 3)));
    }
}

// The products of four grey columns summed lane by lane: lane k = the result of column k.
inline __m128i SumEachOfFour(__m128i a0, __m128i a1, __m128i a2, __m128i a3)
{
    const __m128i t01 = _mm_add_epi32(_mm_unpacklo_epi32(a0, a1), _mm_unpackhi_epi32(a0, a1));
    const __m128i t23 = _mm_add_epi32(_mm_unpacklo_epi32(a2, a3), _mm_unpackhi_epi32(a2, a3));
    return _mm_add_epi32(_mm_unpacklo_epi64(t01, t23), _mm_unpackhi_epi64(t01, t23));
}

// One output row from the column sums, four pixels at a time: >> 20, then the saturating packs
// clamp to 0..255.
template <int kBpp, class PhaseTaps>
void HorizontalRow(const FourTapColumn* columns, int32_t count, const int32_t* lanes, int32_t firstLane,
                   const PhaseTaps& phaseTaps, uint8_t* out)
{
    const auto products = [&](int32_t i) {
        return ColumnProducts<kBpp>(columns[i], lanes, firstLane, phaseTaps[columns[i].phase]);
    };
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i a0 = products(i), a1 = products(i + 1), a2 = products(i + 2), a3 = products(i + 3);
        if constexpr (kBpp == 1) {
            const __m128i sums = _mm_srai_epi32(SumEachOfFour(a0, a1, a2, a3), kFourTapShift);
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sums, zero), zero);
            const uint32_t four = uint32_t(_mm_cvtsi128_si32(bytes));
            std::memcpy(out + i, &four, 4);
        } else {
            a0 = _mm_srai_epi32(a0, kFourTapShift), a1 = _mm_srai_epi32(a1, kFourTapShift);
            a2 = _mm_srai_epi32(a2, kFourTapShift), a3 = _mm_srai_epi32(a3, kFourTapShift);
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
            if constexpr (kBpp == 4) {
                Store16(out + 4 * i, bytes);
            } else {
                // Each pixel stored as 4 bytes, the fourth overwritten by the next pixel; the
                // last pixel of the row as 3.
                alignas(16) uint8_t four[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(four), bytes);
                uint8_t* at = out + 3 * i;
                std::memcpy(at, four, 4), std::memcpy(at + 3, four + 4, 4), std::memcpy(at + 6, four + 8, 4);
                if (i + 4 < count)
                    std::memcpy(at + 9, four + 12, 4);
                else
                    std::memcpy(at + 9, four + 12, 3);
            }
        }
    }
    for (; i < count; ++i) {
        __m128i acc = products(i);
        if constexpr (kBpp == 1) {
            acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0x4E));
            acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0xB1));
        }
        acc = _mm_srai_epi32(acc, kFourTapShift);
        const uint32_t pixel = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(acc, zero), zero)));
        if (kBpp == 1)
            out[i] = uint8_t(pixel);
        else if (kBpp == 4 || i + 1 < count)
            std::memcpy(out + kBpp * i, &pixel, 4);
        else
            std::memcpy(out + kBpp * i, &pixel, 3);
    }
}

}  // namespace

template <class F>
bool FourTapStretchBytesSse2(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                             const DibInfo& out, ProgressCallback progress)
{
    constexpr int32_t kBpp = F::Out::kBytes;
    static_assert(F::In::kOffsetScale == kBpp && F::kChannels == kBpp, "a byte form read and written alike");
    const Steps steps = CalcFourTapStep(src.width, src.height, int64_t(dest.right) - dest.left + 1,
                                        int64_t(dest.bottom) - dest.top + 1);
    const int32_t columnCount = RectWidth(part), rowCount = RectHeight(part);
    const int32_t width = src.width;

    // Padded columns x .. x + 3 of the part's first and last record bound the lanes it needs.
    const int64_t firstIndex = int64_t(part.left) - dest.left;
    const int64_t firstX = std::min<int64_t>((firstIndex * steps.x) >> kFourTapPosBits, width - 1);
    const int64_t lastX = std::min<int64_t>(((firstIndex + columnCount - 1) * steps.x) >> kFourTapPosBits, width - 1);
    if ((lastX - firstX + 4) * kBpp > kFourTapMaxLanes) return FourTapKernel<F>(src, table, dest, part, out, progress);

    const std::unique_ptr<FourTapColumn[]> columns = BuildFourTapColumnTable(src, firstIndex, steps.x, columnCount);
    std::unique_ptr<PaddedSpan[]> spans = columns ? NewArray<PaddedSpan>(size_t(columnCount)) : nullptr;
    // One pair lane per byte of the padded columns firstX .. lastX + 3, and 4 lanes of slack for
    // the 16-byte loads of the last 24-bit column.
    std::unique_ptr<int32_t[]> lanes = spans ? NewArray<int32_t>(size_t(lastX - firstX + 4) * kBpp + 4) : nullptr;
    if (!lanes) return frame::Fail<bool>(Err::OutOfMemory);

    // Records hold x * kBpp in their second offset, which is also the first lane of padded
    // column x (source column x - 1). Positions only grow, so the spans come out ordered.
    int32_t spanCount = 0;
    for (int32_t i = 0; i < columnCount; ++i) {
        const int32_t x = columns[i].offset[1] / kBpp;
        if (spanCount > 0 && x <= spans[spanCount - 1].last + 1)
            spans[spanCount - 1].last = std::max(spans[spanCount - 1].last, x + 3);
        else
            spans[spanCount++] = PaddedSpan{x, x + 3};
    }
    // Lane k of the buffer belongs to lane firstLane + k of the padded row.
    const int32_t firstLane = spans[0].first * kBpp;
    const auto laneOf = [&](int32_t paddedColumn) {
        return &lanes[size_t(int64_t(paddedColumn) * kBpp - firstLane)];   // padded W + 2 may pass 2^31 / kBpp
    };

    // Column taps of each phase as pmaddwd weights (h, 16 h): for the colour forms each tap
    // repeated over the four lanes of a pixel's channels, for grey the four taps side by side.
    alignas(16) int32_t phaseTaps[kWeightPhases][kBpp == 1 ? 1 : 4][4];
    for (int32_t p = 0; p < kWeightPhases; ++p)
        for (int k = 0; k < 4; ++k)
            for (int lane = 0; lane < 4; ++lane) {
                const int32_t tap = table[p][kBpp == 1 ? lane : k];
                phaseTaps[p][kBpp == 1 ? 0 : k][lane] = TapPair(tap, 16 * tap);
            }

    int64_t rowPositionQ14 = (int64_t(part.top) - dest.top) * steps.y;
    for (int32_t j = 0; j < rowCount; ++j, rowPositionQ14 += steps.y) {
        const FourTapRows rows = FourTapRowsAt(src, rowPositionQ14);
        const int16_t* rowTaps = table[rows.phase];
        for (int32_t s = 0; s < spanCount; ++s) {
            const int32_t firstColumn = std::max(spans[s].first - 1, 0);
            const int32_t lastColumn = std::min(spans[s].last - 1, width - 1);
            ColumnSums(rows, rowTaps, size_t(firstColumn) * kBpp, size_t(lastColumn + 1) * kBpp,
                       laneOf(firstColumn + 1));
            // Padded 0 repeats column 0 (padded 1); padded W + 1 and W + 2 repeat column W - 1.
            if (spans[s].first == 0) std::memcpy(laneOf(0), laneOf(1), kBpp * sizeof(int32_t));
            for (int32_t q = width + 1; q <= spans[s].last; ++q)
                std::memcpy(laneOf(q), laneOf(width), kBpp * sizeof(int32_t));
        }
        HorizontalRow<kBpp>(columns.get(), columnCount, lanes.get(), firstLane, phaseTaps, RowPtr(out, j));
        if (!ReportRow(progress, j, rowCount)) return false;
    }
    return true;
}

template bool FourTapStretchBytesSse2<px::Form24>(const DibInfo&, FourTapTable, const RECT&, const RECT&,
                                                  const DibInfo&, ProgressCallback);
template bool FourTapStretchBytesSse2<px::Form32>(const DibInfo&, FourTapTable, const RECT&, const RECT&,
                                                  const DibInfo&, ProgressCallback);
template bool FourTapStretchBytesSse2<px::FormGray8>(const DibInfo&, FourTapTable, const RECT&, const RECT&,
                                                     const DibInfo&, ProgressCallback);

}  // namespace wx

#endif  // WX_FOUR_TAP_SSE2
