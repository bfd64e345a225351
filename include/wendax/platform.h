/* wendax/platform.h: the Win32 types, global-memory and GDI calls a host needs on the posix build.
 *
 * On Windows a host includes <windows.h> instead; this header is never included there.
 * The types keep their Win32 widths (LONG and DWORD are 32 bits) so that records such as
 * BITMAPINFOHEADER and RECT have the same layout on both targets. */
#ifndef WENDAX_PLATFORM_H
#define WENDAX_PLATFORM_H

#if defined(_WIN32)
#error "wendax/platform.h is the posix stand-in for <windows.h>; include <windows.h> on Windows"
#endif

#include <stddef.h>
#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

#define WX_PLATFORM_API __attribute__((visibility("default")))

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef size_t SIZE_T;
typedef char CHAR;
typedef void* HANDLE;
typedef void* HGLOBAL;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD COLORREF;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef INT_PTR (*FARPROC)(void);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)

#define BI_RGB 0

/* Global memory: moveable blocks with a lock count. */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000

WX_PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
WX_PLATFORM_API LPVOID GlobalLock(HGLOBAL block);
WX_PLATFORM_API BOOL GlobalUnlock(HGLOBAL block);
WX_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);
WX_PLATFORM_API UINT GlobalFlags(HGLOBAL block);
WX_PLATFORM_API SIZE_T GlobalSize(HGLOBAL block);

// ---- GDI ---------------------------------------------------------------------------------------
// The GDI subset that libwendax.so implements (its software GDI): device contexts, DIB sections,
// palettes and solid brushes behind opaque handles that are looked up, never followed, so a stale
// or foreign handle makes a call fail instead of crashing. Semantics are those of Windows GDI, so a
// host draws its print bands with the same calls on both targets.

typedef struct HDC__* HDC;            // distinct handle types, as <windows.h> declares them
typedef struct HBITMAP__* HBITMAP;
typedef struct HPALETTE__* HPALETTE;
typedef struct HBRUSH__* HBRUSH;
typedef void* HGDIOBJ;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];   // palNumEntries entries in all
} LOGPALETTE;

// COLORREF is 0x00BBGGRR.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu      // unsigned, as on Windows: compare an int result with int(GDI_ERROR)

#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Raster operations.
#define SRCCOPY 0x00CC0020u
#define PATCOPY 0x00F00021u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// GetDeviceCaps indices and values.
#define TECHNOLOGY 2
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// Escapes.
#define QUERYESCSUPPORT 8
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define SP_ERROR (-1)

// GetClipBox results.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// Stock objects.
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
#define DEFAULT_PALETTE 15

// Device contexts and objects.
WX_PLATFORM_API HDC CreateCompatibleDC(HDC reference);
WX_PLATFORM_API BOOL DeleteDC(HDC dc);
WX_PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
WX_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
WX_PLATFORM_API HGDIOBJ GetStockObject(int which);
WX_PLATFORM_API BOOL GdiFlush(void);
WX_PLATFORM_API int GetDeviceCaps(HDC dc, int index);
WX_PLATFORM_API int Escape(HDC dc, int escape, int inBytes, LPCSTR in, LPVOID out);

// Coordinates: device = logical - window origin + viewport origin.
WX_PLATFORM_API BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
WX_PLATFORM_API BOOL GetWindowOrgEx(HDC dc, POINT* origin);
WX_PLATFORM_API BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
WX_PLATFORM_API BOOL GetViewportOrgEx(HDC dc, POINT* origin);
// The smallest rectangle, in logical coordinates (right and bottom exclusive), around what the DC
// can show: its surface, or a printer's printable area. 0 (ERROR) for an unknown DC.
WX_PLATFORM_API int GetClipBox(HDC dc, RECT* rect);

// DIB sections and transfers.
WX_PLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                         HANDLE section, DWORD offset);
WX_PLATFORM_API BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                            DWORD rop);
WX_PLATFORM_API int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                                      UINT startScan, UINT scanLines, const void* bits,
                                      const BITMAPINFO* info, UINT usage);
WX_PLATFORM_API int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                                  UINT usage, DWORD rop);

// Palettes.
WX_PLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* palette);
WX_PLATFORM_API HPALETTE CreateHalftonePalette(HDC dc);
WX_PLATFORM_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
WX_PLATFORM_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
WX_PLATFORM_API UINT RealizePalette(HDC dc);

// Drawing.
WX_PLATFORM_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
WX_PLATFORM_API COLORREF GetPixel(HDC dc, int x, int y);
WX_PLATFORM_API HBRUSH CreateSolidBrush(COLORREF colour);
WX_PLATFORM_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WX_PLATFORM_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

#if defined(__cplusplus)
}
#endif

#endif /* WENDAX_PLATFORM_H */
