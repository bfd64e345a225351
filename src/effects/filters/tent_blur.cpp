// tent_blur.cpp: tent blurs of colour, grey and sub-byte DIBs (the workers and their kernels).
#include <algorithm>
#include <cstring>

#include "effects/filters/blur_kernels.h"
#include "effects/filters/blur_sse2.h"
#include "effects/filters/filters.h"
#include "frame/alloc.h"

namespace wx::effects {
namespace {

using blur::Shape;

// The portable kernels below all pass through here and differ only in the format class F, so a
// change here reaches every one of them, but not the SSE2 rows that TentBlur24 may take instead.
template <class F>
bool TentBlurRows(const DibInfo& src, int32_t r, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    return blur::BlurRows<F, Shape::Tent>(src, r, work, out, progress);
}

}  // namespace

// The caller has cut `work` to the image and clamped the radius to 1..200; nothing is probed here.
bool TentBlurSubByte(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    // Any bit count other than 1 is read as 4-bit pixels, so only 1- and 4-bit sources may be sent
    // here, as kTentBlur does.
    return s.bitCount == 1 ? TentBlurRows<blur::Colour3<px::Colour1Reader>>(s, r, w, o, p)
                           : TentBlurRows<blur::Colour3<px::Colour4Reader>>(s, r, w, o, p);
}
bool TentBlur8(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return TentBlurRows<blur::Colour3<px::Indexed8Reader>>(s, r, w, o, p); }
bool TentBlur555(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return TentBlurRows<blur::Colour3<px::Rgb555Reader>>(s, r, w, o, p); }
bool TentBlur24Portable(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return TentBlurRows<blur::Colour3<px::BytesReader<3>>>(s, r, w, o, p); }
bool TentBlur32(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return TentBlurRows<blur::Rgba32>(s, r, w, o, p); }
bool TentBlur48(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return TentBlurRows<blur::Words48>(s, r, w, o, p); }
bool TentBlur64(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return TentBlurRows<blur::Rgba64<false>>(s, r, w, o, p); }
// Takes 8-bit sources as TentBlur8 does, but writes indices rather than colours. It is not in
// kTentBlur, where 8 already selects TentBlur8; TentBlurGrayDib calls it directly.
bool TentBlurGray(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p) { return TentBlurRows<blur::Gray8>(s, r, w, o, p); }

// 24 bits: the SSE2 rows where the build has them (equal to the portable rows byte for byte).
bool TentBlur24(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p)
{
#if defined(__SSE2__)
    // A change to the arithmetic of the portable rows must be made in the SSE2 rows too, or the
    // result would depend on the build.
    return TentBlur24Sse2(s, r, w, o, p);
#else
    return TentBlur24Portable(s, r, w, o, p);
#endif
}

namespace {

constexpr KernelByBits<BlurKernel> kTentBlur[] = {
    {1, TentBlurSubByte}, {4, TentBlurSubByte}, {8, TentBlur8},   {16, TentBlur555},
    {24, TentBlur24},     {32, TentBlur32},     {48, TentBlur48}, {64, TentBlur64},
};

// Out-of-range radii are adjusted, not refused: 0 and -5 become 1, 500 becomes 200. Both workers
// apply this because the kernels do not check the radius.
int32_t TentRadius(int32_t radius) { return std::clamp(radius, 1, 200); }

}  // namespace

HGLOBAL TentBlurDib(const void* dib, int32_t radius, const RECT& work, ProgressCallback progress)
{
    const int32_t r = TentRadius(radius);
    // The kernel gets `cut`, the rectangle handed to the callback, not the caller's `work`.
    return RunEffectWorker(dib, work, kTentBlur, [&](BlurKernel kernel, const DibInfo& src, const RECT& cut,
                                                     const DibInfo& out) { return kernel(src, r, cut, out, progress); });
}

// The output takes the source's whole head (header and colour table) with the work rectangle's
// size, so its indices keep their meaning.
HGLOBAL TentBlurGrayDib(const void* dib, int32_t radius, const RECT& work, ProgressCallback progress)
{
    if (!ProbeSource(dib)) return nullptr;
    DibInfo src;
    GetDibInfo(dib, &src);
    if (src.header == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    // Tested before DescribeEffectSource, so that a source that is not 8-bit or is compressed gets
    // UnsupportedFormat whatever its rectangle.
    if (src.compression != BI_RGB || src.bitCount != 8) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    if (!DescribeEffectSource(dib, work, &src)) return nullptr;
    auto head = NewArray<uint8_t>(src.bitsOffset);
    if (!head) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    std::memcpy(head.get(), src.header, src.bitsOffset);
    BITMAPINFOHEADER h;
    // The header is edited in a local copy, since the byte buffer is not a BITMAPINFOHEADER
    // object.
    std::memcpy(&h, head.get(), sizeof h);
    h.biWidth = RectWidth(work);
    // Both rectangle edges are inclusive, so rows 10 to 19 give 10. The positive height makes the
    // output bottom-up even when the source is top-down.
    h.biHeight = RectHeight(work);
    // The source's image size no longer fits the new dimensions; 0 is valid for BI_RGB, the only
    // compression that gets this far.
    h.biSizeImage = 0;
    std::memcpy(head.get(), &h, sizeof h);
    GlobalBlock block(AllocPackedDib(static_cast<const void*>(head.get()), nullptr));
    head.reset();
    if (!block) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    // Declared after `block`, so an early return ends the lock before the block itself is
    // destroyed.
    const GlobalLockScope lock(block.get());
    if (lock.get() == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    DibInfo out;
    GetDibInfo(lock.get(), &out);
    if (!TentBlurGray(src, TentRadius(radius), work, out, progress)) return nullptr;
    // Ownership passes to the caller only here; on the failure paths above, `block` still holds
    // the output.
    return block.Release();
}

}  // namespace wx::effects
