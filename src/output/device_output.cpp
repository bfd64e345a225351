// device_output.cpp: the choice of draw routine from the alpha of the part that will be seen, the
// tile grid, and the direct draw routine (resample, narrow, quantize, copy to the device).
#include "output/device_output.h"

#include <algorithm>
#include <cstdint>

#include "dib/convert.h"
#include "dib/dib_info.h"
#include "dib/rect.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "output/composite.h"
#include "output/draw_picture.h"
#include "resample/stretch.h"

namespace wx {
namespace {

// The resampler of the draw routines: the first set bit of 2, 1, 4, 8; none is nearest neighbour.
using Resampler = HGLOBAL (*)(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);
Resampler ChooseResampler(DWORD flags)
{
    if (flags & kOutputBicubic) return StretchDibBicubic;
    if (flags & kOutputBilinear) return StretchDibBilinear;
    if (flags & kOutputAreaAverage) return StretchDibAreaAverage;
    if (flags & kOutputSmooth) return StretchDibSmooth;
    return StretchDibNearest;
}

// Counts the pixels of the source rectangle and how many of them hold either end of the alpha
// range; after each row a count matching neither end proves the alpha mixed.
template <class Word>
DrawRoutine ScanAlpha(const BITMAPINFOHEADER* dib, const RECT* source, DWORD flags, Word transparentEnd)
{
    DibInfo info;
    GetDibInfo(dib, &info);
    if (info.bits == nullptr || info.height <= 0) return DrawDibToDevice;   // it refuses the DIB itself
    const Word opaque = (flags & kOutputReverseAlpha) ? transparentEnd : Word(0);
    const Word transparent = (flags & kOutputReverseAlpha) ? Word(0) : transparentEnd;
    const int32_t left = std::max<int32_t>(source->left, 0), right = std::min<int32_t>(source->right, info.width - 1);
    const int32_t top = std::max<int32_t>(source->top, 0), bottom = std::min<int32_t>(source->bottom, info.height - 1);
    uint64_t count = 0, opaqueCount = 0, transparentCount = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        const auto* pixel = reinterpret_cast<const Word*>(RowPtr(info, y)) + int64_t(left) * 4 + 3;
        for (int32_t x = left; x <= right; ++x, pixel += 4) {
            opaqueCount += *pixel == opaque;
            transparentCount += *pixel == transparent;
        }
        count += uint64_t(right >= left ? right - left + 1 : 0);
        if (count != opaqueCount && count != transparentCount) return DrawDibComposited;
    }
    return transparentCount == count ? nullptr : DrawDibToDevice;
}

}  // namespace

bool MapPartToSource(const BITMAPINFOHEADER* dib, const RECT* dst, const RECT* part, RECT* out)
{
    const BITMAPINFOHEADER header = LoadHeader(dib);
    const int64_t dw = int64_t(dst->right) - dst->left, dh = int64_t(dst->bottom) - dst->top;
    if (dw < 1 || dh < 1) return false;
    const int64_t lastColumn = int64_t(header.biWidth) - 1, lastRow = int64_t(header.biHeight) - 1;
    // Products in 64 bits: an offset of 2^31 times a width of 2^31 does not fit 32.
    const auto map = [](int64_t offset, int64_t last, int64_t extent) { return offset * last / extent; };
    const int64_t left = map(int64_t(part->left) - dst->left, lastColumn, dw) - 4;
    const int64_t right = map(int64_t(part->right) - dst->left, lastColumn, dw) + 4;
    const int64_t top = map(int64_t(part->top) - dst->top, lastRow, dh) - 4;
    const int64_t bottom = map(int64_t(part->bottom) - dst->top, lastRow, dh) + 4;
    // The 4-pixel margin covers what a filter reads around the mapped part; left and top go no
    // lower than 0, right and bottom no higher than the last column and row (a part outside dst
    // maps outside the picture, kept inside 32 bits, and then scans nothing).
    out->left = LONG(std::clamp<int64_t>(left, 0, INT32_MAX));
    out->top = LONG(std::clamp<int64_t>(top, 0, INT32_MAX));
    out->right = LONG(std::clamp<int64_t>(right, INT32_MIN, lastColumn));
    out->bottom = LONG(std::clamp<int64_t>(bottom, INT32_MIN, lastRow));
    return true;
}

DrawRoutine ChooseAlphaRoutine32(const BITMAPINFOHEADER* dib, const RECT* source, DWORD flags)
{
    return ScanAlpha<uint8_t>(dib, source, flags, 255);
}

DrawRoutine ChooseAlphaRoutine64(const BITMAPINFOHEADER* dib, const RECT* source, DWORD flags)
{
    return ScanAlpha<uint16_t>(dib, source, flags, 65535);
}

DrawRoutine ChooseDrawRoutine(const BITMAPINFOHEADER* dib, const RECT* dst, const RECT* part, DWORD flags)
{
    const BITMAPINFOHEADER header = LoadHeader(dib);
    if (header.biBitCount != 32 && header.biBitCount != 64) return DrawDibToDevice;
    RECT source;
    if (!MapPartToSource(dib, dst, part, &source)) return DrawDibComposited;
    return header.biBitCount == 32 ? ChooseAlphaRoutine32(dib, &source, flags)
                                   : ChooseAlphaRoutine64(dib, &source, flags);
}

DWORD ChooseBitmapMethod(int64_t width, int64_t height, int64_t imageWidth, int64_t imageHeight)
{
    if (width > imageWidth || height > imageHeight) return kOutputBicubic;
    if (2 * width < imageWidth && 2 * height < imageHeight) return kOutputAreaAverage;
    if (width < imageWidth && height < imageHeight) return kOutputBilinear;
    return 0;   // equal in at least one axis: nearest neighbour
}

TileGrid CountTiles(const RECT* visible, int64_t* tileSide)
{
    const int64_t width = int64_t(visible->right) - visible->left + 1;
    const int64_t height = int64_t(visible->bottom) - visible->top + 1;
    if (width < 1 || height < 1) return TileGrid{0, 0};   // an empty part has no tiles to divide
    if (*tileSide < 1) *tileSide = std::max(width, height);
    const int64_t t = *tileSide;
    return TileGrid{(width + t - 1) / t, (height + t - 1) / t};
}

BOOL DrawDibToDevice(HDC device, const BITMAPINFOHEADER* dib, const RECT* dst, const RECT* clip, DWORD flags,
                     const CQuantizer* engine)
{
    RECT visible;
    IntersectRectIncl(&visible, dst, clip);
    if (dst == nullptr || clip == nullptr || IsRectEmptyIncl(&visible)) return TRUE;   // nothing to draw
    GlobalBlock picture(ChooseResampler(flags)(dib, *dst, visible, nullptr));
    if (!picture) return FALSE;
    // 14-bit forms are drawn through their 8-bit-channel form; a picture that cannot be narrowed
    // is drawn as it is, its code left standing.
    HGLOBAL narrow = nullptr;
    {
        GlobalLockScope locked(picture.get());
        const int32_t bits = locked.get() != nullptr ? LoadHeader(locked.get()).biBitCount : 0;
        if (bits == 48 || bits == 64) narrow = DownSampleDibTo8(locked.get(), nullptr);
    }
    if (narrow != nullptr) picture.Reset(narrow);
    const POINT at{visible.left, visible.top};
    // The dither phase only needs the offset modulo the pattern, so 32 bits of it do.
    const POINT origin{LONG(int64_t(visible.left) - dst->left), LONG(int64_t(visible.top) - dst->top)};
    return DrawPicture(device, picture.Release(), at, flags, engine, origin);
}

}  // namespace wx
