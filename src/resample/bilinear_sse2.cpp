// bilinear_sse2.cpp: the 24- and 32-bit bilinear kernels with SSE2, byte for byte the results of
// BilinearStretchForm<Form24> and <Form32>.
//
// The four-weight sum splits exactly into two passes of two taps, in either order:
//   w00 p00 + w10 p10 + w01 p01 + w11 p11 = (1024 - fy) H(upper) + fy H(lower),
//                                          = (1024 - fx) V(left) + fx V(right),
//   H(row) = (1024 - fx) p(left) + fx p(right), V(column) = (1024 - fy) p(upper) + fy p(lower),
// each 0..261120 (18 bits). The first pass is a pmaddwd of byte pairs. The second needs a
// 10-bit weight times an 18-bit value, which 16-bit lanes cannot hold, so the value is split
// into hi = v >> 10 (0..255) and lo = v & 1023; with the second pass's weights (a, b) the sum
// S = 1024 (a hi0 + b hi1) + (a lo0 + b lo1) is two pmaddwd sums below 2^20, S < 2^28, and
// S >> 20 is the channel.
//
// The row strategies (vertical pass first when reducing, kept H rows when enlarging) are those
// of bilinear_simd.h.
#include "resample/bilinear_kernels.h"

#if WX_BILINEAR_SSE2

#include <emmintrin.h>

#include <cstring>

#include "frame/sse2.h"
#include "resample/bilinear_simd.h"

namespace wx {

namespace {

using namespace sse2;

constexpr int32_t kLowMask = kBilinearOne - 1;

// The pmaddwd pair (1024 - f, f) in every 32-bit lane.
inline __m128i WeightPair(int32_t f)
{
    return _mm_set1_epi32(TapPair(kBilinearOne - f, f));
}

// (1024 (w . hiPairs) + (w . loPairs)) >> 20 in each 32-bit lane: the second pass.
inline __m128i SecondPass(__m128i hiPairs, __m128i loPairs, __m128i w)
{
    const __m128i s = _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(hiPairs, w), kBilinearWeightBits), _mm_madd_epi16(loPairs, w));
    return _mm_srli_epi32(s, kBilinearShift);
}

// The 8 bytes at a pixel and its right neighbour as [left pixel | right pixel], 4 bytes each
// (at 24 bits the fourth byte of each is the next byte of the row, weighted but never stored).
template <int kBytes>
inline __m128i LeftRight(const uint8_t* p)
{
    const __m128i v = Load8(p);
    if constexpr (kBytes == 4) return v;
    else return _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
}

template <int kBytes>
class BilinearSse2 {
public:
    static_assert(kBytes == 3 || kBytes == 4);

    BilinearSse2(const DibInfo& src, const DibInfo& out, const BilinearColumn* table, int32_t columns)
        : src_(src), out_(out), table_(table), columns_(columns), values_(columns * kBytes)
    {
        // Columns whose 8-byte loads stay inside the row: reading past the last pixel of the top
        // row (the last in memory) could leave the DIB. The table grows left to right, so the
        // others are the last few columns; every column kept has right = left + kBytes.
        simdColumns_ = columns;
        while (simdColumns_ > 0 && table_[simdColumns_ - 1].left + 8 > src.stride) --simdColumns_;
    }

    // Scratch: a weight pair vector per column, then (enlarging only) the hi and lo halves of two
    // source rows, each padded to whole 16-value blocks with a spare block.
    size_t ScratchInts(bool enlarging) const
    {
        return size_t(columns_) * 4 + (enlarging ? Padded() * 2 : 0);
    }
    void SetScratch(int32_t* scratch, bool enlarging)
    {
        weights_ = scratch;
        for (int32_t i = 0; i < columns_; ++i) Store16(weights_ + 4 * i, WeightPair(table_[i].fx));
        if (!enlarging) return;
        auto* halves = reinterpret_cast<int16_t*>(scratch + size_t(columns_) * 4);
        const size_t n = Padded();
        rows_[0] = {halves, halves + n, -1};
        rows_[1] = {halves + 2 * n, halves + 3 * n, -1};
    }

