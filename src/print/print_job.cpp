// print_job.cpp: the print job: the context BeginPrint makes, the page loop of PrintPage over the
// band grid, and EndPrint.
#include "print/print_job.h"

#include <algorithm>
#include <cstring>

#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/int_math.h"
#include "frame/last_error.h"
#include "quantize/quantizer.h"

namespace wx {

PrintContext* BeginPrintJob(const PrinterInfo& info, BandProc drawBand, const CQuantizer* engine, int dpi)
{
    dpi = std::clamp(dpi, kMinPrintDpi, kMaxPrintDpi);
    // MulDiv gives -1 when the page does not fit 32 bits; a negative paper size gives no page either.
    const RECT page{0, 0, MulDiv(info.paperWidth, dpi, 254), MulDiv(info.paperHeight, dpi, 254)};
    if (page.right < 0 || page.bottom < 0) return frame::Fail<PrintContext*>(Err::BadArgument);

    std::unique_ptr<PrintContext> context = NewObject<PrintContext>();
    if (!context) return frame::Fail<PrintContext*>(Err::OutOfMemory);
    context->info = info;
    context->memoryDC.Reset(CreateCompatibleDC(info.printerDC));
    if (!context->memoryDC) return frame::Fail<PrintContext*>(Err::NoCompatibleDc);
    context->drawBand = drawBand;
    context->engine = engine;
    context->page = page;
    return context.release();
}

int PrintPageBands(PrintContext* context, LPARAM user, ProgressCallback progress)
{
    const RECT& page = context->page;
    int64_t columns, rows;
    CalcBandGrid(context->bandBufferSize, &page, &columns, &rows);
    if (columns * rows > INT32_MAX) return frame::Fail<int>(Err::BadArgument);   // progress counts in int
    const int total = int(columns * rows);
    int done = 0;

    const PrinterInfo& info = context->info;
    // Logical coordinates on the printer become physical-page pixels.
    if (!SetViewportOrgEx(info.printerDC, Clamp32(-int64_t(info.printingOffset.x)),
                          Clamp32(-int64_t(info.printingOffset.y)), nullptr))
        return frame::Fail<int>(Err::GdiFailed);
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < columns; ++c) {
            const BandPlacement placed = PlaceBandOfGrid(page, info.physicalPage, columns, rows, c, r);
            const RECT& band = placed.band;
            const RECT& destination = placed.destination;

            if (!CreateBandBitmap(context, &band)) return 0;
            if (!context->drawBand(context->memoryDC.get(), &page, &band, user)) return frame::Fail<int>(Err::None);
            GdiFlush();   // the host's drawing is in the bits before they are read

            const RECT whole{0, 0, band.right - band.left, band.bottom - band.top};
            RECT source, target, ink;
            // Bands outside the printable area are skipped before their pixels are read; the ink box
            // is found on the 24-bit band, also when it is sent dithered.
            if (PlaceBand(destination, info.printableArea, whole, &source, &target) &&
                CutToInk(*FindInkRect(&ink, &context->bandHeader.bmiHeader, context->bandBits), &source, &target)) {
                const BITMAPINFOHEADER* header = &context->bandHeader.bmiHeader;
                const void* pixels = context->bandBits;
                GlobalBlock dithered;
                if (context->engine) {
                    // Ordered dither anchored at page pixel (0, 0): the pattern runs on across bands.
                    const POINT origin{band.left, band.top};
                    dithered.Reset(context->engine->Quantize(header, pixels, 16, &origin));
                }
                GlobalLockScope locked(dithered.get());
                if (locked.get()) {   // else the 24-bit band goes, the conversion's code standing
                    header = static_cast<const BITMAPINFOHEADER*>(locked.get());
                    pixels = GetDibBitsPointer(header);
                }
                if (!SendBandPart(info.printerDC, source, target, header, pixels)) return 0;
            }
            ++done;
            if (progress && !progress(done, total)) return frame::Fail<int>(Err::Cancelled);
        }
    }
    return 1;
}

void EndPrintJob(PrintContext* context)
{
    delete context;   // its owners free the band and the memory DC
}

}  // namespace wx
