// blits.cpp: BitBlt, SetDIBitsToDevice and StretchDIBits.
//
// Sampling, as Wine's GDI does it (the tests show each case under Wine as well):
// - Along each axis the destination extent D and the source extent S are normalised to positive
//   counts; a negative extent flips that side. Destination position j (0..D - 1, counted from the
//   flipped end when the destination is flipped) takes source position i (from the flipped end
//   when the source is flipped):
//     enlarging or equal (D >= S): i = ((2j + 1) S - 1) / (2D), the source pixel under the centre
//       of destination pixel j, exact halves going to the lower one;
//     reducing (D < S): every source i whose own centre lands in j, that is
//       j = ((2i + 1) D - 1) / (2S), from ceil((2Sj + 1 - D) / (2D)) to (2S(j + 1) - D) / (2D).
//   A reduced group is combined by AND of the destination-format values (indices on an indexed
//   surface): the default stretch mode BLACKONWHITE, the only one here, which keeps thin dark
//   lines. So integer factors repeat each source pixel k times or AND groups of k.
// - Source rows of a DIB are counted as GDI counts them: srcY is the distance of the source
//   rectangle's lower edge from the bitmap's bottom row, so the rectangle holds the picture rows
//   (0 = top) H - srcY - srcHeight .. H - srcY - 1, for bottom-up and top-down DIBs alike. One
//   exception, as in GDI: a top-down DIB drawn at its own size with srcY = 0 is read from its top.
// - Pixels outside the source bitmap or the destination surface are skipped; the others keep the
//   positions they have in the whole rectangles, and a destination pixel whose sources all lie
//   outside the bitmap is left as it was.
// - Colour conversion is Surface's Converter; only SRCCOPY is supported (PATCOPY, BLACKNESS and
//   WHITENESS also for BitBlt, without a source).
// - StretchDIBits returns the DIB's height in rows when it succeeds, also when nothing is visible,
//   and 0 when it fails, when the source rectangle is empty or lies wholly outside the bitmap.
//   SetDIBitsToDevice returns the scan lines as GDI counts them (see there).
#include <algorithm>
#include <cstring>

#include "platform/posix/gdi/gdi_internal.h"

namespace wxplatform::gdi {
namespace {

// One axis of a transfer: destination positions in device pixels, source positions in picture
// pixels of the source, both normalised to a start and a positive count.
struct Axis {
    int64_t destStart = 0, destCount = 0;
    bool destFlip = false;
    int64_t srcStart = 0, srcCount = 0;
    bool srcFlip = false;
    int64_t srcValidBegin = 0, srcValidEnd = 0;   // source positions that exist
    int64_t surfaceBegin = 0;                     // destination positions that exist:
    int64_t surfaceSize = 0;                      //   surfaceBegin .. surfaceSize - 1
};

// Normalises a start and a signed extent: a negative extent covers start + extent + 1 .. start.
void Normalise(int64_t start, int64_t extent, int64_t* normalStart, int64_t* count, bool* flip)
{
    *flip = extent < 0;
    *count = extent < 0 ? -extent : extent;
    *normalStart = extent < 0 ? start + extent + 1 : start;
}

// Source positions first..last (absolute, cut to the bitmap) of each visible destination
// position; first > last where none exists.
class AxisMap {
public:
    AxisMap() = default;
    AxisMap(const AxisMap&) = delete;
    AxisMap& operator=(const AxisMap&) = delete;

