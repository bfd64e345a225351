// devices.cpp: the default display, screens and printers, GetDeviceCaps, Escape, and the printer
// extras of softgdi (record of sends, new page).
//
// The default display, behind CreateCompatibleDC(0) and any memory DC made from it, reports what
// Wine's display driver reports when no window system is there: 1024 x 768 pixels, 32 bits per
// pixel, 96 dpi, no palette. A memory DC reports the capabilities of its device, whatever bitmap
// it holds, as in GDI. GETPHYSPAGESIZE and GETPRINTINGOFFSET succeed on a display or screen with
// (0, 0), as GDI answers them from the zero physical-page capabilities of a display; an unknown
// DC gets SP_ERROR.
#include <cstring>
#include <utility>

#include "platform/posix/gdi/gdi_internal.h"

namespace wxplatform::gdi {
namespace {

constexpr int kBaseRasterCaps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;

bool IsPaletteDevice(const Device& device)
{
    return device.kind == DeviceKind::Screen && device.bitsPixel == 8;
}

// A new DC for a new device with its surface; null (and both freed) when either cannot be made.
HDC MakeDeviceDc(std::unique_ptr<Device> device)
{
    Brush* brush = StockBrush(WHITE_BRUSH);
    Palette* palette = DefaultPalette();
    auto owned = AllocObject<DeviceContext>();
    if (brush == nullptr || palette == nullptr || !owned) return nullptr;
    DeviceContext* dc = owned.get();
    const uintptr_t handle = Register(owned.release());
    if (handle == 0) return nullptr;
    dc->device = device.release();
    AddDeviceRef(dc->device);
    dc->brush = brush;
    dc->palette = palette;
    Select(brush);
    Select(palette);
    return reinterpret_cast<HDC>(handle);
}

// Writes a point answer of an escape; SP_ERROR when there is nowhere to write it.
int AnswerPoint(LPVOID out, int result, int x, int y)
{
    if (result <= 0) return result;   // the printer wrote nothing
    if (out == nullptr) return SP_ERROR;
    const POINT point{x, y};
    std::memcpy(out, &point, sizeof point);
    return result;
}

Device* LookupPrinter(HDC handle)
{
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr || dc->memory || dc->device->kind != DeviceKind::Printer) return nullptr;
    return dc->device;
}

}  // namespace

Device* DefaultDisplay()
{
    static Device* display = [] {
        Device* device = AllocObject<Device>().release();   // never deleted: DCs of any age use it
        if (device) {
            device->kind = DeviceKind::Display;
            device->horzRes = 1024;
            device->vertRes = 768;
            device->bitsPixel = 32;
            device->dpiX = 96;
            device->dpiY = 96;
        }
        return device;
    }();
    return display;
}

void AddDeviceRef(Device* device)
{
    device->refs += 1;
}

void ReleaseDevice(Device* device)
{
    device->refs -= 1;
    if (device->refs > 0 || device->kind == DeviceKind::Display) return;
    delete device;
}

