// device_helpers.h: what the draw routines ask of a device besides drawing: the logical palette
// of a DIB's colour table, and a copy of the pixels the device shows.
#pragma once

#include "platform/win32api.h"

namespace wx {

// The logical palette of a DIB's colour table (biClrUsed entries, or 2^bits up to 8 bits); 0 for
// a DIB without one, 0 with -1 when it cannot be allocated (-4 for a null DIB or more entries
// than a logical palette holds).
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* dib);

// A 24-bit packed DIB of the device's pixels inside `rect` (inclusive), unlocked; 0 with -1 (no
// DIB section), -2 (no memory device context), -6 (the section not selected or the copy failed),
// -4 (no rectangle, an empty one or one wider or higher than 2^31 - 1) or the code of the new DIB.
HGLOBAL CaptureDeviceRect(HDC device, const RECT* rect);

}  // namespace wx
