// blur_sse2.cpp: the 24-bit tent and box blur rows with SSE2, byte for byte the portable rows.
//
// The records are flat arrays over the span's bytes (blue, green, red of each column in turn), so
// moving them down a row is one pass of 16-byte steps. The horizontal sums slide one pixel at a
// time in four 32-bit lanes (blue, green, red and a lane nobody reads) into a row of sums, which a
// second pass divides sixteen values a step over each run of pixels with one divisor (all of the
// row but the pixels within r of the image's left and right edges), a chunk of the row at a time.
// Each mean is the quotient of exact integers (floats serve small divisors, see DivideRunFloat): floor(S / n) for 0 <= S <= 256 n and 0 < n < 2^31 equals the truncation of
// S times 1/n raised by 2^-40 of itself, in doubles: the raise lifts an exact quotient q above q
// by more than every rounding error (each below 2^-52 relative), and keeps any other quotient,
// at least 1/n below the next integer, below it (q + 1 <= 257 and 257 x 2^-40 < 1/n).
#include "effects/filters/blur_sse2.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "effects/effect_frame.h"
#include "frame/alloc.h"
#include "frame/sse2.h"

namespace wx::effects {
namespace {

using sse2::Load16;

// v as a finished value: the compiler may not fold its terms back into a running sum (which would
// lengthen the sum's chain of dependent additions from one to two a pixel).
inline __m128i Finished(__m128i v)
{
    __asm__("" : "+x"(v));
    return v;
}

// 1/n raised by 2^-40 of itself (see the top of the file).
double RaisedInverse(int64_t n) { return 1.0 / double(n) * (1.0 + 0x1p-40); }

// The columns of the records: max(left - r, 0) .. min(width - 1, right + r).
struct Span {
    Span(const DibInfo& src, const RECT& work, int32_t r)
        : first(std::max<int32_t>(work.left - r, 0)), last(int32_t(std::min<int64_t>(src.width - 1, int64_t(work.right) + r))),
          count(last - first + 1), bytes(size_t(count) * 3)
    {
    }
    int32_t first, last, count;
    size_t bytes;
};

// Sums kept as doubles in two lanes each: (blue, green) and (red, unused).
struct Sums2 {
    __m128d low, high;
};
inline Sums2 ToDoubles(__m128i v) { return {_mm_cvtepi32_pd(v), _mm_cvtepi32_pd(_mm_srli_si128(v, 8))}; }

// The output pixel floor(sum / n) per channel; the last pixel of a row is written byte by byte,
// so that neither the row's padding nor the next row is touched.
inline void StoreMean(uint8_t* out, const Sums2& s, __m128d inverse, bool last)
{
    const __m128i q = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(s.low, inverse)),
                                         _mm_cvttpd_epi32(_mm_mul_pd(s.high, inverse)));
    const __m128i words = _mm_packs_epi32(q, q);
    const auto bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    if (!last) {
        std::memcpy(out, &bytes, 4);
    } else {
        out[0] = uint8_t(bytes), out[1] = uint8_t(bytes >> 8), out[2] = uint8_t(bytes >> 16);
    }
}

// The same in floats for divisors up to kMaxFloatDivisor: sums up to 255 x 15000 are exact
// floats, the inverse raised by 2^-23 + 2^-26 of itself and two float roundings (2^-24 each)
// leave an exact quotient above itself, and a raise of at most 256 x 2.13 x 2^-23 (below 1/15420)
// keeps any other below the next integer.
constexpr int64_t kMaxFloatDivisor = 15000;
inline float RaisedInverseFloat(int64_t n) { return float(1.0 / double(n) * (1.0 + 0x1p-23 + 0x1p-26)); }

void DivideRunFloat(const int32_t* sums, size_t n, int64_t divisor, uint8_t* out)
{
    const float raised = RaisedInverseFloat(divisor);
    const __m128 inverse = _mm_set1_ps(raised);
    const auto quotients = [&](const int32_t* p) { return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(Load16(p)), inverse)); };
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i a = _mm_packs_epi32(quotients(sums + k), quotients(sums + k + 4));
        const __m128i b = _mm_packs_epi32(quotients(sums + k + 8), quotients(sums + k + 12));
        sse2::Store16(out + k, _mm_packus_epi16(a, b));
    }
    for (; k < n; ++k) out[k] = uint8_t(int32_t(float(sums[k]) * raised));
}

