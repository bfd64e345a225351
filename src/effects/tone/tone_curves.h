// tone_curves.h: the workers of the tone-curve exports. Each takes the work rectangle that the
// export frame has cut (the DIB probed, the callback checked).
#pragma once

#include <cstdint>

#include "effects/tone/channel_tables.h"
#include "wendax.h"

namespace wx::effects {

// A global block of 256 int32, the 8-bit tone table through the points: 0 with -4 for a point
// list CheckToneCurvePoints refuses, -1 when it cannot be made.
HGLOBAL GetToneCurveTable(const ToneCurvePoint* points, int32_t count);

// Blue, green and red through the tone curves of their points.
HGLOBAL ControlRGBToneDib(const void* dib, const ToneCurvePoint* const (&points)[3], const int32_t (&counts)[3],
                          const RECT& work, ProgressCallback progress);

// Through the caller's tables, of the size the bit count asks for (not probed).
HGLOBAL ControlRGBTone2Dib(const void* dib, const ChannelTables& tables, const RECT& work, ProgressCallback progress);

// Through the lines of three segments: -4 for a segment without 16 readable bytes or with x0 = x1.
HGLOBAL ControlRGBLinearDib(const void* dib, const LinearSegment* const (&segments)[3], const RECT& work,
                            ProgressCallback progress);

}  // namespace wx::effects
