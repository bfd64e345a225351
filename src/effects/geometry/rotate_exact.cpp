// rotate_exact.cpp: the quarter turns, exact pixel copies in the source's own format.
#include <cstdint>
#include <cstring>

#include "dib/rect.h"
#include "dib/worker_frame.h"
#include "effects/geometry/rotate.h"
#include "frame/last_error.h"

namespace wx::effects {
namespace {

// Where output pixel (X, Y) comes from, and how the source position moves as X grows by one.
struct QuarterTurn {
    // 9000: column Y of picture row H - 1 - X; 18000: column W - 1 - X of row H - 1 - Y;
    // 27000: column W - 1 - Y of row X.
    int32_t (*column)(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t (*row)(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t columnStep, rowStep;
};

constexpr QuarterTurn kTurn90{[](int32_t, int32_t y, int32_t, int32_t) { return y; },
                              [](int32_t x, int32_t, int32_t, int32_t h) { return h - 1 - x; }, 0, -1};
constexpr QuarterTurn kTurn180{[](int32_t x, int32_t, int32_t w, int32_t) { return w - 1 - x; },
                               [](int32_t, int32_t y, int32_t, int32_t h) { return h - 1 - y; }, -1, 0};
constexpr QuarterTurn kTurn270{[](int32_t, int32_t y, int32_t w, int32_t) { return w - 1 - y; },
                               [](int32_t x, int32_t, int32_t, int32_t) { return x; }, 0, 1};

// Index x of a 1- or 4-bit row written in place: the pixel's bits cleared, then set.
void PutIndex(const DibInfo& out, uint8_t* row, int32_t x, uint32_t index)
{
    const int32_t shift = (out.pixelsPerByte - 1 - x % out.pixelsPerByte) * out.bitCount;
    uint8_t& byte = row[x / out.pixelsPerByte];
    byte = uint8_t((byte & ~(out.valueMask << shift)) | ((index & out.valueMask) << shift));
}

// The part (X from part.left, Y from part.top) copied pixel by pixel: 1- and 4-bit pixels as
// indices, deeper ones as their bytesPerPixel bytes.
HGLOBAL TurnQuarter(const DibInfo& src, const RECT& part, ProgressCallback progress, const QuarterTurn& turn)
{
    OutputDib out;
    if (!out.Make(RectWidth(part), RectHeight(part), src.bitCount)) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    if (src.bitCount <= 8) out.CopyColourTable(src);
    const DibInfo& to = out.info();
    const int32_t bytes = src.bytesPerPixel;
    for (int32_t i = 0; i < to.height; ++i) {
        const int32_t y = part.top + i;
        int32_t column = turn.column(part.left, y, src.width, src.height);
        int32_t row = turn.row(part.left, y, src.width, src.height);
        uint8_t* target = RowPtr(to, i);
        for (int32_t j = 0; j < to.width; ++j, column += turn.columnStep, row += turn.rowStep) {
            const uint8_t* from = RowPtr(src, row);
            if (bytes == 0)
                PutIndex(to, target, j, PixelIndex(src, from, column));
            else
                std::memcpy(target + ptrdiff_t(j) * bytes, from + ptrdiff_t(column) * bytes, size_t(bytes));
        }
        if (!ReportRow(progress, i, to.height)) return nullptr;
    }
    return out.Release();
}

}  // namespace

HGLOBAL RotateDib90(const DibInfo& src, const RECT& part, ProgressCallback progress)
{ return TurnQuarter(src, part, progress, kTurn90); }
HGLOBAL RotateDib180(const DibInfo& src, const RECT& part, ProgressCallback progress)
{ return TurnQuarter(src, part, progress, kTurn180); }
HGLOBAL RotateDib270(const DibInfo& src, const RECT& part, ProgressCallback progress)
{ return TurnQuarter(src, part, progress, kTurn270); }

}  // namespace wx::effects
