// print_exports.cpp: the export frames of the print job and the band buffer sizes.
#include <algorithm>

#include "frame/last_error.h"
#include "frame/probe.h"
#include "print/print_job.h"
#include "wendax.h"

using namespace wx;

namespace {

PrintContext* ContextOf(HPRINTCONTEXT handle) { return reinterpret_cast<PrintContext*>(handle); }

}  // namespace

extern "C" {

// The record is probed up front because FillPrinterInfo stores into it field by field without
// checking.
WX_PUBLIC BOOL WXAPI SetPrinterInfo(HDC printer, PrinterInfo* info)
{
    frame::ResetCode();
    if (printer == nullptr || info == nullptr || !frame::CanWrite(info, sizeof(PrinterInfo)))
        return frame::Fail<BOOL>(Err::BadArgument);
    return FillPrinterInfo(printer, info) ? TRUE : FALSE;
}

// The engine must outlive the returned context, since PrintPage dithers bands through that
// pointer.
WX_PUBLIC HPRINTCONTEXT WXAPI BeginPrint(const PrinterInfo* info, BandProc drawBand, HQENGINE engine, int dpi)
{
    frame::ResetCode();
    // The order matters: printerDC is read only once the record has proved readable. A null engine
    // passes, and bands then go out as 24-bit.
    if (info == nullptr || !frame::CanRead(info, sizeof(PrinterInfo)) || info->printerDC == nullptr ||
        drawBand == nullptr || !frame::CanCall(reinterpret_cast<const void*>(drawBand)) ||
        (engine != nullptr && frame::IsBadHandle(engine)))
        return frame::Fail<HPRINTCONTEXT>(Err::BadArgument);
    const auto* quantizer = reinterpret_cast<const CQuantizer*>(engine);
    return reinterpret_cast<HPRINTCONTEXT>(BeginPrintJob(*info, drawBand, quantizer, dpi));
}

WX_PUBLIC void WXAPI SetBufferSize(HPRINTCONTEXT context, DWORD bytes)
{
    if (frame::IsBadHandle(context)) return;
    // 0 becomes 16384. PrintPageBands reads the size once, before its loop, so a change made from
    // a callback waits for the next page.
    ContextOf(context)->bandBufferSize = std::clamp<uint32_t>(bytes, kMinBufferSize, kMaxBufferSize);
}

WX_PUBLIC DWORD WXAPI GetMaxBufferSize(void) { return kMaxBufferSize; }
WX_PUBLIC DWORD WXAPI GetMinBufferSize(void) { return kMinBufferSize; }
WX_PUBLIC DWORD WXAPI GetStdBufferSize(void) { return kStdBufferSize; }

// Both callbacks run inside this call and must not end the context, which the band loop still
// uses. Bands sent before a cancel are not taken back.
WX_PUBLIC BOOL WXAPI PrintPage(HPRINTCONTEXT context, LPARAM user, ProgressCallback progress)
{
    frame::ResetCode();
    if (frame::IsBadHandle(context) || !frame::ProbeCallbackOrNull(progress))
        return frame::Fail<BOOL>(Err::BadArgument);
    return PrintPageBands(ContextOf(context), user, progress) ? TRUE : FALSE;
}

// The printer DC stays the caller's to delete.
WX_PUBLIC void WXAPI EndPrint(HPRINTCONTEXT context)
{
    frame::ResetCode();
    if (frame::IsBadHandle(context)) return;
    EndPrintJob(ContextOf(context));
}

}  // extern "C"
