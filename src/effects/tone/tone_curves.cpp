// tone_curves.cpp: tone tables through control points (a line through two, an integer cubic
// spline through more) and straight lines, and the workers that apply three of them to a DIB.
#include "effects/tone/tone_curves.h"

#include <algorithm>
#include <cstring>

#include "effects/effect_frame.h"
#include "effects/tone/channel_tables.h"
#include "frame/alloc.h"
#include "frame/int_math.h"

namespace wx::effects {

namespace {

// The index range of a table: levels 0..255, or the signed words.
struct TableRange {
    int32_t lo, hi;
};
constexpr TableRange kRange8{MinIndex8, MaxIndex8};
constexpr TableRange kRange16{MinIndex16, MaxIndex16};
constexpr TableRange RangeOf(bool wide) { return wide ? kRange16 : kRange8; }

// The spline's terms sigma(i), one sixth of the second derivative at point i, in the fixed point
// of y (y << kFraction: 16.16 for 8-bit tables, 24.8 for words), by a tridiagonal elimination
// whose factor h(i) / diagonal(i) is an integer quotient (so 0 for increasing x: the curve is this
// one, not a textbook natural spline). Every division truncates toward zero. The products are
// 64-bit: a short steep segment beside a long one takes them past 32 bits even for y in range.
// `y` holds the scaled ordinates; h and g are working arrays of n entries.
template <int kFraction>
void SolveToneSpline(const ToneCurvePoint* p, const int64_t* y, int64_t* sigma, int64_t* h, int64_t* g, int32_t n)
{
    sigma[0] = 0, sigma[n - 1] = 0;
    for (int32_t i = 0; i <= n - 2; ++i) {
        h[i] = int64_t(p[i + 1].x) - p[i].x;
        g[i + 1] = (y[i + 1] - y[i]) / h[i];   // slope of segment i
    }
    sigma[1] = g[2] - g[1];
    g[1] = 2 * (int64_t(p[2].x) - p[0].x);   // diagonal of row 1
    for (int32_t i = 1; i <= n - 3; ++i) {
        const int64_t t = h[i] / g[i];
        sigma[i + 1] = g[i + 2] - g[i + 1] - t * sigma[i];
        g[i + 1] = 2 * (int64_t(p[i + 2].x) - p[i].x) - t * h[i];
    }
    sigma[n - 2] -= h[n - 2] * sigma[n - 1];
    for (int32_t k = n - 2; k >= 1; --k) sigma[k] = (sigma[k] - h[k] * sigma[k + 1]) / g[k];
}

// The curve at x, x(0) <= x < x(n - 1), in levels: the segment found by binary search, the cubic
// through its ends in fixed point, shifted back arithmetically.
template <int kFraction>
int64_t EvalToneSpline(const ToneCurvePoint* p, const int64_t* y, const int64_t* sigma, int32_t n, int32_t x)
{
    int32_t lo = 0, hi = n - 1;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (p[mid].x < x) lo = mid + 1;
        else hi = mid;
    }
    const int32_t i = lo > 0 ? lo - 1 : 0;
    const int64_t h = int64_t(p[i + 1].x) - p[i].x, d = int64_t(x) - p[i].x;
    const int64_t a = (3 * sigma[i] + ((sigma[i + 1] - sigma[i]) * d) / h) * d;
    return (y[i] + (a + (y[i + 1] - y[i]) / h - (sigma[i + 1] + 2 * sigma[i]) * h) * d) >> kFraction;
}

// Entry v of the table at table[v - range.lo].
template <int kFraction>
int32_t BuildToneCurve(const ToneCurvePoint* points, int32_t n, int32_t* table, TableRange range)
{
    auto copy = NewArray<ToneCurvePoint>(size_t(n));
    if (!copy) return -1;
    std::memcpy(copy.get(), points, size_t(n) * sizeof(ToneCurvePoint));
    const ToneCurvePoint* p = copy.get();
    const auto put = [&](int64_t v, int64_t value) {
        table[v - range.lo] = int32_t(std::clamp<int64_t>(value, range.lo, range.hi));
    };
    if (n == 2) {
        const int64_t dx = int64_t(p[1].x) - p[0].x, dy = int64_t(p[1].y) - p[0].y;
        for (int64_t v = range.lo; v < p[0].x; ++v) put(v, p[0].y);
        for (int64_t v = p[0].x; v < p[1].x; ++v) put(v, p[0].y + MulDiv64(v - p[0].x, dy, dx));
    } else {
        auto y = NewArray<int64_t>(size_t(n));
        auto sigma = NewArray<int64_t>(size_t(n));
        auto h = NewArray<int64_t>(size_t(n));
        auto g = NewArray<int64_t>(size_t(n));
        if (!y || !sigma || !h || !g) return -1;
        for (int32_t i = 0; i < n; ++i) y[i] = int64_t(p[i].y) * (int64_t(1) << kFraction);
        SolveToneSpline<kFraction>(p, y.get(), sigma.get(), h.get(), g.get(), n);
        for (int64_t v = range.lo; v < p[0].x; ++v) put(v, p[0].y);
        for (int64_t v = p[0].x; v < p[n - 1].x; ++v)
            put(v, EvalToneSpline<kFraction>(p, y.get(), sigma.get(), n, int32_t(v)));
    }
    for (int64_t v = p[n - 1].x; v <= range.hi; ++v) put(v, p[n - 1].y);
    return 0;
}

// The line through the segment at level v, extended and clamped to the range. The quotient is
// held to +-2^34 before y0 is added: past that the clamp decides alone, and no sum can wrap.
int32_t LineEntry(const LinearSegment& s, int64_t v, TableRange range)
{
    const int64_t dy = int64_t(s.y1) - s.y0, dv = v - s.x0, dx = int64_t(s.x1) - s.x0;   // |each| < 2^32
    const uint64_t my = dy < 0 ? uint64_t(-dy) : uint64_t(dy), mv = dv < 0 ? uint64_t(-dv) : uint64_t(dv);
    const uint64_t mx = dx < 0 ? uint64_t(-dx) : uint64_t(dx);
    const uint64_t quotient = std::min<uint64_t>((my * mv + mx / 2) / mx, uint64_t(1) << 34);   // MulDiv's rounding
    const bool negative = ((dy < 0) != (dv < 0)) != (dx < 0);
    const int64_t value = s.y0 + (negative ? -int64_t(quotient) : int64_t(quotient));
    return int32_t(std::clamp<int64_t>(value, range.lo, range.hi));
}

// The three tables of a source in one zeroed block; null with -1.
std::unique_ptr<int32_t[]> NewTableBlock(int32_t bitCount)
{
    auto block = NewArray<int32_t>(3 * size_t(ChannelTableSize(bitCount)));
    if (!block) frame::SetCode(Err::OutOfMemory);
    return block;
}

ChannelTables TablesIn(const int32_t* block, int32_t bitCount)
{
    const size_t size = size_t(ChannelTableSize(bitCount));
    return {block, block + size, block + 2 * size};
}

}  // namespace

