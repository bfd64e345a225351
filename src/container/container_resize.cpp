// container_resize.cpp: new containers from resampled copies of a container: the whole image at a
// new size (Resize), or a part of the image scaled to an extent (GetOutputImage), by bilinear,
// four-tap, area-average or nearest resampling.
//
// The kernels read source pixels through the current-tile cache and write result rows in strips
// of about one result tile through the row writer, so neither image is held whole. Every channel,
// alpha included, is resampled alike in the mode's own sample width; the channel order does not
// matter. Output pixel (i, j) is extent pixel (part.left + i, part.top + j).
#include <algorithm>
#include <cstring>

#include "container/container_ops.h"
#include "resample/steps.h"
#include "resample/weight_tables.h"

namespace wx {
namespace {

constexpr int kQ14 = 14;
constexpr int64_t kQ14Mask = (int64_t(1) << kQ14) - 1;

// A mode as the resampling kernels see it: the sample type and the channels per pixel.
template <class SampleType, int Channels>
struct SampleForm {
    using Sample = SampleType;
    static constexpr int kChannels = Channels;
    static constexpr int64_t kMax = sizeof(SampleType) == 1 ? 255 : 65535;
    static int64_t Read(const uint8_t* pixel, int c) { return ReadSample<SampleType>(pixel, c); }
    static void Write(uint8_t* pixel, int c, int64_t v)
    {
        if constexpr (sizeof(SampleType) == 1)
            pixel[c] = uint8_t(v);
        else
            StoreWord(pixel + 2 * c, uint32_t(v));
    }
};

template <class Run>
int WithSampleForm(int32_t mode, Run&& run)
{
    switch (mode) {
    case kModeBgr8:
    case kModeRgb8: return run(SampleForm<uint8_t, 3>{});
    case kModeBgra8:
    case kModeRgba8: return run(SampleForm<uint8_t, 4>{});
    case kModeGray8: return run(SampleForm<uint8_t, 1>{});
    case kModeBgr16:
    case kModeRgb16: return run(SampleForm<uint16_t, 3>{});
    case kModeBgra16:
    case kModeRgba16: return run(SampleForm<uint16_t, 4>{});
    case kModeGray16: return run(SampleForm<uint16_t, 1>{});
    default: return frame::Fail<int>(Err::ContainerUnusable);
    }
}

// What one kernel run needs: the source size, the extent, the part and the result's strip.
struct ResampleJob {
    SIZE source;
    int64_t extentWidth, extentHeight;
    RECT part;
    int32_t width, height;   // the result's: the part's size
};

// Q14 steps: corner-aligned whenever the extent is at least 2 x 2, whether it enlarges or reduces.
Steps ResampleSteps(const ResampleJob& job)
{
    return CalcFourTapStep(job.source.cx, job.source.cy, job.extentWidth, job.extentHeight);
}

// The common frame: the strip, the rows computed one at a time by `row(j, out)`, the strip
// written when full and after the last row, progress after each row.
template <class Row>
int ResampleRows(CImageContainer& result, const ResampleJob& job, ProgressCallback progress, Row&& row)
{
    ResultStrip strip;
    const size_t rowBytes = size_t(job.width) * size_t(result.GetBytesPerPixel());
    if (!strip.Alloc(StripRows(result.GetTileSize(), job.width, job.height), rowBytes)) return 0;
    for (int32_t j = 0; j < job.height; ++j) {
        if (!row(j, strip.Row(j))) return 0;
        if (!strip.Commit(result, j, job.height)) return 0;
        if (!ReportProgress(progress, j + 1, job.height)) return 0;
    }
    return 1;
}

int Nearest(CImageContainer& c, CImageContainer& result, const ResampleJob& job, ProgressCallback progress)
{
    const Steps steps = ResampleSteps(job);
    const size_t bpp = size_t(c.GetBytesPerPixel());
    return ResampleRows(result, job, progress, [&](int32_t j, uint8_t* out) {
        const int32_t y = int32_t(std::min<int64_t>(((job.part.top + int64_t(j)) * steps.y) >> kQ14, job.source.cy - 1));
        for (int32_t i = 0; i < job.width; ++i, out += bpp) {
            const int32_t x =
                int32_t(std::min<int64_t>(((job.part.left + int64_t(i)) * steps.x) >> kQ14, job.source.cx - 1));
            const uint8_t* pixel = c.GetPixelAddress(x, y);
            if (pixel == nullptr) return false;
            std::memcpy(out, pixel, bpp);
        }
        return true;
    });
}

template <class Form>
int Bilinear(CImageContainer& c, CImageContainer& result, const ResampleJob& job, ProgressCallback progress)
{
    constexpr int kChannels = Form::kChannels;
    const Steps steps = ResampleSteps(job);
    const size_t bpp = size_t(c.GetBytesPerPixel());
    return ResampleRows(result, job, progress, [&](int32_t j, uint8_t* out) {
        const int64_t posY = (job.part.top + int64_t(j)) * steps.y;
        const int32_t y0 = int32_t(posY >> kQ14), y1 = std::min(y0 + 1, int32_t(job.source.cy - 1));
        const int64_t fy = (posY & kQ14Mask) >> 7;
        for (int32_t i = 0; i < job.width; ++i, out += bpp) {
            const int64_t posX = (job.part.left + int64_t(i)) * steps.x;
            const int32_t x0 = int32_t(posX >> kQ14), x1 = std::min(x0 + 1, int32_t(job.source.cx - 1));
            const int64_t fx = (posX & kQ14Mask) >> 7;
            const int64_t w[4] = {(128 - fx) * (128 - fy), fx * (128 - fy), (128 - fx) * fy, fx * fy};   // sum 16384
            const int32_t xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
            int64_t sums[kChannels] = {};
            for (int k = 0; k < 4; ++k) {
                const uint8_t* pixel = c.GetPixelAddress(xs[k], ys[k]);
                if (pixel == nullptr) return false;
                for (int ch = 0; ch < kChannels; ++ch) sums[ch] += w[k] * Form::Read(pixel, ch);
            }
            for (int ch = 0; ch < kChannels; ++ch) Form::Write(out, ch, sums[ch] >> 14);
        }
        return true;
    });
}

template <class Form>
int Bicubic(CImageContainer& c, CImageContainer& result, const ResampleJob& job, ProgressCallback progress)
{
    constexpr int kChannels = Form::kChannels;
    const Steps steps = ResampleSteps(job);
    const size_t bpp = size_t(c.GetBytesPerPixel());
    const int32_t lastX = job.source.cx - 1, lastY = job.source.cy - 1;
    return ResampleRows(result, job, progress, [&](int32_t j, uint8_t* out) {
        const int64_t posY = (job.part.top + int64_t(j)) * steps.y;
        const int32_t y = int32_t(posY >> kQ14);
        const int32_t rows[4] = {std::max(0, y - 1), y, std::min(y + 1, lastY), std::min(y + 2, lastY)};
        const int16_t* tapY = CubicWeightTable[(posY & kQ14Mask) >> 7];
        int64_t columnSums[4][kChannels] = {};   // the vertical pass, kept while x stays
        int32_t sumsAt = -1;
        for (int32_t i = 0; i < job.width; ++i, out += bpp) {
            const int64_t posX = (job.part.left + int64_t(i)) * steps.x;
            const int32_t x = int32_t(posX >> kQ14);
            if (x != sumsAt) {
                const int32_t columns[4] = {std::max(0, x - 1), x, std::min(x + 1, lastX), std::min(x + 2, lastX)};
                for (int k = 0; k < 4; ++k) {
                    for (int ch = 0; ch < kChannels; ++ch) columnSums[k][ch] = 0;
                    for (int r = 0; r < 4; ++r) {
                        const uint8_t* pixel = c.GetPixelAddress(columns[k], rows[r]);
                        if (pixel == nullptr) return false;
                        for (int ch = 0; ch < kChannels; ++ch) columnSums[k][ch] += Form::Read(pixel, ch) * tapY[r];
                    }
                }
                sumsAt = x;
            }
            const int16_t* tapX = CubicWeightTable[(posX & kQ14Mask) >> 7];
            for (int ch = 0; ch < kChannels; ++ch) {
                int64_t sum = 0;
                for (int k = 0; k < 4; ++k) sum += columnSums[k][ch] * tapX[k];
                Form::Write(out, ch, std::clamp<int64_t>(sum >> 20, 0, Form::kMax));
            }
        }
        return true;
    });
}

template <class Form>
int AreaAverage(CImageContainer& c, CImageContainer& result, const ResampleJob& job, ProgressCallback progress)
{
    constexpr int kChannels = Form::kChannels;
    // Q7 steps, plain; enlargement is accepted (steps below 128, even 0).
    const Steps steps = CalcAreaStep(job.source.cx, job.source.cy, job.extentWidth, job.extentHeight);
    const AreaWeights weights = AreaWeights8(steps);
    const size_t bpp = size_t(c.GetBytesPerPixel());
    return ResampleRows(result, job, progress, [&](int32_t j, uint8_t* out) {
        const ContainerSpan rows = MakeContainerSpan((job.part.top + int64_t(j)) * steps.y, steps.y, weights);
        for (int32_t i = 0; i < job.width; ++i, out += bpp) {
            const ContainerSpan columns =
                MakeContainerSpan((job.part.left + int64_t(i)) * steps.x, steps.x, weights);
            uint64_t sums[kChannels] = {}, total = 0;
            for (int32_t y = rows.first; y <= rows.last; ++y) {
                const uint64_t wy = rows.Weight(y, weights.full);
                for (int32_t x = columns.first; x <= columns.last; ++x) {
                    const uint8_t* pixel = c.GetPixelAddress(x, y);
                    if (pixel == nullptr) return false;
                    const uint64_t w = columns.Weight(x, weights.full) * wy;
                    for (int ch = 0; ch < kChannels; ++ch) sums[ch] += uint64_t(Form::Read(pixel, ch)) * w;
                    total += w;
                }
            }
            if (total == 0) {   // a box of no weight takes the pixel it starts in
                const uint8_t* pixel = c.GetPixelAddress(columns.first, rows.first);
                if (pixel == nullptr) return false;
                std::memcpy(out, pixel, bpp);
                continue;
            }
            for (int ch = 0; ch < kChannels; ++ch) Form::Write(out, ch, int64_t(sums[ch] / total));
        }
        return true;
    });
}

ResampleJob MakeJob(const CImageContainer& c, const CImageContainer& result, const SIZE* extentSize, const RECT* part)
{
    const SIZE size = result.GetImageSize();
    return ResampleJob{c.GetImageSize(), extentSize->cx, extentSize->cy, *part, size.cx, size.cy};
}

// The kernel of `method`: exactly 1 bilinear, 2 four-tap, 4 area average, anything else nearest.
int RunMethod(CImageContainer& c, int method, CImageContainer* result, const SIZE* extentSize, const RECT* part,
              ProgressCallback progress)
{
    switch (method) {
    case 1: return c.ResampleBilinear(result, extentSize, part, progress);
    case 2: return c.ResampleBicubic(result, extentSize, part, progress);
    case 4: return c.ResampleAreaAverage(result, extentSize, part, progress);
    default: return c.ResampleNearest(result, extentSize, part, progress);
    }
}

}  // namespace

int CImageContainer::ResampleNearest(CImageContainer* result, const SIZE* extentSize, const RECT* part,
                                     ProgressCallback progress)
{
    return Nearest(*this, *result, MakeJob(*this, *result, extentSize, part), progress);
}

int CImageContainer::ResampleBilinear(CImageContainer* result, const SIZE* extentSize, const RECT* part,
                                      ProgressCallback progress)
{
    return WithSampleForm(colorMode, [&](auto form) {
        return Bilinear<decltype(form)>(*this, *result, MakeJob(*this, *result, extentSize, part), progress);
    });
}

int CImageContainer::ResampleBicubic(CImageContainer* result, const SIZE* extentSize, const RECT* part,
                                     ProgressCallback progress)
{
    return WithSampleForm(colorMode, [&](auto form) {
        return Bicubic<decltype(form)>(*this, *result, MakeJob(*this, *result, extentSize, part), progress);
    });
}

int CImageContainer::ResampleAreaAverage(CImageContainer* result, const SIZE* extentSize, const RECT* part,
                                         ProgressCallback progress)
{
    return WithSampleForm(colorMode, [&](auto form) {
        return AreaAverage<decltype(form)>(*this, *result, MakeJob(*this, *result, extentSize, part), progress);
    });
}

// The Resize operations: the extent is the result's size and the part the whole result.
#define WX_RESIZE(Name)                                                                        \
    int CImageContainer::Resize##Name(CImageContainer* result, ProgressCallback progress)     \
    {                                                                                          \
        const SIZE size = result->GetImageSize();                                              \
        const RECT whole{0, 0, size.cx - 1, size.cy - 1};                                      \
        return Resample##Name(result, &size, &whole, progress);                                \
    }
WX_RESIZE(Bilinear)
WX_RESIZE(Bicubic)
WX_RESIZE(AreaAverage)
WX_RESIZE(Nearest)
#undef WX_RESIZE

CImageContainer* CImageContainer::Resize(const SIZE* size, int method, const SIZE* tile, int count,
                                         ProgressCallback progress)
{
    if (size == nullptr) return frame::Fail<CImageContainer*>(Err::BadArgument);
    if (size->cx < 1 || size->cy < 1) return nullptr;   // refused without a code
    auto result = NewContainer();
    const SIZE tiles = ChosenTiles(tile, size->cx);
    if (!result || !result->Init(size, &tiles, ChosenBudget(count), colorMode)) return nullptr;
    const RECT whole{0, 0, size->cx - 1, size->cy - 1};
    if (!RunMethod(*this, method, result.get(), size, &whole, progress)) return nullptr;   // destroyed with its file
    return result.release();
}

CImageContainer* CImageContainer::GetOutputImage(const RECT* extent, const RECT* part, int method, const SIZE* tile,
                                                 int count, ProgressCallback progress)
{
    if (extent == nullptr || part == nullptr) return frame::Fail<CImageContainer*>(Err::BadArgument);
    if (extent->right <= extent->left || extent->bottom <= extent->top || part->right <= part->left ||
        part->bottom <= part->top)
        return nullptr;   // refused without a code
    const int64_t extentWidth = int64_t(extent->right) - extent->left + 1;
    const int64_t extentHeight = int64_t(extent->bottom) - extent->top + 1;
    if (extentWidth > INT32_MAX || extentHeight > INT32_MAX) return frame::Fail<CImageContainer*>(Err::TooLarge);
    // The part cut to the extent, in extent coordinates. One that misses the extent reaches Init
    // with a side of 0 (-4) or below (-15).
    const int64_t left = std::max(part->left, extent->left) - int64_t(extent->left);
    const int64_t top = std::max(part->top, extent->top) - int64_t(extent->top);
    const int64_t right = std::min(part->right, extent->right) - int64_t(extent->left);
    const int64_t bottom = std::min(part->bottom, extent->bottom) - int64_t(extent->top);
    const int64_t cutWidth = right - left + 1, cutHeight = bottom - top + 1;
    const SIZE size{LONG(std::clamp<int64_t>(cutWidth, -1, INT32_MAX)), LONG(std::clamp<int64_t>(cutHeight, -1, INT32_MAX))};
    auto result = NewContainer();
    const SIZE tiles = ChosenTiles(tile, size.cx);
    if (!result || !result->Init(&size, &tiles, ChosenBudget(count), colorMode)) return nullptr;
    const SIZE extentSize{LONG(extentWidth), LONG(extentHeight)};
    const RECT cut{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    if (!RunMethod(*this, method, result.get(), &extentSize, &cut, progress)) return nullptr;
    return result.release();
}

}  // namespace wx
