// geometry_exports.cpp: the exports of rotation, mirroring and pasting.
#include <cstring>

#include "effects/effect_frame.h"
#include "effects/geometry/geometry.h"
#include "effects/geometry/rotate.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "wendax.h"

using namespace wx;

namespace {

// The rotation frames: the DIB (44 readable bytes), the optional rectangle (16) and callback
// probed, -4 otherwise. The rectangle is in the turned output's coordinates, so it is not cut to
// the image here; it is read once into `copy`.
bool CheckRotateArguments(const void* dib, const RECT* rect, ProgressCallback progress, RECT* copy)
{
    if (!frame::ProbeDib(dib) || !frame::ProbeRectOrNull(rect) || !frame::ProbeCallbackOrNull(progress))
        return frame::Fail<bool>(Err::BadArgument);
    if (rect != nullptr) std::memcpy(copy, rect, sizeof *copy);
    return true;
}

}  // namespace

extern "C" {

WX_PUBLIC BOOL WXAPI GetRotateDibSize(const void* dib, int angle, SIZE* size)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib) || size == nullptr || !frame::CanWrite(size, sizeof(SIZE)))
        return frame::Fail<BOOL>(Err::BadArgument);
    const SIZE turned = effects::GetRotatedDibSize(dib, angle);
    std::memcpy(size, &turned, sizeof turned);
    return frame::Code() == 0 ? TRUE : FALSE;
}

WX_PUBLIC HGLOBAL WXAPI RotateDib(const void* dib, int angle, int method, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT part;
    if (!CheckRotateArguments(dib, rect, progress, &part)) return nullptr;
    return effects::RotateDibByAngle(dib, angle, method, rect != nullptr ? &part : nullptr, progress);
}

WX_PUBLIC HGLOBAL WXAPI RotateGrayscale(const void* dib, int angle, int method, COLORREF background, const RECT* rect,
                                        ProgressCallback progress)
{
    frame::ResetCode();
    RECT part;
    if (!CheckRotateArguments(dib, rect, progress, &part)) return nullptr;
    return effects::RotateGrayscaleByAngle(dib, angle, method, background, rect != nullptr ? &part : nullptr, progress);
}

WX_PUBLIC BOOL WXAPI MirroringDib(void* dib, int direction, ProgressCallback progress)
{
    frame::ResetCode();
    if (!frame::ProbeWritableDib(dib) || !frame::ProbeCallbackOrNull(progress)) return frame::Fail<BOOL>(Err::BadArgument);
    return effects::MirrorDib(dib, direction, progress);
}

WX_PUBLIC HGLOBAL WXAPI MirroringDib2(const void* dib, int direction, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::MirrorDibRect(dib, direction, work, progress);
}

// No reset: a successful call leaves the code of an earlier one standing. The callback is not
// probed.
WX_PUBLIC HGLOBAL WXSTDCALL PasteImage(const void* dib, const SIZE* size, int align, ProgressCallback progress)
{
    if (!frame::ProbeDib40(dib) || size == nullptr || !frame::CanRead(size, sizeof(SIZE)))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    SIZE canvas;
    std::memcpy(&canvas, size, sizeof canvas);
    if (canvas.cx <= 0 || canvas.cy <= 0) return frame::Fail<HGLOBAL>(Err::BadArgument);
    return effects::PasteDib(dib, canvas, align, progress);
}

}  // extern "C"
