// paste.cpp: a DIB placed on a new canvas of the caller's size, in the source's own format; what
// the image does not cover takes a fill, and what does not fit on the canvas is cut off.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dib/by_bits.h"
#include "dib/pixel_formats.h"
#include "dib/worker_frame.h"
#include "effects/geometry/geometry.h"
#include "frame/last_error.h"

namespace wx::effects {
namespace {

using PasteKernel = bool (*)(const DibInfo& src, const DibInfo& canvas, int32_t align, ProgressCallback progress);

// The first canvas entry whose blue byte is 255 (only blue is compared); `none` when no entry has it.
uint32_t FillIndex(const DibInfo& canvas, uint32_t none)
{
    const uint32_t entries = TableEntries(canvas);
    for (uint32_t i = 0; i < entries; ++i)
        if (canvas.colourTable[i].rgbBlue == 255) return i;
    return none;
}

// The rows of the canvas: canvas row r shows picture row r - oy of the source when there is one;
// `writeRow(canvasRow, sourceRow or null, ox)` writes it. Progress after each canvas row.
template <class WriteRow>
bool PasteRows(const DibInfo& src, const DibInfo& canvas, int32_t align, ProgressCallback progress, WriteRow writeRow)
{
    const POINT offset = CalcPasteOffset(src.width, src.height, SIZE{canvas.width, canvas.height}, align);
    for (int32_t r = 0; r < canvas.height; ++r) {
        const int64_t y = int64_t(r) - offset.y;
        writeRow(RowPtr(canvas, r), y >= 0 && y < src.height ? RowPtr(src, int32_t(y)) : nullptr, offset.x);
        if (!ReportRow(progress, r, canvas.height)) return false;
    }
    return true;
}

// The canvas columns [first, last) that show source columns, for a source `width` wide at `ox`.
struct Span {
    int32_t first, last;
};
Span CoveredColumns(int32_t width, int32_t canvasWidth, int32_t ox)
{
    const auto first = int32_t(std::clamp<int64_t>(ox, 0, canvasWidth));
    const auto last = int32_t(std::clamp<int64_t>(int64_t(ox) + width, 0, canvasWidth));
    return {first, std::max(first, last)};
}

// 8 to 32 bits: whole pixels copied; the fill is the 8-bit fill index or every byte 255.
bool PasteImageBytes(const DibInfo& src, const DibInfo& canvas, int32_t align, ProgressCallback progress)
{
    const int32_t bytes = src.bytesPerPixel;
    const auto fill = uint8_t(bytes == 1 ? FillIndex(canvas, 255) : 255);
    return PasteRows(src, canvas, align, progress, [&](uint8_t* to, const uint8_t* from, int32_t ox) {
        const Span span = from != nullptr ? CoveredColumns(src.width, canvas.width, ox) : Span{0, 0};
        std::memset(to, fill, size_t(span.first) * bytes);
        if (span.last > span.first)
            std::memcpy(to + ptrdiff_t(span.first) * bytes, from + (int64_t(span.first) - ox) * bytes,
                        size_t(span.last - span.first) * bytes);
        std::memset(to + ptrdiff_t(span.last) * bytes, fill, size_t(canvas.width - span.last) * bytes);
    });
}

// 48 and 64 bits: whole pixels copied; the fill is the word 16383 in every channel.
bool PasteImageWide(const DibInfo& src, const DibInfo& canvas, int32_t align, ProgressCallback progress)
{
    const int32_t bytes = src.bytesPerPixel;
    const auto putFill = [bytes](uint8_t* to, int32_t from, int32_t until) {
        for (int64_t i = int64_t(from) * bytes; i < int64_t(until) * bytes; i += 2) px::StoreWord(to + i, MaxValue14);
    };
    return PasteRows(src, canvas, align, progress, [&](uint8_t* to, const uint8_t* from, int32_t ox) {
        const Span span = from != nullptr ? CoveredColumns(src.width, canvas.width, ox) : Span{0, 0};
        putFill(to, 0, span.first);
        if (span.last > span.first)
            std::memcpy(to + ptrdiff_t(span.first) * bytes, from + (int64_t(span.first) - ox) * bytes,
                        size_t(span.last - span.first) * bytes);
        putFill(to, span.last, canvas.width);
    });
}

// 1 and 4 bits: indices moved one by one into the canvas bytes, the fill index likewise.
bool PasteImageSubByte(const DibInfo& src, const DibInfo& canvas, int32_t align, ProgressCallback progress)
{
    const uint32_t fill = FillIndex(canvas, 0) & canvas.valueMask;
    return PasteRows(src, canvas, align, progress, [&](uint8_t* to, const uint8_t* from, int32_t ox) {
        const Span span = from != nullptr ? CoveredColumns(src.width, canvas.width, ox) : Span{0, 0};
        for (int32_t c = 0; c < canvas.width; ++c) {
            const uint32_t index =
                c >= span.first && c < span.last ? PixelIndex(src, from, int32_t(int64_t(c) - ox)) : fill;
            const int32_t shift = (canvas.pixelsPerByte - 1 - c % canvas.pixelsPerByte) * canvas.bitCount;
            uint8_t& byte = to[c / canvas.pixelsPerByte];
            byte = uint8_t((byte & ~(canvas.valueMask << shift)) | ((index & canvas.valueMask) << shift));
        }
    });
}

constexpr KernelByBits<PasteKernel> kPaste[] = {
    {1, PasteImageSubByte}, {4, PasteImageSubByte}, {8, PasteImageBytes}, {16, PasteImageBytes},
    {24, PasteImageBytes},  {32, PasteImageBytes},  {48, PasteImageWide}, {64, PasteImageWide},
};

}  // namespace

POINT CalcPasteOffset(int32_t width, int32_t height, SIZE canvas, int32_t align)
{
    // Both extents are positive, so each difference fits 32 bits; the halves truncate towards zero.
    const int32_t dx = canvas.cx - width, dy = canvas.cy - height;
    const int32_t ox = (align & kPasteHorizontalCentre) ? dx / 2
                       : (align & kPasteLeft)           ? 0
                       : (align & kPasteRight)          ? dx
                                                        : 0;
    const int32_t oy = (align & kPasteVerticalCentre) ? dy / 2
                       : (align & kPasteTop)          ? 0
                       : (align & kPasteBottom)       ? dy
                                                      : 0;
    return POINT{ox, oy};
}

HGLOBAL PasteDib(const void* dib, SIZE canvas, int32_t align, ProgressCallback progress)
{
    DibInfo src;
    GetDibInfo(dib, &src);
    if (src.compression != BI_RGB) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    OutputDib out;
    if (!out.Make(canvas.cx, canvas.cy, src.bitCount)) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    out.CopyColourTable(src);
    const PasteKernel kernel = KernelFor(kPaste, src.bitCount);
    if (kernel == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (!kernel(src, out.info(), align, progress)) return nullptr;
    return out.Release();
}

}  // namespace wx::effects
