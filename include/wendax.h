/* wendax.h: the interface a host sees.
 *
 * Every function below is exported by its undecorated name at a fixed ordinal (the number in
 * its comment). All use the caller-cleans convention (cdecl) on 32-bit Windows.
 *
 * Results: a packed DIB is returned as an unlocked global-memory handle that the caller frees
 * with GlobalFree; a failing call returns 0 (or a null handle) and GetWXErrorCode tells why:
 *    0 success                  -1 out of memory          -2 no compatible device context
 *   -3 printer escape failed    -4 bad argument           -5 cancelled by a callback
 *   -6 GDI call failed          -7 unsupported DIB format -8 empty tile area / engine without palette
 *   -9 not a palette device    -10 container not usable  -11 file read or write failed
 *  -13 temporary file failed   -15 image too large
 *
 * DIB arguments point at the first byte of a packed DIB: a BITMAPINFOHEADER, its colour table and
 * the bottom-up pixel rows, each padded to 4 bytes. Rectangles are inclusive (right and bottom
 * belong to them) with y counted from the top row of the picture. */
#ifndef WENDAX_H
#define WENDAX_H

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#define WXAPI __cdecl
#define WX_PUBLIC
#else
#include <wendax/platform.h>
#define WXAPI
#define WX_PUBLIC __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(sizeof(RECT) == 16 && sizeof(SIZE) == 8, "RECT and SIZE hold 32-bit fields");
static_assert(sizeof(RGBQUAD) == 4 && sizeof(DWORD) == 4 && sizeof(LONG) == 4, "Win32 widths");
extern "C" {
#endif

/* Progress: called with (steps done, steps in all); return nonzero to go on, 0 to cancel (-5). */
typedef BOOL(WXAPI* ProgressCallback)(int done, int total);

/* ---- last error -------------------------------------------------------------------------- */

/* 60: the code of the last failing call; never changes it. */
WX_PUBLIC int WXAPI GetWXErrorCode(void);

/* ---- packed DIBs ------------------------------------------------------------------------- */

/* 1023: a new DIB with the caller's header and colour table; pixels copied from `bits`, or
 * white (every pixel byte 0xFF) when `bits` is null. */
WX_PUBLIC HGLOBAL WXAPI CreateDib(const BITMAPINFO* info, const void* bits);

/* 1024: a copy of header, colour table and pixels. */
WX_PUBLIC HGLOBAL WXAPI CloneDib(const void* dib);

/* 1028: width and height into `size`, bytes of the whole packed DIB into `bytes` (either may be
 * null). A null or unreadable DIB returns 0 and leaves the error code at 0. */
WX_PUBLIC BOOL WXAPI GetImageSizes(const void* dib, SIZE* size, DWORD* bytes);

/* 1029: bytes per pixel (0 below 8 bits) and the row stride; null outputs are skipped. */
WX_PUBLIC BOOL WXAPI GetImageUnits(const void* dib, DWORD* bytesPerPixel, DWORD* stride);

/* 1030: address of pixel (x, y) in the caller's DIB (for 1 and 4 bits the start of row y).
 * Coordinates are not checked. */
WX_PUBLIC void* WXAPI GetPixelPtr(const void* dib, int x, int y);

/* 1022: the channels of pixel (x, y) in stored order (blue, green, red) and alpha; 8-bit forms
 * report alpha 255, 48-bit 16383; 48- and 64-bit words come sign-extended. */
WX_PUBLIC BOOL WXAPI GetPointColor(const void* dib, int x, int y, DWORD* c0, DWORD* c1, DWORD* c2,
                                   DWORD* alpha);

/* ---- channel forms: 8-bit channels and the 14-bit form (words 0..16383) -------------------- */

/* 1026: a rectangle (null = whole image) as 24 bits, or 32 bits from 32- and 64-bit sources. */
WX_PUBLIC HGLOBAL WXAPI ConvertToRGB8(const void* dib, const RECT* rect);
/* 1027: a rectangle as 48 bits, or 64 bits from 32- and 64-bit sources. */
WX_PUBLIC HGLOBAL WXAPI ConvertToRGB16(const void* dib, const RECT* rect);
/* 62: an 8-bit-channel DIB (1 to 32 bits) to the 14-bit form: 48 bits, 64 from 32. */
WX_PUBLIC HGLOBAL WXAPI UpSamplingToRGB16(const void* dib, const RECT* rect);
/* 63: a 48- or 64-bit DIB to 8-bit channels: 24 or 32 bits. */
WX_PUBLIC HGLOBAL WXAPI DownSamplingToRGB8(const void* dib, const RECT* rect);

/* ---- resampling -------------------------------------------------------------------------- */

/* The output image is cx x cy pixels, (0, 0, cx - 1, cy - 1); `part` (null = all of it) is the
 * piece to make, cut to the output: the new DIB has the part's size. `method` picks by its first
 * set bit of 1 bilinear, 2 four-tap sharp, 4 area average (reduction in both axes only), 8
 * four-tap smooth; none of them: nearest neighbour; other bits are ignored. Nearest neighbour
 * keeps the bit count and colour table; the filtered methods give max(24, source) bits. */

/* 10: `dib` resampled to `size` (read, not written). */
WX_PUBLIC HGLOBAL WXAPI StretchDib(const void* dib, const SIZE* size, const RECT* part, int method,
                                   ProgressCallback progress);

/* 1033: the same for an 8-bit DIB whose indices are grey levels: 8-bit output with the source's
 * colour table (-7 for another bit count, except by nearest neighbour, which takes any). */
WX_PUBLIC HGLOBAL WXAPI StretchGrayscale(const void* dib, const SIZE* size, const RECT* part, int method,
                                         ProgressCallback progress);

/* 1009: the pixels inside `trim` of the image placed on `place` (null = where it is). A place
 * larger than the image is cut back to the image's size from its left and top; a smaller one
 * shrinks the image onto it by nearest neighbour first. Keeps the bit count and colour table. */
WX_PUBLIC HGLOBAL WXAPI TrimmingImage(const void* dib, const RECT* trim, const RECT* place,
                                      ProgressCallback progress);

#if defined(__cplusplus)
}
#endif

#endif /* WENDAX_H */
