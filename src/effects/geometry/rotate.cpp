// rotate.cpp: the rotation workers: the part of the turned image cut, then a copy (angle 0), an
// exact quarter turn, or a resampled DIB.
#include <cstdint>
#include <cstring>

#include "dib/rect.h"
#include "dib/worker_frame.h"
#include "effects/geometry/rotate.h"
#include "frame/int_math.h"
#include "frame/last_error.h"
#include "resample/stretch.h"

namespace wx::effects {
namespace {

// part := the output (0, 0, cx - 1, cy - 1) cut by the caller's rectangle; false with -4 when
// nothing is left (an output of 0 x 0 included).
bool CutRotatedPart(SIZE size, const RECT* rect, RECT* part)
{
    const RECT whole{0, 0, size.cx - 1, size.cy - 1};
    *part = whole;
    if (rect != nullptr) IntersectRectIncl(part, &whole, rect);
    if (IsRectEmptyIncl(part)) return frame::Fail<bool>(Err::BadArgument);
    return true;
}

// The source position of the part's first pixel: its turned-plane point (startX + left x 16384,
// startY + top x 16384) turned back, each product rounded to the nearest (MulDiv).
void StartAtPart(const RECT& part, RotateParams* params)
{
    const int64_t mx = int64_t(params->startX) + int64_t(part.left) * kQ14;
    const int64_t my = int64_t(params->startY) + int64_t(part.top) * kQ14;
    const int64_t c = params->cosQ14, s = params->sinQ14;
    params->startX = int32_t(MulDiv64(c, mx, kQ14) + MulDiv64(s, my, kQ14));
    params->startY = int32_t(MulDiv64(c, my, kQ14) - MulDiv64(s, mx, kQ14));
}

// A new DIB of the part's size at `bitCount` bits (a 256-entry table copied from the source for
// 8 bits) filled by `kernel`, whose result becomes the code.
HGLOBAL RunRotateKernel(const DibInfo& src, const RECT& part, int32_t bitCount, RotateKernel kernel,
                        const RotateParams& params, ProgressCallback progress)
{
    OutputDib out;
    if (!out.Make(RectWidth(part), RectHeight(part), bitCount)) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    if (bitCount == 8) out.CopyColourTable(src);
    if (kernel == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    LastError = kernel(src, out.info(), params, progress);
    return LastError == 0 ? out.Release() : nullptr;
}

}  // namespace

HGLOBAL RotateDibByAngle(const void* dib, int32_t angle, int32_t method, const RECT* rect, ProgressCallback progress)
{
    if (!ProbeSource(dib)) return nullptr;
    DibInfo src;
    GetDibInfo(dib, &src);
    if (src.compression != BI_RGB) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    angle = NormalizeAngle(angle);
    RotateParams params;
    const SIZE size = CalcRotatedSize(src, angle, &params);
    RECT part;
    if (!CutRotatedPart(size, rect, &part)) return nullptr;
    if (angle == 0) return StretchDibNearest(dib, RECT{0, 0, src.width - 1, src.height - 1}, part, progress);
    const RotateKernels* kernels = ColourRotateKernels(src.bitCount);
    if (angle == 9000 || angle == 18000 || angle == 27000) {
        // The exact copies read only the library's pixel forms.
        if (kernels == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
        return angle == 9000 ? RotateDib90(src, part, progress)
               : angle == 18000 ? RotateDib180(src, part, progress)
                                : RotateDib270(src, part, progress);
    }
    StartAtPart(part, &params);
    return RunRotateKernel(src, part, src.bitCount <= 32 ? 32 : 64, kernels ? kernels->ByMethod(method) : nullptr,
                           params, progress);
}

HGLOBAL RotateGrayscaleByAngle(const void* dib, int32_t angle, int32_t method, COLORREF background, const RECT* rect,
                               ProgressCallback progress)
{
    if (!ProbeSource(dib)) return nullptr;
    angle = NormalizeAngle(angle);
    if (angle % 9000 == 0) return RotateDibByAngle(dib, angle, method, rect, progress);
    DibInfo src;
    GetDibInfo(dib, &src);
    // A header that describes no image is a bad argument, not a wrong format.
    if (src.header == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (src.bitCount != 8 || src.compression != BI_RGB) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    RotateParams params;
    const SIZE size = CalcRotatedSize(src, angle, &params);
    params.background = background;
    RECT part;
    if (!CutRotatedPart(size, rect, &part)) return nullptr;
    StartAtPart(part, &params);
    return RunRotateKernel(src, part, 8, GrayRotateKernels().ByMethod(method), params, progress);
}

}  // namespace wx::effects
