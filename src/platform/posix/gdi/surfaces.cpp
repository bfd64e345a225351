// surfaces.cpp: pixel surfaces, native pixel values and their colours, DIB headers, DIB sections
// (CreateDIBSection) and reading a DC's surface back (softgdi extras).
//
// DIB sections take BI_RGB headers of at least 40 bytes at 1, 4, 8, 16 (5-5-5), 24 and 32 bits,
// bottom-up or top-down, with the colour table right behind the header's biSize bytes. Not
// supported, and refused as GDI refuses what it cannot make (a null handle): DIB_PAL_COLORS tables
// (a bitmap of 8 bits or fewer with DIB_PAL_COLORS), BI_BITFIELDS, and file-mapping sections.
#include <cstring>

#include "platform/posix/gdi/gdi_internal.h"

namespace wxplatform::gdi {
namespace {

// Callers need not check the index: biClrUsed may declare 16 colours for 8-bit pixels, and
// Converter::Init asks for all 256 indices at every depth.
Rgb ColourOfEntry(const RGBQUAD* table, int colours, uint32_t index)
{
    if (index >= uint32_t(colours)) return Rgb{0, 0, 0};   // past the table: black
    const RGBQUAD& q = table[index];
    return Rgb{q.rgbRed, q.rgbGreen, q.rgbBlue};
}

// Repeats the top 3 bits of the field in the low 3, so the range ends stay exact: 0 gives 0, 16
// gives 132 and 31 gives 255.
uint32_t Widen5(uint32_t field) { return (field << 3) | (field >> 2); }

// The colour of a native value of a source of more than 8 bits.
Rgb DirectColour(int bitCount, uint32_t value)
{
    // Red sits in bits 10 to 14, green in 5 to 9, blue in 0 to 4; bit 15 is ignored, so 0x7C00 and
    // 0xFC00 are both pure red.
    if (bitCount == 16)
        return Rgb{uint8_t(Widen5((value >> 10) & 31)), uint8_t(Widen5((value >> 5) & 31)), uint8_t(Widen5(value & 31))};
    return Rgb{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

// The native value of a colour on a surface of more than 8 bits.
uint32_t PackDirect(int bitCount, Rgb c)
{
    // Cuts each channel instead of rounding it. A colour widened by Widen5 therefore returns to
    // its own field: 16 widens to 132, and 132 >> 3 is 16 again.
    if (bitCount == 16) return (uint32_t(c.r >> 3) << 10) | (uint32_t(c.g >> 3) << 5) | uint32_t(c.b >> 3);
    return uint32_t(c.b) | (uint32_t(c.g) << 8) | (uint32_t(c.r) << 16);
}

// The reserved byte is left out of the comparison, since it plays no part in the colour.
bool SameTable(const RGBQUAD* a, int aCount, const RGBQUAD* b, int bCount)
{
    if (aCount != bCount) return false;
    for (int i = 0; i < aCount; ++i) {
        if (a[i].rgbRed != b[i].rgbRed || a[i].rgbGreen != b[i].rgbGreen || a[i].rgbBlue != b[i].rgbBlue) return false;
    }
    return true;
}

}  // namespace

// Writes to format only after every check has passed, so a refused header leaves it untouched. The
// table pointer it hands out points into the caller's info, which must outlive its use.
bool ParseDibHeader(const BITMAPINFO* info, UINT usage, DibFormat* format)
{
    if (info == nullptr) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // INT32_MIN is refused because its magnitude, 2^31, does not fit the int that holds the
    // height.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return false;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (h.biCompression != BI_RGB) return false;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
    if (usage == DIB_PAL_COLORS && bits <= 8) return false;   // palette-index tables are not supported
    // A negative height means top-down rows: -5 becomes 5 rows with topDown set. The negation is
    // done in 64 bits.
    const uint32_t height = uint32_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
    const uint64_t stride = DibStride(uint32_t(bits), uint32_t(h.biWidth));
    if (stride * height > kMaxSurfaceBytes) return false;
    format->width = h.biWidth;
    format->height = int(height);
    format->topDown = h.biHeight < 0;
    format->bitCount = bits;
    format->stride = size_t(stride);
    format->table = nullptr;
    format->colours = 0;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        // A count of zero or one beyond the depth means a full table. At 4 bits, 0 and 20 both
        // give 16 colours, while 5 stays 5. This also bounds the copy into the surface's table in
        // CreateDIBSection.
        format->colours = int(h.biClrUsed == 0 || h.biClrUsed > full ? full : h.biClrUsed);
        format->table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    }
    return true;
}

// Width, height and bitCount must be set beforehand; stride and bits are filled in here. The
// surface then holds a raw pointer, which FreeSurfaceBits gives back.
bool AllocateSurfaceBits(Surface& surface)
{
    const uint64_t stride = DibStride(uint32_t(surface.bitCount), uint32_t(surface.width));
    const uint64_t bytes = stride * uint32_t(surface.height);
    // A negative size has already been cast to a huge unsigned one above, so the sign tests must
    // reject it before stride or bytes are used.
    if (surface.width <= 0 || surface.height <= 0 || bytes > kMaxSurfaceBytes) return false;
    surface.stride = size_t(stride);
    // Fresh pages stay untouched, so a large page costs memory only where it is drawn.
    surface.bits = AllocZeroedBytes(size_t(bytes)).release();
    return surface.bits != nullptr;
}

void FreeSurfaceBits(Surface& surface)
{
    FreeBytes()(surface.bits);
    surface.bits = nullptr;
}

// Neither x nor the row is checked: the caller keeps x within the width. Below 8 bits the leftmost
// pixel is in the highest bits of its byte, so at 1 bit x = 10 reads bit 5 of byte 1.
uint32_t ReadNative(const uint8_t* row, int bitCount, int x)
{
    switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? row[x >> 1] & 15u : uint32_t(row[x >> 1] >> 4);
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
    case 24: return uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16);
    default: {
        uint32_t value;
        std::memcpy(&value, row + 4 * size_t(x), 4);   // little-endian host
        return value;
    }
    }
}