// The runs of output columns whose window has one weight sum: across the interior one run; within
// r of an image edge a run per column.
struct ColumnRun {
    int32_t begin, end;   // output columns begin .. end - 1
    int64_t weights;
};
template <class Weights>
int32_t FindRuns(int32_t width, Weights weightOf, ColumnRun* runs)
{
    int32_t count = 0;
    for (int32_t j = 0; j < width; ++j) {
        const int64_t w = weightOf(j);
        if (count > 0 && runs[count - 1].weights == w) ++runs[count - 1].end;
        else runs[count++] = {j, j + 1, w};
    }
    return count;
}

}  // namespace

// Sixteen values a step, the rest one by one.
void DivideRun(const int32_t* sums, size_t n, int64_t divisor, uint8_t* out)
{
    if (divisor <= kMaxFloatDivisor) return DivideRunFloat(sums, n, divisor, out);
    const double raised = RaisedInverse(divisor);
    const __m128d inverse = _mm_set1_pd(raised);
    const auto quotients = [&](const int32_t* p) {
        const __m128i v = Load16(p);
        const __m128d low = _mm_mul_pd(_mm_cvtepi32_pd(v), inverse);
        const __m128d high = _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(v, 8)), inverse);
        return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    };
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i a = _mm_packs_epi32(quotients(sums + k), quotients(sums + k + 4));
        const __m128i b = _mm_packs_epi32(quotients(sums + k + 8), quotients(sums + k + 12));
        sse2::Store16(out + k, _mm_packus_epi16(a, b));
    }
    for (; k < n; ++k) out[k] = uint8_t(int32_t(double(sums[k]) * raised));
}

namespace {

// The sums of output columns j0 .. j1 - 1 divided run by run into the output row; `run` is the
// run that holds j0, moved on past the runs that end by j1.
void DivideColumns(const int32_t* sums, const ColumnRun*& run, int64_t rowWeights, int32_t j0, int32_t j1, uint8_t* out)
{
    while (j0 < j1) {
        const int32_t end = std::min(run->end, j1);
        const size_t at = 3 * size_t(j0);
        DivideRun(sums + at, 3 * size_t(end - j0), run->weights * rowWeights, out + at);
        j0 = end;
        if (end == run->end) ++run;
    }
}

// One output row in chunks of kChunk pixels, so that its sums, the records and the rows they are
// moved by stay in the first-level cache: slide(x0, x1) writes the row sums of source columns
// x0 .. x1 - 1 (sliding past each but the rectangle's last), they are divided, and then
// move(c0, c1) takes records c0 .. c1 - 1 one row down once no later pixel of the row reads them
// (record c is read last when the window leaves it, sliding from x = c + r). With `moveDown`
// false (the last output row) no record moves.
constexpr int32_t kChunk = 256;

template <class Slide, class Move>
void ChunkedRow(const RECT& work, int32_t r, int32_t first, int32_t last, const int32_t* sums, const ColumnRun* runs,
                int64_t rowWeights, uint8_t* out, bool moveDown, Slide slide, Move move)
{
    const ColumnRun* run = runs;
    int64_t moved = first;   // records first .. moved - 1 are in the next row's window
    for (int32_t x0 = work.left; x0 <= work.right;) {
        const auto x1 = int32_t(std::min<int64_t>(int64_t(x0) + kChunk, int64_t(work.right) + 1));
        slide(x0, x1);
        DivideColumns(sums, run, rowWeights, x0 - work.left, x1 - work.left, out);
        const int64_t done = std::min<int64_t>(int64_t(x1) - 1 - r, last);   // the last record read
        if (moveDown && done >= moved) move(int32_t(moved), int32_t(done + 1)), moved = done + 1;
        x0 = x1;
    }
    if (moveDown && moved <= last) move(int32_t(moved), last + 1);
}

// sums[k] += add[k] - sub[k] for k < n, 16-bit sums (each below 2^16).
void MoveBoxSums(uint16_t* sums, const uint8_t* add, const uint8_t* sub, size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i a = Load16(add + k), s = Load16(sub + k);
        uint16_t* v = sums + k;
        sse2::Store16(v, _mm_add_epi16(Load16(v), _mm_sub_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(s, zero))));
        sse2::Store16(v + 8, _mm_add_epi16(Load16(v + 8), _mm_sub_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(s, zero))));
    }
    for (; k < n; ++k) sums[k] = uint16_t(sums[k] + add[k] - sub[k]);
}

