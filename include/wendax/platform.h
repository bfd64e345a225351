/* wendax/platform.h: the Win32 types and global-memory calls a host needs on the posix build.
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

#if defined(__cplusplus)
}
#endif

#endif /* WENDAX_PLATFORM_H */
