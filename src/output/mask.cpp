// mask.cpp: output masks: the blend of a picture toward the mask colour by a grey mask resampled
// to the picture, one kernel per picture form, and the mask step of the tiled drawing.
#include "output/mask.h"

#include <array>
#include <cstring>

#include "dib/by_bits.h"
#include "dib/dib_info.h"
#include "dib/pixel_formats.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "wendax.h"

namespace wx {
namespace {

// The picture's share out of 256 for each mask value m: k = ((a * (256 - s)) >> 8) + s, from
// a = m + (m >> 7) (256 - a inverted) and s = level + (level >> 7). Both a and s lie in 0..256, so
// k runs from s (mask 0) to 256 (mask 255). A level outside 0..255 weighs as its nearer end, which
// keeps every blend a mix of the picture and the colour.
using ShareTable = std::array<int32_t, 256>;

ShareTable BuildShares(const MaskInfo& info)
{
    const int32_t level = info.level < 0 ? 0 : info.level > 255 ? 255 : info.level;
    const int32_t floorShare = level + (level >> 7);
    const bool invert = (info.flags & kMaskInvert) != 0;
    ShareTable shares;
    for (int32_t m = 0; m < 256; ++m) {
        const int32_t a = invert ? 256 - (m + (m >> 7)) : m + (m >> 7);
        shares[size_t(m)] = ((a * (256 - floorShare)) >> 8) + floorShare;
    }
    return shares;
}

// A channel v moved toward the colour's c, keeping k / 256 of their difference. The result lies
// between v and c, so it fits the channel's own type.
inline int32_t BlendValue(int32_t v, int32_t c, int32_t k) { return ((v - c) * k + (c << 8)) >> 8; }

// The mask colour as blue, green, red, the order of a pixel's channels.
using Colour = std::array<int32_t, 3>;

Colour Colour8(COLORREF color) { return {GetBValue(color), GetGValue(color), GetRValue(color)}; }

// 8-bit blue, green, red in the first three bytes of a pixel of kBytes; a fourth byte is left alone.
template <int Bytes>
struct Bgr8 {
    static constexpr int kBytes = Bytes;
    static Colour MaskColour(COLORREF color) { return Colour8(color); }
    static void Blend(uint8_t* pixel, const Colour& colour, int32_t k)
    {
        for (size_t i = 0; i < 3; ++i) pixel[i] = uint8_t(BlendValue(pixel[i], colour[i], k));
    }
};

// 14-bit words blue, green, red (signed, little-endian) in a pixel of kBytes; an alpha word is
// left alone. The mask colour is taken to the 14-bit scale; the words are not clamped.
template <int Bytes>
struct Words14 {
    static constexpr int kBytes = Bytes;
    static Colour MaskColour(COLORREF color)
    {
        const Colour c = Colour8(color);
        return {MulDiv(c[0], 16383, 255), MulDiv(c[1], 16383, 255), MulDiv(c[2], 16383, 255)};
    }
    static void Blend(uint8_t* pixel, const Colour& colour, int32_t k)
    {
        for (size_t i = 0; i < 3; ++i) {
            uint8_t* p = pixel + 2 * i;
            px::StoreWord(p, uint16_t(BlendValue(px::LoadWord(p), colour[i], k)));
        }
    }
};

// 5-5-5 words: each field widened to 8 bits, blended, cut back to 5 bits and packed into bits
// 0-4 (blue), 5-9 (green) and 10-14 (red) of a new word.
struct Rgb555 {
    static constexpr int kBytes = 2;
    static Colour MaskColour(COLORREF color) { return Colour8(color); }
    static void Blend(uint8_t* pixel, const Colour& colour, int32_t k)
    {
        const auto word = uint16_t(pixel[0] | (pixel[1] << 8));
        const int32_t blue = BlendValue(int32_t(Expand555Blue(word)), colour[0], k) >> 3;
        const int32_t green = BlendValue(int32_t(Expand555Green(word)), colour[1], k) >> 3;
        const int32_t red = BlendValue(int32_t(Expand555Red(word)), colour[2], k) >> 3;
        const auto packed = uint16_t(blue | (green << 5) | (red << 10));
        pixel[0] = uint8_t(packed & 0xFF);
        pixel[1] = uint8_t(packed >> 8);
    }
};

// Every pixel of the picture, top row first, weighed by the mask byte at the same column and row.
template <class Px>
void BlendRows(const DibInfo& picture, const DibInfo& mask, const MaskInfo& info)
{
    const ShareTable shares = BuildShares(info);
    const Colour colour = Px::MaskColour(info.maskColor);
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t* pixel = RowPtr(picture, y);
        const uint8_t* weights = RowPtr(mask, y);
        for (int32_t x = 0; x < picture.width; ++x, pixel += Px::kBytes) Px::Blend(pixel, colour, shares[weights[x]]);
    }
}

using BlendKernel = void (*)(const DibInfo& picture, const DibInfo& mask, const MaskInfo& info);
constexpr KernelByBits<BlendKernel> kBlendKernels[] = {
    {16, BlendMask555}, {24, BlendMask24}, {32, BlendMask24}, {48, BlendMaskWide}, {64, BlendMaskWide}};

}  // namespace

