// nearest.cpp: nearest-neighbour stretch of packed DIBs at every bit count; keeps the bit count
// and the colour table, so it also serves as the library's copier of DIB rectangles.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "dib/by_bits.h"
#include "dib/worker_frame.h"
#include "resample/steps.h"
#include "resample/stretch.h"

namespace wx {

namespace {

constexpr int kPosBits = 15;   // Q15 source positions and steps

// The kernels' common signature: source, the output's own rectangle, the part (cut to dest),
// the new DIB of the part's size, progress. False with the code set (-1, -5).
using NearestKernel = bool (*)(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                               ProgressCallback progress);

// One entry per output column of the part: the byte offset of the sampled source column within
// a row, min(position >> 15, W - 1) * max(1, bitCount >> 3), so the column index itself for 1 and
// 4 bits. `firstColumn` is part.left - dest.left (>= 0), `stepX` the Q15 step. Null with -1 when
// the table cannot be allocated. Entries fit 32 bits: they stay below the source's stride.
std::unique_ptr<int32_t[]> BuildNearestColumnTable(const DibInfo& src, int64_t firstColumn, int64_t stepX,
                                                   int32_t columns)
{
    auto table = NewArray<int32_t>(size_t(columns));
    if (!table) return frame::Fail<std::unique_ptr<int32_t[]>>(Err::OutOfMemory);
    const int64_t scale = std::max(1, src.bitCount >> 3);
    const int64_t lastColumn = src.width - 1;
    // Q15 source x, below 2^46: the position of the last destination column is under W << 15.
    int64_t xQ15 = firstColumn * stepX;
    for (int32_t i = 0; i < columns; ++i, xQ15 += stepX)
        table[i] = int32_t(std::min(xQ15 >> kPosBits, lastColumn) * scale);
    return table;
}

// What every kernel shares: the steps, the column table and the walk over the part's rows, each
// output row written by `writeRow(sourceRow, outputRow, table)`.
template <class WriteRow>
bool NearestRows(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                 ProgressCallback progress, WriteRow writeRow)
{
    const int64_t w = int64_t(dest.right) - dest.left + 1;
    const int64_t h = int64_t(dest.bottom) - dest.top + 1;
    const Steps steps = CalcNearestStep(src.width, src.height, w, h);
    const int32_t columns = out.width, rows = out.height;
    const auto table = BuildNearestColumnTable(src, int64_t(part.left) - dest.left, steps.x, columns);
    if (!table) return false;

    const int64_t lastRow = src.height - 1;
    int64_t yQ15 = (int64_t(part.top) - dest.top) * steps.y;   // Q15 source y, below 2^46
    const uint8_t* previousIn = nullptr;
    const uint8_t* previousOut = nullptr;
    const size_t rowBytes = (size_t(out.bitCount) * size_t(columns) + 7) >> 3;
    for (int32_t j = 0; j < rows; ++j, yQ15 += steps.y) {
        const uint8_t* in = RowPtr(src, int32_t(std::min(yQ15 >> kPosBits, lastRow)));
        uint8_t* row = RowPtr(out, j);
        // An enlarged row repeats the one above it: the same source row gives the same bytes.
        // The pad bits of a sub-byte row are white in both rows, so whole bytes can be copied.
        if (in == previousIn)
            std::memcpy(row, previousOut, rowBytes);
        else
            writeRow(in, row, table.get());
        previousIn = in, previousOut = row;
        if (!ReportRow(progress, j, rows)) return false;
    }
    return true;
}

// Whole-byte pixels of kBytes bytes, copied as stored (alpha and 16-bit words included).
template <int kBytes>
bool NearestStretchBytes(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                         ProgressCallback progress)
{
    const int32_t columns = out.width;
    const auto writeRow = [columns](const uint8_t* in, uint8_t* row, const int32_t* table) {
        for (int32_t i = 0; i < columns; ++i) std::memcpy(row + size_t(i) * kBytes, in + table[i], kBytes);
    };
    return NearestRows(src, dest, part, out, progress, writeRow);
}

// 1 and 4 bits: the index read from the source column is or-ed into the output pixel's cleared
// bits, the leftmost pixel of a byte in its high bits; the other bits of the byte stay as they are.
bool NearestStretchSubByte(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress)
{
    const int32_t columns = out.width;
    const uint32_t bits = uint32_t(src.bitCount), mask = src.valueMask;
    const uint32_t perByteLog2 = bits == 1 ? 3 : 1;   // 8 or 2 pixels per byte
    const uint32_t lastInByte = (1u << perByteLog2) - 1;
    const auto writeRow = [=](const uint8_t* in, uint8_t* row, const int32_t* table) {
        for (int32_t i = 0; i < columns; ++i) {
            const auto column = uint32_t(table[i]);
            const uint32_t inShift = (lastInByte - (column & lastInByte)) * bits;
            const uint32_t index = (in[column >> perByteLog2] >> inShift) & mask;
            const uint32_t outShift = (lastInByte - (uint32_t(i) & lastInByte)) * bits;
            uint8_t& byte = row[uint32_t(i) >> perByteLog2];
            byte = uint8_t((byte & ~(mask << outShift)) | (index << outShift));
        }
    };
    return NearestRows(src, dest, part, out, progress, writeRow);
}

bool NearestStretch8(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return NearestStretchBytes<1>(s, d, p, o, cb);
}
bool NearestStretch555(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return NearestStretchBytes<2>(s, d, p, o, cb);
}
bool NearestStretch24(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return NearestStretchBytes<3>(s, d, p, o, cb);
}
bool NearestStretch32(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return NearestStretchBytes<4>(s, d, p, o, cb);
}
bool NearestStretch48(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return NearestStretchBytes<6>(s, d, p, o, cb);
}
bool NearestStretch64(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return NearestStretchBytes<8>(s, d, p, o, cb);
}

constexpr KernelByBits<NearestKernel> kNearestKernels[] = {
    {1, NearestStretchSubByte}, {4, NearestStretchSubByte}, {8, NearestStretch8},   {16, NearestStretch555},
    {24, NearestStretch24},     {32, NearestStretch32},     {48, NearestStretch48}, {64, NearestStretch64},
};

}  // namespace

HGLOBAL StretchDibNearest(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    if (!ProbeSource(dib)) return nullptr;
    RECT cut;
    if (!CutPart(dest, part, &cut)) return nullptr;
    DibInfo src;
    GetDibInfo(dib, &src);
    if (!CheckSourceForm(src)) return nullptr;

    OutputDib out;
    if (!out.Make(RectWidth(cut), RectHeight(cut), src.bitCount)) return nullptr;
    // The bit count is refused after the new DIB was made, and before its table is filled: for a
    // bit count without a kernel the table's size is not known.
    const NearestKernel kernel = KernelFor(kNearestKernels, src.bitCount);
    if (kernel == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    out.CopyColourTable(src);
    if (!kernel(src, dest, cut, out.info(), progress)) return nullptr;
    return out.Release();
}

}  // namespace wx
