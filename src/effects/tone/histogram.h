// histogram.h: the histogram worker.
#pragma once

#include "wendax.h"

namespace wx::effects {

// The five tables of the whole DIB (luminance, blue, green, red, alpha: global blocks of doubles,
// 256 bins or 65536 for 48 and 64 bits), each stored through its non-null pointer; the ones not
// asked for are freed. Every non-null pointer holds 0 first, and again on failure.
bool HistogramDib(const void* dib, HGLOBAL* const (&tables)[5]);

}  // namespace wx::effects
