// exports.cpp: the quantize exports: engines made and deleted, and Quantize, a new 8-bit palette
// DIB of a packed DIB through an engine.
#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "quantize/quantizer.h"
#include "wendax.h"

using namespace wx;

namespace {

// A palette device of at most 8 bits per pixel. A device context the platform does not know
// answers 0 to every capability, so it is refused here too.
bool IsPaletteDevice(HDC device)
{
    return (GetDeviceCaps(device, RASTERCAPS) & RC_PALETTE) != 0 && GetDeviceCaps(device, SIZEPALETTE) >= 1 &&
           GetDeviceCaps(device, BITSPIXEL) <= 8;
}

HQENGINE ToHandle(CQuantizer* engine) { return reinterpret_cast<HQENGINE>(engine); }

}  // namespace

extern "C" {

WX_PUBLIC HQENGINE WXAPI CreateQuantizeEngine(HDC device)
{
    frame::ResetCode();
    if (device != nullptr && !IsPaletteDevice(device)) return frame::Fail<HQENGINE>(Err::NotPaletteDevice);
    auto engine = NewObject<CQuantizer>();
    if (!engine) return frame::Fail<HQENGINE>(Err::OutOfMemory);
    const int ready = device != nullptr ? engine->InitFromDevicePalette(device) : engine->InitBuiltinPalette();
    if (!ready) return nullptr;   // the set-up's code stands; the half-made engine goes with `engine`
    return ToHandle(engine.release());
}

WX_PUBLIC HQENGINE WXAPI CreateGrayscaleQEngine(void)
{
    frame::ResetCode();
    auto engine = NewObject<CQuantizer>();
    if (!engine) return frame::Fail<HQENGINE>(Err::OutOfMemory);
    if (!engine->InitGrayPalette()) return nullptr;
    return ToHandle(engine.release());
}

WX_PUBLIC void WXAPI DeleteQuantizeEngine(HQENGINE engine)
{
    frame::ResetCode();
    if (frame::IsBadHandle(engine)) return;
    delete reinterpret_cast<CQuantizer*>(engine);
}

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
