// exports.cpp: the exports that create, copy and inspect packed DIBs.
#include "dib/dib_info.h"
#include "dib/pixel_formats.h"
#include "frame/constants.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "wendax.h"

using namespace wx;

namespace {

// How GetImageSizes and GetImageUnits answer for a DIB that passed the 44-byte probe.
enum class SizeAnswer { Report, Silent, Refuse };

SizeAnswer DescribeForSizes(const void* dib, DibInfo* info)
{
    *info = DibInfo{};
    switch (ClassifyDibHeader(dib)) {
    case DibHeader::Unreadable: return SizeAnswer::Silent;   // like a DIB that fails the probe
    case DibHeader::ShortHeader: return SizeAnswer::Refuse;
    case DibHeader::TooLarge: return SizeAnswer::Refuse;     // its byte count does not fit a DWORD
    case DibHeader::NoImage: return SizeAnswer::Report;      // sizes 0
    case DibHeader::Image: break;
    }
    GetDibInfo(dib, info);
    return info->compression == BI_RGB ? SizeAnswer::Report : SizeAnswer::Refuse;
}

DWORD WordAt(const uint8_t* p) { return DWORD(px::LoadWord(p)); }   // sign-extended

}  // namespace

extern "C" {

WX_PUBLIC HGLOBAL WXAPI CreateDib(const BITMAPINFO* info, const void* bits)
{
    frame::ResetCode();
    if (info == nullptr || !frame::CanRead(info, 4) || !frame::CanRead(info, LoadBiSize(info)) ||
        LoadBiSize(info) < sizeof(BITMAPINFOHEADER))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    const BITMAPINFOHEADER h = LoadHeader(info);
    if (bits != nullptr) {
        // Pixels that could not be read as one block of the model's size are refused; the stride
        // test first keeps stride * height inside 64 bits.
        const int64_t stride = RowStride(h.biBitCount, h.biWidth);
        if (stride < 0 || stride > kMaxPixelBytes) return frame::Fail<HGLOBAL>(Err::BadArgument);
        const int64_t imageBytes = stride * h.biHeight;
        if (imageBytes < 0 || imageBytes > kMaxPixelBytes || !frame::CanRead(bits, size_t(imageBytes)))
            return frame::Fail<HGLOBAL>(Err::BadArgument);
    }
    HGLOBAL dib = AllocPackedDib(info, bits);
    return dib ? dib : frame::Fail<HGLOBAL>(Err::OutOfMemory);
}

WX_PUBLIC HGLOBAL WXAPI CloneDib(const void* dib)
{
    frame::ResetCode();
    // Pixels or a colour table that cannot be read are the caller's fault, not a want of memory.
    if (!frame::ProbeDib(dib) || LoadBiSize(dib) < sizeof(BITMAPINFOHEADER) || !DibBytesReadable(dib))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    HGLOBAL copy = AllocPackedDib(dib, GetDibBitsPointer(dib));
    return copy ? copy : frame::Fail<HGLOBAL>(Err::OutOfMemory);
}

WX_PUBLIC BOOL WXAPI GetImageSizes(const void* dib, SIZE* size, DWORD* bytes)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib)) return FALSE;   // no code: the caller learns only "no sizes"
    if (!frame::ProbeOutOrNull(size, sizeof(SIZE)) || !frame::ProbeOutOrNull(bytes, sizeof(DWORD)))
        return frame::Fail<BOOL>(Err::BadArgument);
    DibInfo info;
    switch (DescribeForSizes(dib, &info)) {
    case SizeAnswer::Silent: return FALSE;
    case SizeAnswer::Refuse: return frame::Fail<BOOL>(Err::BadArgument);
    case SizeAnswer::Report: break;
    }
    if (size) *size = SIZE{info.width, info.height};
    // The rows' bytes whichever way they are stored, so a top-down DIB does not wrap the count.
    const uint32_t rows = info.height < 0 ? 0u - uint32_t(info.height) : uint32_t(info.height);
    if (bytes) *bytes = info.bitsOffset + uint32_t(info.stride) * rows;
    return TRUE;
}

