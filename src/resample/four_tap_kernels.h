// four_tap_kernels.h: the four-tap resampling kernels (sharp and smoothing tables), their column
// records and row rule, and the portable kernel template. Private to src/resample/.
//
// Each output pixel is the separable 4 x 4 sum of the source samples at offsets -1, 0, +1, +2
// around its Q14 source position, weighted by the Q10 taps of the position's phase:
//   column sum(x) = sum over rows r of rowTap(r) * sample(x, r)          (one per source column)
//   result        = (sum over columns k of columnTap(k) * column sum(k)) >> 20   (arithmetic)
// then clamped to the output form's range. 8-bit samples keep every sum inside signed 32 bits
// (the negative taps of a phase add up to at least -248, the positive ones to at most 1272);
// the 16-bit words use 64-bit sums.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "dib/dib_info.h"
#include "dib/rect.h"
#include "frame/last_error.h"
#include "dib/pixel_formats.h"
#include "dib/worker_frame.h"
#include "resample/steps.h"
#include "resample/weight_tables.h"
#include "wendax.h"

#if defined(__SSE2__)
#define WX_FOUR_TAP_SSE2 1
#else
#define WX_FOUR_TAP_SSE2 0
#endif

namespace wx {

// 128 phases of four Q10 taps: CubicWeightTable or SmoothWeightTable.
using FourTapTable = const int16_t (*)[kWeightTaps];

constexpr int kFourTapPosBits = 14;   // Q14 source positions
constexpr int kFourTapShift = 20;     // Q10 column tap times Q10 row tap

// Phase of a Q14 position: the top 7 bits of its fraction, 0..127.
constexpr int32_t FourTapPhase(int64_t positionQ14) { return int32_t((positionQ14 & 16383) >> 7); }

// One output column of the part: the four source columns x - 1, x, x + 1, x + 2, each kept
// inside 0..W - 1, times the source's bytes per pixel (the column itself for 1 and 4 bits), and
// the phase of the column position.
struct FourTapColumn {
    int32_t offset[4];
    int32_t phase;
};

// `count` records for the output columns firstIndex, firstIndex + 1, ... (firstIndex is
// part.left - dest.left), at the Q14 positions (firstIndex + i) * stepX. Null when the array
// cannot be allocated (the caller sets -1).
std::unique_ptr<FourTapColumn[]> BuildFourTapColumnTable(const DibInfo& src, int64_t firstIndex, int64_t stepX,
                                                         int32_t count);

// The four source rows y - 1, y, y + 1, y + 2 of a Q14 row position, each kept inside the
// image (y itself lowered to at most H - 1), and the row phase.
struct FourTapRows {
    const uint8_t* row[4];
    int32_t phase;
};
inline FourTapRows FourTapRowsAt(const DibInfo& src, int64_t positionQ14)
{
    const int64_t last = src.height - 1;
    const int64_t y = std::clamp<int64_t>(positionQ14 >> kFourTapPosBits, 0, last);
    FourTapRows rows;
    for (int k = 0; k < 4; ++k) rows.row[k] = RowPtr(src, int32_t(std::clamp<int64_t>(y - 1 + k, 0, last)));
    rows.phase = FourTapPhase(positionQ14);
    return rows;
}

// A kernel: fills the output (the part's size) from the source mapped onto dest. The caller
// has checked the source form and cut the part to dest. True, or false with -1 or -5.
using FourTapKernelFn = bool (*)(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                                 const DibInfo& out, ProgressCallback progress);

// The portable kernel over a pixel form; the reference that every faster variant must match.
template <class F>
bool FourTapKernel(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part, const DibInfo& out,
                   ProgressCallback progress)
{
    using Acc = typename F::Acc;
    constexpr int kChannels = F::kChannels;
    const Steps steps = CalcFourTapStep(src.width, src.height, int64_t(dest.right) - dest.left + 1,
                                        int64_t(dest.bottom) - dest.top + 1);
    const int32_t columnCount = RectWidth(part), rowCount = RectHeight(part);
    const std::unique_ptr<FourTapColumn[]> columns =
        BuildFourTapColumnTable(src, int64_t(part.left) - dest.left, steps.x, columnCount);
    if (!columns) return frame::Fail<bool>(Err::OutOfMemory);
    const typename F::In reader(src);

    int64_t rowPositionQ14 = (int64_t(part.top) - dest.top) * steps.y;
    for (int32_t j = 0; j < rowCount; ++j, rowPositionQ14 += steps.y) {
        const FourTapRows rows = FourTapRowsAt(src, rowPositionQ14);
        const int16_t* rowTaps = table[rows.phase];
        uint8_t* outPixel = RowPtr(out, j);
        // Column sums of the four source columns of the record whose second offset is held;
        // none is valid at the start of a row.
        Acc sums[4][kChannels] = {};
        int32_t heldOffset = -1;
        for (int32_t i = 0; i < columnCount; ++i, outPixel += F::Out::kBytes) {
            const FourTapColumn& column = columns[i];
            if (column.offset[1] != heldOffset) {
                heldOffset = column.offset[1];
                for (int k = 0; k < 4; ++k) {
                    for (int c = 0; c < kChannels; ++c) sums[k][c] = 0;
                    for (int r = 0; r < 4; ++r) {
                        int32_t sample[kChannels];
                        reader.Read(rows.row[r], column.offset[k], sample);
                        for (int c = 0; c < kChannels; ++c) sums[k][c] += Acc(rowTaps[r]) * sample[c];
                    }
                }
            }
            const int16_t* columnTaps = table[column.phase];
            int64_t result[kChannels];
            for (int c = 0; c < kChannels; ++c) {
                Acc sum = 0;
                for (int k = 0; k < 4; ++k) sum += Acc(columnTaps[k]) * sums[k][c];
                result[c] = sum >> kFourTapShift;
            }
            F::Out::Write(outPixel, result);
        }
        if (!ReportRow(progress, j, rowCount)) return false;
    }
    return true;
}

// The named kernels, one per source form (24, 32 and grey take the SSE2 variant where built).
bool FourTapStretch1Gray(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                         const DibInfo& out, ProgressCallback progress);
bool FourTapStretch1Color(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                          const DibInfo& out, ProgressCallback progress);
bool FourTapStretch4(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                     const DibInfo& out, ProgressCallback progress);
bool FourTapStretch8(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                     const DibInfo& out, ProgressCallback progress);
bool FourTapStretch555(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                       const DibInfo& out, ProgressCallback progress);
bool FourTapStretch24(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                      const DibInfo& out, ProgressCallback progress);
bool FourTapStretch32(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                      const DibInfo& out, ProgressCallback progress);
bool FourTapStretch48(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                      const DibInfo& out, ProgressCallback progress);
bool FourTapStretch64(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                      const DibInfo& out, ProgressCallback progress);
bool FourTapStretchGray(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                        const DibInfo& out, ProgressCallback progress);
// 1 bit: the grey kernel when table entries 0 and 1 are both grey, else the colour one;
// 4 bits: FourTapStretch4; any other bit count -7.
bool FourTapStretchSubByte(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                           const DibInfo& out, ProgressCallback progress);

#if WX_FOUR_TAP_SSE2
// SSE2 kernel of the 8-bit channel forms stored as bytes (Form24, Form32, FormGray8). Same
// integer sums as FourTapKernel, so the same bytes. It keeps one 32-bit lane per source byte of
// the columns the part spans; past kFourTapMaxLanes (16 MB of them) the portable kernel runs.
constexpr int64_t kFourTapMaxLanes = int64_t(1) << 22;
template <class F>
bool FourTapStretchBytesSse2(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                             const DibInfo& out, ProgressCallback progress);
extern template bool FourTapStretchBytesSse2<px::Form24>(const DibInfo&, FourTapTable, const RECT&, const RECT&,
                                                         const DibInfo&, ProgressCallback);
extern template bool FourTapStretchBytesSse2<px::Form32>(const DibInfo&, FourTapTable, const RECT&, const RECT&,
                                                         const DibInfo&, ProgressCallback);
extern template bool FourTapStretchBytesSse2<px::FormGray8>(const DibInfo&, FourTapTable, const RECT&, const RECT&,
                                                            const DibInfo&, ProgressCallback);
#endif

// The workers behind StretchDibBicubic / StretchDibSmooth and the grey entries, with the table.
HGLOBAL StretchDibFourTap(const void* dib, FourTapTable table, const RECT& dest, const RECT& part,
                          ProgressCallback progress);
HGLOBAL StretchGrayscaleFourTap(const void* dib, FourTapTable table, const RECT& dest, const RECT& part,
                                ProgressCallback progress);

}  // namespace wx
