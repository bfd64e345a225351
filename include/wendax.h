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

/* ---- blur filters ------------------------------------------------------------------------ */

/* Each makes a new DIB of `rect` (null = the whole image; cut to the image, -4 when nothing is
 * left) at max(24, source) bits, blurred from the pixels around it inside the image (windows are
 * cut at the image's edges, never padded). The fourth channel of 32- and 64-bit images is opacity:
 * colour is weighted by it. `progress` (optional) gets (rows done, rows) after each output row; 0
 * cancels (-5). -4 for a bad DIB, rectangle or callback, or a top-down DIB; -7 for a compressed
 * one; -1 out of memory. A blur kind of 0 selects the tent blur, any other value the box blur. */

/* 1002: the mean of the (2r + 1)^2 pixels around each, weighted (r + 1 - |dx|)(r + 1 - |dy|),
 * truncated. The radius is held to 200; 0 gives the rectangle cut out in the source's own format,
 * a negative radius blurs with 1. */
WX_PUBLIC HGLOBAL WXAPI BlurFilter(const void* dib, int radius, const RECT* rect, ProgressCallback progress);

/* 1031: the same for an 8-bit DIB whose indices are grey levels (-7 for another bit count): 8 bits
 * with the source's colour table. */
WX_PUBLIC HGLOBAL WXAPI BlurGrayscale(const void* dib, int radius, const RECT* rect, ProgressCallback progress);

/* 1019: the plain mean of the (2r + 1)^2 pixels around each, truncated; no upper bound on the
 * radius. 0 or below gives the rectangle cut out in the source's own format. */
WX_PUBLIC HGLOBAL WXAPI SquareBlurFilter(const void* dib, int radius, const RECT* rect, ProgressCallback progress);

/* 1017, 1042: source minus its tent (1017) or box (1042) blur, lifted to mid-grey (128, or 8192 in
 * the 14-bit form) and clamped; the difference is scaled by the source's opacity. The radius is
 * held to 1..200. */
WX_PUBLIC HGLOBAL WXAPI HighPassFilter(const void* dib, int radius, const RECT* rect, ProgressCallback progress);
WX_PUBLIC HGLOBAL WXAPI CCHighPassFilter(const void* dib, int radius, const RECT* rect, ProgressCallback progress);

/* 1016: the mean of the source and its blur; a transparent pixel keeps its colour. The tent blur
 * holds the radius to 1..200, the box blur takes 0 and below as 0. */
WX_PUBLIC HGLOBAL WXAPI SoftEdgeFilter(const void* dib, int radius, int blurKind, const RECT* rect,
                                       ProgressCallback progress);

/* 1001: each channel pushed away from its blur: s + (s - b) x amount / 100 (in steps of 1/128),
 * clamped to 0..255 (to the signed 16-bit range for 48 and 64 bits). A pixel whose channel sum
 * differs from the blur's by less than `threshold` (held to 0..255) keeps its colour. The radius
 * is raised to 0 when negative (the tent blur then uses 1). */
WX_PUBLIC HGLOBAL WXAPI UnsharpMask(const void* dib, int radius, int amount, int threshold, int blurKind,
                                    const RECT* rect, ProgressCallback progress);

/* 1008, 1041: each pixel mixed with the mean of the pixels of its (2r + 1)^2 window whose colour
 * lies within `threshold` (Euclidean, below 0 taken as 0) of its own, itself counted twice; 1041
 * lowers the mix near edges by `edgePercent` (held to 0..100). Threshold or radius 0 gives a copy;
 * the fourth channel passes through. `progress` gets per mille of the whole (total 1000). */
WX_PUBLIC HGLOBAL WXAPI QualifiedBlur(const void* dib, int radius, int threshold, const RECT* rect,
                                      ProgressCallback progress);
WX_PUBLIC HGLOBAL WXAPI QualifiedBlur2(const void* dib, int radius, int threshold, int edgePercent,
                                       const RECT* rect, ProgressCallback progress);

/* ---- quantize engines ---------------------------------------------------------------------- */