// The same with 32-bit sums.
void MoveBoxSums(int32_t* sums, const uint8_t* add, const uint8_t* sub, size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i a = Load16(add + k), s = Load16(sub + k);
        const __m128i d[2] = {_mm_sub_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(s, zero)),
                              _mm_sub_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(s, zero))};
        for (int h = 0; h < 2; ++h) {
            int32_t* v = sums + k + 8 * h;
            const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(d[h], d[h]), 16);
            const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(d[h], d[h]), 16);
            sse2::Store16(v, _mm_add_epi32(Load16(v), lo));
            sse2::Store16(v + 4, _mm_add_epi32(Load16(v + 4), hi));
        }
    }
    for (; k < n; ++k) sums[k] += int32_t(add[k]) - int32_t(sub[k]);
}

// The working arrays of one call, zeroed by NewArray: the records, with r + 1 records of zeros on
// each side of the span (the columns outside the image, so that a slide adds and takes away
// records without a test) and lanes to spare behind, for the unused lane of the last record's
// load; and a row of zeros that stands for the rows outside the image.
template <class Sum, class Half>
struct Arrays {
    bool Allocate(const Span& span, int32_t r, bool halves)
    {
        const size_t pad = 3 * (size_t(r) + 1), lanes = span.bytes + 2 * pad + 4;
        block = NewArray<Sum>(lanes);
        zeros = NewArray<uint8_t>(span.bytes);
        if (halves) upper = NewArray<Half>(span.bytes + 8), lower = NewArray<Half>(span.bytes + 8);
        if (!block || !zeros || (halves && (!upper || !lower))) return frame::Fail<bool>(Err::OutOfMemory);
        sums = block.get() + pad;
        first = span.first;
        return true;
    }
    // Four lanes of the record of source column c: blue, green, red and the next one's blue.
    __m128i Record(int64_t c) const { return Load(At(c)); }
    const Sum* At(int64_t c) const { return sums + 3 * (c - first); }
    static __m128i Load(const Sum* p)
    {
        if constexpr (sizeof(Sum) == 4) return Load16(p);
        else return _mm_unpacklo_epi16(sse2::Load8(p), _mm_setzero_si128());
    }

    Sum* sums = nullptr;   // the record of column `first`
    int32_t first = 0;
    std::unique_ptr<Sum[]> block;
    std::unique_ptr<uint8_t[]> zeros;
    std::unique_ptr<Half[]> upper, lower;
};

// The row's span of bytes, or the zeros for a row outside the image.
inline const uint8_t* SpanBytes(const DibInfo& src, const Span& span, int64_t y, const uint8_t* zeros)
{
    return y >= 0 && y < src.height ? RowPtr(src, int32_t(y)) + 3 * size_t(span.first) : zeros;
}

// ---- tent ---------------------------------------------------------------------------------------

// The tent's weight sum over an axis at position p of an image of `size`: sum of r + 1 - |d| over
// the positions p + d inside it.
int64_t TentWeights(int32_t p, int32_t r, int32_t size)
{
    int64_t w = 0;
    for (int32_t d = -r; d <= r; ++d)
        if (p + d >= 0 && p + d < size) w += r + 1 - (d < 0 ? -d : d);
    return w;
}

