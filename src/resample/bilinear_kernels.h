// bilinear_kernels.h: the bilinear kernel template, its column table and the named kernels.
// Private to src/resample/.
//
// Each output pixel is the weighted mean of the 2 x 2 source pixels around its Q15 position,
// with 10-bit weights fx, fy: w00 = (1024 - fx)(1024 - fy), w10 = fx (1024 - fy),
// w01 = (1024 - fx) fy, w11 = fx fy, summing to 2^20; a channel is (sum of w * sample) >> 20.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "dib/pixel_formats.h"
#include "dib/worker_frame.h"
#include "resample/steps.h"
#include "wendax.h"

namespace wx {

constexpr int kBilinearPosBits = 15;        // Q15 source positions
constexpr int kBilinearWeightBits = 10;     // fx, fy: 0..1023
constexpr int32_t kBilinearOne = 1 << kBilinearWeightBits;
constexpr int kBilinearShift = 2 * kBilinearWeightBits;   // products of two weights: 2^20 in all

// One output column of the part.
struct BilinearColumn {
    int32_t left;    // byte offset of the left sample in a source row (column index at 1 and 4 bits)
    int32_t right;   // the same for the right sample: the left one again at the last column
    int32_t fx;      // 10-bit weight of the right sample
};

// The records of `count` columns from column `firstColumn` of the destination on (part.left -
// dest.left), stepping by the Q15 `stepX`; null when they cannot be allocated (the caller sets -1).
std::unique_ptr<BilinearColumn[]> BuildBilinearColumnTable(const DibInfo& src, int64_t firstColumn, int64_t stepX,
                                                           int32_t count);

// One output row: the picture rows of the upper and lower samples and the 10-bit weight fy of the
// lower one. The lower row is the upper one again at the last row.
struct BilinearRow {
    int32_t upper;
    int32_t lower;
    int32_t fy;
};
inline BilinearRow BilinearRowAt(const DibInfo& src, int64_t positionQ15)
{
    const auto upper = int32_t(std::min<int64_t>(positionQ15 >> kBilinearPosBits, src.height - 1));
    return {upper, upper + 1 < src.height ? upper + 1 : upper, int32_t((positionQ15 & 0x7FFF) >> 5)};
}

// Where the part lies in the destination and how the source is stepped over it. The part is
// inside dest and its size fits 32 bits (the workers check both).
struct BilinearGeometry {
    Steps steps;            // Q15
    int64_t firstColumn;    // part.left - dest.left
    int64_t firstRow;       // part.top - dest.top
    int32_t columns;        // the part's width and height
    int32_t rows;
};
inline BilinearGeometry BilinearGeometryOf(const DibInfo& src, const RECT& dest, const RECT& part)
{
    // The destination's extent in 64 bits: a rectangle from INT32_MIN to INT32_MAX is 2^32 wide.
    const int64_t w = int64_t(dest.right) - dest.left + 1, h = int64_t(dest.bottom) - dest.top + 1;
    return {CalcBilinearStep(src.width, src.height, w, h), int64_t(part.left) - dest.left, int64_t(part.top) - dest.top,
            int32_t(int64_t(part.right) - part.left + 1), int32_t(int64_t(part.bottom) - part.top + 1)};
}

// The kernels: (source, destination rectangle, part, output, callback) -> true, or false with the
// code set (-1 no table, -5 cancelled). The caller has checked the source form, cut the part to
// the destination and made the output; nothing is probed here.
using BilinearKernel = bool (*)(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                                ProgressCallback progress);

// The reference kernel over one Form of dib/pixel_formats.h: four reads per output pixel through the
// form's reader, the four weights, one shift, the writer's clamp.
template <class F>
bool BilinearStretchForm(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                         ProgressCallback progress)
{
    using Acc = typename F::Acc;
    constexpr int kChannels = F::kChannels;
    const typename F::In reader(src);
    const BilinearGeometry g = BilinearGeometryOf(src, dest, part);
    const auto table = BuildBilinearColumnTable(src, g.firstColumn, g.steps.x, g.columns);
    if (!table) return frame::Fail<bool>(Err::OutOfMemory);

    int64_t rowPosition = g.firstRow * g.steps.y;   // Q15 source y
    for (int32_t j = 0; j < g.rows; ++j, rowPosition += g.steps.y) {
        const BilinearRow r = BilinearRowAt(src, rowPosition);
        const uint8_t* upper = RowPtr(src, r.upper);
        const uint8_t* lower = RowPtr(src, r.lower);
        uint8_t* o = RowPtr(out, j);
        for (int32_t i = 0; i < g.columns; ++i, o += F::Out::kBytes) {
            const BilinearColumn& c = table[i];
            int32_t p00[kChannels], p10[kChannels], p01[kChannels], p11[kChannels];
            reader.Read(upper, c.left, p00);
            reader.Read(upper, c.right, p10);
            reader.Read(lower, c.left, p01);
            reader.Read(lower, c.right, p11);
            const Acc w00 = Acc(kBilinearOne - c.fx) * (kBilinearOne - r.fy), w10 = Acc(c.fx) * (kBilinearOne - r.fy);
            const Acc w01 = Acc(kBilinearOne - c.fx) * r.fy, w11 = Acc(c.fx) * r.fy;
            int64_t v[kChannels];
            for (int ch = 0; ch < kChannels; ++ch)
                v[ch] = (w00 * p00[ch] + w10 * p10[ch] + w01 * p01[ch] + w11 * p11[ch]) >> kBilinearShift;
            F::Out::Write(o, v);
        }
        if (!ReportRow(progress, j, g.rows)) return false;
    }
    return true;
}

bool BilinearStretchSubByte(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                            ProgressCallback progress);
bool BilinearStretch1Color(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress);
bool BilinearStretch1Gray(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                          ProgressCallback progress);
bool BilinearStretch4(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                      ProgressCallback progress);
bool BilinearStretch8(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                      ProgressCallback progress);
bool BilinearStretch555(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                        ProgressCallback progress);
bool BilinearStretch24(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                       ProgressCallback progress);
bool BilinearStretch32(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                       ProgressCallback progress);
bool BilinearStretch48(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                       ProgressCallback progress);
bool BilinearStretch64(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                       ProgressCallback progress);
bool BilinearStretchGray(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                         ProgressCallback progress);

// The SSE2 kernels of 24- and 32-bit sources (bilinear_sse2.cpp): byte for byte the results of
// BilinearStretchForm<Form24> and <Form32>. BilinearStretch24 and 32 use the fastest kernel that
// the build and the processor have.
#if defined(__SSE2__)
#define WX_BILINEAR_SSE2 1
bool BilinearStretch24Sse2(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress);
bool BilinearStretch32Sse2(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress);
#else
#define WX_BILINEAR_SSE2 0
#endif

// The AVX2 kernels of 24- and 32-bit sources (bilinear_avx2.cpp), the same results again; posix
// x86-64 only, used when CpuHasAvx2().
#if defined(__x86_64__) && !defined(_WIN32) && defined(__GNUC__)
#define WX_BILINEAR_AVX2 1
bool CpuHasAvx2();
bool BilinearStretch24Avx2(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress);
bool BilinearStretch32Avx2(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress);
#else
#define WX_BILINEAR_AVX2 0
#endif

}  // namespace wx
