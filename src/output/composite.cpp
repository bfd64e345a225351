// composite.cpp: drawing DIBs of mixed alpha by compositing over what the device shows, the
// capture of the device's pixels and the logical palette of a DIB's colour table.
#include "output/composite.h"

#include <cstdint>
#include <cstring>

#include "dib/by_bits.h"
#include "dib/dib_info.h"
#include "dib/rect.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/os_handles.h"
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

HPALETTE CreateDibPalette(const BITMAPINFOHEADER* dib)
{
    if (dib == nullptr) return frame::Fail<HPALETTE>(Err::BadArgument);
    const BITMAPINFOHEADER header = LoadHeader(dib);
    uint32_t count = header.biClrUsed;
    if (count == 0) {
        if (header.biBitCount > 8) return nullptr;   // no colour table, no palette
        count = 1u << header.biBitCount;
    }
    // palNumEntries is a WORD: a larger table has no logical palette.
    if (count > 0xFFFF) return frame::Fail<HPALETTE>(Err::BadArgument);

    // LOGPALETTE: version and count (two WORDs), then the entries.
    constexpr size_t kHead = 2 * sizeof(WORD);
    const auto block = NewArray<uint8_t>(kHead + size_t(count) * sizeof(PALETTEENTRY));
    if (!block) return frame::Fail<HPALETTE>(Err::OutOfMemory);
    const WORD head[2] = {0x300, WORD(count)};
    std::memcpy(block.get(), head, sizeof head);
    // The table is read at 40 bytes from the header whatever biSize says.
    const auto* table = reinterpret_cast<const uint8_t*>(dib) + sizeof(BITMAPINFOHEADER);
    uint8_t* entry = block.get() + kHead;
    for (uint32_t e = 0; e < count; ++e, entry += 4, table += 4) {
        entry[0] = table[2];   // red
        entry[1] = table[1];   // green
        entry[2] = table[0];   // blue
        entry[3] = 0;          // flags
    }
    HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(block.get()));
    // The GDI palette is an allocation too.
    if (palette == nullptr) return frame::Fail<HPALETTE>(Err::OutOfMemory);
    return palette;
}

HGLOBAL CaptureDeviceRect(HDC device, const RECT* rect)
{
    if (rect == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    // A section of the rectangle's own size: none for an empty one or one past 32-bit extents.
    const int64_t width = int64_t(rect->right) - rect->left + 1, height = int64_t(rect->bottom) - rect->top + 1;
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    const BITMAPINFOHEADER header = TemplateHeader(int32_t(width), int32_t(height), 24);

    void* bits = nullptr;
    const GdiObjectOwner<HBITMAP> section(
        CreateDIBSection(device, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || bits == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    const DcOwner memory(CreateCompatibleDC(device));
    if (!memory) return frame::Fail<HGLOBAL>(Err::NoCompatibleDc);
    const SelectionScope selected(memory.get(), section.get());
    // Without the section selected the copy would land in the DC's stock bitmap.
    if (!selected || !BitBlt(memory.get(), 0, 0, int(width), int(height), device, rect->left, rect->top, SRCCOPY))
        return frame::Fail<HGLOBAL>(Err::GdiFailed);
    GdiFlush();
    return AllocPackedDib(&header, bits);
}

}  // namespace wx
