/* wendax.h: the interface a host sees.
 *
 * Every function below is exported by its undecorated name at a fixed ordinal (the number in
 * its comment). All use the caller-cleans convention (cdecl) on 32-bit Windows, except PasteImage,
 * which removes its own arguments (stdcall, WXSTDCALL): a host's pointer to it must say so.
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
#define WXSTDCALL __stdcall
#define WX_PUBLIC
#else
#include <wendax/platform.h>
#define WXAPI
#define WXSTDCALL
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

/* ---- image containers ------------------------------------------------------------------ */

/* An image container keeps one image of up to 32767 x 32767 pixels and under 2^31 bytes in a
 * temporary file ("IC????.tmp" in the system's temporary directory, deleted with the container),
 * cut into tiles of which at most a budget (8 unless changed) hold memory at a time: a tile is
 * loaded when touched and, with the budget full, the tile loaded longest ago is written back when
 * changed and dropped. What was never written reads as zeros. One container serves one thread at
 * a time. The handle is the container's address; delete it with DeleteImageContainer.
 *
 * Colour modes (every pixel of a container has one; channels packed without gaps, 16-bit words
 * little-endian over 0..65535, alpha last, 0 opaque):
 *     0 B,G,R    1 R,G,B    2 B,G,R,A    4 R,G,B,A              8-bit channels
 *     8 B,G,R   16 R,G,B   32 B,G,R,A   64 R,G,B,A              16-bit channels
 *   128 grey, 8 bits      256 grey, 16 bits
 * Pixel buffers hold the pixels of an inclusive rectangle in the container's mode, rows from the
 * top, each (right - left + 1) x bytes-per-pixel bytes, nothing between rows. */
typedef struct HIMAGECONTAINER__* HIMAGECONTAINER;

/* 16: a container of `image` pixels in tiles of `tile` pixels (the last column and row of tiles
 * narrower where the size is no multiple), with a budget of `bufferCount` resident tiles (below
 * 1: 8) in `colorMode`. The sizes are read, not probed. -15 for a side above 32767 or below 0 or
 * an image of 2^31 bytes or more; -4 for another mode, a tile side below 1 or an empty image;
 * -13 when the temporary file cannot be made; -1 out of memory. */
WX_PUBLIC HIMAGECONTAINER WXAPI CreateImageContainer(const SIZE* image, const SIZE* tile, int bufferCount,
                                                     int colorMode);

/* 17: deletes the container with its file; changes not yet written back are discarded. 0 and all
 * ones are ignored; the error code is left as it is. */
WX_PUBLIC void WXAPI DeleteImageContainer(HIMAGECONTAINER container);

/* 18: writes every changed tile into the file and frees every tile buffer; the container stays
 * usable. The error code is not reset: it becomes -11 when a tile cannot be written back, and that
 * tile keeps its buffer and its changes. 0 and all ones are ignored. */
WX_PUBLIC void WXAPI DeactivateImageContainer(HIMAGECONTAINER container);

/* 21: a budget of as many tiles as `bytes` holds, at least one and at most all of them; returns the
 * bytes granted (tiles x bytes of the largest tile), or 0. Lowering the budget writes back and
 * drops the tiles loaded longest ago; -11 when one cannot be written (the budget stays). */
WX_PUBLIC DWORD WXAPI ChangeBufferSize(HIMAGECONTAINER container, DWORD bytes);

/* 22: new tiles of `tile` pixels. The same size changes nothing; another writes every changed tile
 * back first and leaves none resident (-11 when one cannot be written: the old tiles stay). -4 for
 * a null `tile` or a side below 1. */
WX_PUBLIC BOOL WXAPI ChangeTileSize(HIMAGECONTAINER container, const SIZE* tile);

/* 25: the image size into `size` (8 writable bytes, else -4). */
WX_PUBLIC BOOL WXAPI GetImageSize(HIMAGECONTAINER container, SIZE* size);

/* 26: the colour mode; -1 with -4 for a container of 0 or all ones. */
WX_PUBLIC int WXAPI GetColorMode(HIMAGECONTAINER container);

/* 32: rows firstRow .. firstRow + rowCount - 1 as a new buffer, freed with DeleteLines. -4 for rows
 * outside the image; -11 when a tile cannot be read or another written back to make room. */
