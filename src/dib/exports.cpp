// exports.cpp: the exports that create, copy and inspect packed DIBs.
#include "dib/dib_info.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "wendax.h"

using namespace wx;

extern "C" {

WX_PUBLIC HGLOBAL WXAPI CreateDib(const BITMAPINFO* info, const void* bits)
{
    frame::ResetCode();
    if (info == nullptr || !frame::CanRead(info, 4) || !frame::CanRead(info, info->bmiHeader.biSize) ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (bits != nullptr) {
        const int64_t imageBytes = RowStride(h.biBitCount, h.biWidth) * h.biHeight;
        if (imageBytes < 0 || imageBytes > 0x7FFFFFFF || !frame::CanRead(bits, size_t(imageBytes)))
            return frame::Fail<HGLOBAL>(Err::BadArgument);
    }
    HGLOBAL dib = AllocPackedDib(info, bits);
    return dib ? dib : frame::Fail<HGLOBAL>(Err::OutOfMemory);
}

WX_PUBLIC HGLOBAL WXAPI CloneDib(const void* dib)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib)) return frame::Fail<HGLOBAL>(Err::BadArgument);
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
    GetDibInfo(dib, &info);
    if (info.compression != BI_RGB) return frame::Fail<BOOL>(Err::BadArgument);
    if (size) *size = SIZE{info.width, info.height};
    if (bytes) *bytes = info.bitsOffset + uint32_t(info.imageBytes);
    return TRUE;
}

WX_PUBLIC BOOL WXAPI GetImageUnits(const void* dib, DWORD* bytesPerPixel, DWORD* stride)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib)) return FALSE;
    if (!frame::ProbeOutOrNull(bytesPerPixel, sizeof(DWORD)) || !frame::ProbeOutOrNull(stride, sizeof(DWORD)))
        return frame::Fail<BOOL>(Err::BadArgument);
    DibInfo info;
    GetDibInfo(dib, &info);
    if (info.compression != BI_RGB) return frame::Fail<BOOL>(Err::BadArgument);
    if (bytesPerPixel) *bytesPerPixel = DWORD(info.bytesPerPixel);
    if (stride) *stride = DWORD(info.stride);
    return TRUE;
}

WX_PUBLIC void* WXAPI GetPixelPtr(const void* dib, int x, int y)
{
    uint8_t* bits = GetDibBitsPointer(dib);   // sets -4 itself for a bad DIB
    if (bits == nullptr) return nullptr;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
    const int64_t stride = RowStride(h->biBitCount, h->biWidth);
    return bits + (int64_t(h->biHeight) - y - 1) * stride + int64_t(h->biBitCount >> 3) * x;
}

WX_PUBLIC BOOL WXAPI GetPointColor(const void* dib, int x, int y, DWORD* c0, DWORD* c1, DWORD* c2, DWORD* alpha)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib)) return frame::Fail<BOOL>(Err::BadArgument);
    DibInfo info;
    GetDibInfo(dib, &info);
    if (x < 0 || x >= info.width || y < 0 || y >= info.height) return frame::Fail<BOOL>(Err::BadArgument);
    const uint8_t* row = RowPtr(info, y);
    auto word = [&](int byte) { return DWORD(int32_t(int16_t(uint16_t(row[byte] | (row[byte + 1] << 8))))); };
    switch (info.bitCount) {
    case 1:
    case 4:
    case 8: {
        const RGBQUAD entry = BuildColourLookup(info)[PixelIndex(info, row, x)];
        *c0 = entry.rgbBlue, *c1 = entry.rgbGreen, *c2 = entry.rgbRed, *alpha = 255;
        return TRUE;
    }
    case 16: {
        const auto pixel = uint16_t(row[2 * x] | (row[2 * x + 1] << 8));
        *c0 = Expand555Blue(pixel), *c1 = Expand555Green(pixel), *c2 = Expand555Red(pixel), *alpha = 255;
        return TRUE;
    }
    case 24:
    case 32: {
        const uint8_t* p = row + ptrdiff_t(info.bytesPerPixel) * x;
        *c0 = p[0], *c1 = p[1], *c2 = p[2], *alpha = info.bitCount == 32 ? p[3] : 255;
        return TRUE;
    }
    case 48:
    case 64: {
        const int base = info.bytesPerPixel * x;
        *c0 = word(base), *c1 = word(base + 2), *c2 = word(base + 4);
        *alpha = info.bitCount == 64 ? word(base + 6) : 16383;
        return TRUE;
    }
    default:
        return frame::Fail<BOOL>(Err::BadArgument);
    }
}

}  // extern "C"
