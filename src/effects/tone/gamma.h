// gamma.h: the gamma-correction workers: one table per channel of out = in^(1 / gamma), applied
// through the channel-table appliers.
#pragma once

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

}  // namespace wx::effects
