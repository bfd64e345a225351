// drawing.cpp: solid brushes and the few drawing calls a host needs to paint a band: SetPixel,
// GetPixel, FillRect and PatBlt (PATCOPY, BLACKNESS, WHITENESS).
//
// Colours are plain RGB values (the flag byte of PALETTEINDEX / PALETTERGB colours is ignored);
// onto a colour table a solid colour takes the nearest entry (Surface SolidToNative), with no
// dithering. BLACKNESS and WHITENESS store native values of all zeros and all ones, which on an
// indexed surface are indices 0 and 2^bits - 1 whatever colours they hold, as in GDI. A negative
// width or height covers x + width + 1 .. x (and likewise for y), as GDI draws a flipped extent.
// SetPixel outside the surface returns -1 as documented (Wine returns the colour it would set).

#include "platform/posix/gdi/gdi_internal.h"

namespace wxplatform::gdi {
namespace {

// [start, start + extent) for a positive extent, [start + extent + 1, start + 1) for a negative one.
void Span(int64_t start, int64_t extent, int64_t* begin, int64_t* end)
{
    *begin = extent >= 0 ? start : start + extent + 1;
    *end = extent >= 0 ? start + extent : start + 1;
}

bool PaintRect(DeviceContext& dc, int x, int y, int64_t width, int64_t height, uint32_t value)
{
    int64_t x0, x1, y0, y1;
    Span(dc.SurfaceX(x), width, &x0, &x1);
    Span(dc.SurfaceY(y), height, &y0, &y1);
    FillNative(dc.Target(), x0, y0, x1, y1, value);
    return true;
}

// The surface pixel at a logical point, or false when it lies outside.
bool PixelAt(const DeviceContext& dc, int x, int y, int* deviceX, int* deviceY)
{
    const Surface& s = dc.Target();
    const int64_t dx = dc.SurfaceX(x), dy = dc.SurfaceY(y);
    if (dx < 0 || dy < 0 || dx >= s.width || dy >= s.height) return false;
    *deviceX = int(dx);
    *deviceY = int(dy);
    return true;
}

}  // namespace

bool PaintPattern(DeviceContext& dc, int x, int y, int64_t width, int64_t height, DWORD rop)
{
    const Surface& s = dc.Target();
    uint32_t value;
    switch (rop) {
    case PATCOPY: value = SolidToNative(s, dc.brush->colour); break;
    case BLACKNESS: value = 0; break;
    case WHITENESS: value = AllOnes(s.bitCount); break;
    default: return false;   // other raster operations are not supported
    }
    return PaintRect(dc, x, y, width, height, value);
}

void FillNative(Surface& surface, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value)
{
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > surface.width) x1 = surface.width;
    if (y1 > surface.height) y1 = surface.height;
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* row = surface.Row(int(y));
        for (int64_t x = x0; x < x1; ++x) WriteNative(row, surface.bitCount, int(x), value);
    }
}

}  // namespace wxplatform::gdi

using namespace wxplatform::gdi;

extern "C" {

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    int failure = 0;
    if (TakeFault(Call::SetPixel, int(CLR_INVALID), &failure)) return COLORREF(failure);
    const DeviceContext* dc = LookupDc(handle);
    int px, py;
    if (dc == nullptr || !PixelAt(*dc, x, y, &px, &py)) return CLR_INVALID;
    Surface& s = dc->Target();
    const uint32_t value = SolidToNative(s, colour);
    WriteNative(s.Row(py), s.bitCount, px, value);
    return ToColorRef(NativeToRgb(s, value));   // the colour actually set
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    int failure = 0;
    if (TakeFault(Call::GetPixel, int(CLR_INVALID), &failure)) return COLORREF(failure);
    const DeviceContext* dc = LookupDc(handle);
    int px, py;
    if (dc == nullptr || !PixelAt(*dc, x, y, &px, &py)) return CLR_INVALID;
    const Surface& s = dc->Target();
    return ToColorRef(NativeToRgb(s, ReadNative(s.Row(py), s.bitCount, px)));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::CreateSolidBrush)) return nullptr;
    auto brush = AllocObject<Brush>();
    if (!brush) return nullptr;
    brush->colour = colour & 0x00FFFFFFu;
    return reinterpret_cast<HBRUSH>(Register(brush.release()));
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    int failure = 0;
    if (TakeFault(Call::FillRect, 0, &failure)) return failure;
    DeviceContext* dc = LookupDc(handle);
    const auto* brush = static_cast<const Brush*>(Lookup(brushHandle, Kind::Brush));
    if (dc == nullptr || rect == nullptr || brush == nullptr) return 0;
    // Left and top belong to the rectangle, right and bottom do not.
    PaintRect(*dc, rect->left, rect->top, int64_t(rect->right) - rect->left, int64_t(rect->bottom) - rect->top,
              SolidToNative(dc->Target(), brush->colour));
    return 1;
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::PatBlt)) return FALSE;
    DeviceContext* dc = LookupDc(handle);
    return dc && PaintPattern(*dc, x, y, width, height, rop) ? TRUE : FALSE;
}

}  // extern "C"
