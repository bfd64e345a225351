// alpha_exports.cpp: the exports of the alpha family. They reset the code and probe nothing: each
// worker describes its DIBs and refuses what it cannot use.
#include "effects/alpha/alpha.h"
#include "frame/last_error.h"
#include "wendax.h"

using namespace wx;

extern "C" {

WX_PUBLIC HGLOBAL WXAPI CombineAlphaChannel(const void* colour, const void* mask, int mode)
{
    frame::ResetCode();
    return effects::CombineAlphaDib(colour, mask, mode);
}

WX_PUBLIC HGLOBAL WXAPI GetRemoveAlphaChannel(const void* dib, COLORREF background, const RECT* rect)
{
    frame::ResetCode();
    return effects::RemoveAlphaDib(dib, background, rect);
}

WX_PUBLIC void WXAPI RemoveAlphaChannel(void* dib, COLORREF background)
{
    frame::ResetCode();
    effects::RemoveAlphaInPlace(dib, background);
}

WX_PUBLIC BOOL WXAPI BlendDib(void* a, const void* b, const void* mask, DWORD flags, ProgressCallback progress)
{
    frame::ResetCode();
    return effects::BlendDibs(a, b, mask, flags, progress);
}

}  // extern "C"