// The counterpart of ReadNative, with the same unchecked x. At 1 and 4 bits it rewrites the shared
// byte and must keep the neighbouring pixels; bits of value beyond the depth are dropped.
void WriteNative(uint8_t* row, int bitCount, int x, uint32_t value)
{
    switch (bitCount) {
    case 1: {
        // For x = 10 this is 0x80 >> 2 = 0x20, in byte 1.
        const auto mask = uint8_t(0x80u >> (x & 7));
        row[x >> 3] = uint8_t((value & 1) ? row[x >> 3] | mask : row[x >> 3] & ~mask);
        break;
    }
    case 4: {
        uint8_t& byte = row[x >> 1];
        byte = (x & 1) ? uint8_t((byte & 0xF0) | (value & 15)) : uint8_t((byte & 0x0F) | ((value & 15) << 4));
        break;
    }
    case 8: row[x] = uint8_t(value); break;
    case 16:
        row[2 * x] = uint8_t(value);
        row[2 * x + 1] = uint8_t(value >> 8);
        break;
    case 24:
        row[3 * x] = uint8_t(value);
        row[3 * x + 1] = uint8_t(value >> 8);
        row[3 * x + 2] = uint8_t(value >> 16);
        break;
    default: std::memcpy(row + 4 * size_t(x), &value, 4); break;
    }
}

uint32_t AllOnes(int bitCount)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case; 4 bits give 15.
    return bitCount >= 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1;
}

Rgb NativeToRgb(const Surface& surface, uint32_t value)
{
    if (surface.bitCount <= 8) return ColourOfEntry(surface.table, surface.colours, value);
    return DirectColour(surface.bitCount, value);
}

