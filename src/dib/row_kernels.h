// row_kernels.h: the one row loop behind the copies and channel conversions, over the readers and
// sinks of dib/pixel_formats.h. Private to src/dib/.
//
// Each pixel is read as 8-bit blue, green, red, alpha (px::Bgra8Of) and stored by a sink. Each
// named kernel is one instantiation ConvertRows<Reader, Sink>.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "dib/pixel_formats.h"

namespace wx::rows {

// Destination pixel (x, y) from source pixel (rect.left + x, rect.top + y), for the destination's
// width and height. Nothing is tested: the caller has clipped `rect` to the source, made the
// destination the rectangle's size and chosen the kernel by the source's bit count.
template <class Reader, class Sink>
void ConvertRows(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    const px::Bgra8Of<Reader> source(src);
    const Sink sink(dst);
    constexpr int32_t kStep = Reader::kOffsetScale;
    for (int32_t y = 0; y < dst.height; ++y) {
        const uint8_t* in = RowPtr(src, rect.top + y);
        uint8_t* out = RowPtr(dst, y);
        if constexpr (Reader::kBitCount < 8) {   // the readers of packed indices take the column
            for (int32_t x = 0; x < dst.width; ++x) out = sink.Put(out, source.Read(in, rect.left + x));
        } else {
            const uint8_t* pixel = in + ptrdiff_t(rect.left) * kStep;
            for (int32_t x = 0; x < dst.width; ++x, pixel += kStep) out = sink.Put(out, source.Read(pixel, 0));
        }
    }
}

}  // namespace wx::rows
