// area_average_sse2.cpp: SSE2 rows of the area-average byte forms (24 and 32 bits, 8-bit grey
// levels), whose channels are the pixel's bytes.
//
// Each output row first weights the source rows of its row span into one 32-bit sum per source
// byte (sum of wy * byte), then weights those along each column span (sum of wx * that) and
// divides by the weight sum totalX * totalY. These are the template path's integer sums formed
// in another order; every partial sum is at most the final one, which the weight precision keeps
// under 2^32, so the quotients and the bytes are the same.
#include "resample/area_average.h"

#include <algorithm>
#include <cstring>

#include "dib/rect.h"
#include "dib/worker_frame.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/sse2.h"

namespace wx {

#if defined(__SSE2__)

namespace {

using namespace sse2;

// Up to kGroupRows source rows at a time, in pairs.
constexpr int kGroupRows = 8;

// sums[k] (+)= sum over the group of weight[r] * rows[r][k], k < bytes; an odd row is paired with
// itself at weight 0. pmaddwd on (a, b) byte pairs widened to 16 bits: a weight is at most 127 and
// a byte 255, so each signed 16-bit product is exact and each pair sum under 2^16.
void WeightRows(const uint8_t* const* rows, const uint32_t* weights, int count, uint32_t* sums, int32_t bytes,
                bool add)
{
    const int pairs = (count + 1) / 2;
    __m128i pairWeights[kGroupRows / 2];
    const uint8_t* second[kGroupRows / 2];
    for (int q = 0; q < pairs; ++q) {
        const bool whole = 2 * q + 1 < count;
        second[q] = whole ? rows[2 * q + 1] : rows[2 * q];
        const uint32_t wb = whole ? weights[2 * q + 1] : 0;
        pairWeights[q] = _mm_set1_epi32(int32_t(weights[2 * q] | (wb << 16)));   // (wa, wb) in each lane
    }
    const __m128i zero = _mm_setzero_si128();
    int32_t k = 0;
    for (; k + 16 <= bytes; k += 16) {
        __m128i acc[4];
        for (int lane = 0; lane < 4; ++lane) acc[lane] = add ? Load16(sums + k + 4 * lane) : zero;
        for (int q = 0; q < pairs; ++q) {
            const __m128i ra = Load16(rows[2 * q] + k);
            const __m128i rb = Load16(second[q] + k);
            const __m128i low = _mm_unpacklo_epi8(ra, rb);   // a0 b0 a1 b1 ... a7 b7
            const __m128i high = _mm_unpackhi_epi8(ra, rb);
            acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), pairWeights[q]));
            acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), pairWeights[q]));
            acc[2] = _mm_add_epi32(acc[2], _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), pairWeights[q]));
            acc[3] = _mm_add_epi32(acc[3], _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), pairWeights[q]));
        }
        for (int lane = 0; lane < 4; ++lane)
            Store16(sums + k + 4 * lane, acc[lane]);
    }
    for (; k < bytes; ++k) {
        uint32_t sum = add ? sums[k] : 0;
        for (int r = 0; r < count; ++r) sum += weights[r] * rows[r][k];
        sums[k] = sum;
    }
}

inline uint32_t SpanWeight(const AreaSpan& span, int32_t at, uint32_t full)
{
    return at == span.first ? span.firstWeight : at == span.last ? span.lastWeight : full;
}

// Division by d as (n * m) >> shift, m = ceil(2^shift / d) < 2^32, for every n <= limit < 2^32.
// With e = m * d - 2^shift (0 <= e < d) and n = q d + r: n m / 2^shift = q + (r + n e / 2^shift) / d,
// so the quotient is exactly q whenever limit * e < 2^shift (then r + n e / 2^shift < r + 1 <= d).
// `exact` records that test; where it fails the caller divides.
struct Reciprocal {
    uint32_t factor;
    int32_t shift;
    bool exact;
};

