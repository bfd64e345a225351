// dib_target.cpp: packed DIBs, channel forms, resampling and quantizing, one row per export.
#include "fuzz_driver.h"

#include <cstring>

namespace fuzz {

namespace {

// Where the pixels of a decoded DIB start, for CreateDib's separate pixels; null when the block
// ends first (the header describes more than a caller could hold).
const void* PixelsOf(const void* dib)
{
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    BITMAPINFOHEADER bare = h;
    bare.biWidth = 0;   // the head alone: header, table and masks
    const uint64_t head = Described(bare), whole = Described(h);
    return head < whole && whole <= kMaxBlockBytes ? static_cast<const uint8_t*>(dib) + head : nullptr;
}

Result Took(Args& a, BOOL result) { return a.Done(result != FALSE); }

// The row of a conversion that takes the DIB and the rectangle, decoded in that order.
using DibRectCall = HGLOBAL(WXAPI*)(const void* dib, const RECT* rect);
template <DibRectCall kCall>
Result CallDibRect(Args& a)
{
    const void* dib = a.Dib();
    const RECT* rect = a.Rect();
    a.Go();
    return a.TakeDib(kCall(dib, rect));
}

using StretchCall = HGLOBAL(WXAPI*)(const void* dib, const SIZE* size, const RECT* part, int method,
                                    ProgressCallback progress);
template <StretchCall kCall>
Result CallStretch(Args& a)
{
    const void* dib = a.Dib();
    const SIZE* size = a.Size();
    const RECT* part = a.Rect();
    const int method = a.Int();
    const ProgressCallback progress = a.Progress();
    a.Go();
    return a.TakeDib(kCall(dib, size, part, method, progress));
}

const std::vector<Row> kRows = {
    {"CreateDib", true, [](Args& a) {
         const void* dib = a.Dib();
         const bool pixels = a.Bool();
         if (dib == nullptr) return Result::Unknown;
         a.Go();
         return a.TakeDib(CreateDib(static_cast<const BITMAPINFO*>(dib), pixels ? PixelsOf(dib) : nullptr));
     }},
    {"CloneDib", true, [](Args& a) {
         const void* dib = a.Dib();
         a.Go();
         return a.TakeDib(CloneDib(dib));
     }},
    // An unreadable DIB is 0 without a code.
    {"GetImageSizes", true, [](Args& a) {
         const void* dib = a.Dib();
         SIZE size;
         DWORD bytes;
         const bool withSize = a.Bool(), withBytes = a.Bool();
         a.Go();
         return Took(a, GetImageSizes(dib, withSize ? &size : nullptr, withBytes ? &bytes : nullptr));
     }, false, true},
    {"GetImageUnits", true, [](Args& a) {
         const void* dib = a.Dib();
         DWORD perPixel, stride;
         const bool withPerPixel = a.Bool(), withStride = a.Bool();
         a.Go();
         return Took(a, GetImageUnits(dib, withPerPixel ? &perPixel : nullptr, withStride ? &stride : nullptr));
     }, false, true},
    {"GetPixelPtr", false, [](Args& a) {
         const void* dib = a.Dib();
         const int x = a.Int(), y = a.Int();
         a.Go();
         GetPixelPtr(dib, x, y);   // an address only: nothing is read through it
         return a.DoneUnknown();
     }},
    {"GetPointColor", true, [](Args& a) {
         const void* dib = a.Dib();
         const int x = a.Int(), y = a.Int();
         DWORD c[4];
         a.Go();
         return Took(a, GetPointColor(dib, x, y, &c[0], &c[1], &c[2], &c[3]));
     }},
    {"ConvertToRGB8", true, CallDibRect<ConvertToRGB8>},
    {"ConvertToRGB16", true, CallDibRect<ConvertToRGB16>},
    {"UpSamplingToRGB16", true, CallDibRect<UpSamplingToRGB16>},
    {"DownSamplingToRGB8", true, CallDibRect<DownSamplingToRGB8>},
    {"StretchDib", true, CallStretch<StretchDib>},
    {"StretchGrayscale", true, CallStretch<StretchGrayscale>},
    {"TrimmingImage", true, [](Args& a) {
         const void* dib = a.Dib();
         const RECT* trim = a.Rect();
         const RECT* place = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(TrimmingImage(dib, trim, place, progress));
     }},
    {"Quantize", true, [](Args& a) {
         const void* dib = a.Dib();
         const HQENGINE engine = a.Engine();
         const int flags = a.Int();
         const POINT* origin = a.Bool() ? reinterpret_cast<const POINT*>(a.RequiredSize()) : nullptr;
         a.Go();
         return a.TakeDib(Quantize(engine, dib, flags, origin));
     }},
    {"CreateQuantizeEngine", true, [](Args& a) {
         const HDC device = a.Device();
         a.Go();
         const HQENGINE engine = CreateQuantizeEngine(device);
         const Result result = a.Done(engine != nullptr);
         DeleteQuantizeEngine(engine);
         return result;
     }},
    {"DeleteQuantizeEngine", true, [](Args& a) {
         const uint8_t tag = a.Byte();
         const HQENGINE engine = tag % 3 == 0   ? nullptr
                                 : tag % 3 == 1 ? reinterpret_cast<HQENGINE>(~uintptr_t(0))
                                                : CreateGrayscaleQEngine();
         a.Go();
         DeleteQuantizeEngine(engine);
         return a.DoneUnknown();
     }},
};

}  // namespace

const std::vector<Row>& DibRows() { return kRows; }

}  // namespace fuzz

WX_FUZZ_TARGET(fuzz::DibRows)
