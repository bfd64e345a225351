// histogram_exports.cpp: the histogram export. The five handle pointers are not probed.
#include "effects/effect_frame.h"
#include "effects/tone/histogram.h"

using namespace wx;

extern "C" {

WX_PUBLIC BOOL WXAPI GetHistogram(const void* dib, HGLOBAL* luminance, HGLOBAL* blue, HGLOBAL* green, HGLOBAL* red,
                                  HGLOBAL* alpha)
{
    frame::ResetCode();
    if (!frame::ProbeDib(dib)) return frame::Fail<BOOL>(Err::BadArgument);
    return effects::HistogramDib(dib, {luminance, blue, green, red, alpha}) ? TRUE : FALSE;
}

}  // extern "C"
