// qualified_blur.cpp: the thresholded mean blur: each pixel mixed with the mean of those pixels
// of its square window whose colour lies within the threshold distance of its own, the mix
// lowered near edges by an edge map.
#include <algorithm>
#include <cstring>

#include "dib/copy_rect.h"
#include "dib/convert.h"
#include "dib/crop.h"
#include "dib/rect.h"
#include "dib/pixel_formats.h"
#include "dib/worker_frame.h"
#include "effects/effect_frame.h"
#include "effects/filters/filters.h"
#include "frame/alloc.h"
#include "frame/int_math.h"

namespace wx::effects {
namespace {

// Progress of the stages in per mille: the current range and the caller's callback. One call at
// a time: the stages below report through ForwardSubProgress, which has no argument to carry it.
struct SubProgressState {
    int32_t start, end, total;
    ProgressCallback progress;
};
SubProgressState g_sub{0, 0, 1000, nullptr};

void NextRange(int32_t length) { g_sub.start = g_sub.end, g_sub.end += length; }

// Done of total steps of the current stage, as per mille of the whole.
int32_t PerMille(int64_t done, int64_t total) { return int32_t(((total - done) * g_sub.start + done * g_sub.end) / total); }

BOOL WXAPI ForwardSubProgress(int done, int total)
{
    return g_sub.progress == nullptr ? TRUE : g_sub.progress(PerMille(done, total), g_sub.total);
}

// After row y of `rows` of a stage of ours: false with -5 when the caller stops.
bool ReportStageRow(int32_t y, int32_t rows)
{
    if (g_sub.progress == nullptr || g_sub.progress(PerMille(y + 1, rows), g_sub.total)) return true;
    return frame::Fail<bool>(Err::Cancelled);
}

// One record per pixel: the edge amount (0 .. area), a reserved 0 and the number of pixels of the
// 15 x 15 window around it inside the image.
struct EdgeWeight {
    int32_t edge, reserved, area;
};
constexpr int32_t kEdgeReach = 7;   // the map's window is 2 x 7 + 1 wide

// A pixel of the high-pass image is flat when its channel sum lies within 3 of 3 x 128.
bool IsFlat(const uint8_t* p) { const int32_t s = p[0] + p[1] + p[2]; return s >= 381 && s <= 387; }

// The edge map of the work copy: the share of non-flat pixels around each one, from a high pass
// of radius 1 (box), a flat test and a box blur of radius 8. Null with the code set.
std::unique_ptr<EdgeWeight[]> BuildEdgeWeightMap(const DibInfo& copy)
{
    const RECT whole{0, 0, copy.width - 1, copy.height - 1};
    GlobalBlock rgb8(ConvertDibToRGB8(copy.header, nullptr));
    if (!rgb8) return nullptr;
    NextRange(100);
    GlobalBlock highPass;
    {
        const GlobalLockScope lock(rgb8.get());
        if (lock.get() == nullptr) return frame::Fail<std::unique_ptr<EdgeWeight[]>>(Err::OutOfMemory);
        highPass.Reset(HighPassDib(lock.get(), 1, 1, whole, ForwardSubProgress));
    }
    rgb8.Reset();
    if (!highPass) return nullptr;

    NextRange(50);
    {
        const GlobalLockScope lock(highPass.get());
        if (lock.get() == nullptr) return frame::Fail<std::unique_ptr<EdgeWeight[]>>(Err::OutOfMemory);
        DibInfo hp;
        GetDibInfo(lock.get(), &hp);
        for (int32_t y = 0; y < hp.height; ++y) {
            uint8_t* p = RowPtr(hp, y);
            for (int32_t x = 0; x < hp.width; ++x, p += hp.bytesPerPixel) p[0] = IsFlat(p) ? 255 : 0;
            if (!ReportStageRow(y, hp.height)) return nullptr;
        }
    }

    NextRange(100);
    GlobalBlock blurred;
    {
        const GlobalLockScope lock(highPass.get());
        blurred.Reset(BoxBlurDib(lock.get(), 8, whole, ForwardSubProgress));
    }
    highPass.Reset();
    if (!blurred) return nullptr;

    auto map = NewArray<EdgeWeight>(size_t(copy.width) * size_t(copy.height));
    if (!map) return frame::Fail<std::unique_ptr<EdgeWeight[]>>(Err::OutOfMemory);
    NextRange(50);
    const GlobalLockScope lock(blurred.get());
    if (lock.get() == nullptr) return frame::Fail<std::unique_ptr<EdgeWeight[]>>(Err::OutOfMemory);
    DibInfo flat;
    GetDibInfo(lock.get(), &flat);
    for (int32_t y = 0; y < flat.height; ++y) {
        const uint8_t* p = RowPtr(flat, y);
        const int32_t rows = std::min(flat.height - 1, y + kEdgeReach) - std::max(y - kEdgeReach, 0) + 1;
        EdgeWeight* record = map.get() + size_t(y) * size_t(flat.width);
        for (int32_t x = 0; x < flat.width; ++x, p += flat.bytesPerPixel) {
            const int32_t area = (std::min(flat.width - 1, x + kEdgeReach) - std::max(x - kEdgeReach, 0) + 1) * rows;
            record[x] = {int32_t(MulDiv64(255 - p[0], area, 255)), 0, area};
        }
        if (!ReportStageRow(y, flat.height)) return nullptr;
    }
    return map;
}

// What the two kernels differ in: the samples and the weight's scale.
struct RgbSamples {
    static int32_t Mean(int64_t v) { return int32_t(v); }
    static int32_t Load(const uint8_t* p, int c) { return p[c]; }
    static void Store(uint8_t* p, int c, int32_t v) { p[c] = uint8_t(v); }
    static constexpr int kBytes = 1;
    // 128 (area - edge x e x 5 / 64) / area, rounded, held to 0..128.
    static int32_t Weight(const EdgeWeight& w, int32_t e)
    {
        return int32_t(std::clamp<int64_t>(MulDiv64(128, w.area - ((w.edge * e * 5) >> 6), w.area), 0, 128));
    }
};
struct WideSamples {
    static int32_t Mean(int64_t v) { return int16_t(v); }   // the mean as a signed 16-bit value
    static int32_t Load(const uint8_t* p, int c) { return px::LoadWord(p + 2 * c); }
    static void Store(uint8_t* p, int c, int32_t v) { px::StoreWord(p + 2 * c, v); }
    static constexpr int kBytes = 2;
    static int32_t Weight(const EdgeWeight& w, int32_t e)
    {
        return int32_t(std::clamp<int64_t>(MulDiv64(128, w.area - ((w.edge * e * 3) >> 7), w.area), 0, 128));
    }
};

// Sums of the samples gathered for a pixel: blue, green, red and their count.
struct PairSums {
    int64_t sum[3];
    int64_t count;
};

// The blur of the work copy in place at radius r > 0, squared threshold t2 and edge factor e
// (0..128). Each pixel pair of a window is visited once, from the earlier pixel in raster order,
// and serves both, so every value read is the value before the blur: a pixel is written only
// after all its pairs are visited. Returns 0 or a negative code.
template <class S>
int32_t QualifiedBlurRows(const DibInfo& copy, int32_t r, int32_t t2, int32_t e, ProgressCallback progress)
{
    g_sub = {0, 0, 1000, progress};
    const int32_t width = copy.width, height = copy.height;
    if (width < 1 || height < 1) return int32_t(Err::BadArgument);
    const int32_t step = copy.channels * S::kBytes;
    const size_t rowsOpen = size_t(r) + 1;   // the current row and the r rows below it
    auto sums = NewArray<PairSums>(rowsOpen * size_t(width));
    if (!sums) return int32_t(Err::OutOfMemory);
    std::fill_n(sums.get(), rowsOpen * size_t(width), PairSums{});
    std::unique_ptr<EdgeWeight[]> map;
    if (e > 0) {
        map = BuildEdgeWeightMap(copy);
        if (!map) return frame::Code();
    }
    NextRange(1000 - g_sub.end);
    const EdgeWeight plain{0, 0, 1};
    const auto sumsOf = [&](int32_t y, int32_t x) -> PairSums& { return sums[size_t(y) % rowsOpen * size_t(width) + size_t(x)]; };

    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = RowPtr(copy, y);
        const int32_t lastRow = int32_t(std::min<int64_t>(int64_t(y) + r, height - 1));
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = row + size_t(x) * step;
            const int32_t w = S::Weight(map ? map[size_t(y) * size_t(width) + size_t(x)] : plain, e);
            const int32_t c[3] = {S::Load(p, 0), S::Load(p, 1), S::Load(p, 2)};
            PairSums& own = sumsOf(y, x);
            const int32_t from = std::max(x - r, 0);
            const auto to = int32_t(std::min<int64_t>(int64_t(x) + r, width - 1));
            const auto visit = [&](int32_t qy, int32_t qx, const uint8_t* q) {
                int64_t d = 0;
                int32_t qc[3];
                for (int k = 0; k < 3; ++k) {
                    qc[k] = S::Load(q, k);
                    const int64_t diff = int64_t(qc[k]) - c[k];
                    d += diff * diff;   // 64-bit: three squared word differences pass 2^31
                }
                if (d > t2) return;
                if (w > 0) {
                    for (int k = 0; k < 3; ++k) own.sum[k] += qc[k];
                    ++own.count;
                }
                PairSums& other = sumsOf(qy, qx);
                for (int k = 0; k < 3; ++k) other.sum[k] += c[k];
                ++other.count;
            };
            for (int32_t qx = x; qx <= to; ++qx) visit(y, qx, row + size_t(qx) * step);
            for (int32_t qy = y + 1; qy <= lastRow; ++qy) {
                const uint8_t* qrow = RowPtr(copy, qy);
                for (int32_t qx = from; qx <= to; ++qx) visit(qy, qx, qrow + size_t(qx) * step);
            }
            // A pixel that gathered nothing (no threshold admits even itself) keeps its value.
            if (w > 0 && own.count > 0) {
                for (int k = 0; k < 3; ++k) {
                    const int32_t mean = S::Mean(own.sum[k] / own.count);
                    S::Store(p, k, (mean * w + c[k] * (128 - w)) >> 7);
                }
            }
        }
        std::fill_n(&sumsOf(y, 0), size_t(width), PairSums{});
        if (progress != nullptr && !progress(PerMille(y + 1, height), g_sub.total)) return int32_t(Err::Cancelled);
    }
    return 0;
}

