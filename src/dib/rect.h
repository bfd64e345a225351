// rect.h: the inclusive rectangle rules: right and bottom belong to the rectangle, y counts from
// the top row of the picture, and (0, 0, 0, 0) is the single top-left pixel, not an empty one.
#pragma once

#include <cstdint>

#include "platform/win32api.h"

namespace wx {

// Width and height of an ordered rectangle. Computed in 64 bits: for the extreme values of a
// caller's rectangle the result wraps instead of being undefined.
inline int32_t RectWidth(const RECT& r) { return int32_t(int64_t(r.right) - r.left + 1); }
inline int32_t RectHeight(const RECT& r) { return int32_t(int64_t(r.bottom) - r.top + 1); }

// out := (max left, max top, min right, min bottom), not reordered, so disjoint rectangles give
// an empty result. A null `a` or `b` leaves out at (0, 0, 0, 0). Returns `out`.
RECT* IntersectRectIncl(RECT* out, const RECT* a, const RECT* b);
// True when left > right or top > bottom; false for a null pointer.
bool IsRectEmptyIncl(const RECT* rect);
// Cuts `rect` (null = the whole image) to the DIB's biWidth x biHeight; true when something is
// left. A top-down DIB (negative height) and a header the library cannot read (null, biSize
// under 40) leave nothing. The header's 40 bytes are readable.
bool ClipRectToDib(const void* header, const RECT* rect, RECT* out);

}  // namespace wx
