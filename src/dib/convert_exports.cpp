// convert_exports.cpp: the exports that convert a rectangle between the channel forms.
#include "dib/convert.h"
#include "frame/last_error.h"
#include "wendax.h"

using namespace wx;

extern "C" {

// Resets the error code, then passes both arguments unchanged to one worker, which does all the
// checking. The reset must come first, since a later one would wipe the code a failing worker has
// just set.
WX_PUBLIC HGLOBAL WXAPI ConvertToRGB8(const void* dib, const RECT* rect)
{
    frame::ResetCode();
    return ConvertDibToRGB8(dib, rect);
}

WX_PUBLIC HGLOBAL WXAPI ConvertToRGB16(const void* dib, const RECT* rect)
{
    frame::ResetCode();
    return ConvertDibToRGB16(dib, rect);
}

WX_PUBLIC HGLOBAL WXAPI UpSamplingToRGB16(const void* dib, const RECT* rect)
{
    frame::ResetCode();
    return UpSampleDibTo16(dib, rect);
}

WX_PUBLIC HGLOBAL WXAPI DownSamplingToRGB8(const void* dib, const RECT* rect)
{
    frame::ResetCode();
    return DownSampleDibTo8(dib, rect);
}

}  // extern "C"