// An empty table yields index 0, so the result is not proof that such an entry exists.
int NearestIndex(const RGBQUAD* table, int count, int r, int g, int b)
{
    int best = 0;
    int bestDistance = INT32_MAX;   // at most 3 x 255^2
    for (int i = 0; i < count; ++i) {
        const int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less, so among equally near entries the lowest index wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return best;
}

uint32_t SolidToNative(const Surface& surface, COLORREF colour)
{
    const Rgb c{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    if (surface.bitCount <= 8) return uint32_t(NearestIndex(surface.table, surface.colours, c.r, c.g, c.b));
    return PackDirect(surface.bitCount, c);
}

// Describes the rows without copying them: table and bits stay the caller's and must outlive the
// result.
SourcePixels SourceOfRows(int width, int height, int bitCount, const RGBQUAD* table, int colours,
                          const uint8_t* bits, size_t stride, bool topDown)
{
    SourcePixels source;
    source.width = width;
    source.height = height;
    source.bitCount = bitCount;
    source.table = table;
    source.colours = colours;
    source.base = bits;
    const auto step = int64_t(stride);
    // Picture row y starts at rowZeroOffset + y * rowStep. Bottom-up with 3 rows of 8 bytes, row 0
    // is at 16 and the step is -8, so row 2 is at 0.
    source.rowZeroOffset = topDown ? 0 : int64_t(height - 1) * step;
    source.rowStep = topDown ? step : -step;
    source.rowBegin = 0;
    source.rowEnd = height;
    return source;
}

SourcePixels SourceOf(const Surface& surface)
{
    return SourceOfRows(surface.width, surface.height, surface.bitCount, surface.table, surface.colours, surface.bits,
                        surface.stride, surface.topDown);
}

// Picks the cheapest way to convert once, before the pixels are run through operator(). It keeps a
// pointer to destination, which must outlive the converter, and fails only when the cache cannot
// be allocated.
bool Converter::Init(const SourcePixels& source, const Surface& destination)
{
    destination_ = &destination;
    sourceBits_ = source.bitCount;
    if (source.bitCount <= 8) {
        mode_ = Mode::Lookup;
        // With equal tables the indices pass through unchanged. A nearest-colour search would
        // merge duplicate entries into the first of them.
        const bool sameIndices = destination.bitCount == source.bitCount
            && SameTable(source.table, source.colours, destination.table, destination.colours);
        // All 256 slots are filled even for 1-bit sources, so the masked index in operator()
        // always finds a set value.
        for (uint32_t i = 0; i < 256; ++i) {
            const Rgb c = ColourOfEntry(source.table, source.colours, i);
            if (sameIndices) lookup_[i] = i;
            else if (destination.bitCount <= 8) lookup_[i] = uint32_t(NearestIndex(destination.table, destination.colours, c.r, c.g, c.b));
            else lookup_[i] = PackDirect(destination.bitCount, c);
        }
        return true;
    }
    if (source.bitCount == destination.bitCount) {
        mode_ = Mode::Copy;   // 32 to 32 bits keeps the fourth byte
        return true;
    }
    mode_ = Mode::FromColour;
    if (destination.bitCount <= 8) {
        // One slot for each 15-bit colour, 2^15 = 32768, filled on demand by FromColour. The type
        // is signed so that -1 can mark an empty slot beside indices of 0 to 255.
        reducedNearest_ = AllocArray<int16_t>(32768);
        if (!reducedNearest_) return false;
        std::memset(reducedNearest_.get(), 0xFF, 32768 * sizeof(int16_t));   // -1: not looked up yet
    }
    return true;
}

uint32_t Converter::operator()(uint32_t value)
{
    switch (mode_) {
    case Mode::Lookup: return lookup_[value & 255];
    case Mode::Copy: return value;
    default: return FromColour(DirectColour(sourceBits_, value));
    }
}

uint32_t Converter::FromColour(Rgb c)
{
    if (destination_->bitCount > 8) return PackDirect(destination_->bitCount, c);
    // Onto a colour table a transfer looks up the colour cut to 5 bits a channel, plus 4: the
    // middle of the 8 values that share those 5 bits.
    const unsigned key = (unsigned(c.r >> 3) << 10) | (unsigned(c.g >> 3) << 5) | unsigned(c.b >> 3);
    int16_t& slot = reducedNearest_[key];
    if (slot < 0) {
        // Red 200 to 207 all search as 204, so the cached answer does not depend on which of them
        // came first. White searches as 252, 252, 252.
        slot = int16_t(NearestIndex(destination_->table, destination_->colours, (c.r & ~7) + 4, (c.g & ~7) + 4,
                                    (c.b & ~7) + 4));
    }
    return uint32_t(slot);
}

}  // namespace wxplatform::gdi

using namespace wxplatform::gdi;

extern "C" HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                    DWORD)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    // Cleared before anything can fail, so the caller never keeps an old pointer beside a null
    // handle.
    if (bits) *bits = nullptr;
    if (TakeFault(Call::CreateDIBSection)) return nullptr;
    DibFormat format;
    if (section != nullptr || !ParseDibHeader(info, usage, &format)) return nullptr;
    auto owned = AllocObject<Bitmap>();
    if (!owned) return nullptr;
    Surface& s = owned->surface;
    s.width = format.width;
    s.height = format.height;
    s.bitCount = format.bitCount;
    s.topDown = format.topDown;
    s.colours = format.colours;
    if (format.colours) std::memcpy(s.table, format.table, sizeof(RGBQUAD) * size_t(format.colours));
    if (!AllocateSurfaceBits(s)) return nullptr;
    const uintptr_t handle = Register(owned.release());
    // Register has already deleted the bitmap when it returns 0, so s dangles here and must not be
    // read before this test.
    if (handle == 0) return nullptr;
    if (bits) *bits = s.bits;
    return reinterpret_cast<HBITMAP>(handle);
}

