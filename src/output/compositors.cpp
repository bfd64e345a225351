// compositors.cpp: the six compositors, one instantiation of the shared frame per filter and
// source form, and the checks of their arguments.
#include "output/composite.h"
#include "output/composite_kernels.h"
#include "output/composite_sse2.h"

namespace wx {
namespace composite {

// Guards the compositors' row loops: the pointers, both DIB formats and the geometry are tested in
// that order, and the first failure sets the error code and returns false. From the format tests
// on, bg and src are already filled, so a false return can leave them written.
bool CheckCompositeArguments(const BITMAPINFOHEADER* background, const BITMAPINFOHEADER* source, const RECT* dst,
                             const RECT* part, int32_t sourceBits, DibInfo* bg, DibInfo* src)
{
    if (background == nullptr || source == nullptr || dst == nullptr || part == nullptr)
        return frame::Fail<bool>(Err::BadArgument);
    GetDibInfo(source, src);
    GetDibInfo(background, bg);
    // Compression is judged before size and depth, so a compressed DIB reports UnsupportedFormat
    // even when its dimensions are bad too.
    if (src->compression != BI_RGB || bg->compression != BI_RGB) return frame::Fail<bool>(Err::UnsupportedFormat);
    // Top-down rows (negative height) would be addressed before the pixels.
    if (src->width <= 0 || src->height <= 0 || src->bits == nullptr || src->bitCount != sourceBits)
        return frame::Fail<bool>(Err::BadArgument);
    // The background must be 24-bit because the filter rows advance their output by 3 bytes per
    // pixel.
    if (bg->width <= 0 || bg->height <= 0 || bg->bits == nullptr || bg->bitCount != 24)
        return frame::Fail<bool>(Err::BadArgument);
    // Edges are inclusive: with dst 0..99, a part ending at 99 passes and one ending at 100 fails.
    if (IsRectEmptyIncl(dst) || IsRectEmptyIncl(part) || part->left < dst->left || part->top < dst->top ||
        part->right > dst->right || part->bottom > dst->bottom)
        return frame::Fail<bool>(Err::BadArgument);
    // The background covers only the part, not the whole of dst: a part spanning 10..19 needs a
    // width of 10. The 64-bit sums keep 0..INT32_MAX, 2^31 columns, from overflowing.
    if (int64_t(bg->width) != int64_t(part->right) - part->left + 1 ||
        int64_t(bg->height) != int64_t(part->bottom) - part->top + 1)
        return frame::Fail<bool>(Err::BadArgument);
    return true;
}

}  // namespace composite

using composite::BilinearFilter;
using composite::CompositeRows;
using composite::FourTapFilter;
using composite::NearestFilter;
using composite::Source32;
using composite::Source64;

BOOL CompositeBicubic32(BITMAPINFOHEADER* bg, const BITMAPINFOHEADER* src, const RECT* dst, const RECT* part, BOOL rev)
{
#if WX_COMPOSITE_SSE2
    return CompositeRows<composite::FourTapFilterSse2>(bg, src, dst, part, rev);
#else
    return CompositeRows<FourTapFilter<Source32>>(bg, src, dst, part, rev);
#endif
}
// Portable in every build: a 14-bit sample's column sum reaches 16383 * 1024, and that shifted
// right by 4 is 1048512, too big for the 16-bit lanes of the SSE2 pair form.
BOOL CompositeBicubic64(BITMAPINFOHEADER* bg, const BITMAPINFOHEADER* src, const RECT* dst, const RECT* part, BOOL rev)
{
    return CompositeRows<FourTapFilter<Source64>>(bg, src, dst, part, rev);
}
// With 8-bit samples the column sum peaks at 255 * 1024 = 261120, whose upper part 16320 fits a
// signed 16-bit lane.
BOOL CompositeBilinear32(BITMAPINFOHEADER* bg, const BITMAPINFOHEADER* src, const RECT* dst, const RECT* part, BOOL rev)
{
#if WX_COMPOSITE_SSE2
    return CompositeRows<composite::BilinearFilterSse2>(bg, src, dst, part, rev);
#else
    return CompositeRows<BilinearFilter<Source32>>(bg, src, dst, part, rev);
#endif
}
BOOL CompositeBilinear64(BITMAPINFOHEADER* bg, const BITMAPINFOHEADER* src, const RECT* dst, const RECT* part, BOOL rev)
{
    return CompositeRows<BilinearFilter<Source64>>(bg, src, dst, part, rev);
}
// No build switch here, as only the bilinear and four-tap filters have SSE2 forms.
BOOL CompositeNearest32(BITMAPINFOHEADER* bg, const BITMAPINFOHEADER* src, const RECT* dst, const RECT* part, BOOL rev)
{
    return CompositeRows<NearestFilter<Source32>>(bg, src, dst, part, rev);
}
BOOL CompositeNearest64(BITMAPINFOHEADER* bg, const BITMAPINFOHEADER* src, const RECT* dst, const RECT* part, BOOL rev)
{
    return CompositeRows<NearestFilter<Source64>>(bg, src, dst, part, rev);
}

}  // namespace wx
