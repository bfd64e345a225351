// stretch.h: the resampling workers. Each makes a new packed DIB of the part's size from a source
// DIB mapped as a whole onto `dest` (the output's own rectangle, inclusive; its origin is free),
// producing the piece `part` of it (cut to `dest`). Each returns an unlocked handle, or 0 with the
// code set: -4 bad DIB, rectangle or bit count, -7 compressed (or not 8 bits for the grey
// workers), -1 no memory, -5 cancelled by the progress callback. Nothing is left behind on failure.
#pragma once

#include "platform/win32api.h"
#include "wendax.h"

namespace wx {

// Nearest neighbour: keeps the bit count and the colour table.
HGLOBAL StretchDibNearest(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);

// Filtered methods: max(24, source) bits, no colour table.
HGLOBAL StretchDibBilinear(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);
HGLOBAL StretchDibBicubic(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);
HGLOBAL StretchDibSmooth(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);
HGLOBAL StretchDibAreaAverage(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);

// Grey-level workers: 8-bit sources whose index values are grey levels; 8-bit output carrying
// the source's colour-table entries.
HGLOBAL StretchGrayscaleBilinear(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);
HGLOBAL StretchGrayscaleBicubic(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);
HGLOBAL StretchGrayscaleSmooth(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);
HGLOBAL StretchGrayscaleAreaAverage(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress);

}  // namespace wx
