// wendax/softgdi.h: extras of the posix platform layer, for tests and example hosts.
//
// They exist only in the posix build (libwendax.so); WX_HAVE_SOFTGDI is 1 there and 0 on Windows.
#pragma once

#if defined(_WIN32)
#define WX_HAVE_SOFTGDI 0
#else
#define WX_HAVE_SOFTGDI 1
#include <wendax/platform.h>

namespace softgdi {

// Global-memory blocks allocated and not yet freed, process-wide.
WX_PLATFORM_API long LiveGlobalBlocks();

// Makes the nth allocation from now on fail (1 = the next one): GlobalAlloc and every heap
// allocation the library makes count alike. 0 turns fault injection off. The fault fires once.
WX_PLATFORM_API void FailNthAlloc(int n);

// The same for file reads and writes (ReadFile, WriteFile) through the platform layer.
WX_PLATFORM_API void FailNthFileIo(int n);

// The same for file creation: GetTempFileNameA and CreateFileA count alike. A failing call
// creates nothing: GetTempFileNameA returns 0, CreateFileA INVALID_HANDLE_VALUE.
WX_PLATFORM_API void FailNthFileCreate(int n);

// SetFilePointer calls made so far, process-wide (failed ones too).
WX_PLATFORM_API long FileSeekCount();

// File handles opened by CreateFileA and not yet closed, process-wide.
WX_PLATFORM_API long LiveFileHandles();

}  // namespace softgdi

// ---- software GDI ------------------------------------------------------------------------------
// Devices that a test or an example host makes, what they received, and the GDI's own fault
// injection. The GDI's allocations never take part in FailNthAlloc: a GDI call fails only when
// FailNthGdiCall says so, so that an allocation sweep over the library sees only its own -1 paths.

namespace softgdi {

// A screen of width x height pixels at 8, 16, 24 or 32 bits per pixel, 96 dpi, white at first.
// An 8-bit screen is a palette device (RC_PALETTE, SIZEPALETTE 256) whose surface and system
// palette are the halftone palette (CreateHalftonePalette). Null for another depth, a size below
// 1 x 1, or a surface of 2^31 bytes or more. Delete it with DeleteDC.
WX_PLATFORM_API HDC CreateScreenDC(int width, int height, int bitCount);

struct PrinterConfig {
    int pageWidth = 2480, pageHeight = 3508;   // physical page in device pixels (GETPHYSPAGESIZE)
    int offsetX = 50, offsetY = 50;            // printable area's corner on the page (GETPRINTINGOFFSET)
    int horzRes = 2380, vertRes = 3408;        // printable area in pixels (HORZRES, VERTRES)
    int dpiX = 300, dpiY = 300;                // LOGPIXELSX, LOGPIXELSY
    // What Escape returns for GETPHYSPAGESIZE and GETPRINTINGOFFSET; the size or offset is written
    // only for a result above 0, so 0 (not supported) and negative results leave the output as is.
    int physPageSizeResult = 1;
    int printingOffsetResult = 1;
};

// A printer whose page is a 24-bit surface of pageWidth x pageHeight pixels, white at first. As on
// a real printer, device (0, 0) is the corner of the printable area, which lies at the printing
// offset on the page, and StretchDIBits marks only the printable area; GetPixel, SetPixel and the
// fills address the same device pixels without that cut.
// Null for a page below 1 x 1 or of 2^31 bytes or more. Delete it with DeleteDC.
WX_PLATFORM_API HDC CreatePrinterDC(const PrinterConfig& config);

// One StretchDIBits call that a printer took: the destination in device pixels (logical origin
// mapped through the DC's window and viewport origins, extents as passed), the source rectangle
// as passed, and the source's bit count.
struct PrinterSend {
    int destX, destY, destWidth, destHeight;
    int srcX, srcY, srcWidth, srcHeight;
    int bitCount;
};

// Number of sends recorded since the printer was made or reset; -1 for a DC that is no printer.
WX_PLATFORM_API int PrinterSendCount(HDC printer);
// Send `index` (0 = the first) into `out`; false when there is no such send.
WX_PLATFORM_API bool GetPrinterSend(HDC printer, int index, PrinterSend* out);
// Starts a new page: the page turns white and the record empty. False for a DC that is no printer.
WX_PLATFORM_API bool ResetPrinterPage(HDC printer);

// The surface behind a DC: a printer's page, a screen, or the bitmap selected in a memory DC
// (a new memory DC holds the 1 x 1 monochrome stock bitmap). False for an unknown DC.
WX_PLATFORM_API bool GetSurfaceSize(HDC dc, SIZE* size);
// Copies that surface as top-down rows of width x bitCount / 8 bytes without padding, in blue,
// green, red order; at 32 bits the fourth byte is the stored one of a 32-bit surface, else 0.
// Returns the bytes the copy takes and writes them only when `capacity` holds them; 0 for an
// unknown DC or a bit count other than 24 and 32.
WX_PLATFORM_API size_t ReadSurface(HDC dc, int bitCount, void* buffer, size_t capacity);
// The same pixels as a new packed DIB (40-byte header, bottom-up rows padded to 4 bytes) in a
// moveable global block that the caller frees, or null. The block is an ordinary GlobalAlloc one.
WX_PLATFORM_API HGLOBAL SurfaceToPackedDib(HDC dc, int bitCount);

// Makes the nth call from now of the named GDI function fail once (1 = the next call), the way
// that call fails in GDI: a null handle, FALSE, 0, CLR_INVALID (SetPixel -1), GDI_ERROR for
// RealizePalette, SP_ERROR for Escape. Every call of that function counts, each name on its own.
// n <= 0 disarms the name; a null name disarms them all. False for a name that is not a call of
// this GDI, e.g. a misspelt one.
WX_PLATFORM_API bool FailNthGdiCall(const char* name, int n);
// The same, with the value that a failing call of integer result (not a handle, not a BOOL:
// StretchDIBits, SetDIBitsToDevice, GetDeviceCaps, Escape, GetPaletteEntries, RealizePalette,
// FillRect, SetPixel, GetPixel) returns instead of its usual one: for instance GDI_ERROR from
// StretchDIBits, whose real failures return 0.
WX_PLATFORM_API bool FailNthGdiCall(const char* name, int n, int result);

// True while a failure armed by FailNthAlloc, FailNthFileIo, FailNthFileCreate or FailNthGdiCall
// has not fired yet:
// what ran since it was armed made fewer such operations than its n. A sweep over the failure
// points of a call stops there.
WX_PLATFORM_API bool FaultPending();

// GDI objects (bitmaps, palettes, brushes) and device contexts alive, stock objects not counted.
WX_PLATFORM_API long LiveGdiObjects();
WX_PLATFORM_API long LiveDeviceContexts();

}  // namespace softgdi
#endif
