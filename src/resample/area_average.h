// area_average.h: area-average reduction: the weight precision, the spans an output pixel
// covers, and the kernels by bit count. Private to src/resample/; the weight-precision routines
// also serve the container's resampling.
//
// Positions are Q7 (steps (W << 7) / w). An output pixel covers [p0, p0 + step) along each axis;
// each source pixel it touches weighs its coverage in b fraction bits, b chosen from the largest
// span n = ceil(max(stepX, stepY) / 128) so that the sums cannot overflow.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "resample/steps.h"
#include "wendax.h"

namespace wx {

// ---- weight precision ------------------------------------------------------------------------

// Largest per-axis weight w with n * n * 255 * w * w <= 2^32 - 1, i.e.
// floor(sqrt((2^32 - 1) / (n * n * 255))), from Q7 steps. The product is formed in 64 bits, so
// it never wraps: past n = 4104 no weight fits and the result is 0.
uint32_t GetMaxAreaWeight8(int64_t stepX, int64_t stepY);
// The same for 16-bit words and 64-bit sums: floor(sqrt((2^64 - 1) / (n * n * 65535))), 0 once
// n * n * 65535 passes 2^64 - 1.
uint32_t GetMaxAreaWeight16(int64_t stepX, int64_t stepY);

// Index of the highest set bit, -1 for 0.
int32_t GetHighestBit(uint32_t value);
int32_t GetHighestBit64(uint64_t value);

// The weights of one call.
struct AreaWeights {
    int32_t bits;    // b, 0..7: the top b bits of each Q7 fraction are kept
    uint32_t full;   // F = max(2^b - 1, 1), the weight of a wholly covered pixel
    // Past n = 4104 for 8-bit channels (n = 16777344 for the words) no weight fits and the formula
    // would give b = -1: b is held at 0 (every touched pixel weighs 1) and the sums need 64 bits.
    bool wideSums;
};
// b = min(7, highest bit of wmax), for 8-bit channels (32-bit sums) and 16-bit words (64-bit).
AreaWeights AreaWeights8(const Steps& steps);
AreaWeights AreaWeights16(const Steps& steps);

// ---- spans -----------------------------------------------------------------------------------

// The source pixels first..last (first <= last) that one output pixel covers along one axis.
// Pixels strictly between them weigh F; when first == last the one pixel weighs firstWeight.
// total = the sum of the weights, at most n * F, so n * n * F * F * 255 bounds an 8-bit sum.
struct AreaSpan {
    int32_t first;          // p0 >> 7
    int32_t last;           // p1 >> 7, or one less when frac(p1) is 0
    uint32_t firstWeight;   // F - frac(p0); frac(p) = (p >> (7 - b)) & (2^b - 1)
    uint32_t lastWeight;    // frac(p1), or F when the span ends on a pixel boundary
    uint32_t total;
};
// The span of [p0, p0 + step) (Q7, step >= 128: a reduction).
AreaSpan MakeAreaSpan(int64_t p0, int64_t step, const AreaWeights& weights);

// One source row's share of an output pixel: each pixel of the column span in `row`, weighted by
// its column weight times wy, is added to the channel sums, and the weight to sums[channels].
// 24 bits: sums[0..2] blue, green, red, sums[3] weights. 48 bits: the words clamped to
// 0..16383 first, 64-bit sums.
void AccumulateAreaSpan24(const uint8_t* row, const AreaSpan& columns, uint32_t full, uint32_t wy,
                          uint32_t* sums);
void AccumulateAreaSpan48(const uint8_t* row, const AreaSpan& columns, uint32_t full, uint32_t wy,
                          uint64_t* sums);

// ---- kernels ---------------------------------------------------------------------------------

// Each (source, dest, part cut to dest, the new DIB of the part's size, callback) -> true, or
// false with the code set: -4 unless the source is larger than dest in both axes, -1 no memory
// for a table, -5 cancelled. The source is uncompressed and bottom-up; nothing else is probed.
using AreaKernel = bool (*)(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                            ProgressCallback progress);

bool ReduceByAreaAverage1Color(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                               ProgressCallback progress);
bool ReduceByAreaAverage1Gray(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                              ProgressCallback progress);
bool ReduceByAreaAverage4(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                          ProgressCallback progress);
bool ReduceByAreaAverage8(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                          ProgressCallback progress);
bool ReduceByAreaAverage555(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                            ProgressCallback progress);
bool ReduceByAreaAverage24(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress);
bool ReduceByAreaAverage32(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress);
bool ReduceByAreaAverage48(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress);
bool ReduceByAreaAverage64(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                           ProgressCallback progress);
// 8-bit grey levels: the index values averaged as numbers, one index byte out.
bool ReduceByAreaAverageGray(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                             ProgressCallback progress);
// 1 bit: the grey kernel when both table entries are grey, else the colour one; 4 bits; any
// other bit count -7.
bool ReduceByAreaAverageSubByte(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                                ProgressCallback progress);

// The kernel of `src`'s bit count by the portable template path alone (the named kernels take
// the SSE2 rows where those apply): the reference the vector rows are tested against. 8-bit
// sources are grey levels when `out` has 8 bits, else colour-table indices; other bit counts
// outside the set: -4.
bool ReduceByAreaAveragePortable(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                                 ProgressCallback progress);

// The SSE2 rows (area_average_sse2.cpp) of the byte forms, 1 (grey levels), 3 or 4 bytes per
// pixel, whose channels are the bytes themselves, with 32-bit sums (weights.wideSums false).
// The same sums as the template path, so the same bytes; -1 when its buffers cannot be had.
bool ReduceAreaRowsSse2(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out,
                        ProgressCallback progress, const Steps& steps, const AreaWeights& weights,
                        const AreaSpan* columns);
// True when this build has the SSE2 rows.
bool HaveAreaRowsSse2();

}  // namespace wx
