// draw_picture.cpp: the end of both draw routines: the picture quantized when an engine is given,
// drawn with its own palette, and freed.
#include "output/draw_picture.h"

#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/os_handles.h"
#include "output/device_helpers.h"
#include "quantize/quantizer.h"

namespace wx {
namespace {

// Copies a locked picture to the device at `at`, its palette selected (as a foreground palette)
// and realised for the copy, the previous one put back (as a background palette) after.
BOOL SendToDevice(HDC device, const void* picture, POINT at)
{
    const auto* header = static_cast<const BITMAPINFOHEADER*>(picture);
    const BITMAPINFOHEADER fields = LoadHeader(picture);
    // -1 stands when the palette cannot be made, and the picture is drawn without one.
    const GdiObjectOwner<HPALETTE> palette(CreateDibPalette(header));
    const PaletteScope selected(device, palette.get(), FALSE);   // put back before the palette goes
    if (selected) RealizePalette(device);
    const int lines = SetDIBitsToDevice(device, at.x, at.y, DWORD(fields.biWidth), DWORD(fields.biHeight), 0, 0, 0,
                                        UINT(fields.biHeight), GetDibBitsPointer(picture),
                                        static_cast<const BITMAPINFO*>(picture), DIB_RGB_COLORS);
    // GDI reports a failed copy as 0 scan lines or as GDI_ERROR; drawing nothing is then no
    // success. When an earlier step of this draw already failed (a 14-bit picture left wide for
    // want of memory, which GDI cannot draw), its code says why and stands.
    if (lines != 0 && lines != int(GDI_ERROR)) return TRUE;
    if (frame::Code() == 0) frame::SetCode(Err::GdiFailed);
    return FALSE;
}

}  // namespace

BOOL DrawPicture(HDC device, HGLOBAL picture, POINT at, DWORD flags, const CQuantizer* engine, POINT ditherOrigin)
{
    GlobalBlock owned(picture);
    GlobalLockScope locked(owned.get());
    if (locked.get() == nullptr) return frame::Fail<BOOL>(Err::OutOfMemory);
    if (engine != nullptr) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(locked.get());
        GlobalBlock quantized(engine->Quantize(header, GetDibBitsPointer(header), int(flags), &ditherOrigin));
        // A failed quantizing leaves its code and the picture is drawn as it is.
        if (quantized) {
            GlobalLockScope q(quantized.get());
            if (q.get() != nullptr) return SendToDevice(device, q.get(), at);
        }
    }
    return SendToDevice(device, locked.get(), at);
}

}  // namespace wx
