// remove_alpha.cpp: 32- and 64-bit DIBs composited over a background colour into 24- and 48-bit
// DIBs, as a new DIB of a rectangle or in the DIB's own block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dib/pixel_formats.h"
#include "dib/rect.h"
#include "dib/worker_frame.h"
#include "effects/alpha/alpha.h"
#include "frame/int_math.h"
#include "frame/last_error.h"
#include "resample/stretch.h"

namespace wx::effects {
namespace {

// The background's blue, green and red in the source's channel form: the COLORREF's bytes
// (red lowest), scaled by MulDiv(c, 16383, 255) for the 14-bit form.
struct Background {
    Background(COLORREF colour, bool wide)
    {
        const int32_t bytes[3] = {int32_t((colour >> 16) & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t(colour & 0xFF)};
        for (int c = 0; c < 3; ++c) channel[c] = wide ? int32_t(MulDiv64(bytes[c], MaxValue14, MaxValue8)) : bytes[c];
    }
    int32_t channel[3];   // blue, green, red
};

// One channel over the background: ((max - a) x bg + c x a) / max, the division truncating
// towards zero. 64-bit sums: words outside the 14-bit form reach past 2^31.
template <int32_t kMax>
constexpr int32_t OverBackground(int32_t c, int32_t alpha, int32_t bg)
{
    return int32_t((int64_t(kMax - alpha) * bg + int64_t(c) * alpha) / kMax);
}

// The 4-byte (8-byte) pixel at `in` composited into the 3-byte (6-byte) pixel at `out`. Every
// byte of the pixel is read before any is written, so `out` may overlap `in` from its start.
template <bool kWide>
void CompositePixel(const uint8_t* in, uint8_t* out, const Background& bg)
{
    if constexpr (kWide) {
        const int32_t alpha = px::LoadWord(in + 6);
        const int32_t v[3] = {px::LoadWord(in), px::LoadWord(in + 2), px::LoadWord(in + 4)};
        for (int c = 0; c < 3; ++c) px::StoreWord(out + 2 * c, OverBackground<MaxValue14>(v[c], alpha, bg.channel[c]));
    } else {
        const int32_t alpha = in[3];
        const int32_t v[3] = {in[0], in[1], in[2]};
        for (int c = 0; c < 3; ++c) out[c] = uint8_t(OverBackground<MaxValue8>(v[c], alpha, bg.channel[c]));
    }
}

using RemoveKernel = void (*)(const DibInfo& src, const DibInfo& out, COLORREF background, const RECT& rect);

// Output pixel (i, j) is source pixel (rect.left + i, rect.top + j) over the background.
template <bool kWide>
void RemoveAlphaRows(const DibInfo& src, const DibInfo& out, COLORREF background, const RECT& rect)
{
    const Background bg(background, kWide);
    constexpr int32_t kIn = kWide ? 8 : 4, kOut = kWide ? 6 : 3;
    for (int32_t j = 0; j < out.height; ++j) {
        const uint8_t* in = RowPtr(src, rect.top + j) + ptrdiff_t(rect.left) * kIn;
        uint8_t* to = RowPtr(out, j);
        for (int32_t i = 0; i < out.width; ++i) CompositePixel<kWide>(in + i * kIn, to + i * kOut, bg);
    }
}

void RemoveAlpha32(const DibInfo& s, const DibInfo& o, COLORREF bg, const RECT& r)
{ RemoveAlphaRows<false>(s, o, bg, r); }
void RemoveAlpha64(const DibInfo& s, const DibInfo& o, COLORREF bg, const RECT& r)
{ RemoveAlphaRows<true>(s, o, bg, r); }

}  // namespace

HGLOBAL RemoveAlphaDib(const void* dib, COLORREF background, const RECT* rect)
{
    DibInfo src;
    GetDibInfo(dib, &src);
    const RECT whole{0, 0, src.width - 1, src.height - 1};   // empty for no image or a top-down DIB
    RECT cut = whole;
    if (rect != nullptr) {
        RECT given;
        std::memcpy(&given, rect, sizeof given);
        IntersectRectIncl(&cut, &whole, &given);
    }
    if (IsRectEmptyIncl(&cut)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (src.channels < 4) return StretchDibNearest(dib, whole, cut, nullptr);
    // Bit fields or other compressed pixels are not bytes of blue, green, red and alpha.
    if (src.compression != BI_RGB) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    OutputDib out;
    if (!out.Make(RectWidth(cut), RectHeight(cut), src.bitCount - src.bitCount / 4))
        return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    const RemoveKernel kernel = src.bitCount == 32 ? RemoveAlpha32 : RemoveAlpha64;
    kernel(src, out.info(), background, cut);
    return out.Release();
}

void RemoveAlphaInPlace(void* dib, COLORREF background)
{
    DibInfo info;
    GetDibInfo(dib, &info);
    if (info.bitCount != 32 && info.bitCount != 64) return;
    if (info.compression != BI_RGB) {
        frame::SetCode(Err::UnsupportedFormat);
        return;
    }
    // Top-down rows lie outside the model: refused rather than relabelled without being converted.
    if (info.height < 0) {
        frame::SetCode(Err::BadArgument);
        return;
    }
    const bool wide = info.bitCount == 64;
    const int32_t newBits = wide ? 48 : 24, inBytes = wide ? 8 : 4, outBytes = wide ? 6 : 3;
    const auto newStride = int32_t(RowStride(newBits, info.width));
    const Background bg(background, wide);
    // Stored row i moves down from i x old stride to i x new stride, then its pixels shrink from
    // left to right: no write reaches a byte not yet read.
    for (int32_t i = 0; i < info.height; ++i) {
        uint8_t* row = info.bits + ptrdiff_t(i) * newStride;
        std::memmove(row, info.bits + ptrdiff_t(i) * info.stride, size_t(info.stride));
        for (int32_t x = 0; x < info.width; ++x)
            wide ? CompositePixel<true>(row + x * inBytes, row + x * outBytes, bg)
                 : CompositePixel<false>(row + x * inBytes, row + x * outBytes, bg);
    }
    // The header now describes the 24- (48-) bit pixels, their byte count included.
    auto* header = static_cast<uint8_t*>(dib);
    const auto bitCount = WORD(newBits);
    const auto imageBytes = DWORD(int64_t(newStride) * info.height);
    std::memcpy(header + offsetof(BITMAPINFOHEADER, biBitCount), &bitCount, sizeof bitCount);
    std::memcpy(header + offsetof(BITMAPINFOHEADER, biSizeImage), &imageBytes, sizeof imageBytes);
}

}  // namespace wx::effects