Reciprocal MakeReciprocal(uint32_t d, uint64_t limit)   // d >= 1
{
    // The largest shift that keeps m under 2^32: 32 + floor(log2 d), one less for a power of two.
    int32_t log2 = 31;
    while ((d >> log2) == 0) --log2;
    const int32_t shift = (d & (d - 1)) == 0 ? 31 + log2 : 32 + log2;
    const uint64_t power = uint64_t(1) << shift;
    const uint64_t factor = (power - 1) / d + 1;
    const uint64_t excess = factor * d - power;   // factor, d < 2^32: no wrap
    return {uint32_t(factor), shift, factor <= 0xFFFFFFFFu && limit <= 0xFFFFFFFFu && limit * excess < power};
}

// A divisor's reciprocal as pmuludq and psrlq operands.
struct VectorReciprocal {
    __m128i factor;   // m in every lane (pmuludq reads lanes 0 and 2)
    __m128i shift;
};
inline VectorReciprocal Vector(const Reciprocal& r)
{
    return {_mm_set1_epi32(int32_t(r.factor)), _mm_cvtsi32_si128(r.shift)};
}

// (n * factor) >> shift in each 32-bit lane, the results under 2^32.
inline __m128i MulShift(__m128i n, const VectorReciprocal& r)
{
    const __m128i even = _mm_srl_epi64(_mm_mul_epu32(n, r.factor), r.shift);                       // lanes 0, 2
    const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), r.factor), r.shift);    // lanes 1, 3
    return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// What the horizontal pass needs of a column span, gathered once per call.
struct ColumnPass {
    int32_t offset;   // of the span's first byte sum
    int32_t inner;    // pixels strictly between first and last; -1 when first == last
    int32_t kind;     // index of the span's total among the call's distinct totals
    // The weights in every 16-bit lane, for Weigh; plain arrays, read unaligned, as the heap
    // of the 32-bit DLL aligns blocks to 8 bytes only.
    uint16_t firstWeight[8], lastWeight[8];
};

// Column totals take few values (two for b = 7: 127 a + c and one less, for a step of 128 a + c),
// so each row needs a reciprocal of totalX * totalY for only these few; a call with more
// distinct totals divides.
constexpr int kTotalKinds = 4;

// v * w in each 32-bit lane, w < 2^16 given in every 16-bit lane: the low and high halves of the
// 16-bit products, the high ones moved up 16 bits. Exact modulo 2^32; no product here passes 2^32 - 1.
inline __m128i Weigh(__m128i v, __m128i w16)
{
    return _mm_add_epi32(_mm_mullo_epi16(v, w16), _mm_slli_epi32(_mm_mulhi_epu16(v, w16), 16));
}

