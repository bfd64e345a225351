// dib_info.h: the packed-DIB model: its descriptor, colour table, pixel address and new DIBs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/win32api.h"

namespace wx {

// The descriptor every worker takes from a packed DIB. All fields are 0 when the header does
// not describe an image (unreadable, width not positive, height 0, bit count 0 or above 256).
struct DibInfo {
    int32_t width;
    int32_t height;
    int32_t bitCount;
    int32_t stride;          // bytes per row, a multiple of 4
    int32_t bytesPerPixel;   // bitCount >> 3: 0 for 1 and 4 bits
    int32_t channels;        // 4 for 32 and 64 bits, else 3
    int32_t colours;         // biClrUsed, else 2^bitCount up to 8 bits, else 0
    uint32_t compression;
    uint32_t bitsOffset;     // offset of the pixels from the header
    int32_t imageBytes;      // stride * height
    uint32_t valueMask;      // isolates one pixel's index after shifting: 1, 15 or 255
    int32_t pixelsPerByte;   // 8, 2, 1 for 1, 4, 8 bits; 0 above
    uint8_t* header;
    RGBQUAD* colourTable;    // right behind the header's biSize bytes
    uint8_t* bits;
};

// What a header describes, by the tests GetDibInfo makes (none of them sets a code).
enum class DibHeader {
    Unreadable,    // null, or its first 4, its biSize or its first 44 bytes cannot be read
    ShortHeader,   // biSize under 40: refused with -4 wherever a header is read
    NoImage,       // width not positive, height 0, or bit count 0 or above 256
    TooLarge,      // more than 2^31 - 1 pixel bytes, or the whole DIB over 2^32 - 1 bytes
    Image,
};
DibHeader ClassifyDibHeader(const void* header);

// Whether every byte a readable 40-byte header describes can be read: biSize, the colour table
// behind it and stride x |height| pixel bytes behind that. A header whose extent leaves the model
// (more than 2^31 - 1 pixel bytes, a negative width) describes no bytes to probe and passes: the
// maker or worker that reads it refuses it with its own code.
bool DibBytesReadable(const void* header);

// Fills `info` for a header that ClassifyDibHeader calls an image; else all fields are 0.
void GetDibInfo(const void* header, DibInfo* info);

// The descriptor of pixels stored apart from their header (header and colour table in one place,
// the pixels at `pixels`): the fields GetDibInfo gives a packed DIB, with bits = pixels. The
// header's 40 bytes are readable and its width and height not negative; nothing is probed. False,
// with `info` all 0, for a bit count of 0 or above 256 or pixels past the model's 2^31 - 1 bytes.
bool DescribeDetachedPixels(const void* header, const void* pixels, DibInfo* info);

// Bytes of the colour table; -4 and 0 for a null header, fewer than 44 readable bytes or a
// biSize under 40.
uint32_t GetDibPaletteSize(const void* header);
// The first pixel byte, biSize plus the table's bytes into the DIB; -4 and null as above.
uint8_t* GetDibBitsPointer(const void* header);
uint8_t GetDibValueMask(const DibInfo& info);

// The header's fields, copied out byte-wise: a caller's header need not be 4-byte aligned (a
// packed DIB inside a file image sits at offset 14). The bytes are readable.
inline BITMAPINFOHEADER LoadHeader(const void* header)
{
    BITMAPINFOHEADER fields;
    std::memcpy(&fields, header, sizeof fields);
    return fields;
}
inline uint32_t LoadBiSize(const void* header)
{
    uint32_t size;
    std::memcpy(&size, header, sizeof size);
    return size;
}

// The model's limit on the pixel bytes of one DIB: 2^31 - 1.
constexpr int64_t kMaxPixelBytes = 0x7FFFFFFF;

// The colour table in 64 bits, so that a huge biClrUsed cannot wrap. The header is readable.
uint64_t PaletteBytes64(const BITMAPINFOHEADER& header);

// Stride of a row: ((bitCount * width + 31) >> 3) with the low two bits cleared, in 64 bits.
constexpr int64_t RowStride(int64_t bitCount, int64_t width) { return ((bitCount * width + 31) >> 3) & ~int64_t(3); }

// Whether a header's pixels fit the model's 2^31 - 1 bytes and its header, table and pixels end
// within 32 bits. The width is above 0 and the bit count 1..256.
bool DibExtentFits(const BITMAPINFOHEADER& header);

// 5-5-5 fields widened to 8 bits as c * 255 / 31, truncated.
constexpr uint32_t Expand5(uint32_t field) { return field * 255 / 31; }
constexpr uint32_t Expand555Blue(uint16_t word) { return Expand5(word & 31u); }
constexpr uint32_t Expand555Green(uint16_t word) { return Expand5((word >> 5) & 31u); }
constexpr uint32_t Expand555Red(uint16_t word) { return Expand5((word >> 10) & 31u); }

// The only maker of packed DIBs: header and colour table from the template (a packed DIB or a
// BITMAPINFO), pixels copied from `pixels` or white. Returns an unlocked handle, or 0 with -4
// (bad template, top-down rows, more than 2^31 - 1 pixel bytes) or -1 (no memory).
HGLOBAL AllocPackedDib(const void* templateHeader, const void* pixels);
// The same from a bare BITMAPINFOHEADER, the workers' template: only its 40 bytes are read, and
// the rest of the head, the full table of a 1-, 4- or 8-bit DIB included, starts as zeros.
HGLOBAL AllocPackedDib(const BITMAPINFOHEADER* templateHeader, const void* pixels);

// The same for a worker whose kernel then writes every pixel of the new DIB: the pixel bytes are
// not filled first, only the padding behind each row is made white, so the finished block equals
// a white DIB painted over (below 8 bits, where pixels share bytes, the whole DIB starts white).
HGLOBAL AllocPackedDibForKernel(const BITMAPINFOHEADER* templateHeader);

// A bare 40-byte template header: the given size and bit count, every other field 0.
BITMAPINFOHEADER TemplateHeader(int32_t width, int32_t height, int32_t bitCount);

// Row y of the picture (0 = top); rows are stored bottom-up.
inline uint8_t* RowPtr(const DibInfo& info, int32_t y)
{
    return info.bits + ptrdiff_t(info.height - 1 - y) * info.stride;
}

// The colour table as a full 256-entry lookup: indices at or past the table's entries read as
// black, so no index can reach outside the table.
// Colour-table entries the DIB really carries: `colours` as far as the table's bytes hold them
// (a 2-bit DIB counts 4 colours, but the model gives it no table at all).
inline uint32_t TableEntries(const DibInfo& info)
{
    if (info.header == nullptr) return 0;
    const uint32_t tableBytes = info.bitsOffset - LoadBiSize(info.header);
    const uint32_t held = tableBytes / uint32_t(sizeof(RGBQUAD));
    return uint32_t(info.colours) < held ? uint32_t(info.colours) : held;
}

using ColourLookup = std::array<RGBQUAD, 256>;
ColourLookup BuildColourLookup(const DibInfo& info);

// Index of pixel x in a 1-, 4- or 8-bit row: the leftmost pixel sits in the high bits.
inline uint32_t PixelIndex(const DibInfo& info, const uint8_t* row, int32_t x)
{
    if (info.bitCount == 8) return row[x];
    const int32_t perByte = info.pixelsPerByte;
    const int32_t shift = (perByte - 1 - x % perByte) * info.bitCount;
    return (row[x / perByte] >> shift) & info.valueMask;
}

}  // namespace wx