    bool Build(const Axis& a)
    {
        begin_ = a.destStart < a.surfaceBegin ? a.surfaceBegin : a.destStart;
        end_ = a.destStart + a.destCount > a.surfaceSize ? a.surfaceSize : a.destStart + a.destCount;
        if (end_ <= begin_) {
            end_ = begin_;
            return true;
        }
        spans_ = AllocArray<Span>(size_t(end_ - begin_));
        if (!spans_) return false;
        const int64_t d = a.destCount, s = a.srcCount;   // 1..2^31, or equal and below 2^32
        for (int64_t p = begin_; p < end_; ++p) {
            const int64_t rel = p - a.destStart;
            const int64_t j = a.destFlip ? d - 1 - rel : rel;
            int64_t first, last;
            if (d == s) {
                first = last = j;   // also keeps SetDIBitsToDevice's 32-bit unsigned extents out of the products
            } else if (d > s) {
                first = last = ((2 * j + 1) * s - 1) / (2 * d);
            } else {
                const int64_t num = 2 * s * j + 1 - d;
                first = num <= 0 ? 0 : (num + 2 * d - 1) / (2 * d);
                last = (2 * s * (j + 1) - d) / (2 * d);
            }
            if (a.srcFlip) {
                const int64_t flippedFirst = s - 1 - last;
                last = s - 1 - first;
                first = flippedFirst;
            }
            first += a.srcStart;
            last += a.srcStart;
            if (first < a.srcValidBegin) first = a.srcValidBegin;
            if (last >= a.srcValidEnd) last = a.srcValidEnd - 1;
            spans_[p - begin_] = first <= last ? Span{int(first), int(last)} : Span{0, -1};
        }
        return true;
    }