// One row down: sums += (lower + entering) - upper; upper += next - leaving; lower += entering -
// next. The halves are 16-bit (at most 255 x 201), the sums 32-bit (at most 255 x 201^2).
void MoveTentSums(int32_t* sums, uint16_t* upper, uint16_t* lower, const uint8_t* leaving, const uint8_t* entering,
                  const uint8_t* next, size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i a = _mm_unpacklo_epi8(sse2::Load8(leaving + k), zero);
        const __m128i b = _mm_unpacklo_epi8(sse2::Load8(entering + k), zero);
        const __m128i m = _mm_unpacklo_epi8(sse2::Load8(next + k), zero);
        const __m128i up = Load16(upper + k), low = Load16(lower + k);
        const __m128i grown = _mm_add_epi16(low, b);
        sse2::Store16(upper + k, _mm_sub_epi16(_mm_add_epi16(up, m), a));
        sse2::Store16(lower + k, _mm_sub_epi16(grown, m));
        int32_t* v = sums + k;
        const __m128i dLo = _mm_sub_epi32(_mm_unpacklo_epi16(grown, zero), _mm_unpacklo_epi16(up, zero));
        const __m128i dHi = _mm_sub_epi32(_mm_unpackhi_epi16(grown, zero), _mm_unpackhi_epi16(up, zero));
        sse2::Store16(v, _mm_add_epi32(Load16(v), dLo));
        sse2::Store16(v + 4, _mm_add_epi32(Load16(v + 4), dHi));
    }
    for (; k < n; ++k) {
        const int32_t grown = lower[k] + entering[k];
        sums[k] += grown - upper[k];
        upper[k] = uint16_t(upper[k] + next[k] - leaving[k]);
        lower[k] = uint16_t(grown - next[k]);
    }
}

}  // namespace

