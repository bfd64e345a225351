// k_level.h: the K-level worker: each pixel's black (CMYK k) through a tone curve.
#pragma once

#include <cstdint>

#include "wendax.h"

namespace wx::effects {

// The work rectangle copied into a new DIB of max(24, source) bits, then each pixel split into
// c, m, y, k, k mapped through the curve of `count` points (count 0: the plain copy; count 1: the
// identity) and the pixel rebuilt. -4 also for a negative count, points without count x 8
// readable bytes or, from two points on, a list the tone-curve builders refuse.
HGLOBAL ControlKLevelDib(const void* dib, const ToneCurvePoint* points, int32_t count, const RECT& work,
                         ProgressCallback progress);

}  // namespace wx::effects
