// filters_exports.cpp: the exports of the blur family: the effect frame, the shaping of each
// effect's parameters, one worker call.
#include <algorithm>
#include <cstring>

#include "effects/effect_frame.h"
#include "effects/filters/filters.h"
#include "resample/stretch.h"

using namespace wx;
using namespace wx::effects;

namespace {

// Bounds the plain tent blurs and both high-pass exports, the box one included; SquareBlurFilter
// has no such limit.
constexpr int32_t kMaxTentRadius = 200;

// Radius 0: the work rectangle cut out of the image in its own format (TrimmingImage without a
// place).
HGLOBAL PlainCrop(const void* dib, const RECT& work, ProgressCallback progress)
{
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    // Right and bottom are inclusive, hence the - 1: a 640 x 480 image gives 0, 0, 639, 479.
    // Stretching to the image's own size keeps the scale at 1, and `work` picks the part returned.
    const RECT whole{0, 0, header.biWidth - 1, header.biHeight - 1};
    return StretchDibNearest(dib, whole, work, progress);
}

}  // namespace

extern "C" {

WX_PUBLIC HGLOBAL WXAPI UnsharpMask(const void* dib, int radius, int amount, int threshold, int blurKind,
                                    const RECT* rect, ProgressCallback progress)
{
    // The reset comes before the checks, so an earlier call's code does not linger and one set
    // during this call is not wiped.
    frame::ResetCode();
    RECT work;
    if (!CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    // The fields are filled by position in the struct's order, not the export's: all are int32_t,
    // so a swap would still compile. A threshold of 300 becomes 255 and a radius of -5 becomes 0.
    const UnsharpParams params{std::clamp(threshold, 0, 255), amount, std::max(radius, 0), blurKind};
    return UnsharpMaskDib(dib, params, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI BlurFilter(const void* dib, int radius, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    // Only the top is cut here: 500 becomes 200, while -5 passes on and the worker raises it to 1.
    radius = std::min(radius, kMaxTentRadius);
    // Zero has to be caught here, because the worker would raise it to 1 and blur.
    return radius == 0 ? PlainCrop(dib, work, progress) : TentBlurDib(dib, radius, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI BlurGrayscale(const void* dib, int radius, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    radius = std::min(radius, kMaxTentRadius);
    // The worker's demand for a grey-index source does not apply to radius 0, which goes to the
    // crop instead.
    return radius == 0 ? PlainCrop(dib, work, progress) : TentBlurGrayDib(dib, radius, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI QualifiedBlur(const void* dib, int radius, int threshold, const RECT* rect,
                                      ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    // Shares its worker with QualifiedBlur2, with the edge percentage fixed at 0. A negative
    // threshold acts as 0; the radius is passed on unshaped.
    return QualifiedBlurDib(dib, radius, std::max(threshold, 0), 0, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI SoftEdgeFilter(const void* dib, int radius, int blurKind, const RECT* rect,
                                       ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return SoftEdgeDib(dib, radius, blurKind, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI HighPassFilter(const void* dib, int radius, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    // The radius is raised to at least 1 because a blur equal to its source would leave no
    // difference, only flat mid-grey. Kind 0 selects the tent.
    return HighPassDib(dib, std::clamp(radius, 1, kMaxTentRadius), 0, work, progress);
}

// A negative radius acts as 0: the plain crop.
WX_PUBLIC HGLOBAL WXAPI SquareBlurFilter(const void* dib, int radius, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    // The crop keeps the source's format, so an 8-bit image stays 8-bit; BoxBlurDib at radius 0
    // would return 24 bits.
    return radius <= 0 ? PlainCrop(dib, work, progress) : BoxBlurDib(dib, radius, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI QualifiedBlur2(const void* dib, int radius, int threshold, int edgePercent,
                                       const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return QualifiedBlurDib(dib, radius, std::max(threshold, 0), edgePercent, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI CCHighPassFilter(const void* dib, int radius, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    // Differs from HighPassFilter only in kind 1, the box blur.
    return HighPassDib(dib, std::clamp(radius, 1, kMaxTentRadius), 1, work, progress);
}

}  // extern "C"
