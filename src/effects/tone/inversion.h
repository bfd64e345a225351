// inversion.h: the colour-inversion workers.
#pragma once

#include "wendax.h"

namespace wx::effects {

// The negative of the work rectangle in the source's own bit count: direct colour channel by
// channel (alpha copied), palette images by an inverted colour table with their indices kept.
HGLOBAL ReverseColorDib(const void* dib, const RECT& work, ProgressCallback progress);

// An uncompressed 8-bit image (else -7) inverted by index, 255 - index, its colour table kept.
HGLOBAL ReverseGrayDib(const void* dib, const RECT& work, ProgressCallback progress);

}  // namespace wx::effects
