// composite.h: drawing 32- and 64-bit DIBs of mixed alpha: what the device shows under the
// visible part is read back, the DIB is resampled onto the destination and blended over it by
// its alpha, and the blend is drawn back.
#pragma once

#include "output/device_output.h"
#include "platform/win32api.h"

namespace wx {

// The draw routine for mixed alpha (see DrawRoutine).
BOOL DrawDibComposited(HDC device, const BITMAPINFOHEADER* dib, const RECT* dst, const RECT* clip, DWORD flags,
                       const CQuantizer* engine);

// The logical palette of a DIB's colour table (biClrUsed entries, or 2^bits up to 8 bits); 0 for
// a DIB without one, 0 with -1 when it cannot be allocated (-4 for a null DIB or more entries
// than a logical palette holds).
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* dib);

// A 24-bit packed DIB of the device's pixels inside `rect` (inclusive), unlocked; 0 with -1 (no
// DIB section), -2 (no memory device context), -6 (the section not selected or the copy failed),
// -4 (no rectangle, an empty one or one wider or higher than 2^31 - 1) or the code of the new DIB.
HGLOBAL CaptureDeviceRect(HDC device, const RECT* rect);

// The compositors: the source DIB mapped onto `dst`, blended over `background` (a locked 24-bit
// DIB covering `part` of the device one to one). 1, or 0 with -1 when the column table cannot be
// allocated, -4 for a source of another bit count or with top-down rows, a part not inside an
// ordered dst or a background not a bottom-up 24-bit DIB of part's size, -7 for a compressed DIB.
BOOL CompositeBicubic32(BITMAPINFOHEADER* background, const BITMAPINFOHEADER* source, const RECT* dst,
                        const RECT* part, BOOL reverse);
BOOL CompositeBicubic64(BITMAPINFOHEADER* background, const BITMAPINFOHEADER* source, const RECT* dst,
                        const RECT* part, BOOL reverse);
BOOL CompositeBilinear32(BITMAPINFOHEADER* background, const BITMAPINFOHEADER* source, const RECT* dst,
                         const RECT* part, BOOL reverse);
BOOL CompositeBilinear64(BITMAPINFOHEADER* background, const BITMAPINFOHEADER* source, const RECT* dst,
                         const RECT* part, BOOL reverse);
BOOL CompositeNearest32(BITMAPINFOHEADER* background, const BITMAPINFOHEADER* source, const RECT* dst,
                        const RECT* part, BOOL reverse);
BOOL CompositeNearest64(BITMAPINFOHEADER* background, const BITMAPINFOHEADER* source, const RECT* dst,
                        const RECT* part, BOOL reverse);

}  // namespace wx