// The copy of the grown rectangle by the source's bit count, or false for a bit count without one.
bool CopyGrown(const DibInfo& src, const DibInfo& copy, const RECT& grown)
{
    switch (src.bitCount) {
    case 1: CopyRect1To24(src, copy, grown); return true;
    case 4: CopyRect4To24(src, copy, grown); return true;
    case 8: CopyRect8To24(src, copy, grown); return true;
    case 16: CopyRect555To24(src, copy, grown); return true;
    case 24: case 32: case 48: case 64: CopyRectSameDepth(src, copy, grown); return true;
    default: return false;
    }
}

}  // namespace

int32_t QualifiedBlurRgb(const DibInfo& copy, int32_t r, int32_t t2, int32_t e, ProgressCallback progress)
{
    return QualifiedBlurRows<RgbSamples>(copy, r, t2, e, progress);
}
int32_t QualifiedBlurWide(const DibInfo& copy, int32_t r, int32_t t2, int32_t e, ProgressCallback progress)
{
    return QualifiedBlurRows<WideSamples>(copy, r, t2, e, progress);
}

HGLOBAL QualifiedBlurDib(const void* dib, int32_t radius, int32_t threshold, int32_t edgePercent, const RECT& work,
                         ProgressCallback progress)
{
    DibInfo src;
    if (!DescribeEffectSource(dib, work, &src)) return nullptr;
    if (radius < 0 || threshold < 0 || IsRectEmptyIncl(&work)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    // The threshold squared; past 46340 it has no 32-bit square and, as MulDiv's overflow, reads -1.
    const int32_t t2 = threshold <= 46340 ? threshold * threshold : -1;
    const int32_t r = t2 == 0 ? 0 : std::min(radius, std::max(src.width, src.height));
    const auto e = int32_t(MulDiv64(128, std::clamp(edgePercent, 0, 100), 100));
    const int32_t margin = std::max(r, kEdgeReach);
    const RECT grown{std::max<int32_t>(work.left - margin, 0), std::max<int32_t>(work.top - margin, 0),
                     int32_t(std::min<int64_t>(int64_t(work.right) + margin, src.width - 1)),
                     int32_t(std::min<int64_t>(int64_t(work.bottom) + margin, src.height - 1))};
    OutputDib copy;
    if (!copy.Make(RectWidth(grown), RectHeight(grown), EffectBitCount(src.bitCount)))
        return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    if (!CopyGrown(src, copy.info(), grown)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (r > 0) {
        const int32_t code = src.bitCount >= 48 ? QualifiedBlurWide(copy.info(), r, t2, e, progress)
                                                : QualifiedBlurRgb(copy.info(), r, t2, e, progress);
        frame::SetCode(Err(code));
        if (code != 0) return nullptr;
    }
    if (EqualRect(&grown, &work)) return copy.Release();
    const RECT inCopy{work.left - grown.left, work.top - grown.top, work.right - grown.left, work.bottom - grown.top};
    return CropDib(copy.info(), inCopy);
}

}  // namespace wx::effects
