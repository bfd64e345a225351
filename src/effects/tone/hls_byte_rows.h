// hls_byte_rows.h: the HLS adjustment of 24- and 32-bit pixels in two forms, the table rows of
// hls_tables.cpp (one pixel a step) and the SSE2 rows of hls_sse2.cpp (eight a step), which give
// the same bytes; the named kernels ControlHls24 and ControlHls32 take the SSE2 form where the
// build has SSE2. Here too are the entries both forms build their per-call tables from. Private to
// src/effects/tone/.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "effects/tone/hls.h"
#include "effects/tone/hls_math.h"
#include "effects/tone/hue_quotient.h"
#include "wendax.h"

namespace wx::effects {

bool ControlHls24Tables(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls32Tables(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
#if defined(__SSE2__)
bool ControlHls24Sse2(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls32Sse2(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
#endif

// The levels m1 and m2 - m1 (both 0..1024) of the adjusted lightness and saturation of a pixel
// whose brightest byte is `max` and least `min`. A grey pixel, or an adjusted saturation of 0,
// gives m1 = m2 = the adjusted lightness, whose channels are the grey the converting rows write.
struct HlsLevels8 {
    int16_t low;
    int16_t spread;
};
inline HlsLevels8 PairLevels8(const HlsAdjustTable& table, int32_t max, int32_t min)
{
    const Hls hls = HlsOfUnit(Unit8(min), Unit8(min), Unit8(max));   // red brightest, blue least
    const int32_t lightness = table.lightness[hls.lightness], saturation = table.saturation[hls.saturation];
    const Levels m = saturation == 0 ? Levels{lightness, lightness} : LevelsOf(lightness, saturation);
    return {int16_t(m.m1), int16_t(m.m2 - m.m1)};
}

// The weights (0..8192) of the upper level in blue, green and red at the adjusted hue of hue
// index k (0..1023).
struct HlsWeights8 {
    int16_t blue, green, red, unused;   // four, so that an entry is 8 bytes
};
inline HlsWeights8 HueWeights8(const HlsAdjustTable& table, int32_t k)
{
    const int32_t hue = table.hue[k];
    return {int16_t(HueWeight(hue - 16384)), int16_t(HueWeight(hue)), int16_t(HueWeight(hue + 16384)), 0};
}


}  // namespace wx::effects
