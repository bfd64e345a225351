// high_pass.cpp: the high-pass and soft-edge filters: the source against its blur, pixel by pixel.
#include <algorithm>

#include "dib/by_bits.h"
#include "effects/filters/combine_kernels.h"
#include "effects/filters/filters.h"
#include "frame/constants.h"

namespace wx::effects {
namespace {

using combine::CombineRows;

constexpr int32_t kMid8 = 128, kMid14 = 8192;   // (maximum + 1) >> 1 of each channel form

// ---- high pass: source minus blur, lifted to mid-grey ------------------------------------------

// 1-, 4-, 8-, 16- and 24-bit sources: clamp(s - b + 128, 0, 255) into the 24-bit blur.
template <class Reader>
void HighPassColour(const DibInfo& src, const DibInfo& out, const RECT& work)
{
    CombineRows<Reader>(src, out, work, [](const int32_t* s, uint8_t* b) {
        for (int c = 0; c < 3; ++c) b[c] = Clamp8(s[c] - b[c] + kMid8);
    });
}

// 32 bits: the difference scaled by the source's opacity, so a transparent pixel becomes mid-grey.
void HighPass32(const DibInfo& src, const DibInfo& out, const RECT& work)
{
    CombineRows<px::BytesReader<4>>(src, out, work, [](const int32_t* s, uint8_t* b) {
        for (int c = 0; c < 3; ++c) b[c] = Clamp8((s[c] - b[c]) * s[3] / 255 + kMid8);
        b[3] = uint8_t(s[3]);
    });
}

void HighPass48(const DibInfo& src, const DibInfo& out, const RECT& work)
{
    CombineRows<px::WordsReader<3>>(src, out, work, [](const int32_t* s, uint8_t* b) {
        for (int c = 0; c < 3; ++c)
            px::StoreWord(b + 2 * c, std::clamp(s[c] - px::LoadWord(b + 2 * c) + kMid14, MinValue14, MaxValue14));
    });
}

// Signed words times a signed alpha word reach 2^31: the product is 64-bit.
void HighPass64(const DibInfo& src, const DibInfo& out, const RECT& work)
{
    CombineRows<px::WordsReader<4>>(src, out, work, [](const int32_t* s, uint8_t* b) {
        for (int c = 0; c < 3; ++c) {
            const int64_t lifted = int64_t(s[c] - px::LoadWord(b + 2 * c)) * s[3] / MaxValue14 + kMid14;
            px::StoreWord(b + 2 * c, int32_t(std::clamp<int64_t>(lifted, MinValue14, MaxValue14)));
        }
        px::StoreWord(b + 6, s[3]);
    });
}

// ---- soft edge: the mean of source and blur ----------------------------------------------------

template <class Reader>
void SoftEdgeColour(const DibInfo& src, const DibInfo& out, const RECT& work)
{
    CombineRows<Reader>(src, out, work, [](const int32_t* s, uint8_t* b) {
        for (int c = 0; c < 3; ++c) b[c] = uint8_t((s[c] + b[c]) >> 1);
    });
}

// 32 bits: the blur weighs A / 510, so an opaque pixel gets the plain mean and a transparent one
// keeps its colour.
void SoftEdge32(const DibInfo& src, const DibInfo& out, const RECT& work)
{
    CombineRows<px::BytesReader<4>>(src, out, work, [](const int32_t* s, uint8_t* b) {
        for (int c = 0; c < 3; ++c) b[c] = uint8_t(((510 - s[3]) * s[c] + s[3] * b[c]) / 510);
        b[3] = uint8_t(s[3]);
    });
}

// 48 bits: the words taken as unsigned 16-bit values.
void SoftEdge48(const DibInfo& src, const DibInfo& out, const RECT& work)
{
    CombineRows<px::WordsReader<3>>(src, out, work, [](const int32_t* s, uint8_t* b) {
        for (int c = 0; c < 3; ++c) {
            const uint32_t mean = (uint32_t(uint16_t(s[c])) + uint16_t(px::LoadWord(b + 2 * c))) >> 1;
            px::StoreWord(b + 2 * c, int32_t(mean));
        }
    });
}

// 64 bits: the blur weighs A / 32766; a signed alpha word outside 0..16383 needs 64-bit products.
void SoftEdge64(const DibInfo& src, const DibInfo& out, const RECT& work)
{
    CombineRows<px::WordsReader<4>>(src, out, work, [](const int32_t* s, uint8_t* b) {
        const int64_t a = s[3];
        for (int c = 0; c < 3; ++c)
            px::StoreWord(b + 2 * c, int32_t(((32766 - a) * s[c] + a * px::LoadWord(b + 2 * c)) / 32766));
        px::StoreWord(b + 6, s[3]);
    });
}

using CombineKernel = void (*)(const DibInfo& src, const DibInfo& out, const RECT& work);

}  // namespace

void HighPassSubByte(const DibInfo& s, const DibInfo& o, const RECT& w)
{
    s.bitCount == 1 ? HighPassColour<px::Colour1Reader>(s, o, w) : HighPassColour<px::Colour4Reader>(s, o, w);
}
void HighPass8(const DibInfo& s, const DibInfo& o, const RECT& w) { HighPassColour<px::Indexed8Reader>(s, o, w); }
void HighPass555(const DibInfo& s, const DibInfo& o, const RECT& w) { HighPassColour<px::Rgb555Reader>(s, o, w); }
void HighPass24(const DibInfo& s, const DibInfo& o, const RECT& w) { HighPassColour<px::BytesReader<3>>(s, o, w); }

void SoftEdgeSubByte(const DibInfo& s, const DibInfo& o, const RECT& w)
{
    s.bitCount == 1 ? SoftEdgeColour<px::Colour1Reader>(s, o, w) : SoftEdgeColour<px::Colour4Reader>(s, o, w);
}
void SoftEdge8(const DibInfo& s, const DibInfo& o, const RECT& w) { SoftEdgeColour<px::Indexed8Reader>(s, o, w); }
void SoftEdge555(const DibInfo& s, const DibInfo& o, const RECT& w) { SoftEdgeColour<px::Rgb555Reader>(s, o, w); }
void SoftEdge24(const DibInfo& s, const DibInfo& o, const RECT& w) { SoftEdgeColour<px::BytesReader<3>>(s, o, w); }

namespace {

constexpr KernelByBits<CombineKernel> kHighPass[] = {
    {1, HighPassSubByte}, {4, HighPassSubByte}, {8, HighPass8},   {16, HighPass555},
    {24, HighPass24},     {32, HighPass32},     {48, HighPass48}, {64, HighPass64},
};
constexpr KernelByBits<CombineKernel> kSoftEdge[] = {
    {1, SoftEdgeSubByte}, {4, SoftEdgeSubByte}, {8, SoftEdge8},   {16, SoftEdge555},
    {24, SoftEdge24},     {32, SoftEdge32},     {48, SoftEdge48}, {64, SoftEdge64},
};

// The blur made the output and refused any bit count without a kernel, so one is found here.
template <size_t N>
HGLOBAL Combine(HGLOBAL blurred, const void* dib, const RECT& work, const KernelByBits<CombineKernel> (&kernels)[N])
{
    return combine::CombineWithBlur(blurred, dib, [&](const DibInfo& src, const DibInfo& out) {
        if (const CombineKernel kernel = KernelFor(kernels, src.bitCount)) kernel(src, out, work);
    });
}

}  // namespace

HGLOBAL HighPassDib(const void* dib, int32_t radius, int32_t kind, const RECT& work, ProgressCallback progress)
{
    HGLOBAL blurred = kind == 1 ? BoxBlurDib(dib, radius, work, progress) : TentBlurDib(dib, radius, work, progress);
    return Combine(blurred, dib, work, kHighPass);
}

HGLOBAL SoftEdgeDib(const void* dib, int32_t radius, int32_t kind, const RECT& work, ProgressCallback progress)
{
    return Combine(BlurOfKind(kind, dib, radius, work, progress), dib, work, kSoftEdge);
}

}  // namespace wx::effects
