// win32api.h: the one header library code includes for platform types and calls.
//
// On Windows it is <windows.h>. Elsewhere it declares our own implementation of the Win32 subset
// the library uses (src/platform/posix/), with the Win32 names, types and semantics.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace wxplatform {
// Fault injection exists only in the posix layer.
inline bool TakeAllocFault() { return false; }
}  // namespace wxplatform

#else  // posix

#include <wendax/platform.h>

#ifndef GMEM_DISCARDED
#define GMEM_DISCARDED 0x4000   // GlobalFlags of a moveable block of 0 bytes: it has no data
#endif

extern "C" {

// Pointer probes: nonzero when the bytes cannot be read, written or executed without a fault.
// Zero bytes are never bad; a null pointer with bytes is always bad.
WX_PLATFORM_API BOOL IsBadReadPtr(const void* address, UINT_PTR bytes);
WX_PLATFORM_API BOOL IsBadWritePtr(void* address, UINT_PTR bytes);
WX_PLATFORM_API BOOL IsBadCodePtr(FARPROC address);

// a * b / c rounded to the nearest, halves away from zero; -1 on overflow or c == 0.
WX_PLATFORM_API int MulDiv(int a, int b, int c);

WX_PLATFORM_API BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
WX_PLATFORM_API BOOL SetRectEmpty(RECT* rect);
WX_PLATFORM_API BOOL CopyRect(RECT* dst, const RECT* src);
WX_PLATFORM_API BOOL OffsetRect(RECT* rect, int dx, int dy);
WX_PLATFORM_API BOOL EqualRect(const RECT* a, const RECT* b);

// Files: handles are opaque; INVALID_HANDLE_VALUE marks a failed open.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define MAX_PATH 260
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

WX_PLATFORM_API DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
WX_PLATFORM_API UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);
WX_PLATFORM_API HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, void* security,
                                   DWORD disposition, DWORD flags, HANDLE templateFile);
WX_PLATFORM_API BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* bytesRead, void* overlapped);
WX_PLATFORM_API BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* bytesWritten,
                               void* overlapped);
WX_PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
WX_PLATFORM_API BOOL SetEndOfFile(HANDLE file);
WX_PLATFORM_API BOOL CloseHandle(HANDLE object);
WX_PLATFORM_API BOOL DeleteFileA(LPCSTR name);

}  // extern "C"

// ---- GDI ---------------------------------------------------------------------------------------
// The software GDI of src/platform/posix/gdi/: device contexts, DIB sections, palettes and solid
// brushes behind opaque handles that are looked up, never followed, so a stale or foreign handle
// makes a call fail instead of crashing. Semantics are those of Windows GDI; where a detail is
// ours (the halftone palette, unsupported options) the implementing file says so.

#ifndef WX_GDI_HANDLE_TYPES
#define WX_GDI_HANDLE_TYPES
typedef struct HDC__* HDC;            // distinct handle types, as <windows.h> declares them
typedef struct HBITMAP__* HBITMAP;
typedef struct HPALETTE__* HPALETTE;
typedef struct HBRUSH__* HBRUSH;
typedef void* HGDIOBJ;
#endif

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

// Stock objects.
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
#define DEFAULT_PALETTE 15

extern "C" {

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

}  // extern "C"

namespace wxplatform {
// True when fault injection says the current allocation must fail (see wendax/softgdi.h).
// GlobalAlloc and the library's heap helper both ask it, so "the Nth allocation" counts both.
bool TakeAllocFault();
}  // namespace wxplatform

#endif