WX_PUBLIC void* WXAPI ReadLines(HIMAGECONTAINER container, int firstRow, int rowCount);
/* 31: the pixels of `rect` (inclusive, inside the image, else -4) as a new buffer, freed with
 * DeleteTile. */
WX_PUBLIC void* WXAPI ReadTile(HIMAGECONTAINER container, const RECT* rect);
/* 34: stores rows from `rows` (not probed: it holds every row asked for). */
WX_PUBLIC BOOL WXAPI WriteLines(HIMAGECONTAINER container, const void* rows, int firstRow, int rowCount);
/* 33: stores the pixels of `rect` from `data` (not probed). A failing write leaves the tiles
 * written before it changed. */
WX_PUBLIC BOOL WXAPI WriteTile(HIMAGECONTAINER container, const void* data, const RECT* rect);
/* 36, 35: free a buffer of ReadLines or ReadTile; null does nothing. */
WX_PUBLIC void WXAPI DeleteLines(void* rows);
WX_PUBLIC void WXAPI DeleteTile(void* pixels);

/* ---- containers: import, export and cloning ------------------------------------------------ */

/* 20: a new container holding a packed DIB (read, not probed): 24 bits as mode 0, 32 bits as mode 2,
 * an 8-bit DIB whose 256 table entries are each grey and hold every grey once as mode 128 (the
 * entries' values). With `bufferBytes` at least the image's bytes one tile and a budget of 1, else
 * full-width tiles of about 725 x 725 pixels and a budget of bufferBytes / tile bytes (at least 1).
 * -4 for a pointer of 0 or all ones or a biSize below 40; -7 for another format or a compressed DIB;
 * -15 for a top-down DIB or one whose header, table and pixels pass 2^32 - 1 bytes; the codes of
 * CreateImageContainer. */
WX_PUBLIC HIMAGECONTAINER WXAPI DIBToImageContainer(const void* dib, DWORD bufferBytes);

/* 19: the same from an uncompressed 24- or 32-bit DIB in a file, read from `file` positioned at its
 * BITMAPINFOHEADER: the 40 header bytes, then the rows right behind them, in bands of 256 rows; the
 * file is left behind the last row. Default tiles, the budget as above. -4 for a handle of 0 or all
 * ones; -7 for another bit count or a compressed header; -11 when a read fails or the file ends
 * before its last row. */
WX_PUBLIC HIMAGECONTAINER WXAPI ConvertToImageContainer(HANDLE file, DWORD bufferBytes);

/* Exported images: 40-byte header, bottom-up rows padded to 4 bytes, no colour table; 32 bits (B, G,
 * R, A) from the alpha modes, else 24 (B, G, R). Words give their high byte, grey gives B = G = R.
 * A tile that cannot be read stops the call with -11 (or -1, -8). `progress` is called after each
 * row (of the image, or of the picture). */

/* 41: the whole image at its own size, on the library's heap: free it with DeleteDibData. -10 for
 * a container without an image. */
WX_PUBLIC void* WXAPI GetDibData(HIMAGECONTAINER container, ProgressCallback progress);
/* 42: frees what GetDibData returned; null does nothing. */
WX_PUBLIC void WXAPI DeleteDibData(void* dib);
/* 40: the same in global memory: free it with GlobalFree. */
WX_PUBLIC HGLOBAL WXAPI GetDibHandle(HIMAGECONTAINER container, ProgressCallback progress);

/* 38: the whole image scaled to `size` (8 readable bytes, sides at least 1, else -4), on the heap:
 * free it with DeletePicture. Enlarged in either axis: four-tap; not below half in both: nearest
 * at the image's size, else bilinear; below half in an axis: area average, which needs a reduction
 * in both axes (a size keeping one side while halving the other is -4). -4 for a picture of 2^31
 * bytes or more. */
WX_PUBLIC void* WXAPI GetPicture(HIMAGECONTAINER container, const SIZE* size, ProgressCallback progress);
/* 39: frees what GetPicture returned; null does nothing. */
WX_PUBLIC void WXAPI DeletePicture(void* picture);

