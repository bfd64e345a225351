// mosaic.h: the mosaic worker and its kernels.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "frame/last_error.h"
#include "wendax.h"

namespace wx::effects {

// The work rectangle painted in square cells of `cell` pixels on a grid anchored at the image's
// top-left corner, each cell its pixels' mean; cells reach back past the rectangle's left and top
// edges to their grid lines and are cut at its right and bottom. Output max(24, source) bits.
// -4 bad DIB, cell below 1, rectangle inverted or outside the image, bit count outside the set;
// -7 compressed; -1 no memory; -5 cancelled (progress once per row of cells). 0 on failure, with
// nothing left allocated.
HGLOBAL MosaicDib(const void* dib, int32_t cell, const RECT& work, ProgressCallback progress);

// The kernels paint a 24-, 32-, 48- or 64-bit DIB in place in cells of `cell` (at least 1)
// pixels from its own top-left corner, and return the code: None, OutOfMemory (no table of cell
// rows) or Cancelled (after a row of cells; the rows of cells done stay painted).
Err Mosaic24(const DibInfo& dib, int32_t cell, ProgressCallback progress);
Err Mosaic32(const DibInfo& dib, int32_t cell, ProgressCallback progress);
Err Mosaic48(const DibInfo& dib, int32_t cell, ProgressCallback progress);
Err Mosaic64(const DibInfo& dib, int32_t cell, ProgressCallback progress);

}  // namespace wx::effects
