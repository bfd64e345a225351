// coord_exports.cpp: the export frames of coordinate converters. The conversions neither reset
// nor set the error code and take the converter unchecked.
#include "container/coord_converter.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "wendax.h"

using namespace wx;

namespace {
// Exposes CCoordConverter to C callers through an opaque handle that is simply the object's
// address. A caller creates a converter, maps it with SetCoordData, runs any number of conversions
// and deletes it. Each conversion export goes through Of, which only casts, so the handle must
// still be live.
const CCoordConverter* Of(HCOORDCONVERTER converter) { return reinterpret_cast<const CCoordConverter*>(converter); }
}  // namespace

extern "C" {

// The new converter has zero origins and a raw scale of 1, which is 1/16384 logical unit per
// device pixel rather than one to one, so set a mapping before converting.
WX_PUBLIC HCOORDCONVERTER WXAPI CreateCoordConverter(void)
{
    frame::ResetCode();
    auto converter = NewObject<CCoordConverter>();
    if (!converter) return frame::Fail<HCOORDCONVERTER>(Err::OutOfMemory);
    // release() hands ownership to the caller; otherwise the owner would destroy the object on
    // return.
    return reinterpret_cast<HCOORDCONVERTER>(converter.release());
}

WX_PUBLIC void WXAPI DeleteCoordConverter(HCOORDCONVERTER converter)
{
    frame::ResetCode();
    // Must precede the delete, which would run the virtual destructor through a bad address.
    if (frame::IsBadHandle(converter)) return;
    delete reinterpret_cast<CCoordConverter*>(converter);
}

// Mapping a 100 x 50 logical size onto device (0, 0, 199, 99), inclusive and so 200 x 100, gives
// 0.5 logical units per pixel, or 8192 in Q14.
WX_PUBLIC BOOL WXAPI SetCoordData(HCOORDCONVERTER converter, const SIZE* logical, const RECT* device)
{
    frame::ResetCode();
    if (frame::IsBadHandle(converter)) return frame::Fail<BOOL>(Err::BadArgument);
    // A refused mapping is 0 with the code left at 0.
    return reinterpret_cast<CCoordConverter*>(converter)->SetCoordData(logical, device) ? TRUE : FALSE;
}

WX_PUBLIC POINT WXAPI LogicalToDevice(HCOORDCONVERTER c, const POINT* p) { return Of(c)->LogicalToDevice(p); }
WX_PUBLIC RECT WXAPI LogicalRectToDeviceRect(HCOORDCONVERTER c, const RECT* r) { return Of(c)->LogicalRectToDeviceRect(r); }
WX_PUBLIC SIZE WXAPI LogicalSizeToDeviceSize(HCOORDCONVERTER c, const SIZE* s) { return Of(c)->LogicalSizeToDeviceSize(s); }
WX_PUBLIC int WXAPI LogicalToDeviceX(HCOORDCONVERTER c, int x) { return Of(c)->LogicalToDeviceX(x); }
WX_PUBLIC int WXAPI LogicalToDeviceY(HCOORDCONVERTER c, int y) { return Of(c)->LogicalToDeviceY(y); }
WX_PUBLIC int WXAPI LogicalToDeviceDX(HCOORDCONVERTER c, int dx) { return Of(c)->LogicalToDeviceDX(dx); }
WX_PUBLIC int WXAPI LogicalToDeviceDY(HCOORDCONVERTER c, int dy) { return Of(c)->LogicalToDeviceDY(dy); }
// At scale 8192 device 3 lies at logical 1.5, which no int holds, so a round trip need not return
// the starting value.
WX_PUBLIC POINT WXAPI DeviceToLogical(HCOORDCONVERTER c, const POINT* p) { return Of(c)->DeviceToLogical(p); }
WX_PUBLIC RECT WXAPI DeviceRectToLogicalRect(HCOORDCONVERTER c, const RECT* r) { return Of(c)->DeviceRectToLogicalRect(r); }
WX_PUBLIC SIZE WXAPI DeviceSizeToLogicalSize(HCOORDCONVERTER c, const SIZE* s) { return Of(c)->DeviceSizeToLogicalSize(s); }
WX_PUBLIC int WXAPI DeviceToLogicalX(HCOORDCONVERTER c, int x) { return Of(c)->DeviceToLogicalX(x); }
WX_PUBLIC int WXAPI DeviceToLogicalY(HCOORDCONVERTER c, int y) { return Of(c)->DeviceToLogicalY(y); }
WX_PUBLIC int WXAPI DeviceToLogicalDX(HCOORDCONVERTER c, int dx) { return Of(c)->DeviceToLogicalDX(dx); }
WX_PUBLIC int WXAPI DeviceToLogicalDY(HCOORDCONVERTER c, int dy) { return Of(c)->DeviceToLogicalDY(dy); }

}  // extern "C"
