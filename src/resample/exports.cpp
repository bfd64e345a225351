// exports.cpp: the resampling exports: StretchDib and StretchGrayscale, which choose a worker by
// the method bits, and TrimmingImage, the cut of an image placed on a rectangle.
#include <cstdint>
#include <cstring>

#include "dib/rect.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "resample/stretch.h"
#include "wendax.h"

using namespace wx;

namespace {

using Worker = HGLOBAL (*)(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);

// The worker of each method bit, in the order the bits are tested: 1, 2, 4, 8.
struct MethodWorkers {
    Worker byBit[4];
};
constexpr MethodWorkers kColourWorkers{
    {StretchDibBilinear, StretchDibBicubic, StretchDibAreaAverage, StretchDibSmooth}};
constexpr MethodWorkers kGreyWorkers{
    {StretchGrayscaleBilinear, StretchGrayscaleBicubic, StretchGrayscaleAreaAverage, StretchGrayscaleSmooth}};

// The first of the bits 1, 2, 4, 8 set in `method` chooses; none of them is nearest neighbour,
// for any bit count. Other bits are ignored.
Worker ChooseWorker(int method, const MethodWorkers& workers)
{
    for (int bit = 0; bit < 4; ++bit)
        if (uint32_t(method) & (1u << bit)) return workers.byBit[bit];
    return StretchDibNearest;
}

// The frame both stretch exports share. The SIZE is probed as well: a null or unreadable one
// would otherwise be read blindly.
HGLOBAL StretchFrame(const void* dib, const SIZE* size, const RECT* part, int method, ProgressCallback progress,
                     const MethodWorkers& workers)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib) || size == nullptr || !frame::CanRead(size, sizeof(SIZE)) ||
        !frame::ProbeRectOrNull(part) || !frame::ProbeCallbackOrNull(progress))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    SIZE extent;
    std::memcpy(&extent, size, sizeof extent);
    // A cx or cy of 0 or less leaves no ordered part; cx - 1 is then not even formed.
    if (extent.cx <= 0 || extent.cy <= 0) return frame::Fail<HGLOBAL>(Err::BadArgument);
    const RECT dest{0, 0, extent.cx - 1, extent.cy - 1};
    RECT cut = dest;
    if (part != nullptr) {
        RECT given;
        std::memcpy(&given, part, sizeof given);
        IntersectRectIncl(&cut, &dest, &given);
    }
    if (IsRectEmptyIncl(&cut)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    return ChooseWorker(method, workers)(dib, dest, cut, progress);
}

// The place rectangle with its extent capped at the image's (W x H): a larger place is cut back
// to W x H from its left and top, a smaller one is kept. The extents are taken in 64 bits; a
// capped edge lies left of the caller's, so it fits 32 bits.
RECT CapPlace(const RECT& place, int64_t width, int64_t height)
{
    RECT capped = place;
    if (int64_t(place.right) - place.left > width - 1) capped.right = LONG(int64_t(place.left) + width - 1);
    if (int64_t(place.bottom) - place.top > height - 1) capped.bottom = LONG(int64_t(place.top) + height - 1);
    return capped;
}

}  // namespace

extern "C" {

WX_PUBLIC HGLOBAL WXAPI StretchDib(const void* dib, const SIZE* size, const RECT* part, int method,
                                   ProgressCallback progress)
{
    return StretchFrame(dib, size, part, method, progress, kColourWorkers);
}

WX_PUBLIC HGLOBAL WXAPI StretchGrayscale(const void* dib, const SIZE* size, const RECT* part, int method,
                                         ProgressCallback progress)
{
    return StretchFrame(dib, size, part, method, progress, kGreyWorkers);
}

// The trim RECT and the callback are probed as well, so that neither is read or called blindly.
WX_PUBLIC HGLOBAL WXAPI TrimmingImage(const void* dib, const RECT* trim, const RECT* place, ProgressCallback progress)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib) || !frame::ProbeRectOrNull(place) || !frame::ProbeRect(trim) ||
        !frame::ProbeCallbackOrNull(progress))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    // An image without pixels has no place; the worker refuses it with its own code.
    const int64_t width = header.biWidth > 0 ? header.biWidth : 1;
    const int64_t height = header.biHeight > 0 ? header.biHeight : 1;
    RECT onto{0, 0, LONG(width - 1), LONG(height - 1)};
    if (place != nullptr) {
        RECT given;
        std::memcpy(&given, place, sizeof given);
        onto = CapPlace(given, width, height);
    }
    RECT cutTrim, part;
    std::memcpy(&cutTrim, trim, sizeof cutTrim);
    IntersectRectIncl(&part, &onto, &cutTrim);
    if (IsRectEmptyIncl(&part)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    return StretchDibNearest(dib, onto, part, progress);
}

}  // extern "C"