    int64_t begin() const { return begin_; }
    int64_t end() const { return end_; }
    int first(int64_t p) const { return spans_[p - begin_].first; }
    int last(int64_t p) const { return spans_[p - begin_].last; }

private:
    struct Span {
        int first, last;
    };
    int64_t begin_ = 0, end_ = 0;
    std::unique_ptr<Span[]> spans_;
};

// Native values of `count` 8-bit indices through `lookup` into a destination row of kBytes a
// pixel: written, or ANDed into what the row holds (a further source row of a reduced group).
template <int kBytes, bool kAnd> void PutIndices(uint8_t* out, const uint8_t* in, size_t count, const uint32_t* lookup)
{
    size_t i = 0;
    if constexpr (kBytes == 3 && !kAnd) {
        // Four bytes a store: the fourth is the next pixel's first, written over by its own store.
        for (; i + 1 < count; ++i) std::memcpy(out + 3 * i, &lookup[in[i]], 4);
    }
    for (; i < count; ++i) {
        const uint32_t value = lookup[in[i]];
        for (int b = 0; b < kBytes; ++b) {
            uint8_t& byte = out[kBytes * i + size_t(b)];
            byte = kAnd ? uint8_t(byte & (value >> (8 * b))) : uint8_t(value >> (8 * b));
        }
    }
}
void PutIndicesTo8(uint8_t* o, const uint8_t* i, size_t n, const uint32_t* l) { PutIndices<1, false>(o, i, n, l); }
void PutIndicesTo16(uint8_t* o, const uint8_t* i, size_t n, const uint32_t* l) { PutIndices<2, false>(o, i, n, l); }
void PutIndicesTo24(uint8_t* o, const uint8_t* i, size_t n, const uint32_t* l) { PutIndices<3, false>(o, i, n, l); }
void PutIndicesTo32(uint8_t* o, const uint8_t* i, size_t n, const uint32_t* l) { PutIndices<4, false>(o, i, n, l); }
void AndIndicesTo8(uint8_t* o, const uint8_t* i, size_t n, const uint32_t* l) { PutIndices<1, true>(o, i, n, l); }
void AndIndicesTo16(uint8_t* o, const uint8_t* i, size_t n, const uint32_t* l) { PutIndices<2, true>(o, i, n, l); }
void AndIndicesTo24(uint8_t* o, const uint8_t* i, size_t n, const uint32_t* l) { PutIndices<3, true>(o, i, n, l); }
void AndIndicesTo32(uint8_t* o, const uint8_t* i, size_t n, const uint32_t* l) { PutIndices<4, true>(o, i, n, l); }

using IndicesRow = void (*)(uint8_t*, const uint8_t*, size_t, const uint32_t*);
struct IndicesRows {
    int bitCount;
    IndicesRow put, putAnd;
};

// The row writers of an 8-bit source onto a destination of `bitCount`, or null (sub-byte pixels).
const IndicesRows* IndicesRowsFor(int bitCount)
{
    static constexpr IndicesRows kRows[] = {{8, PutIndicesTo8, AndIndicesTo8}, {16, PutIndicesTo16, AndIndicesTo16},
                                            {24, PutIndicesTo24, AndIndicesTo24}, {32, PutIndicesTo32, AndIndicesTo32}};
    for (const IndicesRows& entry : kRows)
        if (entry.bitCount == bitCount) return &entry;
    return nullptr;
}

// The visible destination columns p0..p1 - 1 between the first and the last that have a source.
void SourcedColumns(const AxisMap& columns, int64_t* p0, int64_t* p1)
{
    *p0 = columns.begin();
    *p1 = columns.end();
    while (*p0 < *p1 && columns.first(*p0) > columns.last(*p0)) ++*p0;
    while (*p1 > *p0 && columns.first(*p1 - 1) > columns.last(*p1 - 1)) --*p1;
}

// Draws the source onto the destination along the two axes; false when a table cannot be made.
bool Transfer(Surface& destination, const SourcePixels& source, const Axis& ax, const Axis& ay)
{
    Converter convert;
    AxisMap columns, rows;
    if (!convert.Init(source, destination) || !columns.Build(ax) || !rows.Build(ay)) return false;
    const bool oneToOne = ax.destCount == ax.srcCount && ay.destCount == ay.srcCount && !ax.destFlip &&
                          !ax.srcFlip && !ay.destFlip && !ay.srcFlip;
    if (oneToOne && convert.CopiesBytes()) {
        // Equal extents and formats: each row's pixels inside the bitmap are one run of bytes.
        int64_t p0, p1;
        SourcedColumns(columns, &p0, &p1);
        const size_t pixelBytes = size_t(destination.bitCount) / 8;
        for (int64_t q = rows.begin(); q < rows.end() && p0 < p1; ++q) {
            if (rows.first(q) > rows.last(q)) continue;
            std::memcpy(destination.Row(int(q)) + size_t(p0) * pixelBytes,
                        source.Row(rows.first(q)) + size_t(columns.first(p0)) * pixelBytes, size_t(p1 - p0) * pixelBytes);
        }
        return true;
    }
    const IndicesRows* indices = source.bitCount == 8 ? IndicesRowsFor(destination.bitCount) : nullptr;
    if (indices && ax.destCount == ax.srcCount && !ax.destFlip && !ax.srcFlip) {
        // 8-bit indices at equal widths: each row's pixels inside the bitmap are one run of
        // entries of the converter's lookup, the source rows of a reduced group ANDed in turn.
        int64_t p0, p1;
        SourcedColumns(columns, &p0, &p1);
        const size_t pixelBytes = size_t(destination.bitCount) / 8, count = size_t(p1 - p0);
        const uint32_t* lookup = convert.IndexLookup();
        for (int64_t q = rows.begin(); q < rows.end() && p0 < p1; ++q) {
            uint8_t* out = destination.Row(int(q)) + size_t(p0) * pixelBytes;
            for (int y = rows.first(q); y <= rows.last(q); ++y) {
                const uint8_t* in = source.Row(y) + columns.first(p0);
                (y == rows.first(q) ? indices->put : indices->putAnd)(out, in, count, lookup);
            }
        }
        return true;
    }
    for (int64_t q = rows.begin(); q < rows.end(); ++q) {
        const int y0 = rows.first(q), y1 = rows.last(q);
        if (y0 > y1) continue;
        uint8_t* out = destination.Row(int(q));
        for (int64_t p = columns.begin(); p < columns.end(); ++p) {
            const int x0 = columns.first(p), x1 = columns.last(p);
            if (x0 > x1) continue;
            uint32_t value = 0xFFFFFFFFu;   // AND of the group: BLACKONWHITE
            for (int y = y0; y <= y1; ++y) {
                const uint8_t* in = source.Row(y);
                for (int x = x0; x <= x1; ++x) value &= convert(ReadNative(in, source.bitCount, x));
            }
            WriteNative(out, destination.bitCount, int(p), value);
        }
    }
    return true;
}

// The rows of a caller's DIB as a source; only picture rows rowBegin..rowEnd - 1 are addressed.
SourcePixels SourceOfDib(const DibFormat& f, const void* bits)
{
    return SourceOfRows(f.width, f.height, f.bitCount, f.table, f.colours, static_cast<const uint8_t*>(bits), f.stride,
                        f.topDown);
}

void SetSource(Axis& a, int64_t start, int64_t count, bool flip, int64_t validBegin, int64_t validEnd)
{
    a.srcStart = start;
    a.srcCount = count;
    a.srcFlip = flip;
    a.srcValidBegin = validBegin;
    a.srcValidEnd = validEnd;
}

}  // namespace

}  // namespace wxplatform::gdi

