// alpha.h: the workers of the alpha family: alpha channels added from a mask, alpha composited
// away over a background colour, and the masked blend of one DIB into another. None of them
// probes its DIBs: a header that cannot be read is described as no image and refused by the
// size and bit-count tests of each worker.
#pragma once

#include <cstdint>

#include "platform/win32api.h"
#include "wendax.h"

namespace wx::effects {

// How an existing alpha A and a mask grey g make the new alpha.
enum AlphaCombineMode : int32_t {
    kAlphaReplace = 0,   // g
    kAlphaMin = 1,       // min(A, g)
    kAlphaMax = 2,       // max(A, g)
    kAlphaMean = 3,      // (A + g) >> 1
};

// A new 32-bit (64-bit from 48 and 64) DIB of `colour` with alpha from the grey levels of the
// 8-bit `mask` of the same size. 0 with -4 (or AllocPackedDib's code) on failure.
HGLOBAL CombineAlphaDib(const void* colour, const void* mask, int32_t mode);

// The rectangle (null = the whole image) of a 32- or 64-bit DIB composited over `background` into
// a new 24- or 48-bit DIB; other bit counts give a same-format copy of the rectangle.
HGLOBAL RemoveAlphaDib(const void* dib, COLORREF background, const RECT* rect);

// The same over the whole DIB in place; the block keeps its size.
void RemoveAlphaInPlace(void* dib, COLORREF background);

// Mixes `b` into `a` in place with the weights of `mask` (fitted to a's size when it has another).
BOOL BlendDibs(void* a, const void* b, const void* mask, uint32_t flags, ProgressCallback progress);

}  // namespace wx::effects
