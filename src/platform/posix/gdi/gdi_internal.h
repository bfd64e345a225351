// gdi_internal.h: what the files of the software GDI share: surfaces, objects, devices, the
// handle registry, the lock and the named-call fault injection.
//
// Every exported call takes the one GDI lock for its whole run, so the helpers declared here
// assume it is held. Handles are registry keys, never addresses: a stale or foreign handle is
// simply not found.
//
// The GDI's objects and buffers come from the nothrow helpers of platform/heap.h, outside the
// library's allocation fault countdown: a GDI call fails only when FailNthGdiCall says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/heap.h"
#include "platform/win32api.h"
#include "wendax/softgdi.h"

namespace wxplatform::gdi {

// The heap helpers by their short names, also in the files' extern "C" calls.
using wxplatform::AllocArray;
using wxplatform::AllocObject;
using wxplatform::AllocZeroedBytes;
using wxplatform::FreeBytes;
using wxplatform::ZeroedBytes;

// ---- surfaces (surfaces.cpp) -------------------------------------------------------------------

// Pixels of a DIB section, a screen or a printer's page. Native pixel values are the stored ones:
// a colour-table index (1, 4, 8 bits), a 5-5-5 word (16), B | G << 8 | R << 16 (24), or the whole
// little-endian dword, fourth byte included (32).
struct Surface {
    int width = 0;
    int height = 0;          // rows, always positive; the order is `topDown`
    int bitCount = 0;        // 1, 4, 8, 16, 24, 32
    bool topDown = false;
    size_t stride = 0;       // bytes per row, a multiple of 4
    uint8_t* bits = nullptr;
    int colours = 0;         // entries of `table` in use (bit counts up to 8); later indices read black
    RGBQUAD table[256] = {};

    // Row y of the picture, 0 = the top one.
    uint8_t* Row(int y) const { return bits + size_t(topDown ? y : height - 1 - y) * stride; }
};

struct Rgb {
    uint8_t r, g, b;
};

// Bytes per row of `bitCount` x `width` pixels padded to 4 bytes, in 64 bits.
inline uint64_t DibStride(uint32_t bitCount, uint32_t width) { return ((uint64_t(bitCount) * width + 31) >> 5) << 2; }

// Surfaces are kept below 2^31 bytes, as a 32-bit process could hold them.
constexpr uint64_t kMaxSurfaceBytes = 0x7FFFFFFFu;

// A caller's DIB header: BI_RGB at 1, 4, 8, 16, 24 or 32 bits, biSize of at least 40 bytes,
// positive width, nonzero height, rows under kMaxSurfaceBytes. `table` points behind the header's
// biSize bytes, `colours` = biClrUsed, or 2^bitCount when it is 0 or larger.
struct DibFormat {
    int width = 0;
    int height = 0;      // rows, positive
    bool topDown = false;
    int bitCount = 0;
    size_t stride = 0;
    const RGBQUAD* table = nullptr;
    int colours = 0;
};

// False for a header that GDI would refuse, or one of the options this layer does not support
// (DIB_PAL_COLORS at 8 bits or fewer, BI_BITFIELDS).
bool ParseDibHeader(const BITMAPINFO* info, UINT usage, DibFormat* format);

// Gives `surface` zeroed bits of its size (width, height, bitCount set), from AllocZeroedBytes;
// false when it would reach kMaxSurfaceBytes or cannot be allocated. FreeSurfaceBits releases them.
bool AllocateSurfaceBits(Surface& surface);
void FreeSurfaceBits(Surface& surface);

uint32_t ReadNative(const uint8_t* row, int bitCount, int x);
void WriteNative(uint8_t* row, int bitCount, int x, uint32_t value);
// Every bit of a pixel set: what WHITENESS stores.
uint32_t AllOnes(int bitCount);

// The colour of a native value; a 5-5-5 field c widens to (c << 3) | (c >> 2).
Rgb NativeToRgb(const Surface& surface, uint32_t value);
inline COLORREF ToColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }
// The native value of a solid colour (SetPixel, brushes): the nearest table entry by squared
// distance, the lowest index on ties; 5-bit truncation at 16 bits; a fourth byte of 0 at 32 bits.
uint32_t SolidToNative(const Surface& surface, COLORREF colour);
int NearestIndex(const RGBQUAD* table, int count, int r, int g, int b);

