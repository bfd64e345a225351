/* host_checks.h: the work each SDK host does, over exports that the host binds its own way
 * (linked through an import library or a shared library, or looked up by ordinal).
 *
 * A 2 x 1 24-bit DIB goes to the 14-bit form and back is read pixel by pixel; a null DIB is
 * refused with -4. Every failed check prints a line; the result is the number of failures. */
#ifndef WENDAX_HOST_CHECKS_H
#define WENDAX_HOST_CHECKS_H

#include <stdio.h>
#include <string.h>

#include "wendax.h"

typedef int(WXAPI* GetWXErrorCodeCall)(void);
typedef HGLOBAL(WXAPI* CreateDibCall)(const BITMAPINFO* info, const void* bits);
typedef HGLOBAL(WXAPI* ConvertToRGB16Call)(const void* dib, const RECT* rect);
typedef BOOL(WXAPI* GetImageSizesCall)(const void* dib, SIZE* size, DWORD* bytes);
typedef BOOL(WXAPI* GetPointColorCall)(const void* dib, int x, int y, DWORD* c0, DWORD* c1, DWORD* c2,
                                       DWORD* alpha);

typedef struct HostCalls {
    GetWXErrorCodeCall getWXErrorCode;
    CreateDibCall createDib;
    ConvertToRGB16Call convertToRGB16;
    GetImageSizesCall getImageSizes;
    GetPointColorCall getPointColor;
} HostCalls;

static int Check(int ok, const char* what)
{
    if (!ok) printf("failed: %s\n", what);
    return ok ? 0 : 1;
}

/* Pixel x of the 48-bit DIB against its expected words (blue, green, red; alpha reads 16383). */
static int CheckWidePixel(const HostCalls* wx, const void* dib, int x, DWORD blue, DWORD green, DWORD red)
{
    DWORD c0 = 0, c1 = 0, c2 = 0, alpha = 0;
    if (!wx->getPointColor(dib, x, 0, &c0, &c1, &c2, &alpha)) return Check(0, "GetPointColor reads the pixel");
    if (c0 == blue && c1 == green && c2 == red && alpha == 16383) return 0;
    printf("failed: pixel %d is %lu %lu %lu %lu, expected %lu %lu %lu 16383\n", x, (unsigned long)c0,
           (unsigned long)c1, (unsigned long)c2, (unsigned long)alpha, (unsigned long)blue,
           (unsigned long)green, (unsigned long)red);
    return 1;
}

static int RunHostChecks(const HostCalls* wx)
{
    int failures = 0;
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    /* Blue, green, red of each pixel; the row pads to 8 bytes. */
    static const BYTE pixels[8] = {255, 51, 0, 200, 0, 255, 0, 0};

    HGLOBAL dib = wx->createDib(&info, pixels);
    failures += Check(dib != NULL && wx->getWXErrorCode() == 0, "CreateDib makes a DIB with code 0");
    if (dib == NULL) return failures;
    const void* packed = GlobalLock(dib);
    HGLOBAL wide = wx->convertToRGB16(packed, NULL);
    GlobalUnlock(dib);
    GlobalFree(dib);
    failures += Check(wide != NULL && wx->getWXErrorCode() == 0, "ConvertToRGB16 converts it with code 0");
    if (wide == NULL) return failures;

    const void* wideDib = GlobalLock(wide);
    SIZE size = {0, 0};
    DWORD bytes = 0;
    /* 40 header bytes and one row of 2 x 6 bytes, already a multiple of 4. */
    failures += Check(wx->getImageSizes(wideDib, &size, &bytes) && size.cx == 2 && size.cy == 1 && bytes == 52,
                      "GetImageSizes gives 2 x 1 pixels in 52 bytes");
    /* Each channel v becomes v * 16383 / 255 to the nearest: 255 -> 16383, 51 -> 3277 (3276.6),
     * 200 -> 12849 (12849.4), 0 -> 0. */
    failures += CheckWidePixel(wx, wideDib, 0, 16383, 3277, 0);
    failures += CheckWidePixel(wx, wideDib, 1, 12849, 0, 16383);
    GlobalUnlock(wide);
    GlobalFree(wide);

    failures += Check(wx->convertToRGB16(NULL, NULL) == NULL && wx->getWXErrorCode() == -4,
                      "ConvertToRGB16 refuses a null DIB with -4");
    return failures;
}

#endif
