// k_level_exports.cpp: the K-level export.
#include "effects/effect_frame.h"
#include "effects/tone/k_level.h"

using namespace wx;

extern "C" {

// The reset comes first, so a code left by an earlier call cannot pass for this one's; the check
// then fills `work` before the worker reads it.
WX_PUBLIC HGLOBAL WXAPI ControlKLevel(const void* dib, const ToneCurvePoint* points, int count, const RECT* rect,
                                      ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::ControlKLevelDib(dib, points, count, work, progress);
}

}  // extern "C"