/* A quantize engine: a palette of at most 256 colours and an index that finds the nearest palette
 * colour of any 24-bit colour. The handle is the engine's address; delete it with
 * DeleteQuantizeEngine. An engine is only read once made, so one serves any number of calls. */
typedef struct HQENGINE__* HQENGINE;

/* 12: an engine over the halftone palette of `device`, which must be a palette device (RC_PALETTE,
 * SIZEPALETTE of at least 1) of at most 8 bits per pixel, else -9; a device context the platform
 * does not know is not a palette device. With `device` 0: an engine over a fixed palette of 256
 * colours (black 0, white 215). -6 when the halftone palette cannot be made or read. */
WX_PUBLIC HQENGINE WXAPI CreateQuantizeEngine(HDC device);

/* 13: an engine over 256 greys (entry i is (i, i, i)) that maps each colour by its luminance. */
WX_PUBLIC HQENGINE WXAPI CreateGrayscaleQEngine(void);

/* 14: deletes an engine; 0 and all ones are ignored (the error code stays 0). An engine given to a
 * print job must outlive it. */
WX_PUBLIC void WXAPI DeleteQuantizeEngine(HQENGINE engine);

/* ---- quantizing ---------------------------------------------------------------------------- */

/* 15: a new 8-bit DIB of `dib` through `engine`: a 40-byte header of the source's size, the
 * engine's palette in its colour table (zero entries after the engine's colours) and one palette
 * index per pixel. The grey engine maps each pixel by its luminance (306 R + 601 G + 117 B) >> 10
 * whatever the flags; the colour engines take bit 16 of `flags` for ordered dither (also with bit
 * 32), bit 32 for error diffusion, neither for the nearest colour; other bits are ignored.
 * `origin` (null = (0, 0)) is the place of the image's top-left pixel in the dither pattern, so
 * that pieces of one picture quantized apart continue one pattern. The source is an uncompressed
 * packed DIB of 1, 4, 8, 16 (5-5-5), 24, 32, 48 or 64 bits (the 14-bit form), its colour table
 * right behind its header; alpha is not read. -7 for a compressed source or another bit count,
 * -8 for an engine without palette, -1 when the result cannot be made (a top-down source too). */
WX_PUBLIC HGLOBAL WXAPI Quantize(HQENGINE engine, const void* dib, int flags, const POINT* origin);

/* ---- device output ------------------------------------------------------------------------- */

/* Drawing a packed DIB on a device context: the whole DIB is mapped onto `dst` (device pixels,
 * inclusive) and only its part inside `clip` (null = all of `dst`) is resampled and drawn.
 * `flags` (OutputFlags) picks the resampling by its first set bit of 2 four-tap sharp, 1 bilinear,
 * 4 area average (the DIB larger than dst in both axes), 8 four-tap smooth (nearest neighbour when
 * compositing); none of them: nearest neighbour. With a quantize engine the picture is mapped onto
 * its palette: 16 ordered dither, 32 error diffusion, neither the nearest colour.
 * The fourth byte of a 32-bit pixel (the fourth word of a 64-bit one) is transparency: 0 opaque,
 * 255 (16383) transparent; flag 0x10000 reverses that. A part wholly transparent is not drawn, one
 * wholly opaque is copied, one of mixed alpha is blended over what the device shows. -4 for a
 * null device, DIB or dst, an unreadable DIB header or clip, or a top-down DIB; -6 when a GDI
 * call fails; the codes of the resampling otherwise. */

/* 9: draws the visible part in one piece. 1 also when nothing is to be drawn. */
WX_PUBLIC BOOL WXAPI OutputDIB(HDC device, const void* dib, const RECT* dst, const RECT* clip, DWORD flags,
                               HQENGINE engine);

/* 61: the same in square tiles of `tileSide` pixels (below 1: one tile), each choosing its own
 * way; the OR of the tiles' results (0 when no tile is drawn, 1 for an empty visible part). */
WX_PUBLIC BOOL WXAPI OutputDIB2(HDC device, const void* dib, const RECT* dst, const RECT* clip, DWORD flags,
                                int tileSide, HQENGINE engine);

