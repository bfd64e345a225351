// dib_info.cpp: reading a packed DIB: descriptor, colour-table size, pixel address.
#include "dib/dib_info.h"

#include <algorithm>
#include <cstring>

#include "frame/last_error.h"
#include "frame/probe.h"

namespace wx {

namespace {

// The probes GetDibPaletteSize and GetDibBitsPointer make before reading a header.
bool HeaderReadable(const void* header)
{
    return frame::ProbeDib(header) && LoadBiSize(header) >= sizeof(BITMAPINFOHEADER);
}

// stride x rows pixel bytes within the model's 2^31 - 1. The stride test comes first: stride
// (< 2^37) times rows (<= 2^31) could overflow 64 bits.
bool PixelBytesFit(int64_t stride, int64_t rows) { return stride <= kMaxPixelBytes && stride * rows <= kMaxPixelBytes; }

// The descriptor of the header's fields (`h`, copied out of `header`) with the pixels at `bits`.
// The caller has checked the bit count (1..256) and the pixel bytes (PixelBytesFit).
void FillDibInfo(const BITMAPINFOHEADER& h, const void* header, const void* bits, DibInfo* info)
{
    const int64_t stride = RowStride(h.biBitCount, h.biWidth);
    info->width = h.biWidth;
    info->height = h.biHeight;
    info->bitCount = h.biBitCount;
    info->stride = int32_t(stride);
    info->bytesPerPixel = info->bitCount >> 3;
    info->channels = (info->bitCount == 32 || info->bitCount == 64) ? 4 : 3;
    info->colours = h.biClrUsed != 0 ? int32_t(std::min<DWORD>(h.biClrUsed, INT32_MAX))
                                     : info->bitCount <= 8 ? (1 << info->bitCount) : 0;
    info->compression = h.biCompression;
    // What GetDibPaletteSize and GetDibBitsPointer give, without probing the header again. A
    // packed DIB's classification has kept it inside 32 bits; for pixels kept apart only the
    // table's extent is taken from it.
    info->bitsOffset = uint32_t(std::min<uint64_t>(uint64_t(h.biSize) + PaletteBytes64(h), UINT32_MAX));
    info->imageBytes = int32_t(stride * h.biHeight);
    info->valueMask = GetDibValueMask(*info);
    info->pixelsPerByte = 8 / info->bitCount;
    info->header = static_cast<uint8_t*>(const_cast<void*>(header));
    info->colourTable = reinterpret_cast<RGBQUAD*>(info->header + h.biSize);
    info->bits = static_cast<uint8_t*>(const_cast<void*>(bits));
}

}  // namespace

uint64_t PaletteBytes64(const BITMAPINFOHEADER& header)
{
    if (header.biClrUsed != 0) return uint64_t(header.biClrUsed) * 4;
    switch (header.biBitCount) {
    case 1: return 8;
    case 4: return 64;
    case 8: return 1024;
    default: return 0;
    }
}

uint32_t GetDibPaletteSize(const void* header)
{
    if (!HeaderReadable(header)) return frame::Fail<uint32_t>(Err::BadArgument);
    const uint64_t bytes = PaletteBytes64(LoadHeader(header));
    return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}

uint8_t* GetDibBitsPointer(const void* header)
{
    if (!HeaderReadable(header)) return frame::Fail<uint8_t*>(Err::BadArgument);
    const BITMAPINFOHEADER h = LoadHeader(header);
    // Address arithmetic in unsigned integers: a wild biClrUsed gives a wild address, not UB.
    const uint64_t offset = uint64_t(h.biSize) + PaletteBytes64(h);
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(header) + uintptr_t(offset));
}

uint8_t GetDibValueMask(const DibInfo& info)
{
    return info.bitCount >= 8 ? 255 : uint8_t((1u << info.bitCount) - 1);
}

DibHeader ClassifyDibHeader(const void* header)
{
    if (header == nullptr || !frame::CanRead(header, 4)) return DibHeader::Unreadable;
    const uint32_t biSize = LoadBiSize(header);
    // A header shorter than BITMAPINFOHEADER would be over-read.
    if (biSize < sizeof(BITMAPINFOHEADER)) return DibHeader::ShortHeader;
    if (!frame::CanRead(header, biSize)) return DibHeader::Unreadable;
    const BITMAPINFOHEADER h = LoadHeader(header);
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biBitCount == 0 || h.biBitCount > 256) return DibHeader::NoImage;
    // A 40-byte header at the very end of readable memory has no readable pixels behind it.
    if (!frame::CanRead(header, 44)) return DibHeader::Unreadable;

    // Sizes that do not fit the model's 32-bit fields describe no image rather than a wrapped one.
    return DibExtentFits(h) ? DibHeader::Image : DibHeader::TooLarge;
}

bool DibExtentFits(const BITMAPINFOHEADER& h)
{
    const int64_t stride = RowStride(h.biBitCount, h.biWidth);
    const int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    const uint64_t offset = uint64_t(h.biSize) + PaletteBytes64(h);
    return PixelBytesFit(stride, rows) && offset + uint64_t(stride * rows) <= UINT32_MAX;
}

bool DibBytesReadable(const void* header)
{
    const BITMAPINFOHEADER h = LoadHeader(header);
    const int64_t stride = RowStride(h.biBitCount, h.biWidth);
    const int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    // The stride test first: stride (< 2^37) times rows (<= 2^31) could overflow 64 bits.
    if (stride < 0 || stride > kMaxPixelBytes || stride * rows > kMaxPixelBytes) return true;
    const uint64_t bytes = uint64_t(h.biSize) + PaletteBytes64(h) + uint64_t(stride * rows);
    return bytes <= SIZE_MAX && frame::CanRead(header, size_t(bytes));
}

void GetDibInfo(const void* header, DibInfo* info)
{
    *info = DibInfo{};
    if (ClassifyDibHeader(header) != DibHeader::Image) return;
    const BITMAPINFOHEADER h = LoadHeader(header);
    FillDibInfo(h, header, static_cast<const uint8_t*>(header) + uint32_t(h.biSize + PaletteBytes64(h)), info);
}

bool DescribeDetachedPixels(const void* header, const void* pixels, DibInfo* info)
{
    *info = DibInfo{};
    const BITMAPINFOHEADER h = LoadHeader(header);
    if (h.biBitCount == 0 || h.biBitCount > 256) return false;
    if (!PixelBytesFit(RowStride(h.biBitCount, h.biWidth), h.biHeight)) return false;
    FillDibInfo(h, header, pixels, info);
    return true;
}

BITMAPINFOHEADER TemplateHeader(int32_t width, int32_t height, int32_t bitCount)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = WORD(bitCount);
    return header;
}

ColourLookup BuildColourLookup(const DibInfo& info)
{
    ColourLookup lookup{};
    const uint32_t entries = std::min<uint32_t>(TableEntries(info), 256);
    if (info.colourTable != nullptr) std::memcpy(lookup.data(), info.colourTable, entries * sizeof(RGBQUAD));
    return lookup;
}

}  // namespace wx
