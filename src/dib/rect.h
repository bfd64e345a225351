// rect.h: the inclusive rectangle rules: right and bottom belong to the rectangle.
#pragma once

#include "platform/win32api.h"

namespace wx {

inline int32_t RectWidth(const RECT& r) { return r.right - r.left + 1; }
inline int32_t RectHeight(const RECT& r) { return r.bottom - r.top + 1; }

RECT* IntersectRectIncl(RECT* out, const RECT* a, const RECT* b);
bool IsRectEmptyIncl(const RECT* rect);
// Cuts `rect` (null = the whole image) to the DIB; true when something is left.
bool ClipRectToDib(const void* header, const RECT* rect, RECT* out);

}  // namespace wx