/* 27: a copy with its own file and the same size, tiles, budget and mode; `progress` gets (tiles
 * done, tiles) after each tile. */
WX_PUBLIC HIMAGECONTAINER WXAPI Clone(HIMAGECONTAINER container, ProgressCallback progress);

/* ---- containers: resizing, rotation, alpha planes, mirroring --------------------------------- */

/* New containers are made with `tile` (null, or a side below 1: full-width tiles of about 725 x 725
 * pixels) and a budget of `bufferCount` (below 1: 8), and are written strip by strip; a failing or
 * cancelled call leaves no container and no file. `progress` gets (rows done, rows) after each
 * output row unless said otherwise. */

/* 28: the whole image resampled to `size` in the source's mode. A null size is -4; a side below 1
 * returns 0 with the code 0; the codes of CreateImageContainer for the new size. */
WX_PUBLIC HIMAGECONTAINER WXAPI ResizeImage(HIMAGECONTAINER container, const SIZE* size, int method, const SIZE* tile,
                                            int bufferCount, ProgressCallback progress);

/* 68: the whole image scaled onto `extent`, of which only `part` (cut to the extent) is made: the
 * new container has the cut part's size. Null rectangles are -4; one with right <= left or bottom
 * <= top returns 0 with the code 0; a part beside the extent fails with -4 (touching) or -15. */
WX_PUBLIC HIMAGECONTAINER WXAPI GetOutputImage(HIMAGECONTAINER container, const RECT* extent, const RECT* part,
                                               int method, const SIZE* tile, int bufferCount, ProgressCallback progress);

/* 29: the image turned clockwise by `angle` hundredths of a degree (folded into 0..36000, where
 * 36000 is resampled): 0 a copy (progress per tile); 9000, 18000, 27000 exact copies in the source's
 * mode; any other angle resampled by `method` (0 nearest, 1 bilinear, 2 four-tap; another is -4)
 * onto the turned image's bounding box in mode 2 (8-bit sources) or 32 (16-bit ones), white and
 * fully transparent where the image does not reach. */
WX_PUBLIC HIMAGECONTAINER WXAPI RotateImage(HIMAGECONTAINER container, int angle, int method, const SIZE* tile,
                                            int bufferCount, ProgressCallback progress);

/* 23: a copy in mode 2 (8-bit sources) or 32 (16-bit ones), B, G, R and the source's alpha (0 where
 * it has none). The tile pointer and callback are not probed. */
WX_PUBLIC HIMAGECONTAINER WXAPI CreateAlphaPlane(HIMAGECONTAINER container, const SIZE* tile, int bufferCount,
                                                 ProgressCallback progress);

/* 24: the alpha of an alpha-mode container set from a grey container (mode 128 or 256) of its size:
 * bytes widen as v x 256 (255 to 65535), words narrow to their high byte. -4 for a grey container
 * of another mode or size, -7 for a target without alpha. A cancel keeps the rows done. */
WX_PUBLIC BOOL WXAPI SetAlphaChannel(HIMAGECONTAINER container, HIMAGECONTAINER grey, ProgressCallback progress);

/* 30: flips the image in place: `direction` 0 upside down (progress per column), any other left to
 * right (per row). A cancel keeps what is flipped. */
WX_PUBLIC BOOL WXAPI Mirroring(HIMAGECONTAINER container, int direction, ProgressCallback progress);

/* ---- coordinate converters ----------------------------------------------------------------- */

/* A converter maps a logical space (typically an image's pixels) onto a device rectangle with one
 * scale per axis: logical units per device unit in 14-bit fixed point. When the device area is not
 * larger than the logical one in both axes (and at least 2 x 2), the first and last device pixels
 * map onto the first and last logical pixels. Device to logical floors toward minus infinity;
 * logical to device truncates toward zero. The fourteen conversions take the converter unchecked
 * (pass a live one) and leave the error code as it is. A new converter has origins 0, extents 1
 * and the raw scale 1 (not 16384). */
typedef struct HCOORDCONVERTER__* HCOORDCONVERTER;

