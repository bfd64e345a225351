// convert.h: conversions of a rectangle of a packed DIB between the 8-bit channel forms and the
// 14-bit form of 48- and 64-bit images, each into a new DIB.
#pragma once

#include "dib/copy_rect.h"
#include "dib/dib_info.h"

namespace wx {

// Workers. Each takes a packed DIB and a rectangle in picture coordinates (inclusive; null = the
// whole image) and returns an unlocked handle of a new DIB of the rectangle cut to the image, or
// 0 with -4 (unreadable or top-down DIB, unreadable rectangle, bit count outside the worker's
// set, compressed, nothing left after the cut; also an output too large for the model) or -1
// (no memory for the new DIB).

// Every form to 8-bit channels: 24 bits, or 32 from 32- and 64-bit sources.
HGLOBAL ConvertDibToRGB8(const void* dib, const RECT* rect);
// Every form to the 14-bit form: 48 bits, or 64 from 32- and 64-bit sources.
HGLOBAL ConvertDibToRGB16(const void* dib, const RECT* rect);
// 1, 4, 8, 16, 24 and 32 bits to the 14-bit form: 64 bits from 32, else 48.
HGLOBAL UpSampleDibTo16(const void* dib, const RECT* rect);
// 48 and 64 bits to 8-bit channels: 24 and 32 bits.
HGLOBAL DownSampleDibTo8(const void* dib, const RECT* rect);

// Kernels: destination pixel (x, y) from source pixel (rect.left + x, rect.top + y) over the
// destination's size. None tests anything (see copy_rect.h).
using RowKernel = void(const DibInfo& src, const DibInfo& dst, const RECT& rect);

// To 24 bits: the copies of copy_rect.h under the names the conversions give them.
inline constexpr RowKernel& ConvertRowsSubByteTo24 = CopyRectSubByteTo24;   // 1 or 4 bits
inline constexpr RowKernel& ConvertRows8To24 = CopyRect8To24;
inline constexpr RowKernel& ConvertRows555To24 = CopyRect555To24;

// To the 14-bit form: colour-table entries, widened 5-5-5 fields or bytes, each converted.
void UpSampleRowsSubByte(const DibInfo& src, const DibInfo& dst, const RECT& rect);   // 1 or 4 bits, 48
void UpSampleRows8(const DibInfo& src, const DibInfo& dst, const RECT& rect);         // to 48 bits
void UpSampleRows555(const DibInfo& src, const DibInfo& dst, const RECT& rect);       // to 48 bits
void UpSampleRows24(const DibInfo& src, const DibInfo& dst, const RECT& rect);        // to 48 bits
void UpSampleRows32(const DibInfo& src, const DibInfo& dst, const RECT& rect);        // to 64, alpha too

// From the 14-bit form: each word to 8 bits, alpha included.
void DownSampleRows48(const DibInfo& src, const DibInfo& dst, const RECT& rect);      // to 24 bits
void DownSampleRows64(const DibInfo& src, const DibInfo& dst, const RECT& rect);      // to 32 bits

}  // namespace wx
