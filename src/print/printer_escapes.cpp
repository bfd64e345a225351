// printer_escapes.cpp: what a printer tells of itself: the physical page and printing offset
// through its escapes, its resolution, and the PrinterInfo that SetPrinterInfo fills from them.
#include "print/print_job.h"

#include <algorithm>

#include "frame/int_math.h"
#include "frame/last_error.h"

namespace wx {
namespace {

// An escape result that means failure; 0 (not supported) and -2 do not.
bool EscapeFailed(int result) { return result == -1 || result == -3 || result == -4 || result == -5; }

}  // namespace

int GetPhysPageSize(HDC printer, SIZE* out)
{
    POINT size{0, 0};   // what stays when the printer writes nothing
    if (EscapeFailed(Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &size))) return frame::Fail<int>(Err::EscapeFailed);
    out->cx = std::max<LONG>(size.x, GetDeviceCaps(printer, HORZRES));
    out->cy = std::max<LONG>(size.y, GetDeviceCaps(printer, VERTRES));
    return 1;
}

// Device pixels to tenths of a millimetre at the printer's resolution; 0 with -6 when GDI cannot
// tell the resolution (0 dots per inch), which would otherwise give sizes of -1.
static int ToTenthsOfMm(HDC printer, LONG x, LONG y, LONG* outX, LONG* outY)
{
    const int dpiX = GetDeviceCaps(printer, LOGPIXELSX), dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    if (dpiX == 0 || dpiY == 0) return frame::Fail<int>(Err::GdiFailed);
    *outX = MulDiv(x, 254, dpiX);
    *outY = MulDiv(y, 254, dpiY);
    return 1;
}

int GetPhysPageSizeMM(HDC printer, SIZE* out)
{
    SIZE pixels;
    if (!GetPhysPageSize(printer, &pixels)) return 0;
    return ToTenthsOfMm(printer, pixels.cx, pixels.cy, &out->cx, &out->cy);
}

int GetPrintingOffset(HDC printer, POINT* out)
{
    POINT offset{0, 0};
    if (EscapeFailed(Escape(printer, GETPRINTINGOFFSET, 0, nullptr, &offset)))
        return frame::Fail<int>(Err::EscapeFailed);
    out->x = std::max<LONG>(offset.x, 0);
    out->y = std::max<LONG>(offset.y, 0);
    return 1;
}

int GetPrintingOffsetMM(HDC printer, POINT* out)
{
    POINT pixels;
    if (!GetPrintingOffset(printer, &pixels)) return 0;
    return ToTenthsOfMm(printer, pixels.x, pixels.y, &out->x, &out->y);
}

int FillPrinterInfo(HDC printer, PrinterInfo* out)
{
    out->printerDC = printer;
    SIZE paper;
    if (!GetPhysPageSizeMM(printer, &paper)) return 0;
    out->paperWidth = paper.cx;
    out->paperHeight = paper.cy;
    SIZE pixels;
    if (!GetPhysPageSize(printer, &pixels)) return 0;
    out->physicalPage = RECT{0, 0, Clamp32(int64_t(pixels.cx) - 1), Clamp32(int64_t(pixels.cy) - 1)};
    out->printableArea = RECT{0, 0, Clamp32(int64_t(GetDeviceCaps(printer, HORZRES)) - 1),
                              Clamp32(int64_t(GetDeviceCaps(printer, VERTRES)) - 1)};
    if (!GetPrintingOffset(printer, &out->printingOffset)) return 0;
    RECT& area = out->printableArea;
    const POINT offset = out->printingOffset;
    area = RECT{Clamp32(int64_t(area.left) + offset.x), Clamp32(int64_t(area.top) + offset.y),
                Clamp32(int64_t(area.right) + offset.x), Clamp32(int64_t(area.bottom) + offset.y)};
    return 1;
}

}  // namespace wx
