// combine_alpha.cpp: alpha channels made from the grey levels of an 8-bit mask DIB.
#include <algorithm>
#include <array>
#include <cstdint>

#include "dib/by_bits.h"
#include "dib/pixel_formats.h"
#include "dib/worker_frame.h"
#include "effects/alpha/alpha.h"
#include "frame/int_math.h"
#include "frame/last_error.h"

namespace wx::effects {
namespace {

using CombineKernel = void (*)(const DibInfo& colour, const DibInfo& mask, const DibInfo& out, int32_t mode);

// The grey of each mask index: (blue + green + red) / 3 of its colour-table entry, truncated,
// 0..255; for 64-bit outputs scaled to the 14-bit form by MulDiv(g, 16383, 255).
std::array<int32_t, 256> MaskGreys(const DibInfo& mask, bool wide)
{
    const ColourLookup lookup = BuildColourLookup(mask);
    std::array<int32_t, 256> greys{};
    for (size_t i = 0; i < greys.size(); ++i) {
        const RGBQUAD& e = lookup[i];
        const int32_t grey = (int32_t(e.rgbBlue) + e.rgbGreen + e.rgbRed) / 3;
        greys[i] = wide ? int32_t(MulDiv64(grey, MaxValue14, MaxValue8)) : grey;
    }
    return greys;
}

// The new alpha from the colour's own alpha A and the mask's grey g, both in one channel form and
// compared as signed values. A mode outside 0..3 replaces, as 0 does.
constexpr int32_t CombineAlpha(int32_t alpha, int32_t grey, int32_t mode)
{
    switch (mode) {
    case kAlphaMin: return std::min(alpha, grey);
    case kAlphaMax: return std::max(alpha, grey);
    case kAlphaMean: return (alpha + grey) >> 1;
    default: return grey;
    }
}

// Pixel x of a 1- or 4-bit row through the colour table (one reader for both sub-byte forms).
struct SubByteReader : px::TableReader {
    static constexpr int kOffsetScale = 1;
    explicit SubByteReader(const DibInfo& src) : TableReader(src), info(src) {}
    void Read(const uint8_t* row, int32_t column, int32_t* out) const { Entry(PixelIndex(info, row, column), out); }
    DibInfo info;
};

// Output pixel (x, y): the colour source's blue, green and red as read (8-bit channels into a
// 32-bit output, words into a 64-bit one) and the alpha the mask gives at (x, y). The three DIBs
// share one size; the caller has checked it.
template <class Reader>
void CombineAlphaRows(const DibInfo& colour, const DibInfo& mask, const DibInfo& out, int32_t mode)
{
    constexpr bool kWide = Reader::kWide;
    const Reader reader(colour);
    const std::array<int32_t, 256> greys = MaskGreys(mask, kWide);
    for (int32_t y = 0; y < out.height; ++y) {
        const uint8_t* in = RowPtr(colour, y);
        const uint8_t* weights = RowPtr(mask, y);
        uint8_t* to = RowPtr(out, y);
        for (int32_t x = 0; x < out.width; ++x) {
            int32_t v[Reader::kChannels];
            reader.Read(in, x * Reader::kOffsetScale, v);
            const int32_t grey = greys[weights[x]];
            int32_t alpha = grey;
            if constexpr (Reader::kChannels == 4) alpha = CombineAlpha(v[3], grey, mode);
            if constexpr (kWide) {
                uint8_t* p = to + 8 * x;
                px::StoreWord(p, v[0]), px::StoreWord(p + 2, v[1]), px::StoreWord(p + 4, v[2]), px::StoreWord(p + 6, alpha);
            } else {
                uint8_t* p = to + 4 * x;
                p[0] = uint8_t(v[0]), p[1] = uint8_t(v[1]), p[2] = uint8_t(v[2]), p[3] = uint8_t(alpha);
            }
        }
    }
}

void CombineAlphaSubByte(const DibInfo& c, const DibInfo& m, const DibInfo& o, int32_t mode)
{ CombineAlphaRows<SubByteReader>(c, m, o, mode); }
void CombineAlpha8(const DibInfo& c, const DibInfo& m, const DibInfo& o, int32_t mode)
{ CombineAlphaRows<px::Indexed8Reader>(c, m, o, mode); }
void CombineAlpha555(const DibInfo& c, const DibInfo& m, const DibInfo& o, int32_t mode)
{ CombineAlphaRows<px::Rgb555Reader>(c, m, o, mode); }
void CombineAlpha24(const DibInfo& c, const DibInfo& m, const DibInfo& o, int32_t mode)
{ CombineAlphaRows<px::BytesReader<3>>(c, m, o, mode); }
void CombineAlpha32(const DibInfo& c, const DibInfo& m, const DibInfo& o, int32_t mode)
{ CombineAlphaRows<px::BytesReader<4>>(c, m, o, mode); }
void CombineAlpha48(const DibInfo& c, const DibInfo& m, const DibInfo& o, int32_t mode)
{ CombineAlphaRows<px::WordsReader<3>>(c, m, o, mode); }
void CombineAlpha64(const DibInfo& c, const DibInfo& m, const DibInfo& o, int32_t mode)
{ CombineAlphaRows<px::WordsReader<4>>(c, m, o, mode); }

constexpr KernelByBits<CombineKernel> kCombineAlpha[] = {
    {1, CombineAlphaSubByte}, {4, CombineAlphaSubByte}, {8, CombineAlpha8},   {16, CombineAlpha555},
    {24, CombineAlpha24},     {32, CombineAlpha32},     {48, CombineAlpha48}, {64, CombineAlpha64},
};

}  // namespace

HGLOBAL CombineAlphaDib(const void* colour, const void* mask, int32_t mode)
{
    DibInfo src, weights;
    GetDibInfo(colour, &src);
    GetDibInfo(mask, &weights);
    if (src.stride == 0 || src.compression != BI_RGB) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (weights.bitCount != 8 || weights.compression != BI_RGB || weights.stride == 0)
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (src.width != weights.width || src.height != weights.height) return frame::Fail<HGLOBAL>(Err::BadArgument);
    OutputDib out;
    if (!out.Make(src.width, src.height, src.bitCount <= 32 ? 32 : 64)) return nullptr;   // its code: -1, or -4
    const CombineKernel kernel = KernelFor(kCombineAlpha, src.bitCount);
    if (kernel == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    kernel(src, weights, out.info(), mode);
    return out.Release();
}

}  // namespace wx::effects
