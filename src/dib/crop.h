// crop.h: new DIBs cut from a rectangle of a source DIB.
#pragma once

#include "dib/dib_info.h"

namespace wx {

// A new DIB of the rectangle's size and the source's bit count (a bare 40-byte header, no
// colour table) holding the source's pixels of `rect`, byte for byte. The source has 24 bits per
// pixel or more and `rect` is ordered and inside it; anything else is refused with -4 rather than
// read outside the source. Returns an unlocked handle, or 0 (-1 when the block cannot be made).
HGLOBAL CropDib(const DibInfo& src, const RECT& rect);
// CropDib of a packed DIB.
HGLOBAL CropPackedDib(const void* dib, const RECT& rect);
// False with -4 for a null DIB or fewer than 44 readable bytes (or an unreadable rectangle);
// true for a null rectangle, else true when the rectangle is ordered.
bool IsValidDibRect(const void* dib, const RECT* rect);

}  // namespace wx