bool TentBlur24Sse2(const DibInfo& src, int32_t r, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    const Span span(src, work, r);
    Arrays<int32_t, uint16_t> a;
    if (!a.Allocate(span, r, true)) return false;
    const int32_t width = RectWidth(work);
    auto runs = NewArray<ColumnRun>(size_t(width));
    auto rowSums = NewArray<int32_t>(3 * size_t(width) + 4);
    if (!runs || !rowSums) return frame::Fail<bool>(Err::OutOfMemory);
    FindRuns(width, [&](int32_t j) { return TentWeights(work.left + j, r, src.width); }, runs.get());
    // Up to radius 52 every window sum, at most 255 x 53^4, is below 2^31: the row slides in
    // 32-bit lanes and is divided afterwards. Wider tents slide in doubles, exact below 2^53.
    const bool narrow = r <= 52;

    // The records of the first output row.
    for (int32_t d = std::max<int32_t>(-r, -work.top); d <= std::min<int32_t>(r, src.height - 1 - work.top); ++d) {
        const uint8_t* row = RowPtr(src, work.top + d) + 3 * size_t(span.first);
        const int32_t w = r + 1 - (d < 0 ? -d : d);
        uint16_t* half = d <= 0 ? a.upper.get() : a.lower.get();
        for (size_t k = 0; k < span.bytes; ++k) a.sums[k] += w * row[k], half[k] = uint16_t(half[k] + row[k]);
    }

    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const int32_t y = work.top + i;
        const int64_t rowWeights = TentWeights(y, r, src.height);
        uint8_t* to = RowPtr(out, i);

        // The first pixel's window acc, and the difference of its right half (records x + 1 ..
        // x + r) and left half (x - r .. x), each below 2^31.
        int64_t acc[3] = {}, halves[3] = {};
        const auto end = int32_t(std::min<int64_t>(int64_t(work.left) + r, src.width - 1));
        for (int32_t c = std::max<int32_t>(work.left - r, 0); c <= end; ++c) {
            const int32_t d = c - work.left;
            const int32_t* s = a.sums + 3 * size_t(c - span.first);
            for (int k = 0; k < 3; ++k) {
                acc[k] += int64_t(r + 1 - (d < 0 ? -d : d)) * s[k];
                halves[k] += d <= 0 ? -s[k] : s[k];
            }
        }
        __m128i difference = _mm_set_epi32(0, int32_t(halves[2]), int32_t(halves[1]), int32_t(halves[0]));
        // acc(x + 1) = acc(x) + (right - left) + record x + r + 1; then record x + r + 1 joins the
        // right half, record x + 1 moves from it to the left half and record x - r leaves that.
        // `add(step)` takes the step of acc; records outside the image are zeros.
        const auto slide = [&](int32_t x, auto add) {
            const __m128i entering = a.Record(int64_t(x) + r + 1), moving = a.Record(x + 1);
            const __m128i leaving = a.Record(int64_t(x) - r);
            add(_mm_add_epi32(difference, entering));
            difference = _mm_add_epi32(difference, _mm_sub_epi32(_mm_sub_epi32(entering, moving),
                                                                 _mm_sub_epi32(moving, leaving)));
        };

        const auto moveDown = [&](int32_t c0, int32_t c1) {
            const size_t at = 3 * size_t(c0 - span.first), n = 3 * size_t(c1 - c0);
            MoveTentSums(a.sums + at, a.upper.get() + at, a.lower.get() + at,
                         SpanBytes(src, span, int64_t(y) - r, a.zeros.get()) + at,
                         SpanBytes(src, span, int64_t(y) + r + 1, a.zeros.get()) + at,
                         SpanBytes(src, span, int64_t(y) + 1, a.zeros.get()) + at, n);
        };
        if (narrow) {
            __m128i total = _mm_set_epi32(0, int32_t(acc[2]), int32_t(acc[1]), int32_t(acc[0]));
            int32_t* row = rowSums.get();
            ChunkedRow(work, r, span.first, span.last, row, runs.get(), rowWeights, to, i + 1 < out.height,
                       [&](int32_t x0, int32_t x1) {
                           // The rectangle's last column needs no slide past it: the records
                           // behind the span are zeros, so one more does no harm.
                           int32_t* to = row + 3 * size_t(x0 - work.left);
                           const int32_t* entering = a.At(int64_t(x0) + r + 1);
                           const int32_t* moving = a.At(int64_t(x0) + 1);
                           const int32_t* leaving = a.At(int64_t(x0) - r);
                           for (int32_t n = x1 - x0; n > 0; --n, to += 3, entering += 3, moving += 3, leaving += 3) {
                               sse2::Store16(to, total);
                               const __m128i in = Load16(entering), mid = Load16(moving), out = Load16(leaving);
                               total = _mm_add_epi32(total, Finished(_mm_add_epi32(difference, in)));
                               difference = _mm_add_epi32(difference, Finished(_mm_sub_epi32(_mm_sub_epi32(in, mid), _mm_sub_epi32(mid, out))));
                           }
                       },
                       moveDown);
            return;
        }
        {
            Sums2 total{_mm_set_pd(double(acc[1]), double(acc[0])), _mm_set_pd(0.0, double(acc[2]))};
            const ColumnRun* run = runs.get();
            __m128d inverse = _mm_set1_pd(RaisedInverse(run->weights * rowWeights));
            for (int32_t x = work.left;; ++x) {
                const int32_t j = x - work.left;
                if (j == run->end) ++run, inverse = _mm_set1_pd(RaisedInverse(run->weights * rowWeights));
                const bool last = x == work.right;
                StoreMean(to + 3 * size_t(j), total, inverse, last);
                if (last) break;
                slide(x, [&](__m128i step) {
                    const Sums2 wide = ToDoubles(step);
                    total = {_mm_add_pd(total.low, wide.low), _mm_add_pd(total.high, wide.high)};
                });
            }
        }
        if (i + 1 < out.height) moveDown(span.first, span.last + 1);
    });
}

// ---- box ----------------------------------------------------------------------------------------

