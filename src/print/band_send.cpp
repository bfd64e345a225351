// band_send.cpp: the band's white DIB section in the memory DC, and the send of its inked part
// to the printer, cut to the printable area.
#include "print/print_job.h"

#include <algorithm>
#include <cstring>

#include "dib/dib_info.h"
#include "dib/rect.h"
#include "frame/int_math.h"
#include "frame/last_error.h"

namespace wx {
namespace {

bool IsAllZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// First and last byte below 0xFF in p[0, n), or -1.
int64_t FirstInk(const uint8_t* p, int64_t n)
{
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {   // eight white bytes at a time
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word != ~uint64_t(0)) break;
    }
    for (; i < n; ++i)
        if (p[i] != 0xFF) return i;
    return -1;
}

int64_t LastInk(const uint8_t* p, int64_t n)
{
    int64_t i = n;
    for (; i >= 8; i -= 8) {
        uint64_t word;
        std::memcpy(&word, p + i - 8, 8);
        if (word != ~uint64_t(0)) break;
    }
    for (--i; i >= 0; --i)
        if (p[i] != 0xFF) return i;
    return -1;
}

}  // namespace

int CreateBandBitmap(PrintContext* context, const RECT* band)
{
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
    std::memset(bits, 0xFF, size_t(RowStride(24, h.biWidth)) * size_t(h.biHeight));   // white
    if (!context->bandSelected.Select(context->memoryDC.get(), context->band.get()) ||
        !SetWindowOrgEx(context->memoryDC.get(), band->left, band->top, nullptr)) {
        ReleaseBandBitmap(context);
        return frame::Fail<int>(Err::GdiFailed);
    }
    return 1;
}

void ReleaseBandBitmap(PrintContext* context)
{
    // A bitmap still selected cannot be deleted. When GDI will not take the displaced bitmap back,
    // the memory DC goes first (deleting it deselects the band) and a new one takes its place; a
    // new one that cannot be made fails the next band's selection with -6.
    if (!context->bandSelected.Restore()) {
        context->memoryDC.Reset(CreateCompatibleDC(context->info.printerDC));
    }
    context->band.Reset();
    std::memset(&context->bandHeader, 0, sizeof context->bandHeader);
    context->bandBits = nullptr;
}

RECT* MapRect(RECT* out, const RECT* from, const RECT* rect, const RECT* to)
{
    const int64_t fromWidth = int64_t(from->right) - from->left, fromHeight = int64_t(from->bottom) - from->top;
    const int64_t toWidth = int64_t(to->right) - to->left, toHeight = int64_t(to->bottom) - to->top;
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

RECT* FindInkRect(RECT* out, const BITMAPINFOHEADER* header, const void* pixels)
{
    const BITMAPINFOHEADER h = LoadHeader(header);
    const int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (h.biBitCount != 24) {
        *out = RECT{0, 0, Clamp32(width - 1), Clamp32(height - 1)};
        return out;
    }
    const int64_t stride = RowStride(24, width), rowBytes = 3 * width;
    const auto* bits = static_cast<const uint8_t*>(pixels);
    int64_t left = width, right = -1, top = -1, bottom = -1;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = bits + (h.biHeight < 0 ? y : height - 1 - y) * stride;
        const int64_t first = FirstInk(row, rowBytes);
        if (first < 0) continue;
        left = std::min(left, first / 3);
        right = std::max(right, LastInk(row, rowBytes) / 3);
        if (top < 0) top = y;
        bottom = y;
    }
    *out = top < 0 ? RECT{Clamp32(width - 1), Clamp32(height - 1), -1, -1}
                   : RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    return out;
}

bool PlaceBand(const RECT& destination, const RECT& clip, const RECT& band, RECT* source, RECT* target)
{
    RECT visible = destination;
    if (!IsAllZero(clip)) IntersectRectIncl(&visible, &destination, &clip);
    if (IsRectEmptyIncl(&visible)) return false;
    if (SameRect(visible, destination)) {
        *source = band;
        *target = destination;
    } else {
        MapRect(source, &destination, &visible, &band);
        *target = visible;
    }
    return true;
}

bool CutToInk(const RECT& ink, RECT* source, RECT* target)
{
    if (IsRectEmptyIncl(&ink)) return false;
    if (SameRect(ink, *source)) return true;
    RECT inked;
    IntersectRectIncl(&inked, source, &ink);
    if (IsRectEmptyIncl(&inked)) return false;
    RECT placed;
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

int StretchDibToDevice(HDC printer, const RECT* destination, const RECT* clip, const BITMAPINFOHEADER* header,
                       const void* pixels, const RECT* band)
{
    RECT source, target, ink;
    if (!PlaceBand(*destination, *clip, *band, &source, &target)) return 1;
    if (!CutToInk(*FindInkRect(&ink, header, pixels), &source, &target)) return 1;
    return SendBandPart(printer, source, target, header, pixels);
}

}  // namespace wx