/* 43: a new converter; -1 when it cannot be made. */
WX_PUBLIC HCOORDCONVERTER WXAPI CreateCoordConverter(void);
/* 44: deletes it; 0 and all ones are ignored. */
WX_PUBLIC void WXAPI DeleteCoordConverter(HCOORDCONVERTER converter);
/* 45: maps logical (0, 0) .. (cx - 1, cy - 1) onto the inclusive `device` rectangle. -4 for a
 * converter of 0 or all ones; 0 with the error code 0 and the mapping unchanged for a logical side
 * below 1, an inverted rectangle, or extents and scales beyond 32 bits. */
WX_PUBLIC BOOL WXAPI SetCoordData(HCOORDCONVERTER converter, const SIZE* logical, const RECT* device);

/* 46 to 52: logical to device. Points and coordinates are offset by the origins, sizes and
 * distances (DX, DY) are not. */
WX_PUBLIC POINT WXAPI LogicalToDevice(HCOORDCONVERTER converter, const POINT* point);
WX_PUBLIC RECT WXAPI LogicalRectToDeviceRect(HCOORDCONVERTER converter, const RECT* rect);
WX_PUBLIC SIZE WXAPI LogicalSizeToDeviceSize(HCOORDCONVERTER converter, const SIZE* size);
WX_PUBLIC int WXAPI LogicalToDeviceX(HCOORDCONVERTER converter, int x);
WX_PUBLIC int WXAPI LogicalToDeviceY(HCOORDCONVERTER converter, int y);
WX_PUBLIC int WXAPI LogicalToDeviceDX(HCOORDCONVERTER converter, int dx);
WX_PUBLIC int WXAPI LogicalToDeviceDY(HCOORDCONVERTER converter, int dy);

/* 53 to 59: device to logical, likewise. */
WX_PUBLIC POINT WXAPI DeviceToLogical(HCOORDCONVERTER converter, const POINT* point);
WX_PUBLIC RECT WXAPI DeviceRectToLogicalRect(HCOORDCONVERTER converter, const RECT* rect);
WX_PUBLIC SIZE WXAPI DeviceSizeToLogicalSize(HCOORDCONVERTER converter, const SIZE* size);
WX_PUBLIC int WXAPI DeviceToLogicalX(HCOORDCONVERTER converter, int x);
WX_PUBLIC int WXAPI DeviceToLogicalY(HCOORDCONVERTER converter, int y);
WX_PUBLIC int WXAPI DeviceToLogicalDX(HCOORDCONVERTER converter, int dx);
WX_PUBLIC int WXAPI DeviceToLogicalDY(HCOORDCONVERTER converter, int dy);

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

/* ---- tone curves, channel tables and levels ------------------------------------------------ */

/* The effects below read a DIB of 1, 4, 8, 16 (5-5-5), 24, 32, 48 or 64 bits (the 14-bit form) and
 * return a new DIB of the rectangle `rect` (null = the whole image, cut to it) at max(24, source)
 * bits unless they say otherwise; -4 for a bad pointer or a rectangle outside the image, -7 for a
 * compressed DIB, -1 out of memory, -5 when `progress` (called after each output row) stops them.
 *
 * A channel table maps one channel's levels: 256 entries (entry v for level v) for DIBs up to 32
 * bits, 65536 entries (entry w + 32768 for the signed word w) for 48- and 64-bit DIBs. The pixel
 * takes the low byte (8-bit channels) or the low 16 bits (words) of its entry, unclamped. Tables
 * come in threes: blue, green, red. Alpha is copied. */

/* A control point of a tone curve: input level x, output level y. The points of a curve are at
 * least two, their x strictly increasing and inside the table's range (0..255, or -32768..32767
 * for 48- and 64-bit DIBs), else the call is refused with -4. Two points give the straight line
 * through them; more give an integer cubic spline through them (an inner point may come out one
 * level low). Entries before the first point take its y, from the last point on the last y. */
typedef struct ToneCurvePoint {
    int x;
    int y;
} ToneCurvePoint;

/* The line through (x0, y0) and (x1, y1), extended over the whole range of the table; x0 != x1. */
typedef struct LinearSegment {
    int x0;
    int y0;
    int x1;
    int y1;
} LinearSegment;

/* 1000: a new global block of 256 ints, the 8-bit tone table through `count` points (clamped to
 * 0..255); the caller frees it. It leaves the error code as it is unless it fails: -4 for a point
 * list refused as above, -1 out of memory. */
