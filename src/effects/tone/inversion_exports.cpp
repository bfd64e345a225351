// inversion_exports.cpp: the colour-inversion exports.
#include "effects/effect_frame.h"
#include "effects/tone/inversion.h"

using namespace wx;

extern "C" {

WX_PUBLIC HGLOBAL WXAPI ReverseImageColor(const void* dib, const RECT* rect, ProgressCallback progress)
{
    // Reset comes before the checks, so a code they set survives for the caller.
    frame::ResetCode();
    RECT work;
    // `work` is uninitialised until this call fills it, so it may be used only after success.
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::ReverseColorDib(dib, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI ReverseGrayscale(const void* dib, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    // The 8-bit requirement is tested later, in ReverseGrayDib.
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::ReverseGrayDib(dib, work, progress);
}

}  // extern "C"