template <int kBytes>
bool Rows(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out, ProgressCallback progress,
          const Steps& steps, const AreaWeights& weights, const AreaSpan* columns)
{
    const int32_t cols = RectWidth(part), rows = RectHeight(part);
    const uint32_t full = weights.full;
    // A sum per source byte that the part's columns cover, plus one lane that the 4-lane loads of
    // the last 24-bit pixel read past its three.
    const int32_t firstByte = columns[0].first * kBytes;
    const int32_t bytes = (columns[cols - 1].last + 1) * kBytes - firstByte;
    auto byteSums = NewArray<uint32_t>(size_t(bytes) + 4);
    auto columnPasses = NewArray<ColumnPass>(size_t(cols));
    if (!byteSums || !columnPasses) return frame::Fail<bool>(Err::OutOfMemory);
    uint32_t* sums = byteSums.get();
    ColumnPass* passes = columnPasses.get();

    uint32_t totals[kTotalKinds];
    int kinds = 0;
    bool fewKinds = true;
    for (int32_t i = 0; i < cols; ++i) {
        const AreaSpan& span = columns[i];
        int kind = 0;
        while (kind < kinds && totals[kind] != span.total) ++kind;
        if (kind == kinds) {
            if (kinds < kTotalKinds)
                totals[kinds++] = span.total;
            else
                fewKinds = false, kind = 0;
        }
        ColumnPass& pass = passes[i];
        pass.offset = span.first * kBytes - firstByte;
        pass.inner = span.last - span.first - 1;
        pass.kind = kind;
        std::fill(pass.firstWeight, pass.firstWeight + 8, uint16_t(span.firstWeight));
        std::fill(pass.lastWeight, pass.lastWeight + 8, uint16_t(span.lastWeight));
    }
    const __m128i fullWeight = _mm_set1_epi16(int16_t(full));

    const int64_t top = int64_t(part.top) - dest.top;
    for (int32_t j = 0; j < rows; ++j) {
        const AreaSpan rowSpan = MakeAreaSpan((top + j) * steps.y, steps.y, weights);
        for (int32_t y = rowSpan.first; y <= rowSpan.last; y += kGroupRows) {
            const uint8_t* group[kGroupRows];
            uint32_t groupWeights[kGroupRows];
            const int count = int(std::min<int64_t>(kGroupRows, int64_t(rowSpan.last) - y + 1));
            for (int r = 0; r < count; ++r) {
                group[r] = RowPtr(src, y + r) + firstByte;
                groupWeights[r] = SpanWeight(rowSpan, y + r, full);
            }
            WeightRows(group, groupWeights, count, sums, bytes, y != rowSpan.first);
        }

        // A channel S is at most 255 * d, d = totalX * totalY its weight sum.
        VectorReciprocal byKind[kTotalKinds];
        bool multiply = fewKinds;
        for (int kind = 0; kind < kinds && multiply; ++kind) {
            const uint32_t d = totals[kind] * rowSpan.total;
            const Reciprocal r = MakeReciprocal(d, 255 * uint64_t(d));
            byKind[kind] = Vector(r);
            multiply = r.exact;
        }
        uint8_t* pixel = RowPtr(out, j);
        for (int32_t i = 0; i < cols; ++i, pixel += kBytes) {
            const AreaSpan& span = columns[i];
            const ColumnPass& pass = passes[i];
            const uint32_t* at = sums + pass.offset;
            if constexpr (kBytes == 1) {
                uint32_t sum = span.firstWeight * at[0];
                if (pass.inner >= 0) {
                    uint32_t inner = 0;
                    for (int32_t x = 1; x <= pass.inner; ++x) inner += at[x];
                    sum += full * inner + span.lastWeight * at[pass.inner + 1];
                }
                pixel[0] = uint8_t(sum / (span.total * rowSpan.total));
            } else {
                __m128i sum = Weigh(Load16(at), Load16(pass.firstWeight));
                if (pass.inner >= 0) {
                    __m128i inner = _mm_setzero_si128();
                    const uint32_t* x = at + kBytes;
                    for (int32_t k = 0; k < pass.inner; ++k, x += kBytes) inner = _mm_add_epi32(inner, Load16(x));
                    sum = _mm_add_epi32(sum, Weigh(inner, fullWeight));
                    sum = _mm_add_epi32(sum, Weigh(Load16(x), Load16(pass.lastWeight)));
                }
                if (multiply) {
                    const __m128i means = MulShift(sum, byKind[pass.kind]);
                    // Means are at most 255; the fourth lane of a 24-bit pixel is not stored.
                    const __m128i words = _mm_packs_epi32(means, means);
                    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
                    std::memcpy(pixel, &packed, kBytes);
                } else {
                    const uint32_t total = span.total * rowSpan.total;   // at most n * n * F * F
                    alignas(16) uint32_t lanes[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
                    for (int c = 0; c < kBytes; ++c) pixel[c] = uint8_t(lanes[c] / total);
                }
            }
        }
        if (!ReportRow(progress, j, rows)) return false;
    }
    return true;
}

}  // namespace

bool HaveAreaRowsSse2() { return true; }

bool ReduceAreaRowsSse2(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                        ProgressCallback progress, const Steps& steps, const AreaWeights& weights,
                        const AreaSpan* columns)
{
    switch (src.bitCount) {
    case 8: return Rows<1>(src, dest, part, out, progress, steps, weights, columns);
    case 24: return Rows<3>(src, dest, part, out, progress, steps, weights, columns);
    case 32: return Rows<4>(src, dest, part, out, progress, steps, weights, columns);
    default: return frame::Fail<bool>(Err::BadArgument);
    }
}

#else  // no SSE2: the template path does all

bool HaveAreaRowsSse2() { return false; }

bool ReduceAreaRowsSse2(const DibInfo&, const RECT&, const RECT&, const DibInfo&, ProgressCallback, const Steps&,
                        const AreaWeights&, const AreaSpan*)
{
    return frame::Fail<bool>(Err::BadArgument);
}

#endif

}  // namespace wx
