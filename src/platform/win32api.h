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

namespace wxplatform {
// True when fault injection says the current allocation must fail (see wendax/softgdi.h).
// GlobalAlloc and the library's heap helper both ask it, so "the Nth allocation" counts both.
bool TakeAllocFault();
}  // namespace wxplatform

#endif
