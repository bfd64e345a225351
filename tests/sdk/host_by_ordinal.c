/* host_by_ordinal.c: a Windows host that links no import library: it loads wendax.dll with
 * LoadLibrary and takes each export by its ordinal, as wendax.h numbers them. */
#include "host_checks.h"

/* A FARPROC passes through the one function type that converts to every other. */
typedef void (*AnyCall)(void);

static AnyCall ByOrdinal(HMODULE dll, WORD ordinal)
{
    return (AnyCall)GetProcAddress(dll, MAKEINTRESOURCEA(ordinal));
}

int main(void)
{
    HMODULE dll = LoadLibraryA("wendax.dll");
    if (dll == NULL) {
        printf("failed: LoadLibraryA(\"wendax.dll\"), error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    HostCalls wx;
    wx.getWXErrorCode = (GetWXErrorCodeCall)ByOrdinal(dll, 60);
    wx.createDib = (CreateDibCall)ByOrdinal(dll, 1023);
    wx.convertToRGB16 = (ConvertToRGB16Call)ByOrdinal(dll, 1027);
    wx.getImageSizes = (GetImageSizesCall)ByOrdinal(dll, 1028);
    wx.getPointColor = (GetPointColorCall)ByOrdinal(dll, 1022);
    int failures = 0;
    if (!wx.getWXErrorCode || !wx.createDib || !wx.convertToRGB16 || !wx.getImageSizes || !wx.getPointColor)
        failures = Check(0, "every ordinal resolves");
    else
        failures = RunHostChecks(&wx);
    FreeLibrary(dll);
    printf("host by ordinal: %s\n", failures == 0 ? "all checks passed" : "checks failed");
    return failures == 0 ? 0 : 1;
}