namespace {

// The box rows with records of `Sum` (16 bits where 255 times the window's height fits).
template <class Sum>
bool BoxRows(const DibInfo& src, int32_t r, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    const Span span(src, work, r);
    Arrays<Sum, uint8_t> a;
    if (!a.Allocate(span, r, false)) return false;
    const int32_t width = RectWidth(work);
    auto runs = NewArray<ColumnRun>(size_t(width));
    auto rowSums = NewArray<int32_t>(3 * size_t(width) + 4);
    if (!runs || !rowSums) return frame::Fail<bool>(Err::OutOfMemory);
    const auto countAt = [r](int32_t p, int32_t size) {
        return int32_t(std::min<int64_t>(int64_t(p) + r, size - 1) - std::max(p - r, 0) + 1);
    };
    FindRuns(width, [&](int32_t j) { return countAt(work.left + j, src.width); }, runs.get());

    for (int32_t d = std::max<int32_t>(-r, -work.top); d <= std::min<int32_t>(r, src.height - 1 - work.top); ++d)
        MoveBoxSums(a.sums, RowPtr(src, work.top + d) + 3 * size_t(span.first), a.zeros.get(), span.bytes);

    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const int32_t y = work.top + i;
        __m128i acc = _mm_setzero_si128();
        const auto end = int32_t(std::min<int64_t>(int64_t(work.left) + r, src.width - 1));
        for (int32_t c = std::max<int32_t>(work.left - r, 0); c <= end; ++c) acc = _mm_add_epi32(acc, a.Record(c));
        // Records outside the image are zeros: every step adds one record and takes one away.
        int32_t* row = rowSums.get();
        ChunkedRow(work, r, span.first, span.last, row, runs.get(), countAt(y, src.height), RowPtr(out, i),
                   i + 1 < out.height,
                   [&](int32_t x0, int32_t x1) {
                       int32_t* to = row + 3 * size_t(x0 - work.left);
                       const Sum* entering = a.At(int64_t(x0) + r + 1);
                       const Sum* leaving = a.At(int64_t(x0) - r);
                       const size_t n = 3 * size_t(x1 - x0);
                       size_t k = 0;
                       for (; k + 6 <= n; k += 6) {   // two pixels a step, one addition on the chain
                           const __m128i step0 = Finished(_mm_sub_epi32(a.Load(entering + k), a.Load(leaving + k)));
                           const __m128i step1 = _mm_sub_epi32(a.Load(entering + k + 3), a.Load(leaving + k + 3));
                           const __m128i both = Finished(_mm_add_epi32(step0, step1));
                           sse2::Store16(to + k, acc);
                           sse2::Store16(to + k + 3, _mm_add_epi32(acc, step0));
                           acc = _mm_add_epi32(acc, both);
                       }
                       if (k < n) {
                           sse2::Store16(to + k, acc);
                           acc = _mm_add_epi32(acc, _mm_sub_epi32(a.Load(entering + k), a.Load(leaving + k)));
                       }
                   },
                   [&](int32_t c0, int32_t c1) {
                       const size_t at = 3 * size_t(c0 - span.first);
                       MoveBoxSums(a.sums + at, SpanBytes(src, span, int64_t(y) + r + 1, a.zeros.get()) + at,
                                   SpanBytes(src, span, int64_t(y) - r, a.zeros.get()) + at, 3 * size_t(c1 - c0));
                   });
    });
}

}  // namespace

bool BoxBlur24Sse2(const DibInfo& src, int32_t radius, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    // A box wider than the image sees the same pixels as one as wide as the image. Windows whose
    // sums could pass 2^31 take the portable rows, whose sums are 64-bit.
    const int32_t r = std::min(radius, std::max(src.width, src.height));
    const int64_t across = std::min<int64_t>(2 * int64_t(r) + 1, src.width);
    const int64_t down = std::min<int64_t>(2 * int64_t(r) + 1, src.height);
    if (255 * across * down >= (int64_t(1) << 31)) return BoxBlur24Portable(src, r, work, out, progress);
    return 255 * down <= UINT16_MAX ? BoxRows<uint16_t>(src, r, work, out, progress)
                                    : BoxRows<int32_t>(src, r, work, out, progress);
}

}  // namespace wx::effects

#endif
