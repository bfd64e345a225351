// colour_exports.cpp: the exports of the colour adjustments: brightness and contrast, colour
// balance, HLS and HSV, and the monotone filter. Each is the effect frame around one worker.
#include "effects/effect_frame.h"
#include "effects/tone/brightness_contrast.h"
#include "effects/tone/colour_balance.h"
#include "effects/tone/hls.h"
#include "effects/tone/monotone.h"

using namespace wx;

extern "C" {

// Exposes the colour adjustments as C entry points that share one sequence. Each resets the result
// code first, so that a code left by an earlier call is not mistaken for this one's, then has the
// arguments checked and the work rectangle filled in, and only then calls its worker. Rejected
// arguments return null before the worker runs.
WX_PUBLIC HGLOBAL WXAPI ControlBrightnessContrastLevel(const void* dib, int brightness, int contrast, const RECT* rect,
                                                       ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::BrightnessContrastDib(dib, brightness, contrast, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI ControlHLS(const void* dib, int model, int hue, int second, int third, const RECT* rect,
                                   ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    // Only model 1 selects HSV; every other value, including 0 and negatives, goes to HLS without
    // an error.
    if (model == 1) return effects::ControlHsvDib(dib, hue, second, third, work, progress);
    return effects::ControlHlsDib(dib, hue, second, third, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI MonoToneFilter(const void* dib, int hue, int saturation, const RECT* rect,
                                       ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::MonoToneDib(dib, hue, saturation, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI ControlColorBalance(const void* dib, int blue, int green, int red, const RECT* rect,
                                            ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    // The offsets pass through without a range check, since the balance table clamps its results.
    // They are in 8-bit levels even for 48- and 64-bit images.
    return effects::ColorBalanceDib(dib, blue, green, red, work, progress);
}

}  // extern "C"
