// print_job.cpp: the banded print job: printer escapes, the band grid, band bitmaps, the send of
// each band and the page loop.
#include "output/print_job.h"

#include <algorithm>
#include <cstring>

#include "dib/dib_info.h"
#include "dib/rect.h"
#include "frame/alloc.h"
#include "frame/int_math.h"
#include "frame/last_error.h"
#include "output/quantizer.h"

namespace wx {
namespace {

// PlaceBand reads a clip of four zeros as "no clip", not as an area to cut to.
bool IsAllZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An escape result that means failure; 0 (not supported) and -2 do not.
bool EscapeFailed(int result) { return result == -1 || result == -3 || result == -4 || result == -5; }

// First and last byte below 0xFF in p[0, n), or -1.
int64_t FirstInk(const uint8_t* p, int64_t n)
{
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {   // eight white bytes at a time
        // The bytes are copied into the word because p + i need not be aligned for a 64-bit read.
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word != ~uint64_t(0)) break;
    }
    // After a break the byte looked for lies in p[i, i + 8); without one, fewer than eight bytes
    // are left. Either way this loop takes at most eight steps.
    for (; i < n; ++i)
        if (p[i] != 0xFF) return i;
    return -1;
}

// Mirror of FirstInk, searching from the end. Its caller asks only after FirstInk has found ink in
// the same row, so there -1 cannot come back and be divided into a column.
int64_t LastInk(const uint8_t* p, int64_t n)
{
    int64_t i = n;
    for (; i >= 8; i -= 8) {
        uint64_t word;
        std::memcpy(&word, p + i - 8, 8);
        if (word != ~uint64_t(0)) break;
    }
    // Until here i is the end of the unsearched bytes, one past the last of them; the first --i
    // makes it an index. With n = 0 it becomes -1 and the loop does not run.
    for (--i; i >= 0; --i)
        if (p[i] != 0xFF) return i;
    return -1;
}

}  // namespace

// ---- printer escapes ---------------------------------------------------------------------------

int GetPhysPageSize(HDC printer, SIZE* out)
{
    POINT size{0, 0};   // what stays when the printer writes nothing
    if (EscapeFailed(Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &size))) return frame::Fail<int>(Err::EscapeFailed);
    // The printable size is the lower bound: a driver without the escape leaves 0 x 0, and HORZRES
    // x VERTRES then stands for the paper.
    out->cx = std::max<LONG>(size.x, GetDeviceCaps(printer, HORZRES));
    out->cy = std::max<LONG>(size.y, GetDeviceCaps(printer, VERTRES));
    return 1;
}

// Device pixels to tenths of a millimetre at the printer's resolution; 0 with -6 when GDI cannot
// tell the resolution (0 dots per inch), which would otherwise give sizes of -1.
static int ToTenthsOfMm(HDC printer, LONG x, LONG y, LONG* outX, LONG* outY)
{
    // An inch is 254 tenths of a millimetre, so the result is pixels * 254 / dpi, rounded by
    // MulDiv: 4960 pixels at 600 dpi give 2100, which is 210 mm.
    const int dpiX = GetDeviceCaps(printer, LOGPIXELSX), dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    if (dpiX == 0 || dpiY == 0) return frame::Fail<int>(Err::GdiFailed);
    *outX = MulDiv(x, 254, dpiX);
    *outY = MulDiv(y, 254, dpiY);
    return 1;
}

// Writes to out only on success; a failed escape or an unknown resolution leaves it as it was,
// with the code set by the step that failed.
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
    // A negative offset counts as 0, so the printable area never starts before the paper's edge.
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

// Mixes two units: paperWidth and paperHeight are tenths of a millimetre, which BeginPrintJob
// scales to its own resolution, while the rectangles and the offset are printer pixels. When a
// query fails, the fields filled before it keep their new values, so the result is usable only
// after a return of 1.
int FillPrinterInfo(HDC printer, PrinterInfo* out)
{
    out->printerDC = printer;
    SIZE paper;
    if (!GetPhysPageSizeMM(printer, &paper)) return 0;
    out->paperWidth = paper.cx;
    out->paperHeight = paper.cy;
    SIZE pixels;
    if (!GetPhysPageSize(printer, &pixels)) return 0;
    // Rectangles here include their right and bottom edges, hence the - 1: a page 4960 pixels wide
    // runs from 0 to 4959.
    out->physicalPage = RECT{0, 0, Clamp32(int64_t(pixels.cx) - 1), Clamp32(int64_t(pixels.cy) - 1)};
    out->printableArea = RECT{0, 0, Clamp32(int64_t(GetDeviceCaps(printer, HORZRES)) - 1),
                              Clamp32(int64_t(GetDeviceCaps(printer, VERTRES)) - 1)};
    if (!GetPrintingOffset(printer, &out->printingOffset)) return 0;
    // Moves the printable area from the printer's own origin to the paper's corner, the system of
    // physicalPage, so that the two can be intersected. With HORZRES 4760 and an offset of 100 it
    // spans columns 100 to 4859.
    RECT& area = out->printableArea;
    const POINT offset = out->printingOffset;
    area = RECT{Clamp32(int64_t(area.left) + offset.x), Clamp32(int64_t(area.top) + offset.y),
                Clamp32(int64_t(area.right) + offset.x), Clamp32(int64_t(area.bottom) + offset.y)};
    return 1;
}

