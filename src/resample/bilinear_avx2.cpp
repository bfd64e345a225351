// bilinear_avx2.cpp: the 24- and 32-bit bilinear kernels with AVX2 (posix x86-64 only, chosen at
// run time), byte for byte the results of BilinearStretchForm<Form24> and <Form32>.
//
// The passes are those of bilinear_sse2.cpp, two columns (or 16 channels) per register. Reducing
// rows multiply the 18-bit first-pass values by the 10-bit column weights with vpmulld in 32-bit
// lanes, (1024 - fx) V(left) + fx V(right) < 2^28; enlarging rows keep the hi and lo halves.
//
// Only the functions marked WX_AVX2 use AVX2; every one of them has internal linkage, so no
// inline function shared with other files is ever compiled for AVX2.
#include "resample/bilinear_kernels.h"

#if WX_BILINEAR_AVX2

#include <immintrin.h>

#include <cstring>

#include "resample/bilinear_simd.h"

#define WX_AVX2 __attribute__((target("avx2")))

namespace wx {

namespace {

constexpr int32_t kLowMask = kBilinearOne - 1;

WX_AVX2 inline __m256i WeightPair(int32_t f)
{
    return _mm256_set1_epi32(int32_t(uint32_t(kBilinearOne - f) | (uint32_t(f) << 16)));
}
WX_AVX2 inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
WX_AVX2 inline __m256i Load32(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
WX_AVX2 inline void Store32(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
WX_AVX2 inline void Store16(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
WX_AVX2 inline __m256i Join(__m128i low, __m128i high) { return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1); }

// (1024 (w . hiPairs) + (w . loPairs)) >> 20 in each 32-bit lane.
WX_AVX2 inline __m256i SecondPass(__m256i hiPairs, __m256i loPairs, __m256i w)
{
    const __m256i s = _mm256_add_epi32(_mm256_slli_epi32(_mm256_madd_epi16(hiPairs, w), kBilinearWeightBits),
                                       _mm256_madd_epi16(loPairs, w));
    return _mm256_srli_epi32(s, kBilinearShift);
}

// The 8 bytes at a pixel and its right neighbour as [left pixel | right pixel], 4 bytes each.
template <int kBytes>
WX_AVX2 inline __m128i LeftRight(const uint8_t* p)
{
    const __m128i v = Load8(p);
    if constexpr (kBytes == 4) return v;
    else return _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
}

// Per 128-bit lane: four 4-byte pixels to their 12 bytes of blue, green and red.
WX_AVX2 inline __m256i DropFourthBytes(__m256i v)
{
    const __m256i order = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,   //
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(v, order);
}
// Per 128-bit lane: two columns of four 16-bit values to six values.
WX_AVX2 inline __m256i DropFourthWords(__m256i v)
{
    const __m256i order = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1,   //
                                           0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(v, order);
}

template <int kBytes>
class BilinearAvx2 {
public:
    static_assert(kBytes == 3 || kBytes == 4);

    BilinearAvx2(const DibInfo& src, const DibInfo& out, const BilinearColumn* table, int32_t columns)
        : src_(src), out_(out), table_(table), columns_(columns), values_(columns * kBytes)
    {
        // As in the SSE2 kernel: the leading columns whose 8-byte loads stay inside the row, each
        // with right = left + kBytes.
        simdColumns_ = columns;
        while (simdColumns_ > 0 && table_[simdColumns_ - 1].left + 8 > src.stride) --simdColumns_;
    }

    // A weight pair per column (four copies), then (enlarging) the halves of two source rows,
    // each padded to whole 32-value blocks with a spare block.
    size_t ScratchInts(bool enlarging) const
    {
        return size_t(columns_) * 4 + (enlarging ? Padded() * 2 : 0);
    }
    void SetScratch(int32_t* scratch, bool enlarging)
    {
        weights_ = scratch;
        for (int32_t i = 0; i < columns_; ++i)
            for (int k = 0; k < 4; ++k)
                weights_[4 * i + k] = int32_t(uint32_t(kBilinearOne - table_[i].fx) | (uint32_t(table_[i].fx) << 16));
        if (!enlarging) return;
        auto* halves = reinterpret_cast<int16_t*>(scratch + size_t(columns_) * 4);
        const size_t n = Padded();
        rows_[0] = {halves, halves + n, -1};
        rows_[1] = {halves + 2 * n, halves + 3 * n, -1};
    }

    WX_AVX2 void DirectRow(const BilinearRow& r, const BilinearRow& next, int32_t j) const
    {
        const uint8_t* upper = RowPtr(src_, r.upper);
        const uint8_t* lower = RowPtr(src_, r.lower);
        const uint8_t* nextUpper = RowPtr(src_, next.upper);
        const uint8_t* nextLower = RowPtr(src_, next.lower);
        uint8_t* out = RowPtr(out_, j);
        const __m256i w = WeightPair(r.fy);
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        int32_t i = 0;
        // Eight columns a step; at 24 bits the step writes 4 bytes into the two columns after it,
        // which come later, so it needs them.
        const int32_t room = kBytes == 4 ? 0 : 2;
        for (; i + 8 <= simdColumns_ && i + 8 + room <= columns_; i += 8) {
            // The cache lines of the next output row's source rows under these columns.
            for (int32_t at = table_[i].left & ~63, last = table_[i + 7].left + 7; at <= last; at += 64) {
                _mm_prefetch(reinterpret_cast<const char*>(nextUpper + at), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(nextLower + at), _MM_HINT_T0);
            }
            const __m256i a = _mm256_packs_epi32(Direct2(upper, lower, w, i), Direct2(upper, lower, w, i + 2));
            const __m256i b = _mm256_packs_epi32(Direct2(upper, lower, w, i + 4), Direct2(upper, lower, w, i + 6));
            // Bytes of columns [0 2 4 6 | 1 3 5 7] put in order.
            const __m256i v = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order);
            if constexpr (kBytes == 4) {
                Store32(out + 4 * i, v);
            } else {
                const __m256i packed = DropFourthBytes(v);
                Store16(out + 3 * i, _mm256_castsi256_si128(packed));
                Store16(out + 3 * i + 12, _mm256_extracti128_si256(packed, 1));
            }
        }
        for (; i < columns_; ++i) BilinearScalarPixel<kBytes>(table_[i], upper, lower, r.fy, out + i * kBytes);
    }

    WX_AVX2 void BlendRows(const BilinearRow* rows, int32_t j, int32_t count)
    {
        const HalfRows& upper = Fetch(rows[0].upper, rows[0].lower);
        const HalfRows& lower = Fetch(rows[0].lower, upper.row);
        __m256i w[kGroup];
        uint8_t* out[kGroup];
        for (int32_t g = 0; g < count; ++g) w[g] = WeightPair(rows[g].fy), out[g] = RowPtr(out_, j + g);
        int32_t k = 0;
        for (; values_ - k >= 32; k += 32) BlendBlock(upper, lower, w, out, count, k, 32);
        if (k < values_) BlendBlock(upper, lower, w, out, count, k, values_ - k);
    }

    WX_AVX2 void CopyRow(int32_t sourceRow, int32_t j)
    {
        const HalfRows& from = Fetch(sourceRow, -1);
        uint8_t* out = RowPtr(out_, j);
        int32_t k = 0;
        for (; values_ - k >= 32; k += 32) Put(out + k, Hi32(from, k), 32);
        if (k < values_) Put(out + k, Hi32(from, k), values_ - k);
    }

private:
    struct HalfRows {
        int16_t* hi;
        int16_t* lo;
        int32_t row;   // the source row held, or -1
    };

    size_t Padded() const { return (size_t(values_) + 31) / 32 * 32 + 32; }

    // hi of 32 channels from value k on, as bytes in order.
    WX_AVX2 static __m256i Hi32(const HalfRows& from, int32_t k)
    {
        return _mm256_permute4x64_epi64(_mm256_packus_epi16(Load32(from.hi + k), Load32(from.hi + k + 16)), 0xD8);
    }

    // Columns i and i + 1 of a reducing row: [column i | column i + 1], four 32-bit lanes each.
    WX_AVX2 __m256i Direct2(const uint8_t* upper, const uint8_t* lower, __m256i w, int32_t i) const
    {
        const __m256i zero = _mm256_setzero_si256(), low16 = _mm256_set1_epi32(0xFFFF);
        const int32_t left0 = table_[i].left, left1 = table_[i + 1].left;
        const __m256i up = Join(LeftRight<kBytes>(upper + left0), LeftRight<kBytes>(upper + left1));
        const __m256i down = Join(LeftRight<kBytes>(lower + left0), LeftRight<kBytes>(lower + left1));
        const __m256i pairs = _mm256_unpacklo_epi8(up, down);
        const __m256i vLeft = _mm256_madd_epi16(_mm256_unpacklo_epi8(pairs, zero), w);
        const __m256i vRight = _mm256_madd_epi16(_mm256_unpackhi_epi8(pairs, zero), w);
        const __m256i fx = Load32(weights_ + 4 * i);   // (1024 - fx) | fx << 16
        const __m256i s = _mm256_add_epi32(_mm256_mullo_epi32(vLeft, _mm256_and_si256(fx, low16)),
                                           _mm256_mullo_epi32(vRight, _mm256_srli_epi32(fx, 16)));
        return _mm256_srli_epi32(s, kBilinearShift);
    }

    const HalfRows& Fetch(int32_t row, int32_t keep)
    {
        for (HalfRows& slot : rows_)
            if (slot.row == row) return slot;
        HalfRows& slot = keep >= 0 && rows_[0].row == keep ? rows_[1] : rows_[0];
        Horizontal(RowPtr(src_, row), slot);
        slot.row = row;
        return slot;
    }

    // H of columns i and i + 1: [column i | column i + 1], four lanes each.
    WX_AVX2 __m256i H2(const uint8_t* in, int32_t i) const
    {
        const __m256i v = _mm256_unpacklo_epi8(Join(Load8(in + table_[i].left), Load8(in + table_[i + 1].left)),
                                               _mm256_setzero_si256());
        const __m256i pairs = _mm256_unpacklo_epi16(v, _mm256_srli_si256(v, 2 * kBytes));
        return _mm256_madd_epi16(pairs, Load32(weights_ + 4 * i));
    }

    WX_AVX2 void Horizontal(const uint8_t* in, HalfRows& to) const
    {
        const __m256i mask = _mm256_set1_epi32(kLowMask);
        int32_t i = 0;
        for (; i + 4 <= simdColumns_; i += 4) {
            const __m256i h01 = H2(in, i), h23 = H2(in, i + 2);
            // packs gives columns [0 2 | 1 3]; the permute puts them in order.
            const __m256i hi = _mm256_permute4x64_epi64(
                _mm256_packs_epi32(_mm256_srli_epi32(h01, kBilinearWeightBits), _mm256_srli_epi32(h23, kBilinearWeightBits)), 0xD8);
            const __m256i lo = _mm256_permute4x64_epi64(
                _mm256_packs_epi32(_mm256_and_si256(h01, mask), _mm256_and_si256(h23, mask)), 0xD8);
            Store4Columns(to.hi + i * kBytes, hi);
            Store4Columns(to.lo + i * kBytes, lo);
        }
        for (; i < columns_; ++i) BilinearScalarHalves<kBytes>(table_[i], in, to.hi + i * kBytes, to.lo + i * kBytes);
    }
    // Four columns of four values; at 24 bits the fourth of each is dropped, and the 16-byte
    // stores reach 2 values past the columns, into what the next columns (or the spare) hold.
    WX_AVX2 static void Store4Columns(int16_t* at, __m256i v)
    {
        if constexpr (kBytes == 4) {
            Store32(at, v);
        } else {
            const __m256i packed = DropFourthWords(v);
            Store16(at, _mm256_castsi256_si128(packed));
            Store16(at + 6, _mm256_extracti128_si256(packed, 1));
        }
    }

    WX_AVX2 static void BlendBlock(const HalfRows& upper, const HalfRows& lower, const __m256i* w, uint8_t* const* out,
                                   int32_t count, int32_t k, int32_t bytes)
    {
        const __m256i hiA = Load32(upper.hi + k), hiB = Load32(lower.hi + k);
        const __m256i loA = Load32(upper.lo + k), loB = Load32(lower.lo + k);
        const __m256i hiC = Load32(upper.hi + k + 16), hiD = Load32(lower.hi + k + 16);
        const __m256i loC = Load32(upper.lo + k + 16), loD = Load32(lower.lo + k + 16);
        const __m256i hi0 = _mm256_unpacklo_epi16(hiA, hiB), hi1 = _mm256_unpackhi_epi16(hiA, hiB);
        const __m256i lo0 = _mm256_unpacklo_epi16(loA, loB), lo1 = _mm256_unpackhi_epi16(loA, loB);
        const __m256i hi2 = _mm256_unpacklo_epi16(hiC, hiD), hi3 = _mm256_unpackhi_epi16(hiC, hiD);
        const __m256i lo2 = _mm256_unpacklo_epi16(loC, loD), lo3 = _mm256_unpackhi_epi16(loC, loD);
        for (int32_t g = 0; g < count; ++g) {
            // Each packs gives 16 values in order; packus interleaves their lanes, the permute
            // restores the order.
            const __m256i a = _mm256_packs_epi32(SecondPass(hi0, lo0, w[g]), SecondPass(hi1, lo1, w[g]));
            const __m256i b = _mm256_packs_epi32(SecondPass(hi2, lo2, w[g]), SecondPass(hi3, lo3, w[g]));
            Put(out[g] + k, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8), bytes);
        }
    }
    WX_AVX2 static void Put(uint8_t* out, __m256i v, int32_t count)
    {
        if (count >= 32) {
            Store32(out, v);
            return;
        }
        alignas(32) uint8_t bytes[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), v);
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

bool CpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

bool BilinearStretch24Avx2(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearRowsSimd<BilinearAvx2<3>>(s, d, p, o, cb);
}
bool BilinearStretch32Avx2(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearRowsSimd<BilinearAvx2<4>>(s, d, p, o, cb);
}

}  // namespace wx

#endif