bool CheckToneCurvePoints(const ToneCurvePoint* points, int32_t count, bool wide)
{
    const TableRange range = RangeOf(wide);
    if (count < 2 || uint64_t(count) * sizeof(ToneCurvePoint) > SIZE_MAX || points == nullptr ||
        !frame::CanRead(points, size_t(count) * sizeof(ToneCurvePoint)))
        return frame::Fail<bool>(Err::BadArgument);
    if (points[0].x < range.lo || points[count - 1].x > range.hi) return frame::Fail<bool>(Err::BadArgument);
    for (int32_t i = 1; i < count; ++i)
        if (points[i].x <= points[i - 1].x) return frame::Fail<bool>(Err::BadArgument);
    return true;
}

int32_t BuildToneCurve8(const ToneCurvePoint* points, int32_t count, int32_t* table)
{
    return BuildToneCurve<16>(points, count, table, kRange8);
}

int32_t BuildToneCurve16(const ToneCurvePoint* points, int32_t count, int32_t* table)
{
    return BuildToneCurve<8>(points, count, table, kRange16);
}

HGLOBAL GetToneCurveTable(const ToneCurvePoint* points, int32_t count)
{
    if (!CheckToneCurvePoints(points, count, false)) return nullptr;
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TableSize8 * sizeof(int32_t)));
    if (!block) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    {
        const GlobalLockScope lock(block.get());
        if (lock.get() == nullptr || BuildToneCurve8(points, count, static_cast<int32_t*>(lock.get())) != 0)
            return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    }
    return block.Release();
}

HGLOBAL ControlRGBToneDib(const void* dib, const ToneCurvePoint* const (&points)[3], const int32_t (&counts)[3],
                          const RECT& work, ProgressCallback progress)
{
    DibInfo src;
    GetDibInfo(dib, &src);
    const bool wide = UsesWideTables(src.bitCount);
    for (int c = 0; c < 3; ++c)
        if (!CheckToneCurvePoints(points[c], counts[c], wide)) return nullptr;
    auto block = NewTableBlock(src.bitCount);
    if (!block) return nullptr;
    const size_t size = size_t(ChannelTableSize(src.bitCount));
    for (int c = 0; c < 3; ++c) {
        int32_t* table = block.get() + size_t(c) * size;
        const int32_t built = wide ? BuildToneCurve16(points[c], counts[c], table)
                                   : BuildToneCurve8(points[c], counts[c], table);
        if (built != 0) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    }
    return ApplyChannelTables(src, TablesIn(block.get(), src.bitCount), work, progress);
}

HGLOBAL ControlRGBTone2Dib(const void* dib, const ChannelTables& tables, const RECT& work, ProgressCallback progress)
{
    DibInfo src;
    GetDibInfo(dib, &src);
    return ApplyChannelTables(src, tables, work, progress);
}

HGLOBAL ControlRGBLinearDib(const void* dib, const LinearSegment* const (&segments)[3], const RECT& work,
                            ProgressCallback progress)
{
    LinearSegment lines[3];
    for (int c = 0; c < 3; ++c) {
        if (segments[c] == nullptr || !frame::CanRead(segments[c], sizeof(LinearSegment)))
            return frame::Fail<HGLOBAL>(Err::BadArgument);
        std::memcpy(&lines[c], segments[c], sizeof lines[c]);
        if (lines[c].x0 == lines[c].x1) return frame::Fail<HGLOBAL>(Err::BadArgument);
    }
    DibInfo src;
    GetDibInfo(dib, &src);
    auto block = NewTableBlock(src.bitCount);
    if (!block) return nullptr;
    const TableRange range = RangeOf(UsesWideTables(src.bitCount));
    const size_t size = size_t(ChannelTableSize(src.bitCount));
    for (int c = 0; c < 3; ++c)
        for (int64_t v = range.lo; v <= range.hi; ++v)
            block[size_t(c) * size + size_t(v - range.lo)] = LineEntry(lines[c], v, range);
    return ApplyChannelTables(src, TablesIn(block.get(), src.bitCount), work, progress);
}

}  // namespace wx::effects