    // Reducing: output row j from its two source rows; `next` is the next output row's.
    void DirectRow(const BilinearRow& r, const BilinearRow& next, int32_t j) const
    {
        const uint8_t* upper = RowPtr(src_, r.upper);
        const uint8_t* lower = RowPtr(src_, r.lower);
        const uint8_t* nextUpper = RowPtr(src_, next.upper);
        const uint8_t* nextLower = RowPtr(src_, next.lower);
        uint8_t* out = RowPtr(out_, j);
        const __m128i w = WeightPair(r.fy);
        int32_t i = 0;
        if constexpr (kBytes == 4) {
            for (; i + 4 <= simdColumns_; i += 4) {
                Prefetch(nextUpper, nextLower, i);
                const __m128i a = _mm_packs_epi32(Direct(upper, lower, w, i), Direct(upper, lower, w, i + 1));
                const __m128i b = _mm_packs_epi32(Direct(upper, lower, w, i + 2), Direct(upper, lower, w, i + 3));
                Store16(out + 4 * i, _mm_packus_epi16(a, b));
            }
            for (; i < simdColumns_; ++i) Store4(out + 4 * i, Pack(Direct(upper, lower, w, i)));
        } else {
            // Each column stores 4 bytes, its fourth overwritten by the next column; the row's last
            // column stores its 3 bytes alone, so nothing past the row's pixels is written.
            for (; i + 4 <= simdColumns_ && i + 4 < columns_; i += 4) {
                Prefetch(nextUpper, nextLower, i);
                const __m128i a = _mm_packs_epi32(Direct(upper, lower, w, i), Direct(upper, lower, w, i + 1));
                const __m128i b = _mm_packs_epi32(Direct(upper, lower, w, i + 2), Direct(upper, lower, w, i + 3));
                __m128i v = _mm_packus_epi16(a, b);
                for (int k = 0; k < 4; ++k, v = _mm_srli_si128(v, 4)) Store4(out + 3 * (i + k), v);
            }
            for (; i < simdColumns_; ++i) Put3(out + 3 * i, Pack(Direct(upper, lower, w, i)), i + 1 < columns_);
        }
        for (; i < columns_; ++i) BilinearScalarPixel<kBytes>(table_[i], upper, lower, r.fy, out + i * kBytes);
    }

    // Enlarging: output rows j .. j + count - 1 (count <= kGroup), which share their two source
    // rows and differ only in fy.
    void BlendRows(const BilinearRow* rows, int32_t j, int32_t count)
    {
        const HalfRows& upper = Fetch(rows[0].upper, rows[0].lower);
        const HalfRows& lower = Fetch(rows[0].lower, upper.row);
        __m128i w[kGroup];
        uint8_t* out[kGroup];
        for (int32_t g = 0; g < count; ++g) w[g] = WeightPair(rows[g].fy), out[g] = RowPtr(out_, j + g);
        int32_t k = 0;
        for (; values_ - k >= 16; k += 16) BlendBlock(upper, lower, w, out, count, k, 16);
        if (k < values_) BlendBlock(upper, lower, w, out, count, k, values_ - k);
    }

    // Enlarging, fy = 0: the channel is hi of the upper row itself (S = 1024 H).
    void CopyRow(int32_t sourceRow, int32_t j)
    {
        const HalfRows& from = Fetch(sourceRow, -1);
        uint8_t* out = RowPtr(out_, j);
        int32_t k = 0;
        for (; values_ - k >= 16; k += 16) Store16(out + k, _mm_packus_epi16(Load16(from.hi + k), Load16(from.hi + k + 8)));
        if (k < values_) PutTail(out + k, _mm_packus_epi16(Load16(from.hi + k), Load16(from.hi + k + 8)), values_ - k);
    }

private:
    struct HalfRows {
        int16_t* hi;
        int16_t* lo;
        int32_t row;   // the source row held, or -1
    };

    size_t Padded() const { return (size_t(values_) + 15) / 16 * 16 + 16; }

