// copy_rect.cpp: copies of a source rectangle, byte for byte or widened to 24 bits.
#include "dib/copy_rect.h"

#include <cstring>

#include "dib/row_kernels.h"

namespace wx {

// Copies a rectangle in one of two ways. The widening kernels pair a reader for the source's pixel
// form with one shared 24-bit sink in rows::ConvertRows, while CopyRectSameDepth moves whole runs
// with memcpy. The packed-DIB forms go through CopyPacked, which describes both DIBs and then runs
// the kernel it was given.
void CopyRect555To24(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::Rgb555Reader, px::Bgr8Sink>(src, dst, rect);
}

void CopyRect1To24(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::Colour1Reader, px::Bgr8Sink>(src, dst, rect);
}
void CopyRect4To24(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::Colour4Reader, px::Bgr8Sink>(src, dst, rect);
}
void CopyRectSubByteTo24(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    (src.bitCount == 1 ? CopyRect1To24 : CopyRect4To24)(src, dst, rect);
}

void CopyRect8To24(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::Indexed8Reader, px::Bgr8Sink>(src, dst, rect);
}

// Whole bytes per pixel only: the callers hand it sources of 8 bits and more.
void CopyRectSameDepth(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    // The length comes from the destination and the start offset from the source, so both must
    // have the same bytes per pixel. At 3 bytes, rect.left 10 starts 30 bytes into the row.
    const size_t rowBytes = size_t(dst.width) * size_t(dst.bytesPerPixel);
    const ptrdiff_t first = ptrdiff_t(rect.left) * src.bytesPerPixel;
    for (int32_t y = 0; y < dst.height; ++y) std::memcpy(RowPtr(dst, y), RowPtr(src, rect.top + y) + first, rowBytes);
}

namespace {

using CopyKernel = void(const DibInfo&, const DibInfo&, const RECT&);

// The destination's size is read from its own header, so that header must be filled in before the
// call; the kernels take their extent from it.
void CopyPacked(CopyKernel& kernel, const void* src, void* dst, const RECT& rect)
{
    DibInfo in, out;
    GetDibInfo(src, &in);
    GetDibInfo(dst, &out);
    kernel(in, out, rect);
}

}  // namespace

void CopyDibRect555To24(const void* src, void* dst, const RECT& rect) { CopyPacked(CopyRect555To24, src, dst, rect); }
void CopyDibRect1To24(const void* src, void* dst, const RECT& rect) { CopyPacked(CopyRect1To24, src, dst, rect); }
void CopyDibRect4To24(const void* src, void* dst, const RECT& rect) { CopyPacked(CopyRect4To24, src, dst, rect); }
void CopyDibRect8To24(const void* src, void* dst, const RECT& rect) { CopyPacked(CopyRect8To24, src, dst, rect); }
void CopyDibRectSameDepth(const void* src, void* dst, const RECT& rect) { CopyPacked(CopyRectSameDepth, src, dst, rect); }

}  // namespace wx
