// area_average.cpp: area-average reduction of packed DIBs, colour and grey-level workers.
#include "resample/area_average.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "dib/by_bits.h"
#include "dib/pixel_formats.h"
#include "dib/rect.h"
#include "dib/worker_frame.h"
#include "frame/alloc.h"
#include "frame/constants.h"
#include "frame/int_math.h"
#include "frame/last_error.h"
#include "resample/stretch.h"

namespace wx {

namespace {

// n = ceil(max(stepX, stepY) / 128): the most source pixels, counted up to the next whole one,
// that an output pixel spans along an axis. At least 1.
uint64_t LargestSpan(int64_t stepX, int64_t stepY)
{
    const int64_t step = std::max<int64_t>(std::max(stepX, stepY), 1);
    return uint64_t(step + 127) >> 7;
}

// Weights from the largest per-axis weight wmax: b = min(7, highest bit of wmax), held at 0 when
// no weight fits (wmax = 0).
AreaWeights WeightsFor(int32_t highestBit)
{
    AreaWeights weights{};
    weights.wideSums = highestBit < 0;
    weights.bits = std::clamp(highestBit, 0, 7);
    weights.full = std::max((1u << weights.bits) - 1, 1u);
    return weights;
}

// 48 and 64 bits: the words clamped to 0..16383 before they are averaged.
using FormArea48 = px::Form<px::ClampedWordsReader<3>, px::WordsWriter<3>, int64_t>;
using FormArea64 = px::Form<px::ClampedWordsReader<4>, px::WordsWriter<4>, int64_t>;

template <class Form>
constexpr bool kWordForm = std::is_same_v<typename Form::Acc, int64_t>;
// Forms whose channels are the pixel's bytes: the SSE2 rows cover them.
template <class Form>
constexpr bool kByteForm = std::is_same_v<Form, px::Form24> || std::is_same_v<Form, px::Form32>
                           || std::is_same_v<Form, px::FormGray8>;

// The weight of source pixel `at` (first..last) within a span.
inline uint32_t SpanWeight(const AreaSpan& span, int32_t at, uint32_t full)
{
    return at == span.first ? span.firstWeight : at == span.last ? span.lastWeight : full;
}

using px::ForChannels;

// One source row's share of an output pixel: sum over the span of v * wx * wy, formed as
// wy * (firstWeight * v(first) + F * (the values between) + lastWeight * v(last)), the same integer
// sum (no partial sum exceeds it), and the weight sum wy * total.
template <class Reader, class Sum>
inline void AccumulateSpan(const Reader& reader, const uint8_t* row, const AreaSpan& columns, uint32_t full,
                           uint32_t wy, Sum* sums)
{
    constexpr int kChannels = Reader::kChannels;
    int32_t values[kChannels];
    Sum share[kChannels];
    reader.Read(row, columns.first * Reader::kOffsetScale, values);
    ForChannels<kChannels>([&](int c) { share[c] = Sum(uint32_t(values[c])) * columns.firstWeight; });
    if (columns.last != columns.first) {
        Sum inner[kChannels] = {};
        for (int32_t x = columns.first + 1; x < columns.last; ++x) {
            reader.Read(row, x * Reader::kOffsetScale, values);
            ForChannels<kChannels>([&](int c) { inner[c] += Sum(uint32_t(values[c])); });
        }
        reader.Read(row, columns.last * Reader::kOffsetScale, values);
        ForChannels<kChannels>(
            [&](int c) { share[c] += inner[c] * full + Sum(uint32_t(values[c])) * columns.lastWeight; });
    }
    ForChannels<kChannels>([&](int c) { sums[c] += share[c] * wy; });
    sums[kChannels] += Sum(columns.total) * wy;
}

inline uint32_t Quotient(uint32_t sum, uint32_t weights) { return sum / weights; }
// 64-bit sums mostly fit 32 bits, where the division is several times faster.
inline uint64_t Quotient(uint64_t sum, uint64_t weights)
{
    return ((sum | weights) >> 32) == 0 ? uint32_t(sum) / uint32_t(weights) : sum / weights;
}

// The template path: per output pixel, the rows of the row span one at a time (row pointers
// and weights once per output row), each adding its column span to the channel sums and the
// weight sum; then each channel = sum / weight sum, truncated.
template <class Form, class Sum>
bool ReduceRows(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out, ProgressCallback progress,
                const Steps& steps, const AreaWeights& weights, const AreaSpan* columns)
{
    constexpr int kChannels = Form::kChannels;
    using Writer = typename Form::Out;
    const typename Form::In reader(src);
    const int32_t cols = RectWidth(part), rows = RectHeight(part);
    // A row span holds at most ceil(stepY / 128) + 1 rows, and never more than the source has.
    const size_t spanRows = size_t(std::min<int64_t>((steps.y + 127) / 128 + 1, src.height));
    auto rowPointers = NewArray<const uint8_t*>(spanRows);
    auto rowWeights = NewArray<uint32_t>(spanRows);
    if (!rowPointers || !rowWeights) return frame::Fail<bool>(Err::OutOfMemory);

    const int64_t top = int64_t(part.top) - dest.top;
    for (int32_t j = 0; j < rows; ++j) {
        const AreaSpan rowSpan = MakeAreaSpan((top + j) * steps.y, steps.y, weights);
        const int32_t count = rowSpan.last - rowSpan.first + 1;
        for (int32_t r = 0; r < count; ++r) {
            rowPointers[r] = RowPtr(src, rowSpan.first + r);
            rowWeights[r] = SpanWeight(rowSpan, rowSpan.first + r, weights.full);
        }
        uint8_t* pixel = RowPtr(out, j);
        for (int32_t i = 0; i < cols; ++i, pixel += Writer::kBytes) {
            Sum sums[kChannels + 1] = {};
            for (int32_t r = 0; r < count; ++r)
                AccumulateSpan(reader, rowPointers[r], columns[i], weights.full, rowWeights[r], sums);
            int64_t means[kChannels];
            ForChannels<kChannels>([&](int c) { means[c] = int64_t(Quotient(sums[c], sums[kChannels])); });
            Writer::Write(pixel, means);
        }
        if (!ReportRow(progress, j, rows)) return false;
    }
    return true;
}

template <class Form>
bool ReduceByAreaAverage(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                         ProgressCallback progress, bool vectorRows)
{
    // Only a reduction in both axes; widths in 64 bits, as a caller's extreme rectangle may span more.
    const int64_t w = int64_t(dest.right) - dest.left + 1, h = int64_t(dest.bottom) - dest.top + 1;
    if (src.width <= w || src.height <= h) return frame::Fail<bool>(Err::BadArgument);
    const Steps steps = CalcAreaStep(src.width, src.height, w, h);   // Q7, at least 128
    const AreaWeights weights = kWordForm<Form> ? AreaWeights16(steps) : AreaWeights8(steps);

    const int32_t cols = RectWidth(part);
    auto columns = NewArray<AreaSpan>(size_t(cols));
    if (!columns) return frame::Fail<bool>(Err::OutOfMemory);
    const int64_t left = int64_t(part.left) - dest.left;
    for (int32_t i = 0; i < cols; ++i) columns[i] = MakeAreaSpan((left + i) * steps.x, steps.x, weights);

    if constexpr (kWordForm<Form>) {
        return ReduceRows<Form, uint64_t>(src, dest, part, out, progress, steps, weights, columns.get());
    } else {
        if (weights.wideSums)
            return ReduceRows<Form, uint64_t>(src, dest, part, out, progress, steps, weights, columns.get());
        if constexpr (kByteForm<Form>) {
            if (vectorRows && HaveAreaRowsSse2())
                return ReduceAreaRowsSse2(src, dest, part, out, progress, steps, weights, columns.get());
        }
        return ReduceRows<Form, uint32_t>(src, dest, part, out, progress, steps, weights, columns.get());
    }
}


}  // namespace

// ---- weight precision ------------------------------------------------------------------------

uint32_t GetMaxAreaWeight8(int64_t stepX, int64_t stepY)
{
    const uint64_t n = LargestSpan(stepX, stepY);
    constexpr uint64_t kLimit = 0xFFFFFFFFu;
    // n * n * 255 above 2^32 - 1 leaves no weight; n < 2^32 keeps n * n inside 64 bits.
    if (n > 0xFFFFFFFFu || n * n > kLimit / 255) return 0;
    return uint32_t(FloorSqrt(kLimit / (n * n * 255)));
}

uint32_t GetMaxAreaWeight16(int64_t stepX, int64_t stepY)
{
    const uint64_t n = LargestSpan(stepX, stepY);
    constexpr uint64_t kLimit = ~uint64_t(0);
    if (n > 0xFFFFFFFFu || n * n > kLimit / 65535) return 0;
    return uint32_t(FloorSqrt(kLimit / (n * n * 65535)));   // at most 2^24 + 128 (n = 1)
}

int32_t GetHighestBit(uint32_t value)
{
    int32_t bit = -1;
    for (; value != 0; value >>= 1) ++bit;
    return bit;
}

int32_t GetHighestBit64(uint64_t value)
{
    int32_t bit = -1;
    for (; value != 0; value >>= 1) ++bit;
    return bit;
}

AreaWeights AreaWeights8(const Steps& steps)
{
    return WeightsFor(GetHighestBit(GetMaxAreaWeight8(steps.x, steps.y)));
}
AreaWeights AreaWeights16(const Steps& steps)
{
    return WeightsFor(GetHighestBit(GetMaxAreaWeight16(steps.x, steps.y)));
}

// ---- spans -----------------------------------------------------------------------------------

AreaSpan MakeAreaSpan(int64_t p0, int64_t step, const AreaWeights& weights)
{
    const int32_t shift = 7 - weights.bits;
    const uint32_t mask = (1u << weights.bits) - 1;
    const auto frac = [&](int64_t p) { return uint32_t(p >> shift) & mask; };   // top b bits of the fraction
    const int64_t p1 = p0 + step;

    AreaSpan span;
    span.first = int32_t(p0 >> 7);
    span.firstWeight = weights.full - frac(p0);
    const uint32_t lastFrac = frac(p1);
    if (lastFrac == 0) {
        span.last = int32_t((p1 >> 7) - 1);
        span.lastWeight = weights.full;
    } else {
        span.last = int32_t(p1 >> 7);
        span.lastWeight = lastFrac;
    }
    // At most n * F: under 2^13 for 8-bit channels with b >= 0, about 2^24 for the words, and the
    // pixel count (under 2^31) when F is 1.
    const uint64_t inner = span.last > span.first ? uint64_t(span.last - span.first - 1) : 0;
    span.total = uint32_t(span.firstWeight + (span.last > span.first ? inner * weights.full + span.lastWeight : 0));
    return span;
}

void AccumulateAreaSpan24(const uint8_t* row, const AreaSpan& columns, uint32_t full, uint32_t wy, uint32_t* sums)
{
    AccumulateSpan(px::BytesReader<3>(DibInfo{}), row, columns, full, wy, sums);
}

void AccumulateAreaSpan48(const uint8_t* row, const AreaSpan& columns, uint32_t full, uint32_t wy, uint64_t* sums)
{
    AccumulateSpan(px::ClampedWordsReader<3>(DibInfo{}), row, columns, full, wy, sums);
}

// ---- kernels ---------------------------------------------------------------------------------

namespace {

// The kernels by bit count of one path: kVectorRows takes the SSE2 rows where they apply, the
// portable path never does. 8-bit sources are grey levels when the new DIB has 8 bits (the grey
// worker's), else colour-table indices.
template <bool kVectorRows>
struct AreaPath {
    template <class Form>
    static bool Run(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
    {
        return ReduceByAreaAverage<Form>(s, d, p, o, cb, kVectorRows);
    }
    static bool SubByte(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
    {
        if (s.bitCount == 1)
            return (px::HasGreyPair(s) ? Run<px::Form1Gray> : Run<px::Form1Colour>)(s, d, p, o, cb);
        if (s.bitCount == 4) return Run<px::Form4>(s, d, p, o, cb);
        return frame::Fail<bool>(Err::UnsupportedFormat);
    }
    static bool Indexed8(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
    {
        return (o.bitCount == 8 ? Run<px::FormGray8> : Run<px::Form8>)(s, d, p, o, cb);
    }
    static constexpr KernelByBits<AreaKernel> kKernels[] = {
        {1, SubByte},               {4, SubByte},           {8, Indexed8},
        {16, Run<px::Form555>},     {24, Run<px::Form24>},  {32, Run<px::Form32>},
        {48, Run<FormArea48>},      {64, Run<FormArea64>},
    };
};

using VectorPath = AreaPath<true>;
using PortablePath = AreaPath<false>;

}  // namespace

bool ReduceByAreaAverage1Color(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<px::Form1Colour>(s, d, p, o, cb); }
bool ReduceByAreaAverage1Gray(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<px::Form1Gray>(s, d, p, o, cb); }
bool ReduceByAreaAverage4(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<px::Form4>(s, d, p, o, cb); }
bool ReduceByAreaAverage8(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<px::Form8>(s, d, p, o, cb); }
bool ReduceByAreaAverage555(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<px::Form555>(s, d, p, o, cb); }
bool ReduceByAreaAverage24(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<px::Form24>(s, d, p, o, cb); }
bool ReduceByAreaAverage32(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<px::Form32>(s, d, p, o, cb); }
bool ReduceByAreaAverage48(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<FormArea48>(s, d, p, o, cb); }
bool ReduceByAreaAverage64(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<FormArea64>(s, d, p, o, cb); }
bool ReduceByAreaAverageGray(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::Run<px::FormGray8>(s, d, p, o, cb); }
bool ReduceByAreaAverageSubByte(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{ return VectorPath::SubByte(s, d, p, o, cb); }

bool ReduceByAreaAveragePortable(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                                 ProgressCallback progress)
{
    const AreaKernel kernel = KernelFor(PortablePath::kKernels, src.bitCount);
    if (kernel == nullptr) return frame::Fail<bool>(Err::BadArgument);
    return kernel(src, dest, part, out, progress);
}

// ---- workers ---------------------------------------------------------------------------------

HGLOBAL StretchDibAreaAverage(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return RunFilteredWorker(dib, dest, part, VectorPath::kKernels,
                             [&](AreaKernel kernel, const DibInfo& src, const RECT& cut, const DibInfo& out) {
                                 return kernel(src, dest, cut, out, progress);
                             });
}

HGLOBAL StretchGrayscaleAreaAverage(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return RunGrayscaleWorker(dib, dest, part, {.formatFirst = true, .wholeEntries = true},
                              [&](const DibInfo& src, const RECT& cut, const DibInfo& out) {
                                  return ReduceByAreaAverageGray(src, dest, cut, out, progress);
                              });
}

}  // namespace wx
