// quantize_exports.cpp: the Quantize export, a new 8-bit palette DIB of a packed DIB through a
// quantize engine.
#include "dib/dib_info.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "output/quantizer.h"
#include "wendax.h"

using namespace wx;

extern "C" {

WX_PUBLIC HGLOBAL WXAPI Quantize(HQENGINE engine, const void* dib, int flags, const POINT* origin)
{
    frame::ResetCode();
    // The origin is read as given; an unreadable one is refused rather than faulting.
    if (frame::IsBadHandle(engine) || (origin != nullptr && !frame::CanRead(origin, sizeof(POINT))))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    const auto* quantizer = reinterpret_cast<const CQuantizer*>(engine);
    // A DIB of fewer than 44 readable bytes or with a short header has no pixel pointer (-4, null),
    // which the conversion refuses with -4 once it has checked the engine.
    return quantizer->Quantize(static_cast<const BITMAPINFOHEADER*>(dib), GetDibBitsPointer(dib), flags, origin);
}

}  // extern "C"
