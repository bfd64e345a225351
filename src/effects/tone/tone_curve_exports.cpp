// tone_curve_exports.cpp: the exports of the tone curves and channel tables.
#include "effects/effect_frame.h"
#include "effects/tone/tone_curves.h"

using namespace wx;

extern "C" {

// No reset: the code of an earlier call stands unless this one fails.
WX_PUBLIC HGLOBAL WXAPI GetToneCurve(const ToneCurvePoint* points, int count)
{
    // The points are held to the 8-bit range, at least two with strictly rising x; the caller owns
    // the returned block.
    return effects::GetToneCurveTable(points, count);
}

// All three point lists are checked before a table is built, so one bad list fails the whole call;
// the source's bit count decides the permitted range of x.
WX_PUBLIC HGLOBAL WXAPI ControlRGBTone(const void* dib, const ToneCurvePoint* blue, const ToneCurvePoint* green,
                                       const ToneCurvePoint* red, int blueCount, int greenCount, int redCount,
                                       const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::ControlRGBToneDib(dib, {blue, green, red}, {blueCount, greenCount, redCount}, work, progress);
}

// The caller's tables are applied without a building step, laid out like the built ones: lowest
// index first.
WX_PUBLIC HGLOBAL WXAPI ControlRGBTone2(const void* dib, const int* blue, const int* green, const int* red,
                                        const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::ControlRGBTone2Dib(dib, {blue, green, red}, work, progress);
}

// Each line runs on past its two points and is clamped: on 8-bit channels (0,0)-(100,200) takes 50
// to 100, and 200 to 400, held at 255. Equal x0 and x1 are refused, since their difference is the
// divisor.
WX_PUBLIC HGLOBAL WXAPI ControlRGBLinear(const void* dib, const LinearSegment* blue, const LinearSegment* green,
                                         const LinearSegment* red, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::ControlRGBLinearDib(dib, {blue, green, red}, work, progress);
}

}  // extern "C"