WX_PUBLIC HGLOBAL WXAPI GetToneCurve(const ToneCurvePoint* points, int count);

/* 1018: each channel through its own tone curve (blue, green, red points and their counts). */
WX_PUBLIC HGLOBAL WXAPI ControlRGBTone(const void* dib, const ToneCurvePoint* blue, const ToneCurvePoint* green,
                                       const ToneCurvePoint* red, int blueCount, int greenCount, int redCount,
                                       const RECT* rect, ProgressCallback progress);

/* 1036: each channel through the caller's table, of the size the DIB's bit count asks for. */
WX_PUBLIC HGLOBAL WXAPI ControlRGBTone2(const void* dib, const int* blue, const int* green, const int* red,
                                        const RECT* rect, ProgressCallback progress);

/* 1035: each channel through its line, clamped to 0..255 (or -32768..32767). -4 also for a
 * segment pointer without 16 readable bytes or a segment with x0 == x1. */
WX_PUBLIC HGLOBAL WXAPI ControlRGBLinear(const void* dib, const LinearSegment* blue, const LinearSegment* green,
                                         const LinearSegment* red, const RECT* rect, ProgressCallback progress);

/* 1006: out = in^(1 / gamma) on each channel's range: `gammas` holds one gamma for all three
 * channels, or with `count` 3 one each for blue, green and red. Gamma 0 makes every channel 0.
 * 48- and 64-bit DIBs take the range 0..16383 widened to the smallest and largest colour word of
 * the whole image. */
WX_PUBLIC HGLOBAL WXAPI GammaCorrect(const void* dib, const double* gammas, int count, const RECT* rect,
                                     ProgressCallback progress);

/* 1040: the same on the whole DIB in place (for 1, 4 and 8 bits: its colour table); 1 or 0, and on
 * failure the DIB is unchanged. */
WX_PUBLIC BOOL WXAPI GammaCorrectDirect(void* dib, const double* gammas, int count);

/* 1011: the black of each pixel (k = full scale - its brightest channel) through the tone curve of
 * `count` points, with cyan, magenta and yellow kept in proportion; count 0 copies the rectangle,
 * count 1 round-trips it through CMYK unchanged in k. -4 for a negative count or points without
 * count x 8 readable bytes. Alpha is copied. */
WX_PUBLIC HGLOBAL WXAPI ControlKLevel(const void* dib, const ToneCurvePoint* points, int count, const RECT* rect,
                                      ProgressCallback progress);

/* 1021: the negative of the rectangle in the source's own bit count: 255 - c for 8-bit channels,
 * 16383 - w for words, alpha copied; 1-, 4- and 8-bit DIBs keep their indices and get the
 * inverted colour table. */
WX_PUBLIC HGLOBAL WXAPI ReverseImageColor(const void* dib, const RECT* rect, ProgressCallback progress);

/* 1032: an 8-bit grey DIB (else -7) inverted by index (255 - index), the colour table kept. */
WX_PUBLIC HGLOBAL WXAPI ReverseGrayscale(const void* dib, const RECT* rect, ProgressCallback progress);

/* 1025: counts the whole DIB by level into new global blocks of doubles that the caller frees:
 * luminance (306 R + 601 G + 117 B) >> 10, blue, green, red and alpha; 256 bins, or 65536 for 48
 * and 64 bits (bin w + 32768). In 32- and 64-bit DIBs each pixel's colour and luminance counts weigh
 * its alpha (a 64-bit alpha held to 0..16383 first) and the alpha table counts pixels; otherwise
 * the alpha table stays zero. A null pointer skips its table. 1 or 0, and on failure every given
 * pointer holds 0. */
WX_PUBLIC BOOL WXAPI GetHistogram(const void* dib, HGLOBAL* luminance, HGLOBAL* blue, HGLOBAL* green,
                                  HGLOBAL* red, HGLOBAL* alpha);

/* ---- containers: drawing ------------------------------------------------------------------- */

