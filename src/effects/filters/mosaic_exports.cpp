// mosaic_exports.cpp: the export frames of the coarsening filters, the mosaic and the diffusion.
#include "effects/effect_frame.h"
#include "effects/filters/diffusion.h"
#include "effects/filters/mosaic.h"

using namespace wx;

extern "C" {

WX_PUBLIC HGLOBAL WXAPI MosaicFilter(const void* dib, int cell, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::MosaicDib(dib, cell, work, progress);
}

WX_PUBLIC HGLOBAL WXAPI Diffusion(const void* dib, int level, const RECT* rect, ProgressCallback progress)
{
    frame::ResetCode();
    RECT work;
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    return effects::DiffuseDib(dib, level, work, progress);
}

}  // extern "C"
