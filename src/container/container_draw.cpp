// container_draw.cpp: drawing a container on a device context and the four render kernels that
// scale its image into a 24- or 32-bit DIB (also behind GetPicture).
//
// The whole image is scaled onto an extent rectangle and only a part of it is computed: output
// pixel (i, j) of the DIB is extent pixel (part.left + i, part.top + j), whose Q14 source position
// is ((part.left - extent.left + i) x stepX, (part.top - extent.top + j) x stepY). The kernels
// read through the 8-bit view of every colour mode (words give their high byte, grey gives
// B = G = R), so all modes render alike; a 32-bit DIB takes alpha as a fourth channel.
#include <algorithm>
#include <cstring>

#include "container/container_ops.h"
#include "dib/dib_info.h"
#include "frame/probe.h"
#include "resample/area_average.h"
#include "resample/steps.h"
#include "resample/weight_tables.h"

namespace wx {
namespace {

constexpr int kQ14 = 14;
constexpr int64_t kQ14Mask = (int64_t(1) << kQ14) - 1;

// Where a kernel writes: the DIB of the part, its rows bottom-up, and the part's offset within
// the extent.
struct RenderTarget {
    int64_t extentWidth, extentHeight;
    int64_t offsetX, offsetY;   // part.left - extent.left, part.top - extent.top
    int32_t width, height;      // the part's, which are the DIB's
    uint8_t* bits;
    int32_t stride;
    int32_t bytes;              // 3 or 4 per pixel
    uint8_t* Row(int32_t j) const { return bits + ptrdiff_t(height - 1 - j) * stride; }
};

// The frame's first check: a DIB of 24 or 32 bits and of exactly the part's size; -4 otherwise.
bool MakeTarget(const RECT& extent, const RECT& part, BITMAPINFOHEADER* dib, RenderTarget* target)
{
    const BITMAPINFOHEADER header = LoadHeader(dib);
    const int64_t partWidth = int64_t(part.right) - part.left + 1, partHeight = int64_t(part.bottom) - part.top + 1;
    if ((header.biBitCount != 24 && header.biBitCount != 32) || header.biWidth != partWidth ||
        header.biHeight != partHeight || partWidth < 1 || partHeight < 1)
        return frame::Fail<bool>(Err::BadArgument);
    target->extentWidth = int64_t(extent.right) - extent.left + 1;
    target->extentHeight = int64_t(extent.bottom) - extent.top + 1;
    target->offsetX = int64_t(part.left) - extent.left;
    target->offsetY = int64_t(part.top) - extent.top;
    target->width = header.biWidth;
    target->height = header.biHeight;
    target->bits = reinterpret_cast<uint8_t*>(dib) + header.biSize;
    target->stride = int32_t(RowStride(header.biBitCount, header.biWidth));
    target->bytes = header.biBitCount / 8;
    return true;
}

// The image size in the kernels' own width (LONG is long on Windows).
struct ImageSize {
    int32_t cx, cy;
};
ImageSize SizeOf(const CImageContainer& c)
{
    const SIZE size = c.GetImageSize();
    return ImageSize{int32_t(size.cx), int32_t(size.cy)};
}

// Stores B, G, R (and A for 32 bits).
inline void StorePixel(uint8_t* at, const int32_t* bgra, int32_t bytes)
{
    at[0] = uint8_t(bgra[0]);
    at[1] = uint8_t(bgra[1]);
    at[2] = uint8_t(bgra[2]);
    if (bytes == 4) at[3] = uint8_t(bgra[3]);
}

template <class Layout>
inline bool Fetch(CImageContainer& c, int32_t x, int32_t y, int32_t* bgra)
{
    uint8_t v[4];
    if (!FetchBgra<Layout>(c, x, y, v)) return false;
    for (int k = 0; k < 4; ++k) bgra[k] = v[k];
    return true;
}

// Q14 steps of the four-tap and bilinear kernels: corner-aligned when the extent is at least 2 x 2.
Steps FilterSteps(ImageSize image, const RenderTarget& t)
{
    return CalcFourTapStep(image.cx, image.cy, t.extentWidth, t.extentHeight);
}

// Q14 steps of the nearest kernel: corner-aligned when the extent is at least 2 x 2 and does not
// enlarge on both axes.
Steps NearestSteps(ImageSize image, const RenderTarget& t)
{
    const bool aligned = t.extentWidth > 1 && t.extentHeight > 1 &&
                         !(image.cx < t.extentWidth && image.cy < t.extentHeight);
    return aligned ? AlignedSteps(image.cx, image.cy, t.extentWidth, t.extentHeight, kQ14)
                   : PlainSteps(image.cx, image.cy, t.extentWidth, t.extentHeight, kQ14);
}

template <class Layout>
int Bicubic(CImageContainer& c, const RenderTarget& t, ProgressCallback progress)
{
    const ImageSize image = SizeOf(c);
    const Steps steps = FilterSteps(image, t);
    for (int32_t j = 0; j < t.height; ++j) {
        const int64_t posY = (t.offsetY + j) * steps.y;
        const int32_t y = int32_t(posY >> kQ14);
        const int32_t rows[4] = {std::max(0, y - 1), y, std::min(y + 1, image.cy - 1), std::min(y + 2, image.cy - 1)};
        const int16_t* tapY = CubicWeightTable[(posY & kQ14Mask) >> 7];
        int32_t columnSums[4][4] = {};   // [source column][channel]: the vertical pass
        int32_t lastX = -1;
        uint8_t* out = t.Row(j);
        for (int32_t i = 0; i < t.width; ++i, out += t.bytes) {
            const int64_t posX = (t.offsetX + i) * steps.x;
            const int32_t x = int32_t(posX >> kQ14);
            if (x != lastX) {   // the sums hold while the source column stays
                const int32_t columns[4] = {std::max(0, x - 1), x, std::min(x + 1, image.cx - 1),
                                            std::min(x + 2, image.cx - 1)};
                for (int k = 0; k < 4; ++k) {
                    int32_t sum[4] = {};
                    for (int r = 0; r < 4; ++r) {
                        int32_t v[4];
                        if (!Fetch<Layout>(c, columns[k], rows[r], v)) return 0;
                        for (int ch = 0; ch < 4; ++ch) sum[ch] += v[ch] * tapY[r];
                    }
                    std::memcpy(columnSums[k], sum, sizeof sum);
                }
                lastX = x;
            }
            const int16_t* tapX = CubicWeightTable[(posX & kQ14Mask) >> 7];
            int32_t value[4];
            for (int ch = 0; ch < 4; ++ch) {
                int32_t sum = 0;
                for (int k = 0; k < 4; ++k) sum += columnSums[k][ch] * tapX[k];
                value[ch] = std::clamp(sum >> 20, 0, 255);
            }
            StorePixel(out, value, t.bytes);
        }
        if (!ReportProgress(progress, j + 1, t.height)) return 0;
    }
    return 1;
}

template <class Layout>
int Bilinear(CImageContainer& c, const RenderTarget& t, ProgressCallback progress)
{
    const ImageSize image = SizeOf(c);
    const Steps steps = FilterSteps(image, t);
    for (int32_t j = 0; j < t.height; ++j) {
        const int64_t posY = (t.offsetY + j) * steps.y;
        const int32_t y0 = int32_t(posY >> kQ14), y1 = std::min(y0 + 1, image.cy - 1);
        const int32_t fy = int32_t((posY & kQ14Mask) >> 7);   // 7-bit fraction
        uint8_t* out = t.Row(j);
        for (int32_t i = 0; i < t.width; ++i, out += t.bytes) {
            const int64_t posX = (t.offsetX + i) * steps.x;
            const int32_t x0 = int32_t(posX >> kQ14), x1 = std::min(x0 + 1, image.cx - 1);
            const int32_t fx = int32_t((posX & kQ14Mask) >> 7);
            // Weights in 14 bits: they sum to 16384.
            const int32_t w00 = (128 - fx) * (128 - fy), w10 = fx * (128 - fy), w01 = (128 - fx) * fy, w11 = fx * fy;
            int32_t p00[4], p10[4], p01[4], p11[4];
            if (!Fetch<Layout>(c, x0, y0, p00) || !Fetch<Layout>(c, x1, y0, p10) || !Fetch<Layout>(c, x0, y1, p01) ||
                !Fetch<Layout>(c, x1, y1, p11))
                return 0;
            int32_t value[4];
            for (int ch = 0; ch < 4; ++ch)
                value[ch] = (w00 * p00[ch] + w10 * p10[ch] + w01 * p01[ch] + w11 * p11[ch]) >> 14;
            StorePixel(out, value, t.bytes);
        }
        if (!ReportProgress(progress, j + 1, t.height)) return 0;
    }
    return 1;
}

template <class Layout>
int Nearest(CImageContainer& c, const RenderTarget& t, ProgressCallback progress)
{
    const ImageSize image = SizeOf(c);
    const Steps steps = NearestSteps(image, t);
    for (int32_t j = 0; j < t.height; ++j) {
        const int32_t y = int32_t(std::min<int64_t>(((t.offsetY + j) * steps.y) >> kQ14, image.cy - 1));
        uint8_t* out = t.Row(j);
        for (int32_t i = 0; i < t.width; ++i, out += t.bytes) {
            const int32_t x = int32_t(std::min<int64_t>(((t.offsetX + i) * steps.x) >> kQ14, image.cx - 1));
            int32_t value[4];
            if (!Fetch<Layout>(c, x, y, value)) return 0;
            StorePixel(out, value, t.bytes);
        }
        if (!ReportProgress(progress, j + 1, t.height)) return 0;
    }
    return 1;
}

template <class Layout>
int AreaAverage(CImageContainer& c, const RenderTarget& t, ProgressCallback progress)
{
    const ImageSize image = SizeOf(c);
    if (image.cx <= t.extentWidth || image.cy <= t.extentHeight) return frame::Fail<int>(Err::BadArgument);
    const Steps steps = CalcAreaStep(image.cx, image.cy, t.extentWidth, t.extentHeight);   // Q7
    const AreaWeights weights = AreaWeights8(steps);
    for (int32_t j = 0; j < t.height; ++j) {
        const ContainerSpan rows = MakeContainerSpan((t.offsetY + j) * steps.y, steps.y, weights);
        uint8_t* out = t.Row(j);
        for (int32_t i = 0; i < t.width; ++i, out += t.bytes) {
            const ContainerSpan columns = MakeContainerSpan((t.offsetX + i) * steps.x, steps.x, weights);
            uint64_t sums[4] = {}, total = 0;
            for (int32_t y = rows.first; y <= rows.last; ++y) {
                const uint32_t wy = rows.Weight(y, weights.full);
                for (int32_t x = columns.first; x <= columns.last; ++x) {
                    const uint64_t w = uint64_t(columns.Weight(x, weights.full)) * wy;
                    int32_t v[4];
                    if (!Fetch<Layout>(c, x, y, v)) return 0;
                    for (int ch = 0; ch < 4; ++ch) sums[ch] += uint64_t(v[ch]) * w;
                    total += w;
                }
            }
            int32_t value[4];
            if (total == 0) {   // a box of no weight takes the pixel it starts in
                if (!Fetch<Layout>(c, columns.first, rows.first, value)) return 0;
            } else {
                for (int ch = 0; ch < 4; ++ch) value[ch] = int32_t(sums[ch] / total);
            }
            StorePixel(out, value, t.bytes);
        }
        if (!ReportProgress(progress, j + 1, t.height)) return 0;
    }
    return 1;
}

// The frame of every kernel: the target checked, the kernel of the container's mode run.
template <class Run>
int RenderFrame(CImageContainer& c, const RECT* extent, const RECT* part, BITMAPINFOHEADER* dib, Run&& run)
{
    RenderTarget target;
    if (extent == nullptr || part == nullptr || dib == nullptr || !MakeTarget(*extent, *part, dib, &target)) {
        frame::SetCode(Err::BadArgument);
        return 0;
    }
    return WithLayout(c.GetColorMode(), [&](auto layout) { return run(layout, target); });
}

}  // namespace

int CImageContainer::RenderBicubic(const RECT* extent, const RECT* part, BITMAPINFOHEADER* dib, ProgressCallback progress)
{
    return RenderFrame(*this, extent, part, dib, [&](auto layout, const RenderTarget& t) {
        return Bicubic<decltype(layout)>(*this, t, progress);
    });
}

int CImageContainer::RenderBilinear(const RECT* extent, const RECT* part, BITMAPINFOHEADER* dib, ProgressCallback progress)
{
    return RenderFrame(*this, extent, part, dib, [&](auto layout, const RenderTarget& t) {
        return Bilinear<decltype(layout)>(*this, t, progress);
    });
}

int CImageContainer::RenderAreaAverage(const RECT* extent, const RECT* part, BITMAPINFOHEADER* dib,
                                       ProgressCallback progress)
{
    return RenderFrame(*this, extent, part, dib, [&](auto layout, const RenderTarget& t) {
        return AreaAverage<decltype(layout)>(*this, t, progress);
    });
}

// Nearest rendering walks full-width strips, so that an output row stays in one tile; the
// container gets its own tiles back on every exit.
int CImageContainer::RenderNearest(const RECT* extent, const RECT* part, BITMAPINFOHEADER* dib, ProgressCallback progress)
{
    return RenderFrame(*this, extent, part, dib, [&](auto layout, const RenderTarget& t) {
        TileSizeScope tiles(*this);
        if (tileWidth != width && !tiles.Set(SIZE{width, StripRows(GetTileSize(), width, height)})) return 0;
        if (!Nearest<decltype(layout)>(*this, t, progress)) return 0;
        return tiles.Restore();
    });
}

int CImageContainer::Draw(HDC hdc, const RECT* dst, const RECT* clip, int method, HQENGINE engine, HGLOBAL* outDib)
{
    if (outDib != nullptr) *outDib = nullptr;
    RECT extent, part;
    std::memcpy(&extent, dst, sizeof extent);
    std::memcpy(&part, clip, sizeof part);
    part = RECT{std::max(extent.left, part.left), std::max(extent.top, part.top), std::min(extent.right, part.right),
                std::min(extent.bottom, part.bottom)};
    if (part.left > part.right || part.top > part.bottom) return frame::Fail<int>(Err::BadArgument);
    // A part past 32 bits of width or height has no DIB.
    const int64_t partWidth = int64_t(part.right) - part.left + 1, partHeight = int64_t(part.bottom) - part.top + 1;
    if (partWidth > INT32_MAX || partHeight > INT32_MAX) return frame::Fail<int>(Err::BadArgument);
    const BITMAPINFOHEADER header = TemplateHeader(int32_t(partWidth), int32_t(partHeight), IsAlphaMode(colorMode) ? 32 : 24);
    GlobalBlock block(AllocPackedDib(&header, nullptr));
    if (!block) return 0;   // AllocPackedDib's code: -1, or -4 for more than 2^31 - 1 bytes
    {
        GlobalLockScope locked(block.get());
        auto* dib = static_cast<BITMAPINFOHEADER*>(locked.get());
        if (dib == nullptr) return frame::Fail<int>(Err::OutOfMemory);
        const int rendered = method == 1   ? RenderBilinear(&extent, &part, dib, nullptr)
                             : method == 2 ? RenderBicubic(&extent, &part, dib, nullptr)
                             : method == 4 ? RenderAreaAverage(&extent, &part, dib, nullptr)
                                           : RenderNearest(&extent, &part, dib, nullptr);
        if (!rendered) return 0;
        // Drawn 1:1 at the part's place, ordered dither through the engine when there is one.
        if (!OutputDIB(hdc, dib, &part, &part, engine != nullptr ? 16 : 0, engine)) return 0;
    }
    if (outDib != nullptr) *outDib = block.Release();
    return 1;
}

}  // namespace wx
