// geometry.h: the workers of mirroring and pasting (rotation: rotate.h).
#pragma once

#include <cstdint>

#include "platform/win32api.h"
#include "wendax.h"

namespace wx::effects {

// Mirrors the DIB in place: direction 0 upside down, any other left to right. 1, or 0 with the
// code set; a cancel keeps the rows done.
BOOL MirrorDib(void* dib, int32_t direction, ProgressCallback progress);

// The work rectangle (ordered, inside the image) of the mirrored image as a new DIB in the
// source's format.
HGLOBAL MirrorDibRect(const void* dib, int32_t direction, const RECT& rect, ProgressCallback progress);

// Alignment flags of PasteImage.
enum PasteAlign : int32_t {
    kPasteTop = 0x01,
    kPasteVerticalCentre = 0x02,
    kPasteBottom = 0x04,
    kPasteLeft = 0x10,
    kPasteHorizontalCentre = 0x20,
    kPasteRight = 0x40,
};

// The canvas position of the image's top-left pixel for a W x H image on a cx x cy canvas.
POINT CalcPasteOffset(int32_t width, int32_t height, SIZE canvas, int32_t align);

// The DIB (40 readable bytes) placed on a new canvas of `canvas` (both extents above 0).
HGLOBAL PasteDib(const void* dib, SIZE canvas, int32_t align, ProgressCallback progress);

}  // namespace wx::effects
