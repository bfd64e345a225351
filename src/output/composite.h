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
