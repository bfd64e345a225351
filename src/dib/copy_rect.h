// copy_rect.h: copies of a source rectangle into a new DIB of the rectangle's size, byte for
// byte or widened to 24 bits (blue, green, red into the first three bytes of each destination
// pixel, stepping by the destination's bytesPerPixel, so a 32-bit destination keeps its fourth byte).
//
// None of them tests its arguments: the caller has clipped `rect` to the source, made the
// destination the rectangle's size and chosen the routine by the source's bit count.
#pragma once

#include "dib/dib_info.h"

namespace wx {

void CopyRect555To24(const DibInfo& src, const DibInfo& dst, const RECT& rect);
void CopyRectSubByteTo24(const DibInfo& src, const DibInfo& dst, const RECT& rect);   // 1 or 4 bits
void CopyRect1To24(const DibInfo& src, const DibInfo& dst, const RECT& rect);
void CopyRect4To24(const DibInfo& src, const DibInfo& dst, const RECT& rect);
void CopyRect8To24(const DibInfo& src, const DibInfo& dst, const RECT& rect);
void CopyRectSameDepth(const DibInfo& src, const DibInfo& dst, const RECT& rect);

// The same on packed-DIB pointers: each describes both DIBs and calls the record form.
void CopyDibRect555To24(const void* src, void* dst, const RECT& rect);
void CopyDibRect1To24(const void* src, void* dst, const RECT& rect);
void CopyDibRect4To24(const void* src, void* dst, const RECT& rect);
void CopyDibRect8To24(const void* src, void* dst, const RECT& rect);
void CopyDibRectSameDepth(const void* src, void* dst, const RECT& rect);

}  // namespace wx