namespace softgdi {
namespace {

// The surface of a DC, or null; the GDI lock is held.
const Surface* SurfaceOf(HDC handle)
{
    const DeviceContext* dc = LookupDc(handle);
    return dc ? &dc->Target() : nullptr;
}

// Row y of the surface as `bitCount` 24 or 32 bits, top-down, into `out`.
void CopyRow(const Surface& s, int y, int bitCount, uint8_t* out)
{
    const uint8_t* row = s.Row(y);
    for (int x = 0; x < s.width; ++x) {
        const uint32_t value = ReadNative(row, s.bitCount, x);
        const Rgb c = NativeToRgb(s, value);
        *out++ = c.b;
        *out++ = c.g;
        *out++ = c.r;
        // Only a 32-bit surface has a fourth byte to pass on; other depths get 0. Nothing is
        // padded, so the callers place each row themselves.
        if (bitCount == 32) *out++ = s.bitCount == 32 ? uint8_t(value >> 24) : 0;
    }
}

}  // namespace

bool GetSurfaceSize(HDC dc, SIZE* size)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    const Surface* s = SurfaceOf(dc);
    if (s == nullptr || size == nullptr) return false;
    *size = SIZE{s->width, s->height};
    return true;
}

// Returns the size needed, without writing, when the buffer is null or too small, so a caller must
// compare the result with its capacity. Rows are packed tightly: 10 x 4 pixels at 24 bits take 30
// bytes a row, 120 in all.
size_t ReadSurface(HDC dc, int bitCount, void* buffer, size_t capacity)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    const Surface* s = SurfaceOf(dc);
    if (s == nullptr || (bitCount != 24 && bitCount != 32)) return 0;
    const size_t rowBytes = size_t(s->width) * size_t(bitCount / 8);
    const size_t bytes = rowBytes * size_t(s->height);
    if (buffer == nullptr || capacity < bytes) return bytes;
    for (int y = 0; y < s->height; ++y) CopyRow(*s, y, bitCount, static_cast<uint8_t*>(buffer) + size_t(y) * rowBytes);
    return bytes;
}

HGLOBAL SurfaceToPackedDib(HDC dc, int bitCount)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    const Surface* s = SurfaceOf(dc);
    if (s == nullptr || (bitCount != 24 && bitCount != 32)) return nullptr;
    const size_t stride = size_t(DibStride(uint32_t(bitCount), uint32_t(s->width)));
    // Zeroed memory matters: CopyRow does not write the padding at the row ends, and the header
    // fields not set below must read as 0. On success the block passes to the caller.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * size_t(s->height));
    if (block == nullptr) return nullptr;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = s->width;
    header->biHeight = s->height;
    header->biPlanes = 1;
    header->biBitCount = WORD(bitCount);
    header->biCompression = BI_RGB;
    header->biSizeImage = DWORD(stride * size_t(s->height));
    uint8_t* pixels = reinterpret_cast<uint8_t*>(header + 1);
    // The positive biHeight declares bottom-up rows, so the top row goes last: with 4 rows, row 0
    // lands at 3 * stride and row 3 at 0.
    for (int y = 0; y < s->height; ++y) CopyRow(*s, y, bitCount, pixels + size_t(s->height - 1 - y) * stride);
    GlobalUnlock(block);
    return block;
}

}  // namespace softgdi
