// print_job.h: the banded print job: the print context, the band grid, band bitmaps, the printer
// escapes and the send of each band to the printer.
#pragma once

#include <cstdint>

#include "frame/os_handles.h"
#include "platform/win32api.h"
#include "wendax.h"

namespace wx {

class CQuantizer;

// Band buffer limits in bytes. A page printed before any SetBufferSize uses the minimum.
constexpr uint32_t kMinBufferSize = 16384;
constexpr uint32_t kStdBufferSize = 1048576;
constexpr uint32_t kMaxBufferSize = 134217728;

// Print resolutions BeginPrint accepts; others are clamped to them.
constexpr int32_t kMinPrintDpi = 72;
constexpr int32_t kMaxPrintDpi = 2880;

// What BeginPrint makes and EndPrint frees; all zero at first. Deleting it undoes the band's
// selection, then deletes the memory DC and the band, in the reverse order of the owners here.
struct PrintContext {
    PrinterInfo info;             // the caller's record, copied
    uint32_t bandBufferSize;      // 0 until SetBufferSize
    GdiObjectOwner<HBITMAP> band; // the current band's DIB section, or none
    BITMAPINFO bandHeader;        // its 40-byte header (24 bits, bottom-up) and one zero colour slot
    void* bandBits;               // its pixels
    DcOwner memoryDC;             // compatible with info.printerDC; the band is selected into it
    SelectionScope bandSelected;  // the band in memoryDC, and what it displaced there
    RECT page;                    // (0, 0, paper x dpi / 254, ...) at the print resolution, inclusive
    BandProc drawBand;
    const CQuantizer* engine;     // borrowed, or null: never deleted here
};

// The printer escapes GETPHYSPAGESIZE and GETPRINTINGOFFSET: 1, or 0 with -3 for an escape result
// of -1, -3, -4 or -5. A result of 0 or -2 (not supported) counts as success with nothing written,
// so the size starts from (0, 0), which the HORZRES / VERTRES floor turns into the printable area,
// and the offset from (0, 0). The forms in tenths of a millimetre fail with -6 when LOGPIXELSX or
// LOGPIXELSY reads 0.
int GetPhysPageSize(HDC printer, SIZE* out);       // device pixels, at least HORZRES x VERTRES
int GetPhysPageSizeMM(HDC printer, SIZE* out);     // tenths of a millimetre: v x 254 / LOGPIXELS
int GetPrintingOffset(HDC printer, POINT* out);    // device pixels, negative coordinates raised to 0
int GetPrintingOffsetMM(HDC printer, POINT* out);  // tenths of a millimetre

// SetPrinterInfo's worker: fills `out` from the printer; 0 with -3 at the first failing escape or
// -6 at a resolution of 0, the fields filled so far left in place.
int FillPrinterInfo(HDC printer, PrinterInfo* out);

// The grid of bands for `page` (inclusive): one band when the whole page fits `bufferBytes`, else
// bands about sqrt((bufferBytes - 40) / 3) pixels square, refined (a column on a tie, else the
// smaller count) until one 24-bit band of ceil(W / columns) x ceil(H / rows) pixels and its
// 40-byte header fits. A buffer under the minimum counts as the minimum, so a 1 x 1 band always
// fits; a page of no pixels gets 1 x 1.
void CalcBandGrid(uint32_t bufferBytes, const RECT* page, int64_t* columns, int64_t* rows);

// Band (column, row) of a grid of columns x rows over `page` (page pixels at the print
// resolution, inclusive), and where it goes on the physical page `paper` (device pixels): the
// band's edges lie at MulDiv(page extent, k, count), the destination's at paper's corner plus
// MulDiv(paper extent, k, count), extents being right - left; each band starts one past where its
// left or upper neighbour ends, so the bands tile the page and their destinations the paper.
struct BandPlacement {
    RECT band;
    RECT destination;
};
BandPlacement PlaceBandOfGrid(const RECT& page, const RECT& paper, int64_t columns, int64_t rows, int64_t column,
                              int64_t row);

// Bytes of one 24-bit band with its header: ((w + 1) x 3 / 4) x 4 x h + 40; w, h in 0..2^31.
uint64_t BandBytes(int64_t width, int64_t height);

// Makes the white 24-bit DIB section of `band` (page pixels), selects it into the memory DC and
// puts the window origin at the band's top-left; 0 with -1 when the section cannot be made, -6
// when it cannot be selected or the origin set. The previous band is released first.
int CreateBandBitmap(PrintContext* context, const RECT* band);
void ReleaseBandBitmap(PrintContext* context);

// Where a band goes. `destination` is its place on the physical page, `clip` the printable area
// (all zeros: no clip), `band` the band's own rectangle (0, 0, w - 1, h - 1). On true, `source` is
// the part of the band to send and `target` its place; false when the destination lies wholly
// outside the clip. Nothing of the pixels is read.
bool PlaceBand(const RECT& destination, const RECT& clip, const RECT& band, RECT* source, RECT* target);
// Cuts a placed band to its ink box; false when no ink is left to send.
bool CutToInk(const RECT& ink, RECT* source, RECT* target);
// One StretchDIBits of the part `source` (rows counted from the top) of a bottom-up band onto
// `target`: 1, or 0 with -6 when GDI fails (a result of 0 or GDI_ERROR).
int SendBandPart(HDC printer, const RECT& source, const RECT& target, const BITMAPINFOHEADER* header,
                 const void* pixels);

// The whole send of a band: PlaceBand, the ink box of a 24-bit band (any other bit count counts
// as ink everywhere), CutToInk and SendBandPart. 1 also when nothing had to be sent.
int StretchDibToDevice(HDC printer, const RECT* destination, const RECT* clip, const BITMAPINFOHEADER* header,
                       const void* pixels, const RECT* band);

// `rect` moved from `from` into `to`, each axis scaled by MulDiv(v, to extent, from extent) with
// extents right - left (nearest, halves away from zero). An axis of extent 0 in `from` maps onto
// the whole of `to` on that axis. Coordinates within +-2^31; results clamped to 32 bits. Returns out.
RECT* MapRect(RECT* out, const RECT* from, const RECT* rect, const RECT* to);

// The smallest rectangle (rows from the top) of the pixels of a 24-bit image with a byte below
// 255; with none, (W - 1, H - 1, -1, -1), which is empty at every size. Another bit count gives
// the whole image. Row padding is not read. Returns out.
RECT* FindInkRect(RECT* out, const BITMAPINFOHEADER* header, const void* pixels);

// The workers of BeginPrint, PrintPage and EndPrint; the frames have checked their arguments.
PrintContext* BeginPrintJob(const PrinterInfo& info, BandProc drawBand, const CQuantizer* engine, int dpi);
int PrintPageBands(PrintContext* context, LPARAM user, ProgressCallback progress);
void EndPrintJob(PrintContext* context);

}  // namespace wx
