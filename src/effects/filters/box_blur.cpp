// box_blur.cpp: box blurs of every DIB form (the worker and its kernels).
#include <algorithm>

#include "effects/filters/blur_kernels.h"
#include "effects/filters/blur_sse2.h"
#include "effects/filters/filters.h"

namespace wx::effects {
namespace {

using blur::Shape;

// Fixes the shape to Box, so a kernel below chooses only its pixel format F. The bool that comes
// back is the kernel's success, and the kernels pass it on unchanged.
template <class F>
bool BoxBlurRows(const DibInfo& src, int32_t r, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    return blur::BlurRows<F, Shape::Box>(src, r, work, out, progress);
}

}  // namespace

// The caller has cut `work` to the image and raised the radius to 0 or more; nothing is probed.
bool BoxBlurSubByte(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    // Any count other than 1 is read as 4-bit, so the kernel table must send only depths 1 and 4
    // here.
    return s.bitCount == 1 ? BoxBlurRows<blur::Colour3<px::Colour1Reader>>(s, r, w, o, p)
                           : BoxBlurRows<blur::Colour3<px::Colour4Reader>>(s, r, w, o, p);
}
bool BoxBlur8(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return BoxBlurRows<blur::Colour3<px::Indexed8Reader>>(s, r, w, o, p); }
bool BoxBlur555(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return BoxBlurRows<blur::Colour3<px::Rgb555Reader>>(s, r, w, o, p); }
bool BoxBlur24Portable(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return BoxBlurRows<blur::Colour3<px::BytesReader<3>>>(s, r, w, o, p); }
bool BoxBlur32(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return BoxBlurRows<blur::Rgba32>(s, r, w, o, p); }
bool BoxBlur48(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return BoxBlurRows<blur::Words48>(s, r, w, o, p); }
bool BoxBlur64(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return BoxBlurRows<blur::Rgba64<true>>(s, r, w, o, p); }

// The form is chosen at compile time, so the kernel table can name one 24-bit kernel in either
// build.
bool BoxBlur24(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p)
{
#if defined(__SSE2__)
    return BoxBlur24Sse2(s, r, w, o, p);
#else
    return BoxBlur24Portable(s, r, w, o, p);
#endif
}

namespace {

// A depth added here also needs a row in the high-pass and soft-edge tables: their combining pass
// is skipped when it finds no kernel, and the caller would get the bare blur.
constexpr KernelByBits<BlurKernel> kBoxBlur[] = {
    {1, BoxBlurSubByte}, {4, BoxBlurSubByte}, {8, BoxBlur8},   {16, BoxBlur555},
    {24, BoxBlur24},     {32, BoxBlur32},     {48, BoxBlur48}, {64, BoxBlur64},
};

}  // namespace

// A negative radius would give windows of no pixels: it acts as 0, each pixel itself.
HGLOBAL BoxBlurDib(const void* dib, int32_t radius, const RECT& work, ProgressCallback progress)
{
    // There is no upper limit here, unlike the tent blur: -3 becomes 0, but 500 stays 500.
    const int32_t r = std::max(radius, 0);
    // The lambda adds the radius and callback to what the runner supplies. The kernel must get
    // `cut`, the runner's rectangle, not the outer `work`.
    return RunEffectWorker(dib, work, kBoxBlur, [&](BlurKernel kernel, const DibInfo& src, const RECT& cut,
                                                    const DibInfo& out) { return kernel(src, r, cut, out, progress); });
}

HGLOBAL BlurOfKind(int32_t kind, const void* dib, int32_t radius, const RECT& work, ProgressCallback progress)
{
    // Kind 2 or -1 gives the box here, while HighPassDib takes the box for 1 alone. The radius
    // goes through as it is, since each worker bounds its own: 0 becomes 1 for the tent and stays
    // 0 for the box.
    return kind == 0 ? TentBlurDib(dib, radius, work, progress) : BoxBlurDib(dib, radius, work, progress);
}

}  // namespace wx::effects