using namespace wxplatform::gdi;

extern "C" {

int StretchDIBits(HDC handle, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    int failure = 0;
    if (TakeFault(Call::StretchDIBits, 0, &failure)) return failure;
    DeviceContext* dc = LookupDc(handle);
    DibFormat f;
    if (dc == nullptr || bits == nullptr || rop != SRCCOPY || !ParseDibHeader(info, usage, &f)) return 0;
    if (srcWidth == 0 || srcHeight == 0) return 0;
    Surface& target = dc->Target();

    Axis ax, ay;
    Normalise(dc->SurfaceX(x), width, &ax.destStart, &ax.destCount, &ax.destFlip);
    Normalise(dc->SurfaceY(y), height, &ay.destStart, &ay.destCount, &ay.destFlip);
    ax.surfaceSize = target.width;
    ay.surfaceSize = target.height;
    const bool printer = dc->OnPrinterPage();
    if (printer) {
        // A printer marks only its printable area, which lies at the printing offset on the page.
        const softgdi::PrinterConfig& c = dc->device->printer;
        ax.surfaceBegin = c.offsetX;
        ay.surfaceBegin = c.offsetY;
        ax.surfaceSize = std::min<int64_t>(target.width, int64_t(c.offsetX) + c.horzRes);
        ay.surfaceSize = std::min<int64_t>(target.height, int64_t(c.offsetY) + c.vertRes);
    }
    int64_t start, count;
    bool flip;
    Normalise(srcX, srcWidth, &start, &count, &flip);
    SetSource(ax, start, count, flip, 0, f.width);
    Normalise(srcY, srcHeight, &start, &count, &flip);
    // srcY counts from the bottom row; the rectangle's top picture row is H - srcY - count.
    int64_t top = int64_t(f.height) - start - count;
    if (f.topDown && srcY == 0 && width == srcWidth && height == srcHeight) top = 0;
    SetSource(ay, top, count, flip, 0, f.height);
    if (ax.srcStart >= f.width || ax.srcStart + ax.srcCount <= 0 || top >= f.height || top + count <= 0)
        return 0;   // no pixel of the rectangle is in the bitmap

    if (printer) {
        const softgdi::PrinterSend send{int(dc->DeviceX(x)), int(dc->DeviceY(y)), width, height, srcX, srcY,
                                        srcWidth, srcHeight, f.bitCount};
        if (!RecordSend(*dc->device, send)) return 0;
    }
    if (ax.destCount > 0 && ay.destCount > 0 && !Transfer(target, SourceOfDib(f, bits), ax, ay)) {
        if (printer) dc->device->sends.pop_back();
        return 0;
    }
    return f.height;
}

int SetDIBitsToDevice(HDC handle, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    int failure = 0;
    if (TakeFault(Call::SetDIBitsToDevice, 0, &failure)) return failure;
    DeviceContext* dc = LookupDc(handle);
    DibFormat f;
    if (dc == nullptr || bits == nullptr || !ParseDibHeader(info, usage, &f)) return 0;
    Surface& target = dc->Target();
    const int64_t h = f.height;
    // `bits` holds scanLines scans from startScan on, scans counted from the bitmap's bottom row.
    const int64_t first = startScan, lines = first >= h ? 0 : (int64_t(scanLines) < h - first ? int64_t(scanLines) : h - first);
    const int64_t rectTop = h - srcY - int64_t(height);   // picture row of the rectangle's top
    // What GDI reports: for a bottom-up DIB the scans from startScan up to the rectangle's top or
    // the end of the given scans, for a top-down one the scans given.
    int64_t result = lines;
    if (!f.topDown) {
        const int64_t upTo = int64_t(srcY) + int64_t(height) < first + lines ? int64_t(srcY) + int64_t(height) : first + lines;
        result = upTo - first < 0 ? 0 : upTo - first;
    }
    if (lines == 0) return int(result);

    SourcePixels source = SourceOfDib(f, bits);
    // Picture rows h - first - lines .. h - first - 1 are there; buffer row k of a bottom-up DIB
    // holds scan first + k, of a top-down one scan first + lines - 1 - k.
    const auto stride = int64_t(f.stride);
    source.rowBegin = int(h - first - lines);
    source.rowEnd = int(h - first);
    source.rowZeroOffset = f.topDown ? -int64_t(source.rowBegin) * stride : (h - 1 - first) * stride;

    Axis ax, ay;
    ax.destStart = dc->SurfaceX(x);
    ax.destCount = width;
    ax.surfaceSize = target.width;
    SetSource(ax, srcX, width, false, 0, f.width);
    ay.destStart = dc->SurfaceY(y);
    ay.destCount = height;
    ay.surfaceSize = target.height;
    SetSource(ay, rectTop, height, false, source.rowBegin, source.rowEnd);
    if (width > 0 && height > 0 && !Transfer(target, source, ax, ay)) return 0;
    return int(result);
}

BOOL BitBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY, DWORD rop)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::BitBlt)) return FALSE;
    DeviceContext* dst = LookupDc(dstHandle);
    if (dst == nullptr) return FALSE;
    if (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS) return PaintPattern(*dst, x, y, width, height, rop) ? TRUE : FALSE;
    const DeviceContext* src = LookupDc(srcHandle);
    if (src == nullptr || rop != SRCCOPY) return FALSE;
    Surface& target = dst->Target();
    const Surface& from = src->Target();

    // Equal extents on both sides: a negative one moves both rectangles without flipping.
    Axis ax, ay;
    bool flip;
    Normalise(dst->SurfaceX(x), width, &ax.destStart, &ax.destCount, &flip);
    Normalise(dst->SurfaceY(y), height, &ay.destStart, &ay.destCount, &flip);
    ax.surfaceSize = target.width;
    ay.surfaceSize = target.height;
    int64_t start, count;
    Normalise(src->SurfaceX(srcX), width, &start, &count, &flip);
    SetSource(ax, start, count, false, 0, from.width);
    Normalise(src->SurfaceY(srcY), height, &start, &count, &flip);
    SetSource(ay, start, count, false, 0, from.height);
    if (ax.destCount == 0 || ay.destCount == 0) return TRUE;

    SourcePixels source = SourceOf(from);
    ZeroedBytes copy;
    if (&from == &target) {
        // One surface on both sides: read from a copy, so that no pixel is read after it was written.
        const size_t bytes = from.stride * size_t(from.height);
        copy = AllocZeroedBytes(bytes);
        if (!copy) return FALSE;
        std::memcpy(copy.get(), from.bits, bytes);
        source.base = copy.get();
    }
    return Transfer(target, source, ax, ay) ? TRUE : FALSE;
}

}  // extern "C"