/* Container operations take a method number: exactly 1 bilinear, 2 four-tap (sharp), 4 area
 * average, anything else nearest neighbour. Those that re-tile a container for their length
 * (nearest drawing, SetAlphaChannel, Mirroring, RotateImage) give it its tile size back on every
 * exit; re-tiling writes every changed tile back, and when that fails the call fails with -11,
 * the container keeping every change. */

/* 37: the whole image scaled onto `dst`; the part inside `clip` (both required, 16 readable bytes)
 * is rendered into a 24-bit DIB (32 for the alpha modes) of the part's size and drawn 1:1 at its
 * place by OutputDIB, dithered through `engine` when one is given. With `outDib` (4 writable bytes,
 * else ignored) the DIB is handed over there: free it with GlobalFree; it is 0 after a failure.
 * -4 when dst and clip do not meet, or area average is asked not to reduce both axes; a failing
 * draw fails with device output's code. */
WX_PUBLIC BOOL WXAPI Draw(HIMAGECONTAINER container, HDC device, const RECT* dst, const RECT* clip, int method,
                          HQENGINE engine, HGLOBAL* outDib);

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

/* ---- effects: mosaic and diffusion --------------------------------------------------------- */

/* Both work on `rect` of the image (null = all of it), cut to the image; the new DIB has the cut
 * rectangle's size at max(24, source) bits, without colour table: 1-, 4-, 8- and 16-bit sources
 * give the colours they show. -4 for a null DIB or fewer than 44 readable bytes, an unreadable
 * `rect`, a `progress` that is not code, a rectangle that cuts to nothing (a top-down DIB always
 * does) or a bit count other than 1, 4, 8, 16, 24, 32, 48 and 64; -7 compressed; -1 out of
 * memory; -5 when `progress` returns 0. */

/* 1010: each square cell of `cell` pixels on a grid anchored at the image's top-left corner
 * painted with its pixels' mean: cells reach back past the rectangle's left and top edges to
 * their grid lines and are cut at its right and bottom edges. 32- and 64-bit colour is weighted
 * by alpha (opacity); a wholly transparent cell keeps its pixels. `progress` gets
 * (first row of the cell row + 1, rows) once per row of cells; cell 1 copies the rectangle
 * without calling it. -4 for a cell below 1. */
WX_PUBLIC HGLOBAL WXAPI MosaicFilter(const void* dib, int cell, const RECT* rect, ProgressCallback progress);

/* 1005: the whole image reduced by area averaging to (W / (level + 1) + 1) x (H / (level + 1) + 1)
 * pixels and enlarged back to W x H by the smooth four-tap filter, of which only `rect` is made;
 * `progress` counts the rectangle's rows during the enlargement. -4 for a level below 1 or an
 * image too small to be reduced (a reduced extent not below W x H in both axes). */
WX_PUBLIC HGLOBAL WXAPI Diffusion(const void* dib, int level, const RECT* rect, ProgressCallback progress);

/* ---- colour adjustments --------------------------------------------------------------------- */

/* Each works on `rect` (null = the whole image; cut to the image, -4 when nothing is left) and
 * returns a new DIB of the rectangle's size at max(24, source) bits without a colour table:
 * palette and 5-5-5 sources give 24 bits of the colours they show, and 32- and 64-bit sources keep
 * their alpha. `progress` (optional) gets (rows done, rows) after each output row; 0 cancels (-5).
 * -7 for a compressed DIB, -4 for a bit count other than 1, 4, 8, 16, 24, 32, 48 or 64. */

/* 1003: `brightness` (8-bit levels; x 64 on 48- and 64-bit words) added, then `contrast` (percent:
 * 100 thresholds, -100 gives every channel the mean) around the alpha-weighted mean luminance of
 * the whole image after the brightness shift. */
WX_PUBLIC HGLOBAL WXAPI ControlBrightnessContrastLevel(const void* dib, int brightness, int contrast, const RECT* rect,
                                                       ProgressCallback progress);

/* 1004: `model` 1: hue turned by `hue` (tenths of a degree), `second` and `third` added to
 * saturation and value in percent of full scale (HSV); any other model: hue turned, `second`
 * lightening (above 0) or darkening and `third` scaling the saturation, both in percent (HLS). */
WX_PUBLIC HGLOBAL WXAPI ControlHLS(const void* dib, int model, int hue, int second, int third, const RECT* rect,
                                   ProgressCallback progress);