/* 64: resamples the visible part to the destination's scale first (by StretchDib's rule: the first
 * set bit of 1, 2, 4, 8), fades it through an output mask (0 = none), then draws it in tiles; the
 * per-tile drawing takes the low byte of `flags` again. */
WX_PUBLIC BOOL WXAPI OutputDIB3(HDC device, const void* dib, const RECT* dst, const RECT* clip, DWORD flags,
                                int tileSide, HGLOBAL mask, HQENGINE engine);

/* 11: draws the DIB onto dst choosing the resampling from the scale (enlarging: four-tap sharp;
 * under half in both axes: area average; smaller in both: bilinear; else nearest neighbour), with
 * ordered dither through the halftone palette on a palette device. */
WX_PUBLIC BOOL WXAPI DrawBitmap(HDC device, const void* dib, const RECT* dst);

/* ---- output masks ------------------------------------------------------------------------- */

/* A mask block fades a picture drawn by OutputDIB3 toward `color` wherever its 8-bit mask image
 * says so: mask value 255 shows the picture, 0 leaves a share of level / 255 of it (the rest is
 * the colour); `invert` swaps the two ends. The mask image's pixel values, not its colours, are
 * the mask; it is resampled like the picture. With `copy` the block keeps its own copy of the
 * image, else it borrows the caller's, which must then live and stay unchanged as long as the
 * block uses it. The handle is a global-memory handle. */

/* 65: a new mask block; the image may be null. -1 when the block cannot be made; when the copy
 * fails the handle comes back without an image and the code says why. */
WX_PUBLIC HGLOBAL WXAPI CreateMaskHandle(const void* maskDib, COLORREF color, int level, BOOL invert, BOOL copy);

/* 66: changes a mask block: a readable image replaces the old one (a null one keeps it), the
 * colour and invert flag are always replaced, the level only when it is 0 or more. -4 for a
 * handle that cannot be locked. */
WX_PUBLIC BOOL WXAPI SetMaskInfo(HGLOBAL mask, const void* maskDib, COLORREF color, int level, BOOL invert,
                                 BOOL copy);

/* 67: frees a mask block and its own copy of the image (a borrowed image is left alone): 0 when
 * freed, the handle itself when freeing fails, 0 with -4 for a handle that cannot be locked. */
WX_PUBLIC HGLOBAL WXAPI DeleteMaskHandle(HGLOBAL mask);

/* ---- print job ----------------------------------------------------------------------------- */

/* A page is printed band by band: SetPrinterInfo (or the host) describes the printer, BeginPrint
 * opens a print context at a print resolution, SetBufferSize bounds the memory of one band, and
 * PrintPage, called between the host's own page calls on the printer, divides the page into bands
 * that each fit the buffer. For every band (rows from the top, left to right) it makes a white
 * 24-bit bitmap, lets the host draw that part of the page into it, optionally dithers it through a
 * quantize engine (ordered dither, the pattern anchored at page pixel (0, 0)) and sends it to the
 * printer scaled onto its part of the physical page. A band that stays white, or whose place lies
 * wholly outside the printable area, is not sent; of the others only the box of their non-white
 * pixels, cut to the printable area, is sent. EndPrint closes the context. */

#if !defined(_WIN32)
typedef INT_PTR LPARAM; /* a pointer-sized value, as on Windows */
#endif

/* The printer: filled by SetPrinterInfo or by the host. Rectangles are inclusive. */
typedef struct PrinterInfo {
    HDC printerDC;
    LONG paperWidth;      /* physical page in tenths of a millimetre */
    LONG paperHeight;
    RECT physicalPage;    /* (0, 0, W - 1, H - 1) in device pixels */
    POINT printingOffset; /* the printable area's corner on the physical page, in device pixels */
    RECT printableArea;   /* (0, 0, HORZRES - 1, VERTRES - 1) moved by printingOffset; all zeros: none */
} PrinterInfo;
#if defined(__cplusplus)
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PrinterInfo) == 13 * 4, "PrinterInfo: thirteen 32-bit fields in the DLL");
#elif !defined(_WIN32)
static_assert(sizeof(POINT) == 8 && sizeof(HDC) == sizeof(void*) && sizeof(PrinterInfo) == sizeof(void*) + 12 * 4,
              "PrinterInfo: a pointer-sized HDC, then twelve 32-bit fields with no padding");
