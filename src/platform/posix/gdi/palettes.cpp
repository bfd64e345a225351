// palettes.cpp: logical palettes, the default and halftone palettes, palette selection.
//
// The halftone palette is ours: 256 entries, the same for every DC (GDI too hands one to any DC).
//   0..9      the first ten colours of the default palette
//   10..225   a 6 x 6 x 6 colour cube, index 10 + 36 r + 6 g + b for levels r, g, b of 0..5,
//             each level n standing for 51 n (0, 0x33, 0x66, 0x99, 0xCC, 0xFF)
//   226..245  twenty greys between the cube's, grey k = round(255 k / 21) for k = 1..20
//   246..255  the last ten colours of the default palette
// An 8-bit screen uses it as its surface's colour table and as its fixed system palette, so
// realizing a logical palette maps no new colour and RealizePalette returns 0 on every device.
#include <cstring>

#include "platform/posix/gdi/gdi_internal.h"

namespace wxplatform::gdi {
namespace {

// The twenty static colours of GDI's default palette, ten at each end of a system palette.
constexpr PALETTEENTRY kDefaultColours[kDefaultCount] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

struct HalftoneTable {
    PALETTEENTRY entries[kHalftoneCount];

    HalftoneTable() : entries()
    {
        int i = 0;
        for (int k = 0; k < 10; ++k) entries[i++] = kDefaultColours[k];
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 6; ++g) {
                for (int b = 0; b < 6; ++b) entries[i++] = PALETTEENTRY{BYTE(51 * r), BYTE(51 * g), BYTE(51 * b), 0};
            }
        }
        for (int k = 1; k <= 20; ++k) {
            const auto grey = BYTE((255 * k + 10) / 21);   // 255 k / 21 rounded
            entries[i++] = PALETTEENTRY{grey, grey, grey, 0};
        }
        for (int k = 10; k < 20; ++k) entries[i++] = kDefaultColours[k];
    }
};

HPALETTE MakePalette(const PALETTEENTRY* entries, int count)
{
    auto palette = AllocObject<Palette>();
    if (!palette) return nullptr;
    palette->entries = AllocArray<PALETTEENTRY>(size_t(count > 0 ? count : 1));
    if (!palette->entries) return nullptr;
    palette->count = count;
    if (count > 0) std::memcpy(palette->entries.get(), entries, sizeof(PALETTEENTRY) * size_t(count));
    return reinterpret_cast<HPALETTE>(Register(palette.release()));
}

}  // namespace

const PALETTEENTRY* HalftoneColours()
{
    static const HalftoneTable table;
    return table.entries;
}

const PALETTEENTRY* DefaultColours()
{
    return kDefaultColours;
}

}  // namespace wxplatform::gdi

using namespace wxplatform::gdi;

extern "C" {

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::CreatePalette) || palette == nullptr) return nullptr;
    return MakePalette(palette->palPalEntry, palette->palNumEntries);   // palVersion is not checked, as in GDI
}

HPALETTE CreateHalftonePalette(HDC)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::CreateHalftonePalette)) return nullptr;
    return MakePalette(HalftoneColours(), kHalftoneCount);
}

UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    int failure = 0;
    if (TakeFault(Call::GetPaletteEntries, 0, &failure)) return UINT(failure);
    const auto* palette = static_cast<const Palette*>(Lookup(handle, Kind::Palette));
    if (palette == nullptr) return 0;
    const auto size = UINT(palette->count);
    if (entries == nullptr || count == 0) return size;   // the palette's entry count
    if (start >= size) return 0;
    const UINT n = count < size - start ? count : size - start;
    std::memcpy(entries, palette->entries.get() + start, sizeof(PALETTEENTRY) * n);
    return n;
}

HPALETTE SelectPalette(HDC handle, HPALETTE paletteHandle, BOOL)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::SelectPalette)) return nullptr;
    DeviceContext* dc = LookupDc(handle);
    auto* palette = static_cast<Palette*>(Lookup(paletteHandle, Kind::Palette));
    if (dc == nullptr || palette == nullptr) return nullptr;
    return reinterpret_cast<HPALETTE>(Reselect(dc->palette, palette));
}

UINT RealizePalette(HDC handle)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    int failure = 0;
    if (TakeFault(Call::RealizePalette, int(GDI_ERROR), &failure)) return UINT(failure);
    if (LookupDc(handle) == nullptr) return GDI_ERROR;
    return 0;   // the system palette is fixed: no entry changes
}

}  // extern "C"