// ---- band grid ---------------------------------------------------------------------------------

uint64_t BandBytes(int64_t width, int64_t height)
{
    // Adding 1 before the division rounds the row up to whole 4-byte units: 5 pixels need 15
    // bytes, and 6 * 3 / 4 = 4 units give 16.
    const uint64_t stride = (uint64_t(width + 1) * 3 / 4) * 4;   // the 4-byte-aligned 24-bit row, < 2^33
    return stride * uint64_t(height) + 40;                        // at most 2^31 rows: < 2^64
}

// Starts from nearly square bands and adds columns or rows until the largest band fits the buffer.
// For 3000040 bytes and a page of 2481 x 3508, side is 1000 and the grid starts at 2 x 3; a band
// of 1241 x 1170 is too big, so a third column is added, and 827 x 1170 takes 2906320 bytes, which
// fits.
void CalcBandGrid(uint32_t bufferBytes, const RECT* page, int64_t* columns, int64_t* rows)
{
    const uint64_t buffer = std::max(bufferBytes, kMinBufferSize);
    // An empty or inverted page counts as one pixel, so both counts come out as at least 1 and the
    // page loop can divide by them.
    const int64_t w = std::max<int64_t>(int64_t(page->right) - page->left + 1, 1);
    const int64_t h = std::max<int64_t>(int64_t(page->bottom) - page->top + 1, 1);
    *columns = 1;
    *rows = 1;
    if (BandBytes(w, h) <= buffer) return;
    const auto side = int64_t(FloorSqrt((buffer - 40) / 3));   // a square band of this side fits
    *columns = std::max<int64_t>(w / side, 1);
    *rows = std::max<int64_t>(h / side, 1);
    auto ceilDiv = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
    // The divisions above round down, so the first grid may have bands larger than side; this loop
    // corrects that. Raising the smaller count first keeps the two counts close together.
    while (BandBytes(ceilDiv(w, *columns), ceilDiv(h, *rows)) > buffer) {
        if (*columns <= *rows)
            ++*columns;
        else
            ++*rows;
    }
}

// ---- band bitmaps ------------------------------------------------------------------------------