#endif
#endif

/* The band-draw callback: `memoryDC` holds the band's white 24-bit bitmap with its window origin
 * at the band's top-left page pixel, so the host draws in page coordinates at the print
 * resolution; `page` is the whole page (0, 0, right, bottom) and `band` the band's part of it,
 * both inclusive; `user` is PrintPage's value. Return nonzero to go on, 0 to stop the page. */
typedef BOOL(WXAPI* BandProc)(HDC memoryDC, const RECT* page, const RECT* band, LPARAM user);

/* A print context: its address; close it with EndPrint. */
typedef struct HPRINTCONTEXT__* HPRINTCONTEXT;

/* 3: fills `info` from the printer: its physical page size (GETPHYSPAGESIZE, raised to at least
 * HORZRES x VERTRES) in tenths of a millimetre at LOGPIXELSX / LOGPIXELSY and in device pixels,
 * the printing offset (GETPRINTINGOFFSET, negative coordinates raised to 0) and the printable
 * area. -4 for a printer of 0 or an unwritable `info`; -3 when an escape fails (results -1, -3,
 * -4, -5), the fields filled before it left in place. An escape the printer does not support
 * (0 or -2) writes nothing: the physical page is then HORZRES x VERTRES, or the offset (0, 0). */
WX_PUBLIC BOOL WXAPI SetPrinterInfo(HDC printer, PrinterInfo* info);

/* 1: a print context for `info` (copied) at `dpi`, clamped to 72..2880. The page is
 * (0, 0, paperWidth x dpi / 254, paperHeight x dpi / 254), rounded: one column and one row more
 * than the paper size times dpi / 254. `engine` (0 = none) dithers every band; it stays the
 * caller's and must outlive the context. -4 for a null or unreadable `info`, a printer of 0, a
 * `drawBand` that is null or not code, an engine of all ones, or a paper size whose page would
 * end below 0 or past 2^31 - 1 pixels; -2 when no memory device context compatible with the
 * printer can be made; -1 out of memory. The context has the minimum band buffer until
 * SetBufferSize. */
WX_PUBLIC HPRINTCONTEXT WXAPI BeginPrint(const PrinterInfo* info, BandProc drawBand, HQENGINE engine, int dpi);

/* 4: the band buffer in bytes, clamped to GetMinBufferSize()..GetMaxBufferSize(). A context of 0
 * or all ones is ignored; the error code is left as it is. */
WX_PUBLIC void WXAPI SetBufferSize(HPRINTCONTEXT context, DWORD bytes);

/* 5, 6, 7: the largest, the smallest and the usual band buffer: 134217728, 16384 and 1048576
 * bytes. They leave the error code as it is. */
WX_PUBLIC DWORD WXAPI GetMaxBufferSize(void);
WX_PUBLIC DWORD WXAPI GetMinBufferSize(void);
WX_PUBLIC DWORD WXAPI GetStdBufferSize(void);

/* 8: prints one page. The printer's viewport origin is set to minus the printing offset, so that
 * bands land on physical-page pixels. `progress` (optional) gets (bands done, bands in all) after
 * each band, white ones included. Returns 1; 0 when `drawBand` stops the page (error code 0), when
 * `progress` does (-5), when a band bitmap cannot be made (-1) or a GDI call fails (-6). -4 for a
 * context of 0 or all ones or a `progress` that is not code. A band whose dithering fails is sent
 * at 24 bits and the page goes on, the dithering's code standing. The bands sent stay on the
 * printer whatever the result. */
WX_PUBLIC BOOL WXAPI PrintPage(HPRINTCONTEXT context, LPARAM user, ProgressCallback progress);

/* 2: closes the context: the last band's bitmap, the memory device context and the context. A
 * context of 0 or all ones is ignored. The engine and the printer stay the caller's. */
WX_PUBLIC void WXAPI EndPrint(HPRINTCONTEXT context);

#if defined(__cplusplus)
}
#endif

#endif /* WENDAX_H */
