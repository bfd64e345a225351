// gamma.h: the gamma-correction workers: one table per channel of out = in^(1 / gamma), applied
// through the channel-table appliers.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "wendax.h"

namespace wx::effects {

// The gammas of blue, green and red (all three the same unless the caller gave three).
struct Gammas {
    double blue, green, red;
    bool perChannel;
};

// The work rectangle corrected into a new DIB.
HGLOBAL GammaCorrectDib(const void* dib, const Gammas& gammas, const RECT& work, ProgressCallback progress);
// The whole DIB corrected in place (1, 4 and 8 bits: the colour table); the DIB unchanged on failure.
bool GammaCorrectDirectDib(void* dib, const Gammas& gammas);

// The blue, green and red words' range of a whole 48- or 64-bit DIB (alpha words not looked at),
// widened to at least 0..16383: the span a 14-bit-form table maps onto itself. The SSE2 form, where
// the build has SSE2, gives the same range eight words a step.
struct WordRange {
    int32_t lo, hi;
};
WordRange ScanWordRangePortable(const DibInfo& dib);
#if defined(__SSE2__)
WordRange ScanWordRangeSse2(const DibInfo& dib);
#endif

}  // namespace wx::effects
