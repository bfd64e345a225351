// mosaic.cpp: the mosaic: a working copy of the cell-aligned rectangle, its cells painted with
// their means, and the crop back to the work rectangle.
#include "effects/filters/mosaic.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dib/copy_rect.h"
#include "dib/crop.h"
#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "frame/alloc.h"

namespace wx::effects {

namespace {

// ---- cell means ------------------------------------------------------------------------------
// Each kind gathers the pixels of one cell (Add, kBytes per pixel) and gives the bytes that every
// pixel of the cell then holds (Mean), or false to leave the cell as it is. A cell may be the
// whole image, up to 2^31 - 1 pixel bytes: the integer sums are 64 bits wide.

// 8-bit blue, green, red: sum / count, truncated.
struct Mean24 {
    static constexpr int kBytes = 3;
    void Add(const uint8_t* p)
    {
        px::ForChannels<3>([&](int c) { sums[c] += p[c]; });
        ++count;
    }
    bool Mean(uint8_t* out) const
    {
        px::ForChannels<3>([&](int c) { out[c] = uint8_t(sums[c] / count); });
        return true;
    }
    int64_t sums[3] = {};
    int64_t count = 0;
};

// 8-bit colour weighted by alpha (opacity): a' = A + (A >> 7), 0..256; colour sums of
// (c x a') >> 8, divided by d = (sum of a') >> 8 when d is not 0 and taken as they stand when it
// is, and lowered to 255; alpha the plain truncated mean. A cell of alpha 0 throughout keeps its
// pixels.
struct AlphaMean32 {
    static constexpr int kBytes = 4;
    void Add(const uint8_t* p)
    {
        const int32_t weight = p[3] + (p[3] >> 7);
        px::ForChannels<3>([&](int c) { colour[c] += (p[c] * weight) >> 8; });
        alpha += p[3];
        weights += weight;
        ++count;
    }
    bool Mean(uint8_t* out) const
    {
        if (weights == 0) return false;
        const int64_t d = weights >> 8;
        px::ForChannels<3>(
            [&](int c) { out[c] = uint8_t(std::min<int64_t>(d != 0 ? colour[c] / d : colour[c], MaxValue8)); });
        out[3] = uint8_t(alpha / count);
        return true;
    }
    int64_t colour[3] = {};
    int64_t alpha = 0;
    int64_t weights = 0;
    int64_t count = 0;
};

// A mean as a stored 16-bit word: mean + 0.5, truncated. A mean of words lies in the word range;
// only alpha words outside 0..16383 (weights of both signs) can carry a weighted mean past it or
// leave no weight to divide by, and such a mean is held to the range (NaN: 0) so that the
// conversion stays defined.
void StoreMeanWord(uint8_t* out, double mean)
{
    const double rounded = mean + 0.5;
    px::StoreWord(out, std::isnan(rounded) ? 0 : int32_t(std::clamp(rounded, double(MinIndex16), double(MaxIndex16))));
}

// 14-bit words as signed values: double sums, each word (sum / count) + 0.5 truncated.
struct Mean48 {
    static constexpr int kBytes = 6;
    void Add(const uint8_t* p)
    {
        px::ForChannels<3>([&](int c) { sums[c] += px::LoadWord(p + 2 * c); });
        ++count;
    }
    bool Mean(uint8_t* out) const
    {
        px::ForChannels<3>([&](int c) { StoreMeanWord(out + 2 * c, sums[c] / double(count)); });
        return true;
    }
    double sums[3] = {};
    int64_t count = 0;
};

// 14-bit colour weighted by af = A / 16383 (opacity), in doubles: each colour
// (sum of af x c) / (sum of af) + 0.5 and alpha (sum of A) / count + 0.5, truncated. A cell whose
// alpha words sum to 0 keeps its pixels: the integer sum, so that the test is exact.
struct AlphaMean64 {
    static constexpr int kBytes = 8;
    void Add(const uint8_t* p)
    {
        const int32_t a = px::LoadWord(p + 6);
        const double weight = a / double(MaxValue14);
        px::ForChannels<3>([&](int c) { colour[c] += weight * px::LoadWord(p + 2 * c); });
        weights += weight;
        alpha += a;
        ++count;
    }
    bool Mean(uint8_t* out) const
    {
        if (alpha == 0) return false;
        px::ForChannels<3>([&](int c) { StoreMeanWord(out + 2 * c, colour[c] / weights); });
        StoreMeanWord(out + 6, double(alpha) / double(count));
        return true;
    }
    double colour[3] = {};
    double weights = 0;
    int64_t alpha = 0;
    int64_t count = 0;
};

// ---- the kernel ------------------------------------------------------------------------------

// The rows of cells top to bottom, each cell left to right over min(cell, what is left) columns
// and rows; progress (y0 + 1, H) after each row of cells.
template <class Cell>
Err MosaicCells(const DibInfo& dib, int32_t cell, ProgressCallback progress)
{
    // One entry per row of a row of cells: a cell taller than the image needs only its rows.
    const size_t tableRows = size_t(std::min(cell, dib.height));
    if (tableRows > SIZE_MAX / sizeof(uint8_t*)) return Err::OutOfMemory;
    auto rows = NewArray<uint8_t*>(tableRows);
    if (!rows) return Err::OutOfMemory;
    const int64_t width = dib.width, height = dib.height;
    for (int64_t y0 = 0; y0 < height; y0 += cell) {
        const int32_t cellRows = int32_t(std::min<int64_t>(cell, height - y0));
        for (int32_t r = 0; r < cellRows; ++r) rows[r] = RowPtr(dib, int32_t(y0) + r);
        for (int64_t x0 = 0; x0 < width; x0 += cell) {
            const size_t first = size_t(x0) * Cell::kBytes;
            const size_t bytes = size_t(std::min<int64_t>(cell, width - x0)) * Cell::kBytes;
            Cell sums;
            for (int32_t r = 0; r < cellRows; ++r)
                for (size_t at = first; at < first + bytes; at += Cell::kBytes) sums.Add(rows[r] + at);
            uint8_t value[Cell::kBytes];
            if (!sums.Mean(value)) continue;
            for (int32_t r = 0; r < cellRows; ++r)
                for (size_t at = first; at < first + bytes; at += Cell::kBytes)
                    std::memcpy(rows[r] + at, value, Cell::kBytes);
        }
        if (!ReportRow(progress, int32_t(y0), int32_t(height))) return Err::Cancelled;
    }
    return Err::None;
}

using MosaicKernel = Err (*)(const DibInfo& dib, int32_t cell, ProgressCallback progress);
constexpr KernelByBits<MosaicKernel> kMosaic[] = {{24, Mosaic24}, {32, Mosaic32}, {48, Mosaic48}, {64, Mosaic64}};

// The working copy's fill from the source, by the source's bit count: palette and 5-5-5 sources
// widened to 24 bits, the others byte for byte.
using FillRoutine = void (*)(const DibInfo& src, const DibInfo& dst, const RECT& rect);
constexpr KernelByBits<FillRoutine> kFill[] = {
    {1, CopyRectSubByteTo24}, {4, CopyRectSubByteTo24}, {8, CopyRect8To24},      {16, CopyRect555To24},
    {24, CopyRectSameDepth},  {32, CopyRectSameDepth},  {48, CopyRectSameDepth}, {64, CopyRectSameDepth},
};

}  // namespace

Err Mosaic24(const DibInfo& dib, int32_t cell, ProgressCallback cb) { return MosaicCells<Mean24>(dib, cell, cb); }
Err Mosaic32(const DibInfo& dib, int32_t cell, ProgressCallback cb) { return MosaicCells<AlphaMean32>(dib, cell, cb); }
Err Mosaic48(const DibInfo& dib, int32_t cell, ProgressCallback cb) { return MosaicCells<Mean48>(dib, cell, cb); }
Err Mosaic64(const DibInfo& dib, int32_t cell, ProgressCallback cb) { return MosaicCells<AlphaMean64>(dib, cell, cb); }

HGLOBAL MosaicDib(const void* dib, int32_t cell, const RECT& work, ProgressCallback progress)
{
    DibInfo src;
    if (!DescribeEffectSource(dib, work, &src)) return nullptr;
    if (cell < 1) return frame::Fail<HGLOBAL>(Err::BadArgument);
    // Cells start on the grid lines left of and above the rectangle: the copy starts there too.
    const RECT aligned{work.left - work.left % cell, work.top - work.top % cell, work.right, work.bottom};
    OutputDib copy;   // every pixel is then filled from the source
    if (!copy.Make(RectWidth(aligned), RectHeight(aligned), EffectBitCount(src.bitCount)))
        return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    const FillRoutine fill = KernelFor(kFill, src.bitCount);
    if (fill == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    fill(src, copy.info(), aligned);
    if (cell > 1) {
        const Err code = KernelFor(kMosaic, copy.info().bitCount)(copy.info(), cell, progress);
        frame::SetCode(code);
        if (code != Err::None) return nullptr;
    }
    if (aligned.left == work.left && aligned.top == work.top) return copy.Release();
    const RECT inCopy{work.left - aligned.left, work.top - aligned.top, work.right - aligned.left,
                      work.bottom - aligned.top};
    return CropDib(copy.info(), inCopy);   // 0 with its own code when it fails; the copy goes either way
}

}  // namespace wx::effects
