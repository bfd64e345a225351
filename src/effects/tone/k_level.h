// k_level.h: the K-level worker: each pixel's black (CMYK k) through a tone curve.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "wendax.h"

namespace wx::effects {

// The work rectangle made into a new DIB of max(24, source) bits, each pixel split into
// c, m, y, k, k mapped through the curve of `count` points (count 0: the plain copy; count 1: the
// identity) and the pixel rebuilt. -4 also for a negative count, points without count x 8
// readable bytes or, from two points on, a list the tone-curve builders refuse.
HGLOBAL ControlKLevelDib(const void* dib, const ToneCurvePoint* points, int32_t count, const RECT& work,
                         ProgressCallback progress);

// The kernels, from the rectangle `work` of `src` (24 and 32 bits: Rgb; 48 and 64: Wide) into
// `out` of its size and bit count (or in place: src and out the same, work all of it) with the
// worker's table, progress after each row; false with -5 on cancel. The portable rows convert each
// pixel there and back; the named rows give the same bytes through per-call tables of the
// brightest channel (-1 when those cannot be made), the SSE2 rows two pixels a step.
bool ControlKLevelRgbPortable(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                              ProgressCallback progress);
bool ControlKLevelWidePortable(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                               ProgressCallback progress);
bool ControlKLevelRgb(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                      ProgressCallback progress);
bool ControlKLevelWide(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                       ProgressCallback progress);
#if defined(__SSE2__)
bool ControlKLevelWideSse2(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                           ProgressCallback progress);
#endif

}  // namespace wx::effects