/* 1007: every pixel the colour of `hue` (tenths of a degree) and `saturation` (percent; 150 is
 * full, 0 grey) at its own lightness. */
WX_PUBLIC HGLOBAL WXAPI MonoToneFilter(const void* dib, int hue, int saturation, const RECT* rect,
                                       ProgressCallback progress);

/* 1020: `blue`, `green` and `red` (8-bit levels; x 64 on 48- and 64-bit words) added to their
 * channels, each clamped to 0..255 or, on words, -32768..32767. A compressed DIB is -4 here. */
WX_PUBLIC HGLOBAL WXAPI ControlColorBalance(const void* dib, int blue, int green, int red, const RECT* rect,
                                            ProgressCallback progress);

/* ---- effects: alpha channels and blending ------------------------------------------------ */

/* In the effects the fourth channel of a 32- or 64-bit pixel is opacity: 255 (16383 in the 14-bit
 * form) is opaque, 0 transparent. */

/* 1043: a new DIB of `colour`'s pixels with an alpha channel from `mask`, an uncompressed 8-bit DIB
 * of the same size whose grey levels ((blue + green + red) / 3 of each pixel's colour-table entry)
 * become alpha: 32 bits from sources of up to 32 bits, 64 bits (grey scaled to 0..16383) from 48
 * and 64. Where `colour` has alpha already, `mode` merges the two: 0 the mask's grey, 1 the smaller,
 * 2 the larger, 3 their mean (sum >> 1); other values act as 0. -4 for a colour DIB that is no
 * image, compressed or of a bit count other than 1, 4, 8, 16, 24, 32, 48 or 64, a mask that is not
 * an uncompressed 8-bit DIB, or sizes that differ; -1 out of memory. Nothing is probed. */
WX_PUBLIC HGLOBAL WXAPI CombineAlphaChannel(const void* colour, const void* mask, int mode);

/* 1038: the rectangle (null = the whole image, cut to it) of a 32- or 64-bit DIB composited over
 * `background` as a new 24- or 48-bit DIB: each channel ((max - a) x bg + c x a) / max, truncated,
 * with max 255 (16383, the background scaled to it). Other bit counts give a copy of the rectangle
 * in their own format. -4 when the rectangle leaves nothing (an unreadable DIB included), -7 for a
 * compressed DIB, -1 out of memory. Nothing is probed. */
WX_PUBLIC HGLOBAL WXAPI GetRemoveAlphaChannel(const void* dib, COLORREF background, const RECT* rect);

/* 1037: the same in place: a 32- or 64-bit DIB becomes a 24- or 48-bit DIB of the same size in its
 * own block, biSizeImage set to the new pixel bytes. Other bit counts are left alone without a
 * code; a compressed DIB is refused with -7 and a top-down one with -4, both unchanged. */
WX_PUBLIC void WXAPI RemoveAlphaChannel(void* dib, COLORREF background);

/* 1034: mixes `b` into `a` (changed in place; 24, 32, 48 or 64 bits) pixel by pixel, weighted by
 * the bytes of the 8-bit `mask`: with w = m + (m >> 7), a' = (a x w + b x (256 - w)) >> 8, so 255
 * keeps a and 0 takes b; flag 0x10000 reverses the mask, other bits are ignored. `b` has a's size
 * and is converted to a's channel form (8 to 14 bits: b x 16383 / 255; 14 to 8: b x 255 / 16383,
 * both truncated); alpha is mixed only when both have it. A 24-bit a takes a 24- or 48-bit b, a
 * 48-bit a the same, a 32- or 64-bit a any of 24, 32, 48 and 64. A mask of another size is fitted to
 * a's size first (bilinear; the caller's mask is not changed). `progress` (optional) gets (row,
 * rows) after each row; the rows mixed stay mixed when it cancels (-5). Without a mask nothing is
 * mixed and the result is progress(100, 100) (1 without a callback). -4 for sizes of a and b that
 * differ, -7 for a bit count of a or b not listed or a mask of a's size that is not an uncompressed
 * 8-bit DIB, the fitting's code when a mask cannot be fitted. Nothing is probed. */