void BlendMask24(const DibInfo& picture, const DibInfo& mask, const MaskInfo& info)
{
    if (picture.bitCount == 32) BlendRows<Bgr8<4>>(picture, mask, info);
    else BlendRows<Bgr8<3>>(picture, mask, info);
}

void BlendMask555(const DibInfo& picture, const DibInfo& mask, const MaskInfo& info)
{
    BlendRows<Rgb555>(picture, mask, info);
}

void BlendMaskWide(const DibInfo& picture, const DibInfo& mask, const MaskInfo& info)
{
    if (picture.bitCount == 64) BlendRows<Words14<8>>(picture, mask, info);
    else BlendRows<Words14<6>>(picture, mask, info);
}

bool IsMaskBlock(HGLOBAL mask)
{
    return !frame::IsBadHandle(mask) && GlobalSize(mask) >= sizeof(MaskInfo);
}

int ApplyMaskToPiece(void* piece, HGLOBAL mask, const SIZE* size, const RECT* part, DWORD flags)
{
    if (mask == nullptr) return 1;
    // A block that is no mask block or cannot be locked is a bad argument, as in the mask exports:
    // the drawing that stops here must not fail with a code of 0.
    if (!IsMaskBlock(mask)) return frame::Fail<int>(Err::BadArgument);
    GlobalLockScope block(mask);
    if (block.get() == nullptr) return frame::Fail<int>(Err::BadArgument);
    MaskInfo info;
    std::memcpy(&info, block.get(), sizeof info);

    GlobalLockScope owned(info.ownedMask);
    if (info.ownedMask != nullptr && owned.get() == nullptr) return frame::Fail<int>(Err::BadArgument);
    const void* image = info.ownedMask != nullptr ? owned.get() : info.borrowedMask;
    if (image == nullptr) return 1;
    if (!frame::ProbeDib(image)) return frame::Fail<int>(Err::BadArgument);
    // The mask is read a byte per pixel: an image of 1 or 4 bits would be read past its rows.
    if (LoadHeader(image).biBitCount < 8) return frame::Fail<int>(Err::UnsupportedFormat);

    GlobalBlock resampled(StretchGrayscale(image, size, part, int(flags), nullptr));
    if (!resampled) return 0;   // the resampling's code stands
    GlobalLockScope weights(resampled.get());
    if (weights.get() == nullptr) return frame::Fail<int>(Err::OutOfMemory);

    DibInfo picture, grey;
    GetDibInfo(piece, &picture);
    GetDibInfo(weights.get(), &grey);
    const BlendKernel kernel = KernelFor(kBlendKernels, picture.bitCount);
    if (kernel == nullptr) return frame::Fail<int>(Err::UnsupportedFormat);
    // The piece and the mask come from the same size and part; any other pair would be read apart.
    if (grey.width != picture.width || grey.height != picture.height) return frame::Fail<int>(Err::BadArgument);
    kernel(picture, grey, info);
    return 1;
}

}  // namespace wx
