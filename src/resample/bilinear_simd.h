// bilinear_simd.h: the row loop of the SIMD bilinear kernels (bilinear_sse2.cpp,
// bilinear_avx2.cpp) and the exact scalar pieces they finish rows with. Private to src/resample/.
//
// Two row strategies, chosen once per call:
// - reducing (stepY of a source row or more): each output row takes two fresh source rows, so
//   the vertical pass comes first, on the two pixels of each column only (Kernel::DirectRow);
// - enlarging: the horizontal pass makes a source row's H once, kept while output rows use it,
//   and up to kGroup output rows between the same two source rows are blended together
//   (Kernel::BlendRows); a row on a source row (fy = 0) is that row's H >> 10 (Kernel::CopyRow).
#pragma once

#include <cstdint>

#include "resample/bilinear_kernels.h"

namespace wx {

constexpr int kGroup = 4;   // output rows blended together from one pair of source rows

// Output channels ch of column i from rows `upper` and `lower`, by the two-pass form of the sum.
template <int kBytes>
inline void BilinearScalarPixel(const BilinearColumn& c, const uint8_t* upper, const uint8_t* lower, int32_t fy,
                                uint8_t* out)
{
    for (int ch = 0; ch < kBytes; ++ch) {
        const int32_t h0 = (kBilinearOne - c.fx) * upper[c.left + ch] + c.fx * upper[c.right + ch];
        const int32_t h1 = (kBilinearOne - c.fx) * lower[c.left + ch] + c.fx * lower[c.right + ch];
        out[ch] = uint8_t(((kBilinearOne - fy) * h0 + fy * h1) >> kBilinearShift);
    }
}

// H of one column's channels, kept as hi = H >> 10 and lo = H & 1023.
template <int kBytes>
inline void BilinearScalarHalves(const BilinearColumn& c, const uint8_t* in, int16_t* hi, int16_t* lo)
{
    for (int ch = 0; ch < kBytes; ++ch) {
        const int32_t h = (kBilinearOne - c.fx) * in[c.left + ch] + c.fx * in[c.right + ch];
        hi[ch] = int16_t(h >> kBilinearWeightBits);
        lo[ch] = int16_t(h & (kBilinearOne - 1));
    }
}

template <class Kernel>
bool BilinearRowsSimd(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                      ProgressCallback progress)
{
    const BilinearGeometry g = BilinearGeometryOf(src, dest, part);
    const auto table = BuildBilinearColumnTable(src, g.firstColumn, g.steps.x, g.columns);
    if (!table) return frame::Fail<bool>(Err::OutOfMemory);
    Kernel kernel(src, out, table.get(), g.columns);
    const bool enlarging = g.steps.y < (int64_t(1) << kBilinearPosBits);
    const auto scratch = NewArray<int32_t>(kernel.ScratchInts(enlarging));
    if (!scratch) return frame::Fail<bool>(Err::OutOfMemory);
    kernel.SetScratch(scratch.get(), enlarging);

    int64_t rowPosition = g.firstRow * g.steps.y;   // Q15 source y
    for (int32_t j = 0; j < g.rows;) {
        BilinearRow rows[kGroup];
        rows[0] = BilinearRowAt(src, rowPosition);
        rowPosition += g.steps.y;
        int32_t count = 1;
        if (!enlarging) {
            // The next output row's source rows are fetched into the cache while this one is made.
            const BilinearRow next = BilinearRowAt(src, j + 1 < g.rows ? rowPosition : rowPosition - g.steps.y);
            kernel.DirectRow(rows[0], next, j);
        } else if (rows[0].fy == 0) {
            kernel.CopyRow(rows[0].upper, j);
        } else {
            // The next rows on the same pair of source rows, fy not 0, join the group.
            for (; count < kGroup && j + count < g.rows; ++count, rowPosition += g.steps.y) {
                const BilinearRow next = BilinearRowAt(src, rowPosition);
                if (next.upper != rows[0].upper || next.lower != rows[0].lower || next.fy == 0) break;
                rows[count] = next;
            }
            kernel.BlendRows(rows, j, count);
        }
        for (int32_t k = 0; k < count; ++k, ++j)
            if (!ReportRow(progress, j, g.rows)) return false;
    }
    return true;
}

}  // namespace wx
