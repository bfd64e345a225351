// output_target.cpp: drawing on devices, output masks and the print job, one row per export.
#include "fuzz_driver.h"

namespace fuzz {

namespace {

// A band callback that draws a dot; the harness's print contexts use their own.
BOOL WXAPI Band(HDC dc, const RECT*, const RECT* band, LPARAM)
{
    SetPixel(dc, band->left, band->top, RGB(1, 2, 3));
    return TRUE;
}

// A PrinterInfo of decoded fields, its printer from the decoded devices.
const PrinterInfo* Info(Args& a)
{
    if (a.Byte() % 8 == 0) return nullptr;
    auto* info = a.Array<PrinterInfo>(1);
    if (info == nullptr) return nullptr;
    info->printerDC = a.Device();
    info->paperWidth = a.Int();
    info->paperHeight = a.Int();
    info->physicalPage = RECT{a.Int(), a.Int(), a.Int(), a.Int()};
    info->printingOffset = POINT{a.Int(), a.Int()};
    info->printableArea = RECT{a.Int(), a.Int(), a.Int(), a.Int()};
    return info;
}

// Frees a mask block the export left standing; a freed one is no longer the harness's.
void Settle(Args& a, HGLOBAL mask)
{
    if (mask != nullptr && GlobalFlags(mask) == GMEM_INVALID_HANDLE) a.Forget(mask);
}

const std::vector<Row> kRows = {
    // A palette picture drawn without its palette keeps that failure's code.
    {"OutputDIB", true, [](Args& a) {
         const HDC device = a.Device();
         const void* dib = a.Dib();
         const RECT* dst = a.Rect();
         const RECT* clip = a.Rect();
         const DWORD flags = a.Raw32();
         const HQENGINE engine = a.Engine();
         a.Go();
         return a.Done(OutputDIB(device, dib, dst, clip, flags, engine) != FALSE);
     }, true},
    // The OR of the tiles: a failed tile among drawn ones is a success with its code, and a part whose
    // every tile is wholly transparent draws no tile: 0 with no code, as documented.
    {"OutputDIB2", true, [](Args& a) {
         const HDC device = a.Device();
         const void* dib = a.Dib();
         const RECT* dst = a.Rect();
         const RECT* clip = a.Rect();
         const DWORD flags = a.Raw32();
         const int tileSide = a.Int();
         const HQENGINE engine = a.Engine();
         a.Go();
         return a.Done(OutputDIB2(device, dib, dst, clip, flags, tileSide, engine) != FALSE);
     }, true, true},
    {"OutputDIB3", true, [](Args& a) {
         const HDC device = a.Device();
         const void* dib = a.Dib();
         const RECT* dst = a.Rect();
         const RECT* clip = a.Rect();
         const DWORD flags = a.Raw32();
         const int tileSide = a.Int();
         const HGLOBAL mask = a.Mask();
         const HQENGINE engine = a.Engine();
         a.Go();
         return a.Done(OutputDIB3(device, dib, dst, clip, flags, tileSide, mask, engine) != FALSE);
     }, true, true},   // OutputDIB2's tiles: a wholly transparent part is 0 with no code
    {"DrawBitmap", true, [](Args& a) {
         const HDC device = a.Device();
         const void* dib = a.Dib();
         const RECT* dst = a.Rect();
         a.Go();
         return a.Done(DrawBitmap(device, dib, dst) != FALSE);
     }, true},
    // A copy of the image that fails leaves the handle without an image and the copy's code.
    {"CreateMaskHandle", true, [](Args& a) {
         const void* image = a.Byte() % 4 == 0 ? nullptr : a.Dib();
         const COLORREF colour = a.Raw32();
         const int level = a.Int();
         const BOOL invert = a.Bool(), copy = a.Bool();
         a.Go();
         const HGLOBAL mask = CreateMaskHandle(image, colour, level, invert, copy);
         const Result result = a.Done(mask != nullptr);
         if (mask && DeleteMaskHandle(mask) != nullptr) GlobalFree(mask);
         return result;
     }, true},
    // A copy that fails keeps the old image and sets the copy's code.
    {"SetMaskInfo", true, [](Args& a) {
         const HGLOBAL mask = a.Mask();
         const void* image = a.Byte() % 4 == 0 ? nullptr : a.Dib();
         const COLORREF colour = a.Raw32();
         const int level = a.Int();
         const BOOL invert = a.Bool(), copy = a.Bool();
         a.Go();
         return a.Done(SetMaskInfo(mask, image, colour, level, invert, copy) != FALSE);
     }, true},
    {"DeleteMaskHandle", true, [](Args& a) {
         const HGLOBAL mask = a.Mask();
         a.Go();
         const HGLOBAL left = DeleteMaskHandle(mask);
         // 0 when freed, 0 with -4 for a handle that cannot be locked, the handle itself when
         // freeing failed.
         const Result result = a.Done(left == nullptr && GetWXErrorCode() != -4);
         Settle(a, mask);
         return result;
     }},
    {"SetPrinterInfo", true, [](Args& a) {
         const HDC printer = a.Device();
         PrinterInfo* info = a.Byte() % 8 == 0 ? nullptr : a.Array<PrinterInfo>(1, true);
         a.Go();
         return a.Done(SetPrinterInfo(printer, info) != FALSE);
     }},
    {"BeginPrint", true, [](Args& a) {
         const PrinterInfo* info = Info(a);
         const BandProc band = a.Byte() % 8 == 0 ? nullptr : Band;
         const HQENGINE engine = a.Engine();
         const int dpi = a.Int();
         a.Go();
         const HPRINTCONTEXT context = BeginPrint(info, band, engine, dpi);
         const Result result = a.Done(context != nullptr);
         EndPrint(context);
         return result;
     }},
    // A band whose dithering fails is sent at 24 bits, the page going on with that code; a band
    // callback that stops the page is 0 without a code.
    {"PrintPage", true, [](Args& a) {
         const HPRINTCONTEXT context = a.PrintContext();
         const LPARAM user = LPARAM(a.Int());
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.Done(PrintPage(context, user, progress) != FALSE);
     }, true, true},
    {"SetBufferSize", false, [](Args& a) {
         const HPRINTCONTEXT context = a.PrintContext();
         const DWORD bytes = a.Raw32();
         a.Go();
         SetBufferSize(context, bytes);
         return a.DoneUnknown();
     }},
    {"EndPrint", true, [](Args& a) {
         const HPRINTCONTEXT context = a.PrintContext();
         a.Go();
         EndPrint(context);
         a.Forget(context);
         return a.DoneUnknown();
     }},
};

}  // namespace

const std::vector<Row>& OutputRows() { return kRows; }

}  // namespace fuzz

WX_FUZZ_TARGET(fuzz::OutputRows)
