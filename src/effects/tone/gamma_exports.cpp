// gamma_exports.cpp: the gamma-correction exports. `gammas` is read unprobed: one value, or three
// (blue, green, red) when count is 3.
#include "effects/effect_frame.h"
#include "effects/tone/gamma.h"

using namespace wx;

namespace {

effects::Gammas ReadGammas(const double* gammas, int count)
{
    if (count == 3) return {gammas[0], gammas[1], gammas[2], true};
    return {gammas[0], gammas[0], gammas[0], false};
}

}  // namespace

extern "C" {

WX_PUBLIC HGLOBAL WXAPI GammaCorrect(const void* dib, const double* gammas, int count, const RECT* rect,
                                     ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::GammaCorrectDib(dib, ReadGammas(gammas, count), work, progress);
}

WX_PUBLIC BOOL WXAPI GammaCorrectDirect(void* dib, const double* gammas, int count)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib)) return frame::Fail<BOOL>(Err::BadArgument);
    return effects::GammaCorrectDirectDib(dib, ReadGammas(gammas, count)) ? TRUE : FALSE;
}

}  // extern "C"