// The pixels a transfer reads: a surface, or a caller's DIB rows. Rows are given in picture order
// (0 = top); only rows rowBegin..rowEnd - 1 exist, and only those are ever addressed.
struct SourcePixels {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    const RGBQUAD* table = nullptr;   // bit counts up to 8
    int colours = 0;
    const uint8_t* base = nullptr;
    int64_t rowZeroOffset = 0;        // byte offset of picture row 0 from base, maybe outside the rows
    int64_t rowStep = 0;              // bytes from one picture row to the next
    int rowBegin = 0;
    int rowEnd = 0;

    const uint8_t* Row(int y) const { return base + (rowZeroOffset + int64_t(y) * rowStep); }
};

// Every row of a picture, `stride` bytes apart, bottom-up unless `topDown`, as a source.
SourcePixels SourceOfRows(int width, int height, int bitCount, const RGBQUAD* table, int colours,
                          const uint8_t* bits, size_t stride, bool topDown);
SourcePixels SourceOf(const Surface& surface);

// Converts a source's native values into a destination surface's, as GDI transfers do: indexed
// sources through their colour table (the indices themselves when both tables are equal), a
// colour onto an indexed surface by the nearest entry to the colour cut to 5 bits a channel plus
// 4, 32 to 32 bits keeping the fourth byte.
class Converter {
public:
    Converter() = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when its lookup cannot be allocated.
    bool Init(const SourcePixels& source, const Surface& destination);
    uint32_t operator()(uint32_t value);
    // True when every value passes unchanged between equal bit counts above 8, byte for byte.
    bool CopiesBytes() const { return mode_ == Mode::Copy; }
    // The native value of each of the 256 indices of a source of 8 bits or fewer, or null.
    const uint32_t* IndexLookup() const { return mode_ == Mode::Lookup ? lookup_ : nullptr; }

private:
    uint32_t FromColour(Rgb c);

    enum class Mode { Lookup, Copy, FromColour };
    Mode mode_ = Mode::Copy;
    int sourceBits_ = 0;
    const Surface* destination_ = nullptr;
    uint32_t lookup_[256] = {};
    std::unique_ptr<int16_t[]> reducedNearest_;   // 32768 entries keyed by 5-5-5 colour, -1 until found
};

// ---- objects (objects.cpp) ---------------------------------------------------------------------

enum class Kind : uint8_t { Dc = 1, Bitmap = 2, Palette = 3, Brush = 4 };

struct GdiObject {
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Kind kind;
    uintptr_t handle = 0;
    bool stock = false;          // never deleted
    bool deletePending = false;  // DeleteObject while selected: freed once no DC selects it
    int selections = 0;          // DCs that have it selected
};

struct Bitmap : GdiObject {
    Bitmap() : GdiObject(Kind::Bitmap) {}
    ~Bitmap() override { FreeSurfaceBits(surface); }
    Surface surface;
};

struct Palette : GdiObject {
    Palette() : GdiObject(Kind::Palette) {}
    std::unique_ptr<PALETTEENTRY[]> entries;
    int count = 0;
};

struct Brush : GdiObject {
    Brush() : GdiObject(Kind::Brush) {}
    COLORREF colour = 0;
};

enum class DeviceKind { Display, Screen, Printer };

// What a DC draws for: the default display (capabilities only), a screen or a printer. Screens and
// printers own their surface; memory DCs made compatible with one share it by reference count.
struct Device {
    Device() = default;
    ~Device() { FreeSurfaceBits(surface); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    DeviceKind kind = DeviceKind::Display;
    int refs = 0;
    int horzRes = 0, vertRes = 0, bitsPixel = 0, dpiX = 0, dpiY = 0;
    softgdi::PrinterConfig printer;   // printers only
    Surface surface;                  // screens and printers
    std::vector<softgdi::PrinterSend> sends;
};

struct DeviceContext : GdiObject {
    DeviceContext() : GdiObject(Kind::Dc) {}
    bool memory = false;
    Device* device = nullptr;
    Bitmap* bitmap = nullptr;    // memory DCs: never null while the DC lives
    Palette* palette = nullptr;
    Brush* brush = nullptr;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};

