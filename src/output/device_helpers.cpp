// device_helpers.cpp: the logical palette of a DIB's colour table, and the capture of a device's
// pixels into a 24-bit packed DIB.
#include "output/device_helpers.h"

#include <cstdint>
#include <cstring>

#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/os_handles.h"

namespace wx {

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