WX_PUBLIC BOOL WXAPI GetImageUnits(const void* dib, DWORD* bytesPerPixel, DWORD* stride)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib)) return FALSE;
    if (!frame::ProbeOutOrNull(bytesPerPixel, sizeof(DWORD)) || !frame::ProbeOutOrNull(stride, sizeof(DWORD)))
        return frame::Fail<BOOL>(Err::BadArgument);
    DibInfo info;
    switch (DescribeForSizes(dib, &info)) {
    case SizeAnswer::Silent: return FALSE;
    case SizeAnswer::Refuse: return frame::Fail<BOOL>(Err::BadArgument);
    case SizeAnswer::Report: break;
    }
    if (bytesPerPixel) *bytesPerPixel = DWORD(info.bytesPerPixel);
    if (stride) *stride = DWORD(info.stride);
    return TRUE;
}

WX_PUBLIC void* WXAPI GetPixelPtr(const void* dib, int x, int y)
{
    uint8_t* bits = GetDibBitsPointer(dib);   // sets -4 itself for a bad DIB
    if (bits == nullptr) return nullptr;
    const BITMAPINFOHEADER h = LoadHeader(dib);
    // Top-down rows would put every row outside the block.
    if (h.biHeight < 0) return frame::Fail<void*>(Err::BadArgument);
    // The caller keeps x and y inside the image; for any other value the address arithmetic,
    // done in unsigned 64 bits, wraps instead of being undefined.
    const auto stride = uint64_t(RowStride(h.biBitCount, h.biWidth));
    const auto row = uint64_t(int64_t(h.biHeight) - y - 1);
    const uint64_t offset = row * stride + uint64_t(h.biBitCount >> 3) * uint64_t(int64_t(x));
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(bits) + uintptr_t(offset));
}

WX_PUBLIC BOOL WXAPI GetPointColor(const void* dib, int x, int y, DWORD* c0, DWORD* c1, DWORD* c2, DWORD* alpha)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib)) return frame::Fail<BOOL>(Err::BadArgument);
    DibInfo info;
    GetDibInfo(dib, &info);
    // A top-down DIB has a negative height, so no y passes; a zero record no x.
    if (x < 0 || x >= info.width || y < 0 || y >= info.height) return frame::Fail<BOOL>(Err::BadArgument);
    // Compressed pixels are not rows: reading them as rows would run past the data.
    if (info.compression != BI_RGB) return frame::Fail<BOOL>(Err::BadArgument);
    const uint8_t* row = RowPtr(info, y);
    switch (info.bitCount) {
    case 1:
    case 4:
    case 8: {
        const RGBQUAD entry = BuildColourLookup(info)[PixelIndex(info, row, x)];
        *c0 = entry.rgbBlue, *c1 = entry.rgbGreen, *c2 = entry.rgbRed, *alpha = MaxValue8;
        return TRUE;
    }
    case 16: {
        const auto pixel = uint16_t(row[2 * x] | (row[2 * x + 1] << 8));
        *c0 = Expand555Blue(pixel), *c1 = Expand555Green(pixel), *c2 = Expand555Red(pixel), *alpha = MaxValue8;
        return TRUE;
    }
    case 24:
    case 32: {
        const uint8_t* p = row + ptrdiff_t(info.bytesPerPixel) * x;
        *c0 = p[0], *c1 = p[1], *c2 = p[2], *alpha = info.bitCount == 32 ? p[3] : MaxValue8;
        return TRUE;
    }
    case 48:
    case 64: {
        const uint8_t* p = row + ptrdiff_t(info.bytesPerPixel) * x;
        *c0 = WordAt(p), *c1 = WordAt(p + 2), *c2 = WordAt(p + 4);
        *alpha = info.bitCount == 64 ? WordAt(p + 6) : DWORD(MaxValue14);
        return TRUE;
    }
    default:
        return frame::Fail<BOOL>(Err::BadArgument);
    }
}

}  // extern "C"