WX_PUBLIC BOOL WXAPI BlendDib(void* a, const void* b, const void* mask, DWORD flags, ProgressCallback progress);

/* ---- effects: rotation, mirroring and pasting ---------------------------------------------- */

/* Angles are hundredths of a degree, positive clockwise on the display; one above 36000 loses
 * whole turns down to 1..36000, a negative one gains them up to 0..35999 (so 36000 stays 36000). 0
 * is a copy in the source's format; 9000, 18000 and 27000 are exact copies in the source's format
 * (colour table included); any other angle, 36000 included, samples each output pixel back from
 * the source by `method` (1 bilinear, 2 four-tap, any other nearest neighbour) into 32 bits (64
 * from 48- and 64-bit sources), the pixels that the turned image does not cover white with alpha
 * 0. The output is the turned image's bounding box; `rect` (null = all of it) is the part to make,
 * in the output's coordinates, cut to it. A side above 65535 pixels is refused at the sampled
 * angles (-4). */

/* 1012: the size of the turned image into `size`; 1 on success. -4 for a null or unreadable DIB or
 * `size`. */
WX_PUBLIC BOOL WXAPI GetRotateDibSize(const void* dib, int angle, SIZE* size);

/* 1013: the part `rect` of the turned image as a new DIB. -4 for a bad pointer, a part wholly
 * outside the output or a bit count other than 1, 4, 8, 16, 24, 32, 48 or 64; -7 compressed; -1 out
 * of memory; -5 cancelled by `progress`, which gets (row, rows) after each output row. */
WX_PUBLIC HGLOBAL WXAPI RotateDib(const void* dib, int angle, int method, const RECT* rect,
                                  ProgressCallback progress);

/* 1039: the same for an 8-bit DIB whose indices are grey levels: at the sampled angles the indices
 * themselves are sampled into an 8-bit DIB with the source's colour table, uncovered pixels taking
 * the first entry equal to `background` (index 0 when none is); -7 for another bit count there. At
 * multiples of 9000 any DIB turns as RotateDib turns it. */
WX_PUBLIC HGLOBAL WXAPI RotateGrayscale(const void* dib, int angle, int method, COLORREF background,
                                        const RECT* rect, ProgressCallback progress);

/* 1014: mirrors the DIB in place: `direction` 0 upside down, any other left to right; bit count and
 * colour table stay. `progress` gets (2 x pairs, rows) after each pair of rows swapped upside down,
 * (row, rows) after each row left to right; a cancel (-5) keeps what was done. -4 for a DIB that is
 * null, not writable, top-down, no image or of a bit count other than 1, 4, 8, 16, 24, 32, 48 or 64;
 * -7 compressed; -1 out of memory. */
WX_PUBLIC BOOL WXAPI MirroringDib(void* dib, int direction, ProgressCallback progress);

/* 1015: the rectangle (null = the whole image, cut to it) of the mirrored image as a new DIB in the
 * source's format; the source is not changed. Progress as MirroringDib's, over the new DIB's rows. */
WX_PUBLIC HGLOBAL WXAPI MirroringDib2(const void* dib, int direction, const RECT* rect, ProgressCallback progress);

/* 1044 (stdcall): the DIB placed on a new canvas of `size` in the source's format (bit count and
 * colour table), cut where it does not fit, never resampled. `align`: horizontally 0x20 centre,
 * else 0x10 left, else 0x40 right, else left; vertically 0x02 centre, else 0x01 top, else 0x04
 * bottom, else top. The canvas around the image is white (16 to 64 bits), or for 1, 4 and 8 bits the
 * first colour-table entry whose blue byte is 255 (index 0, or 255 for 8 bits, when none is).
 * `progress` (not probed) gets (row, rows) after each canvas row. Leaves the error code as it is on
 * success. -4 for a null or unreadable DIB (40 bytes) or `size`, a size not above 0 or a bit count
 * other than 1, 4, 8, 16, 24, 32, 48 or 64; -7 compressed; -1 out of memory; -5 cancelled. */
WX_PUBLIC HGLOBAL WXSTDCALL PasteImage(const void* dib, const SIZE* size, int align, ProgressCallback progress);

#if defined(__cplusplus)
}
#endif

#endif /* WENDAX_H */