    // One column of a reducing row: V of its left and right pixels from the two rows, then the
    // horizontal second pass. Lanes: blue, green, red (and alpha, or a 24-bit lane never stored).
    __m128i Direct(const uint8_t* upper, const uint8_t* lower, __m128i w, int32_t i) const
    {
        const __m128i zero = _mm_setzero_si128(), mask = _mm_set1_epi32(kLowMask);
        const int32_t left = table_[i].left;
        const __m128i pairs = _mm_unpacklo_epi8(LeftRight<kBytes>(upper + left), LeftRight<kBytes>(lower + left));
        const __m128i vLeft = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), w);
        const __m128i vRight = _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), w);
        const __m128i hi = _mm_or_si128(_mm_srli_epi32(vLeft, kBilinearWeightBits),
                                        _mm_slli_epi32(_mm_srli_epi32(vRight, kBilinearWeightBits), 16));
        const __m128i lo = _mm_or_si128(_mm_and_si128(vLeft, mask), _mm_slli_epi32(_mm_and_si128(vRight, mask), 16));
        return SecondPass(hi, lo, Load16(weights_ + 4 * i));
    }
    // The cache lines of the next output row's source rows under columns i .. i + 3.
    void Prefetch(const uint8_t* nextUpper, const uint8_t* nextLower, int32_t i) const
    {
        for (int32_t at = table_[i].left & ~63, last = table_[i + 3].left + 7; at <= last; at += 64) {
            _mm_prefetch(reinterpret_cast<const char*>(nextUpper + at), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(nextLower + at), _MM_HINT_T0);
        }
    }
    static __m128i Pack(__m128i v) { return _mm_packus_epi16(_mm_packs_epi32(v, v), v); }
    static void Put3(uint8_t* out, __m128i v, bool roomForFour)
    {
        if (roomForFour) {
            Store4(out, v);
        } else {
            const auto bits = uint32_t(_mm_cvtsi128_si32(v));
            std::memcpy(out, &bits, 3);
        }
    }

    // The half rows of source row `row`, made now unless one of the two slots holds them; the
    // slot holding `keep` is not overwritten.
    const HalfRows& Fetch(int32_t row, int32_t keep)
    {
        for (HalfRows& slot : rows_)
            if (slot.row == row) return slot;
        HalfRows& slot = keep >= 0 && rows_[0].row == keep ? rows_[1] : rows_[0];
        Horizontal(RowPtr(src_, row), slot);
        slot.row = row;
        return slot;
    }

    // H of one column, four lanes (the fourth never stored at 24 bits).
    __m128i H(const uint8_t* in, int32_t i) const
    {
        const __m128i v = _mm_unpacklo_epi8(Load8(in + table_[i].left), _mm_setzero_si128());
        // [left | right] 16-bit channels to (left, right) pairs per channel.
        const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 2 * kBytes));
        return _mm_madd_epi16(pairs, Load16(weights_ + 4 * i));
    }

    void Horizontal(const uint8_t* in, HalfRows& to) const
    {
        const __m128i mask = _mm_set1_epi32(kLowMask);
        int32_t i = 0;
        for (; i + 2 <= simdColumns_; i += 2) {
            const __m128i h0 = H(in, i), h1 = H(in, i + 1);
            const __m128i hi = _mm_packs_epi32(_mm_srli_epi32(h0, kBilinearWeightBits), _mm_srli_epi32(h1, kBilinearWeightBits));
            const __m128i lo = _mm_packs_epi32(_mm_and_si128(h0, mask), _mm_and_si128(h1, mask));
            Store2(to.hi + i * kBytes, hi);
            Store2(to.lo + i * kBytes, lo);
        }
        for (; i < columns_; ++i) BilinearScalarHalves<kBytes>(table_[i], in, to.hi + i * kBytes, to.lo + i * kBytes);
    }
    // Two columns' four values each; at 24 bits each column's fourth value is overwritten by the
    // next column (or lands in the spare block).
    static void Store2(int16_t* at, __m128i v)
    {
        if constexpr (kBytes == 4) {
            Store16(at, v);
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(at), v);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 3), _mm_unpackhi_epi64(v, v));
        }
    }

    // `bytes` (16, or the row's tail) output channels from value k on, for each row of the group.
    static void BlendBlock(const HalfRows& upper, const HalfRows& lower, const __m128i* w, uint8_t* const* out,
                           int32_t count, int32_t k, int32_t bytes)
    {
        const __m128i hiA = Load16(upper.hi + k), hiB = Load16(lower.hi + k);
        const __m128i loA = Load16(upper.lo + k), loB = Load16(lower.lo + k);
        const __m128i hiC = Load16(upper.hi + k + 8), hiD = Load16(lower.hi + k + 8);
        const __m128i loC = Load16(upper.lo + k + 8), loD = Load16(lower.lo + k + 8);
        const __m128i hi0 = _mm_unpacklo_epi16(hiA, hiB), hi1 = _mm_unpackhi_epi16(hiA, hiB);
        const __m128i lo0 = _mm_unpacklo_epi16(loA, loB), lo1 = _mm_unpackhi_epi16(loA, loB);
        const __m128i hi2 = _mm_unpacklo_epi16(hiC, hiD), hi3 = _mm_unpackhi_epi16(hiC, hiD);
        const __m128i lo2 = _mm_unpacklo_epi16(loC, loD), lo3 = _mm_unpackhi_epi16(loC, loD);
        for (int32_t g = 0; g < count; ++g) {
            const __m128i a = _mm_packs_epi32(SecondPass(hi0, lo0, w[g]), SecondPass(hi1, lo1, w[g]));
            const __m128i b = _mm_packs_epi32(SecondPass(hi2, lo2, w[g]), SecondPass(hi3, lo3, w[g]));
            if (bytes == 16) Store16(out[g] + k, _mm_packus_epi16(a, b));
            else PutTail(out[g] + k, _mm_packus_epi16(a, b), bytes);
        }
    }
    static void PutTail(uint8_t* out, __m128i v, int32_t count)
    {
        alignas(16) uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), v);
        std::memcpy(out, bytes, size_t(count));
    }

    const DibInfo& src_;
    const DibInfo& out_;
    const BilinearColumn* table_;
    int32_t columns_;
    int32_t values_;        // output bytes of one row
    int32_t simdColumns_;   // leading columns whose loads stay inside the row
    int32_t* weights_ = nullptr;
    HalfRows rows_[2]{};
};

}  // namespace

bool BilinearStretch24Sse2(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearRowsSimd<BilinearSse2<3>>(s, d, p, o, cb);
}
bool BilinearStretch32Sse2(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearRowsSimd<BilinearSse2<4>>(s, d, p, o, cb);
}

}  // namespace wx

#endif