    Surface& Target() const { return memory ? bitmap->surface : device->surface; }
    // Logical to device coordinates, in 64 bits so that no origin can overflow.
    int64_t DeviceX(int x) const { return int64_t(x) - windowOrg.x + viewportOrg.x; }
    int64_t DeviceY(int y) const { return int64_t(y) - windowOrg.y + viewportOrg.y; }
    // Where a logical point lies on Target(): a printer's device origin is the corner of its
    // printable area, which sits at the printing offset on the physical page surface.
    int64_t SurfaceX(int x) const { return DeviceX(x) + (OnPrinterPage() ? device->printer.offsetX : 0); }
    int64_t SurfaceY(int y) const { return DeviceY(y) + (OnPrinterPage() ? device->printer.offsetY : 0); }
    bool OnPrinterPage() const { return !memory && device != nullptr && device->kind == DeviceKind::Printer; }
};

std::mutex& GdiLock();

// Gives a new object its handle and takes it over; 0 (and the object deleted) when the registry
// cannot grow.
uintptr_t Register(GdiObject* object);
GdiObject* Lookup(const void* handle, Kind kind);
DeviceContext* LookupDc(HDC dc);

// One DC more or less selects `object`; the last deselection frees an object whose deletion is
// pending.
void Select(GdiObject* object);
void Deselect(GdiObject* object);

// Puts `object` into a DC's slot (bitmap, brush or palette), selecting it and deselecting the one
// it displaces; returns the displaced object's handle.
template <class T>
uintptr_t Reselect(T*& slot, T* object)
{
    T* previous = slot;
    const uintptr_t previousHandle = previous->handle;
    slot = object;
    Select(object);
    Deselect(previous);
    return previousHandle;
}

// The stock objects, made on first use; null only when that first allocation fails.
Bitmap* StockBitmap();
Brush* StockBrush(int which);
Palette* DefaultPalette();

// ---- devices (devices.cpp) ---------------------------------------------------------------------

Device* DefaultDisplay();
void AddDeviceRef(Device* device);
void ReleaseDevice(Device* device);

// Appends a send to a printer's record; false when the record cannot grow.
bool RecordSend(Device& printer, const softgdi::PrinterSend& send);

// ---- palettes (palettes.cpp) -------------------------------------------------------------------

// The 256 halftone colours (the 8-bit screen's surface and system palette) and the 20 colours of
// the default palette.
const PALETTEENTRY* HalftoneColours();
constexpr int kHalftoneCount = 256;
const PALETTEENTRY* DefaultColours();
constexpr int kDefaultCount = 20;

// ---- drawing (drawing.cpp) ---------------------------------------------------------------------

// Fills the device rectangle [x0, x1) x [y0, y1), cut to the surface, with one native value.
void FillNative(Surface& surface, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value);

// PatBlt's work on a known DC: false for a raster operation other than PATCOPY, BLACKNESS and
// WHITENESS.
bool PaintPattern(DeviceContext& dc, int x, int y, int64_t width, int64_t height, DWORD rop);

// ---- fault injection (objects.cpp) -------------------------------------------------------------

enum class Call {
    BitBlt, CreateCompatibleDC, CreateDIBSection, CreateHalftonePalette, CreatePalette,
    CreateSolidBrush, DeleteDC, DeleteObject, Escape, FillRect, GdiFlush, GetClipBox, GetDeviceCaps,
    GetPaletteEntries, GetPixel, GetViewportOrgEx, GetWindowOrgEx, PatBlt, RealizePalette,
    SelectObject, SelectPalette, SetDIBitsToDevice, SetPixel, SetViewportOrgEx, SetWindowOrgEx,
    StretchDIBits, Count
};

// True when this call of `call` must fail; `result` then holds what an integer call returns.
bool TakeFault(Call call, int usualResult, int* result);
bool TakeFault(Call call);

}  // namespace wxplatform::gdi