int CreateBandBitmap(PrintContext* context, const RECT* band)
{
    // Frees the previous band and also zeroes bandHeader, so the fields not set below stay 0; for
    // biCompression that means BI_RGB, plain uncompressed pixels.
    ReleaseBandBitmap(context);
    BITMAPINFOHEADER& h = context->bandHeader.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = LONG(int64_t(band->right) - band->left + 1);
    h.biHeight = LONG(int64_t(band->bottom) - band->top + 1);   // positive: rows bottom-up
    h.biPlanes = 1;
    h.biBitCount = 24;
    void* bits = nullptr;
    context->band.Reset(
        CreateDIBSection(context->info.printerDC, &context->bandHeader, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!context->band || bits == nullptr) {
        ReleaseBandBitmap(context);
        return frame::Fail<int>(Err::OutOfMemory);
    }
    context->bandBits = bits;
    // White is what FindInkRect takes for empty, so whatever the host leaves undrawn is not sent.
    // The fill must come before the host draws.
    std::memset(bits, 0xFF, size_t(RowStride(24, h.biWidth)) * size_t(h.biHeight));   // white
    // With the window origin at the band's top-left corner the host draws in page coordinates:
    // page pixel (band.left, band.top) lands on bitmap pixel (0, 0), and what lies outside the
    // band is cut off by the bitmap.
    if (!context->bandSelected.Select(context->memoryDC.get(), context->band.get()) ||
        !SetWindowOrgEx(context->memoryDC.get(), band->left, band->top, nullptr)) {
        ReleaseBandBitmap(context);
        return frame::Fail<int>(Err::GdiFailed);
    }
    return 1;
}

// Can be called with no band present, as CreateBandBitmap does for the first band. The pixels
// belong to the DIB section and go with it, so bandBits must be cleared as well.
void ReleaseBandBitmap(PrintContext* context)
{
    context->bandSelected.Restore();   // a bitmap still selected cannot be deleted
    context->band.Reset();
    std::memset(&context->bandHeader, 0, sizeof context->bandHeader);
    context->bandBits = nullptr;
}

// ---- sending a band ----------------------------------------------------------------------------

RECT* MapRect(RECT* out, const RECT* from, const RECT* rect, const RECT* to)
{
    // Extents are last minus first edge, without + 1, so the edges of from land exactly on the
    // edges of to. From 0..100 to 0..1000, a rect of 25..50 becomes 250..500.
    const int64_t fromWidth = int64_t(from->right) - from->left, fromHeight = int64_t(from->bottom) - from->top;
    const int64_t toWidth = int64_t(to->right) - to->left, toHeight = int64_t(to->bottom) - to->top;
    // A from of a single column or row has extent 0 and cannot be scaled; its near edge then maps
    // to to's near edge and its far edge to to's far edge, so it covers all of to.
    auto axis = [](int64_t v, int64_t toExtent, int64_t fromExtent, int64_t whole) {
        return fromExtent == 0 ? whole : MulDiv64(v, toExtent, fromExtent);
    };
    const RECT moved = *rect;
    *out = RECT{Clamp32(to->left + axis(int64_t(moved.left) - from->left, toWidth, fromWidth, 0)),
                Clamp32(to->top + axis(int64_t(moved.top) - from->top, toHeight, fromHeight, 0)),
                Clamp32(to->left + axis(int64_t(moved.right) - from->left, toWidth, fromWidth, toWidth)),
                Clamp32(to->top + axis(int64_t(moved.bottom) - from->top, toHeight, fromHeight, toHeight))};
    return out;
}

// The smallest rectangle, rows counted from the top, that holds every pixel with a channel below
// 0xFF. Other depths than 24 bits are not searched and give the whole picture. A blank picture
// gives a rectangle with right and bottom at -1, which CutToInk recognises as empty.
RECT* FindInkRect(RECT* out, const BITMAPINFOHEADER* header, const void* pixels)
{
    const BITMAPINFOHEADER h = LoadHeader(header);
    const int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (h.biBitCount != 24) {
        *out = RECT{0, 0, Clamp32(width - 1), Clamp32(height - 1)};
        return out;
    }
    // Only the 3 * width pixel bytes of a row are searched; the padding up to the stride may hold
    // anything and must not count as ink.
    const int64_t stride = RowStride(24, width), rowBytes = 3 * width;
    const auto* bits = static_cast<const uint8_t*>(pixels);
    int64_t left = width, right = -1, top = -1, bottom = -1;
    for (int64_t y = 0; y < height; ++y) {
        // Converts the row from the top, y, to its place in memory: in a bottom-up picture of 100
        // rows, row 0 is stored as the 100th.
        const uint8_t* row = bits + (h.biHeight < 0 ? y : height - 1 - y) * stride;
        const int64_t first = FirstInk(row, rowBytes);
        if (first < 0) continue;
        // Byte index to column: three bytes a pixel, so ink in byte 7 lies in column 2.
        left = std::min(left, first / 3);
        right = std::max(right, LastInk(row, rowBytes) / 3);
        if (top < 0) top = y;
        bottom = y;
    }
    *out = top < 0 ? RECT{Clamp32(width - 1), Clamp32(height - 1), -1, -1}
                   : RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    return out;
}

// Finds which part of the band (source, in band pixels) goes to which part of the printer
// (target). False means that nothing is visible, and then neither result is written.
bool PlaceBand(const RECT& destination, const RECT& clip, const RECT& band, RECT* source, RECT* target)
{
    RECT visible = destination;
    if (!IsAllZero(clip)) IntersectRectIncl(&visible, &destination, &clip);
    if (IsRectEmptyIncl(&visible)) return false;
    if (SameRect(visible, destination)) {
        *source = band;
        *target = destination;
    } else {
        // The cut made on the printer side is carried back to the band in proportion: for a
        // destination of 0..199 clipped to 0..99 and a band of 0..99, source ends at column 99 *
        // 99 / 199 = 49.
        MapRect(source, &destination, &visible, &band);
        *target = visible;
    }
    return true;
}

// Shrinks source to the ink and target in the same proportion, so the ink keeps its place and
// scale on paper. False when there is no ink in source; both rectangles then stay unchanged.
bool CutToInk(const RECT& ink, RECT* source, RECT* target)
{
    if (IsRectEmptyIncl(&ink)) return false;
    if (SameRect(ink, *source)) return true;
    RECT inked;
    IntersectRectIncl(&inked, source, &ink);
    if (IsRectEmptyIncl(&inked)) return false;
    RECT placed;
    // Maps with the old source and target, so both may be replaced only afterwards.
    MapRect(&placed, source, &inked, target);
    *target = placed;
    *source = inked;
    return true;
}

int SendBandPart(HDC printer, const RECT& source, const RECT& target, const BITMAPINFOHEADER* header,
                 const void* pixels)
{
    // StretchDIBits counts the source rows of a DIB from its bottom row: the lower edge of rows
    // top..bottom (0 = the top row) of a band H rows high lies H - 1 - bottom rows above it.
    const int64_t srcY = int64_t(LoadHeader(header).biHeight) - 1 - source.bottom;
    // For a band 100 rows high and source rows 10..29, srcY is 99 - 29 = 70. The formula relies on
    // a positive biHeight, which CreateBandBitmap sets.
    const int result = StretchDIBits(printer, target.left, target.top,
                                     Clamp32(int64_t(target.right) - target.left + 1),
                                     Clamp32(int64_t(target.bottom) - target.top + 1), source.left, Clamp32(srcY),
                                     Clamp32(int64_t(source.right) - source.left + 1),
                                     Clamp32(int64_t(source.bottom) - source.top + 1), pixels,
                                     reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, SRCCOPY);
    // Windows GDI reports most failures as 0 and some as GDI_ERROR; a send that draws rows never
    // returns 0.
    if (result == 0 || result == int(GDI_ERROR)) return frame::Fail<int>(Err::GdiFailed);
    return 1;
}

// Sends a whole 24-bit or other band without dithering. A band that is clipped away or blank
// counts as success, since there is nothing to send. PrintPageBands goes through the same steps
// itself because it dithers between the cut and the send.
int StretchDibToDevice(HDC printer, const RECT* destination, const RECT* clip, const BITMAPINFOHEADER* header,
                       const void* pixels, const RECT* band)
{
    RECT source, target, ink;
    if (!PlaceBand(*destination, *clip, *band, &source, &target)) return 1;
    if (!CutToInk(*FindInkRect(&ink, header, pixels), &source, &target)) return 1;
    return SendBandPart(printer, source, target, header, pixels);
}

// ---- the job -----------------------------------------------------------------------------------

PrintContext* BeginPrintJob(const PrinterInfo& info, BandProc drawBand, const CQuantizer* engine, int dpi)
{
    // The page is laid out at this resolution, not the printer's; SendBandPart stretches the bands
    // to printer pixels. The results are the last column and row: 2100 tenths of a millimetre at
    // 300 dpi give 2480, so 2481 columns.
    dpi = std::clamp(dpi, kMinPrintDpi, kMaxPrintDpi);
    // MulDiv gives -1 when the page does not fit 32 bits; a negative paper size gives no page either.
    const RECT page{0, 0, MulDiv(info.paperWidth, dpi, 254), MulDiv(info.paperHeight, dpi, 254)};
    if (page.right < 0 || page.bottom < 0) return frame::Fail<PrintContext*>(Err::BadArgument);

    // Until release() the unique_ptr frees the context on each failing return; after it the caller
    // owns the context and ends it with EndPrintJob.
    std::unique_ptr<PrintContext> context = NewObject<PrintContext>();
    if (!context) return frame::Fail<PrintContext*>(Err::OutOfMemory);
    context->info = info;
    context->memoryDC.Reset(CreateCompatibleDC(info.printerDC));
    if (!context->memoryDC) return frame::Fail<PrintContext*>(Err::NoCompatibleDc);
    context->drawBand = drawBand;
    // Kept as a plain pointer and used again for each band, so the engine has to outlive the
    // printing. Null means that bands are sent in 24 bits.
    context->engine = engine;
    context->page = page;
    return context.release();
}

// Walks two grids in step: band, in page pixels at the job's resolution, is what the host draws,
// and destination, in printer pixels, is where it goes. Returns 0 at the first failure or stop;
// bands sent before that are not taken back.
int PrintPageBands(PrintContext* context, LPARAM user, ProgressCallback progress)
{
    const RECT& page = context->page;
    int64_t columns, rows;
    CalcBandGrid(context->bandBufferSize, &page, &columns, &rows);
    // Both counts are at least 1, so this limit also keeps each of them within int for the casts
    // below.
    if (columns * rows > INT32_MAX) return frame::Fail<int>(Err::BadArgument);   // progress counts in int
    const int total = int(columns * rows);
    int done = 0;

    const PrinterInfo& info = context->info;
    // Logical coordinates on the printer become physical-page pixels.
    if (!SetViewportOrgEx(info.printerDC, Clamp32(-int64_t(info.printingOffset.x)),
                          Clamp32(-int64_t(info.printingOffset.y)), nullptr))
        return frame::Fail<int>(Err::GdiFailed);
    const RECT& paper = info.physicalPage;
    const int64_t paperWidth = int64_t(paper.right) - paper.left, paperHeight = int64_t(paper.bottom) - paper.top;

    RECT band{0, 0, -1, -1}, destination{0, 0, -1, -1};
    for (int64_t r = 0; r < rows; ++r) {
        // Each band starts one pixel after the end of the one before, computed by the same
        // formula, so there is no gap or overlap. With page.bottom 3507 and 3 rows the bands are
        // 0..1169, 1170..2338 and 2339..3507; the last always ends on the page's edge.
        band.top = r == 0 ? 0 : MulDiv(page.bottom, int(r), int(rows)) + 1;
        band.bottom = MulDiv(page.bottom, int(r + 1), int(rows));
        destination.top = Clamp32(r == 0 ? paper.top : paper.top + MulDiv64(paperHeight, r, rows) + 1);
        destination.bottom = Clamp32(paper.top + MulDiv64(paperHeight, r + 1, rows));
        for (int64_t c = 0; c < columns; ++c) {
            // Reads band.right of the previous column, so left must be set before right; the same
            // holds for destination below.
            band.left = c == 0 ? 0 : band.right + 1;
            band.right = MulDiv(page.right, int(c + 1), int(columns));
            destination.left = Clamp32(c == 0 ? paper.left : int64_t(destination.right) + 1);
            destination.right = Clamp32(paper.left + MulDiv64(paperWidth, c + 1, columns));

            if (!CreateBandBitmap(context, &band)) return 0;
            // A host that returns false stops the page with Err::None, while a stop through
            // progress gives Err::Cancelled.
            if (!context->drawBand(context->memoryDC.get(), &page, &band, user)) return frame::Fail<int>(Err::None);
            GdiFlush();   // the host's drawing is in the bits before they are read

            // The band in its own pixels, from (0, 0), as the bitmap's rows and columns are
            // counted; band itself is in page coordinates.
            const RECT whole{0, 0, band.right - band.left, band.bottom - band.top};
            RECT source, target, ink;
            // Bands outside the printable area are skipped before their pixels are read; the ink box
            // is found on the 24-bit band, also when it is sent dithered.
            if (PlaceBand(destination, info.printableArea, whole, &source, &target) &&
                CutToInk(*FindInkRect(&ink, &context->bandHeader.bmiHeader, context->bandBits), &source, &target)) {
                const BITMAPINFOHEADER* header = &context->bandHeader.bmiHeader;
                const void* pixels = context->bandBits;
                // Declared outside the if so the dithered picture lives until it is sent. The lock
                // below is declared later and so is released before the memory is freed.
                GlobalBlock dithered;
                if (context->engine) {
                    // Ordered dither anchored at page pixel (0, 0): the pattern runs on across bands.
                    const POINT origin{band.left, band.top};
                    dithered.Reset(context->engine->Quantize(header, pixels, 16, &origin));
                }
                // source was measured on the 24-bit band and is applied unchanged to the dithered
                // one, so Quantize has to keep the width and height.
                GlobalLockScope locked(dithered.get());
                if (locked.get()) {   // else the 24-bit band goes, the conversion's code standing
                    header = static_cast<const BITMAPINFOHEADER*>(locked.get());
                    pixels = GetDibBitsPointer(header);
                }
                if (!SendBandPart(info.printerDC, source, target, header, pixels)) return 0;
            }
            // Skipped bands count too, so the last report has done equal to total.
            ++done;
            if (progress && !progress(done, total)) return frame::Fail<int>(Err::Cancelled);
        }
    }
    return 1;
}

// Also frees the last band, which PrintPageBands leaves in place when it returns.
void EndPrintJob(PrintContext* context)
{
    delete context;   // its owners free the band and the memory DC
}

}  // namespace wx