bool RecordSend(Device& printer, const softgdi::PrinterSend& send)
{
    try {
        printer.sends.push_back(send);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace wxplatform::gdi

using namespace wxplatform::gdi;

extern "C" {

int GetDeviceCaps(HDC handle, int index)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    int failure = 0;
    if (TakeFault(Call::GetDeviceCaps, 0, &failure)) return failure;
    const DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return 0;   // an unknown DC has no capability at all
    const Device& d = *dc->device;
    const bool printer = d.kind == DeviceKind::Printer;
    switch (index) {
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return d.horzRes;
    case VERTRES: return d.vertRes;
    case BITSPIXEL: return d.bitsPixel;
    case PLANES: return 1;
    case RASTERCAPS: return kBaseRasterCaps | (IsPaletteDevice(d) ? RC_PALETTE : 0);
    case LOGPIXELSX: return d.dpiX;
    case LOGPIXELSY: return d.dpiY;
    case SIZEPALETTE: return IsPaletteDevice(d) ? kHalftoneCount : 0;
    case PHYSICALWIDTH: return printer ? d.printer.pageWidth : 0;
    case PHYSICALHEIGHT: return printer ? d.printer.pageHeight : 0;
    case PHYSICALOFFSETX: return printer ? d.printer.offsetX : 0;
    case PHYSICALOFFSETY: return printer ? d.printer.offsetY : 0;
    default: return 0;
    }
}

int Escape(HDC handle, int escape, int inBytes, LPCSTR in, LPVOID out)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    int failure = 0;
    if (TakeFault(Call::Escape, SP_ERROR, &failure)) return failure;
    const DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return SP_ERROR;
    const Device& d = *dc->device;
    const bool printer = d.kind == DeviceKind::Printer;
    switch (escape) {
    case QUERYESCSUPPORT: {
        if (in == nullptr || inBytes < int(sizeof(int))) return 0;
        int asked = 0;
        std::memcpy(&asked, in, sizeof asked);
        return asked == QUERYESCSUPPORT || asked == GETPHYSPAGESIZE || asked == GETPRINTINGOFFSET ? 1 : 0;
    }
    case GETPHYSPAGESIZE:
        if (!printer) return AnswerPoint(out, 1, 0, 0);
        return AnswerPoint(out, d.printer.physPageSizeResult, d.printer.pageWidth, d.printer.pageHeight);
    case GETPRINTINGOFFSET:
        if (!printer) return AnswerPoint(out, 1, 0, 0);
        return AnswerPoint(out, d.printer.printingOffsetResult, d.printer.offsetX, d.printer.offsetY);
    default: return 0;   // not implemented
    }
}

}  // extern "C"

namespace softgdi {

HDC CreateScreenDC(int width, int height, int bitCount)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
    auto device = AllocObject<Device>();
    if (!device) return nullptr;
    device->kind = DeviceKind::Screen;
    device->horzRes = width;
    device->vertRes = height;
    device->bitsPixel = bitCount;
    device->dpiX = 96;
    device->dpiY = 96;
    Surface& s = device->surface;
    s.width = width;
    s.height = height;
    s.bitCount = bitCount;
    if (bitCount == 8) {
        s.colours = kHalftoneCount;
        const PALETTEENTRY* colours = HalftoneColours();
        for (int i = 0; i < kHalftoneCount; ++i) s.table[i] = RGBQUAD{colours[i].peBlue, colours[i].peGreen, colours[i].peRed, 0};
    }
    if (!AllocateSurfaceBits(s)) return nullptr;
    std::memset(s.bits, 0xFF, s.stride * size_t(s.height));   // white at every depth (index 255 of the halftone palette)
    return MakeDeviceDc(std::move(device));
}

HDC CreatePrinterDC(const PrinterConfig& config)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    auto device = AllocObject<Device>();
    if (!device) return nullptr;
    device->kind = DeviceKind::Printer;
    device->printer = config;
    device->horzRes = config.horzRes;
    device->vertRes = config.vertRes;
    device->bitsPixel = 24;
    device->dpiX = config.dpiX;
    device->dpiY = config.dpiY;
    Surface& s = device->surface;
    s.width = config.pageWidth;
    s.height = config.pageHeight;
    s.bitCount = 24;
    if (!AllocateSurfaceBits(s)) return nullptr;
    std::memset(s.bits, 0xFF, s.stride * size_t(s.height));
    return MakeDeviceDc(std::move(device));
}

int PrinterSendCount(HDC printer)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    const Device* device = LookupPrinter(printer);
    return device ? int(device->sends.size()) : -1;
}

bool GetPrinterSend(HDC printer, int index, PrinterSend* out)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    const Device* device = LookupPrinter(printer);
    if (device == nullptr || out == nullptr || index < 0 || size_t(index) >= device->sends.size()) return false;
    *out = device->sends[size_t(index)];
    return true;
}

bool ResetPrinterPage(HDC printer)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    Device* device = LookupPrinter(printer);
    if (device == nullptr) return false;
    std::memset(device->surface.bits, 0xFF, device->surface.stride * size_t(device->surface.height));
    device->sends.clear();
    return true;
}

}  // namespace softgdi
