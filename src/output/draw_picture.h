// draw_picture.h: the last steps both draw routines share: the optional quantizing, the picture's
// own palette and the copy to the device.
#pragma once

#include "platform/win32api.h"

namespace wx {

class CQuantizer;

// Draws `picture` (an unlocked packed DIB, taken over and freed) with its top-left pixel at
// device point `at`. With an engine the picture is first quantized (flags and dither origin
// passed on); when that fails the picture is drawn as it is and the quantizer's code stands.
// A picture with a colour table is drawn with its palette selected and realised, the previous
// palette restored after. 1, or 0 when the copy to the device fails: with -6, unless an earlier
// step of the draw has set a code, which then stands.
BOOL DrawPicture(HDC device, HGLOBAL picture, POINT at, DWORD flags, const CQuantizer* engine, POINT ditherOrigin);

}  // namespace wx
