// dib_info.cpp: reading a packed DIB: descriptor, colour-table size, pixel address.
#include "dib/dib_info.h"

#include <cstring>

#include "frame/last_error.h"
#include "frame/probe.h"

namespace wx {

namespace {
constexpr int64_t kMaxPixelBytes = 0x7FFFFFFF;   // the model's limit: 2^31 - 1 pixel bytes
}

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
    if (!frame::ProbeDib(header)) return frame::Fail<uint32_t>(Err::BadArgument);
    const uint64_t bytes = PaletteBytes64(*static_cast<const BITMAPINFOHEADER*>(header));
    return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}

uint8_t* GetDibBitsPointer(const void* header)
{
    if (!frame::ProbeDib(header)) return frame::Fail<uint8_t*>(Err::BadArgument);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(header);
    auto* first = static_cast<uint8_t*>(const_cast<void*>(header));
    return first + h->biSize + GetDibPaletteSize(header);
}

uint8_t GetDibValueMask(const DibInfo& info)
{
    return info.bitCount >= 8 ? 255 : uint8_t((1u << info.bitCount) - 1);
}

void GetDibInfo(const void* header, DibInfo* info)
{
    *info = DibInfo{};
    if (header == nullptr || !frame::CanRead(header, 4)) return;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(header);
    // A header shorter than BITMAPINFOHEADER would be over-read: it describes no image here.
    if (h->biSize < sizeof(BITMAPINFOHEADER) || !frame::CanRead(header, h->biSize)) return;
    if (h->biWidth <= 0 || h->biHeight == 0 || h->biBitCount == 0 || h->biBitCount > 256) return;

    const int64_t stride = RowStride(h->biBitCount, h->biWidth);
    const int64_t rows = h->biHeight < 0 ? -int64_t(h->biHeight) : int64_t(h->biHeight);
    const uint64_t offset = uint64_t(h->biSize) + PaletteBytes64(*h);
    // Sizes that do not fit the model's 32-bit fields describe no image rather than a wrapped one.
    if (stride * rows > kMaxPixelBytes || offset + uint64_t(stride * rows) > UINT32_MAX) return;

    info->width = h->biWidth;
    info->height = h->biHeight;
    info->bitCount = h->biBitCount;
    info->stride = int32_t(stride);
    info->bytesPerPixel = info->bitCount >> 3;
    info->channels = (info->bitCount == 32 || info->bitCount == 64) ? 4 : 3;
    info->colours = h->biClrUsed != 0 ? int32_t(h->biClrUsed) : info->bitCount <= 8 ? (1 << info->bitCount) : 0;
    info->compression = h->biCompression;
    info->bitsOffset = h->biSize + GetDibPaletteSize(header);
    info->imageBytes = int32_t(stride * h->biHeight);
    info->valueMask = GetDibValueMask(*info);
    info->pixelsPerByte = 8 / info->bitCount;
    info->header = static_cast<uint8_t*>(const_cast<void*>(header));
    info->colourTable = reinterpret_cast<RGBQUAD*>(info->header + h->biSize);
    info->bits = GetDibBitsPointer(header);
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
    const uint32_t entries = uint32_t(info.colours) < 256 ? uint32_t(info.colours) : 256;
    if (info.colourTable != nullptr) std::memcpy(lookup.data(), info.colourTable, entries * sizeof(RGBQUAD));
    return lookup;
}

}  // namespace wx
