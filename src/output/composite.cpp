// composite.cpp: drawing DIBs of mixed alpha by compositing over what the device shows.
#include "output/composite.h"

#include <cstdint>
#include <cstring>

#include "dib/by_bits.h"
#include "dib/dib_info.h"
#include "dib/rect.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/os_handles.h"
#include "output/device_helpers.h"
#include "output/draw_picture.h"
#include "resample/stretch.h"

namespace wx {
namespace {

using Compositor = BOOL (*)(BITMAPINFOHEADER*, const BITMAPINFOHEADER*, const RECT*, const RECT*, BOOL);

struct CompositorsByBits {
    int32_t bitCount;
    Compositor bicubic;
    Compositor bilinear;
    Compositor nearest;
};
constexpr CompositorsByBits kCompositors[] = {
    {32, CompositeBicubic32, CompositeBilinear32, CompositeNearest32},
    {64, CompositeBicubic64, CompositeBilinear64, CompositeNearest64},
};

// Blends the DIB over the locked background (covering `visible` of the device) with the filter
// the flags choose, bits tested in the order 2, 1, 4, 8. 1, or 0 with the code set.
BOOL Composite(const CompositorsByBits& set, BITMAPINFOHEADER* background, const BITMAPINFOHEADER* dib,
               const RECT& dst, const RECT& visible, DWORD flags)
{
    const BOOL reverse = (flags & kOutputReverseAlpha) != 0 ? TRUE : FALSE;
    if (flags & kOutputBicubic) return set.bicubic(background, dib, &dst, &visible, reverse);
    if (flags & kOutputBilinear) return set.bilinear(background, dib, &dst, &visible, reverse);
    if (flags & kOutputAreaAverage) {
        // The visible part reduced to the destination's scale, then blended one to one.
        GlobalBlock reduced(StretchDibAreaAverage(dib, dst, visible, nullptr));
        if (!reduced) return FALSE;
        GlobalLockScope locked(reduced.get());
        if (locked.get() == nullptr) return frame::Fail<BOOL>(Err::OutOfMemory);
        return set.nearest(background, static_cast<const BITMAPINFOHEADER*>(locked.get()), &visible, &visible,
                           reverse);
    }
    return set.nearest(background, dib, &dst, &visible, reverse);   // bit 8 too
}

}  // namespace

BOOL DrawDibComposited(HDC device, const BITMAPINFOHEADER* dib, const RECT* dst, const RECT* clip, DWORD flags,
                       const CQuantizer* engine)
{
    RECT visible;
    IntersectRectIncl(&visible, dst, clip);
    if (IsRectEmptyIncl(&visible)) return TRUE;
    if (dib == nullptr || dst == nullptr) return frame::Fail<BOOL>(Err::BadArgument);

    // Only 32- and 64-bit bottom-up, uncompressed DIBs are read, whoever calls.
    DibInfo src;
    GetDibInfo(dib, &src);
    const CompositorsByBits* set = FindByBits(kCompositors, src.bitCount);
    if (src.width <= 0 || src.height <= 0 || set == nullptr) return frame::Fail<BOOL>(Err::BadArgument);
    if (src.compression != BI_RGB) return frame::Fail<BOOL>(Err::UnsupportedFormat);

    GlobalBlock background(CaptureDeviceRect(device, &visible));
    if (!background) return FALSE;
    {
        GlobalLockScope locked(background.get());
        if (locked.get() == nullptr) return frame::Fail<BOOL>(Err::OutOfMemory);
        if (!Composite(*set, static_cast<BITMAPINFOHEADER*>(locked.get()), dib, *dst, visible, flags)) return FALSE;
    }
    // The dither reads its origin mod 4 only, so a difference past 32 bits may wrap.
    const POINT ditherOrigin{LONG(uint32_t(visible.left) - uint32_t(dst->left)),
                             LONG(uint32_t(visible.top) - uint32_t(dst->top))};
    return DrawPicture(device, background.Release(), POINT{visible.left, visible.top}, flags, engine, ditherOrigin);
}

}  // namespace wx
