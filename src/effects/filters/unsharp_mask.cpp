// unsharp_mask.cpp: the unsharp mask: every pixel pushed away from its blur, out = s + (s - b) x k,
// unless its colour differs from the blur by less than the threshold.
#include <algorithm>
#include <type_traits>

#include "dib/by_bits.h"
#include "effects/filters/combine_kernels.h"
#include "effects/filters/filters.h"
#include "frame/constants.h"
#include "frame/int_math.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "frame/sse2.h"
#endif

namespace wx::effects {
namespace {

// What the kernels take from the parameters. k is the amount in Q7 (100 % gives 128); the
// amount is any int32, so k and the products below are 64-bit.
struct SharpenParams {
    int32_t threshold;
    int64_t k;
    int32_t radius;
    int32_t blurKind;
    int64_t thresholdSquared;
};

SharpenParams MakeSharpenParams(const UnsharpParams& p)
{
    return {p.threshold, int64_t(p.amount) * 128 / 100, p.radius, p.blurKind, int64_t(p.threshold) * p.threshold};
}

// The sharpening step of one channel before its clamp: s + ((s - b) x k >> 7), the shift toward
// minus infinity.
int64_t Step(int64_t s, int64_t b, int64_t k) { return s + (((s - b) * k) >> 7); }
int32_t Clamp16(int64_t v) { return int32_t(std::clamp<int64_t>(v, MinIndex16, MaxIndex16)); }

// The threshold test: the signed sum of the three channel differences is below t in magnitude.
bool BelowThreshold(const SharpenParams& p, int64_t sourceSum, int64_t blurSum)
{
    const int64_t d = sourceSum - blurSum;
    return p.threshold > 0 && d * d < p.thresholdSquared;
}

// 1-, 4-, 8-, 16- and 24-bit sources into the 24-bit blur: the source's three channels, or each
// channel's step clamped to 0..255.
template <class Reader>
void SharpenColour(const DibInfo& src, const DibInfo& out, const RECT& work, const SharpenParams& p)
{
    combine::CombineRows<Reader>(src, out, work, [&p](const int32_t* s, uint8_t* b) {
        if (BelowThreshold(p, int64_t(s[0]) + s[1] + s[2], int64_t(b[0]) + b[1] + b[2])) {
            for (int c = 0; c < 3; ++c) b[c] = uint8_t(s[c]);
            return;
        }
        for (int c = 0; c < 3; ++c) b[c] = Clamp8(Step(s[c], b[c], p.k));
    });
}

// 48 bits: the same on signed words, clamped to the signed 16-bit range.
void Sharpen48(const DibInfo& src, const DibInfo& out, const RECT& work, const SharpenParams& p)
{
    combine::CombineRows<px::WordsReader<3>>(src, out, work, [&p](const int32_t* s, uint8_t* b) {
        int32_t blurred[3];
        px::WordsReader<3>::Read(b, 0, blurred);
        const bool keep =
            BelowThreshold(p, int64_t(s[0]) + s[1] + s[2], int64_t(blurred[0]) + blurred[1] + blurred[2]);
        for (int c = 0; c < 3; ++c) px::StoreWord(b + 2 * c, keep ? s[c] : Clamp16(Step(s[c], blurred[c], p.k)));
    });
}

// 32 and 64 bits: the blur is scaled by the source's opacity first, b' = ((A + 1) x b) >> shift,
// so a transparent pixel is sharpened against 0; a transparent pixel is never held by the
// threshold. The alpha is the source's.
template <int kWordBits>
void SharpenAlpha(const DibInfo& src, const DibInfo& out, const RECT& work, const SharpenParams& p)
{
    constexpr bool kWide = kWordBits == 16;
    using Reader = std::conditional_t<kWide, px::WordsReader<4>, px::BytesReader<4>>;
    combine::CombineRows<Reader>(src, out, work, [&p](const int32_t* s, uint8_t* b) {
        int32_t blurred[4];
        if constexpr (kWide) px::WordsReader<4>::Read(b, 0, blurred);
        else px::BytesReader<4>::Read(b, 0, blurred);
        const int64_t a = s[3];
        const bool keep = a != 0 && BelowThreshold(p, int64_t(s[0]) + s[1] + s[2],
                                                   int64_t(blurred[0]) + blurred[1] + blurred[2]);
        for (int c = 0; c < 3; ++c) {
            const int64_t scaled = ((a + 1) * blurred[c]) >> (kWide ? 14 : 8);
            const int64_t v = keep ? s[c] : Step(s[c], scaled, p.k);
            if constexpr (kWide) px::StoreWord(b + 2 * c, Clamp16(v));
            else b[c] = Clamp8(v);
        }
        if constexpr (kWide) px::StoreWord(b + 6, s[3]);
        else b[3] = uint8_t(s[3]);
    });
}

#if defined(__SSE2__)
// 24 bits without a threshold and with |k| < 2^15: sixteen bytes a step. The product of a
// difference (-255..255) and k is formed in 32 bits from its 16-bit halves, shifted, added and
// packed with saturation to 0..255: each byte is the scalar step, clamped.
void Sharpen24Sse2(const DibInfo& src, const DibInfo& out, const RECT& work, int32_t k)
{
    const __m128i zero = _mm_setzero_si128(), factor = _mm_set1_epi16(int16_t(k));
    const auto half = [&](__m128i s, __m128i b) {   // eight 16-bit values
        const __m128i d = _mm_sub_epi16(s, b);
        const __m128i low = _mm_mullo_epi16(d, factor), high = _mm_mulhi_epi16(d, factor);
        const __m128i p0 = _mm_srai_epi32(_mm_unpacklo_epi16(low, high), 7);
        const __m128i p1 = _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 7);
        const __m128i s0 = _mm_unpacklo_epi16(s, zero), s1 = _mm_unpackhi_epi16(s, zero);
        return _mm_packs_epi32(_mm_add_epi32(s0, p0), _mm_add_epi32(s1, p1));
    };
    const size_t n = 3 * size_t(out.width);
    for (int32_t i = 0; i < out.height; ++i) {
        const uint8_t* in = RowPtr(src, work.top + i) + 3 * size_t(work.left);
        uint8_t* to = RowPtr(out, i);
        size_t j = 0;
        for (; j + 16 <= n; j += 16) {
            const __m128i s = sse2::Load16(in + j), b = sse2::Load16(to + j);
            const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(b, zero));
            const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(b, zero));
            sse2::Store16(to + j, _mm_packus_epi16(lo, hi));
        }
        for (; j < n; ++j) to[j] = Clamp8(Step(in[j], to[j], k));
    }
}
#endif

}  // namespace

// The row drivers by source form; none allocates, fails or calls back.
void UnsharpMaskSubByte(const DibInfo& s, const DibInfo& o, const SharpenParams& p, const RECT& w)
{
    s.bitCount == 1 ? SharpenColour<px::Colour1Reader>(s, o, w, p) : SharpenColour<px::Colour4Reader>(s, o, w, p);
}
void UnsharpMask8(const DibInfo& s, const DibInfo& o, const SharpenParams& p, const RECT& w) { SharpenColour<px::Indexed8Reader>(s, o, w, p); }
void UnsharpMask555(const DibInfo& s, const DibInfo& o, const SharpenParams& p, const RECT& w) { SharpenColour<px::Rgb555Reader>(s, o, w, p); }
void UnsharpMask24(const DibInfo& s, const DibInfo& o, const SharpenParams& p, const RECT& w)
{
#if defined(__SSE2__)
    if (p.threshold == 0 && p.k > -32768 && p.k < 32768) return Sharpen24Sse2(s, o, w, int32_t(p.k));
#endif
    SharpenColour<px::BytesReader<3>>(s, o, w, p);
}
void UnsharpMask32(const DibInfo& s, const DibInfo& o, const SharpenParams& p, const RECT& w) { SharpenAlpha<8>(s, o, w, p); }
void UnsharpMask48(const DibInfo& s, const DibInfo& o, const SharpenParams& p, const RECT& w) { Sharpen48(s, o, w, p); }
void UnsharpMask64(const DibInfo& s, const DibInfo& o, const SharpenParams& p, const RECT& w) { SharpenAlpha<16>(s, o, w, p); }

namespace {

using SharpenKernel = void (*)(const DibInfo&, const DibInfo&, const SharpenParams&, const RECT&);
constexpr KernelByBits<SharpenKernel> kUnsharpMask[] = {
    {1, UnsharpMaskSubByte}, {4, UnsharpMaskSubByte}, {8, UnsharpMask8},   {16, UnsharpMask555},
    {24, UnsharpMask24},     {32, UnsharpMask32},     {48, UnsharpMask48}, {64, UnsharpMask64},
};

}  // namespace

HGLOBAL UnsharpMaskDib(const void* dib, const UnsharpParams& params, const RECT& work, ProgressCallback progress)
{
    const SharpenParams sharpen = MakeSharpenParams(params);
    return combine::CombineWithBlur(
        BlurOfKind(params.blurKind, dib, params.radius, work, progress), dib, [&](const DibInfo& src, const DibInfo& out) {
            if (const SharpenKernel kernel = KernelFor(kUnsharpMask, src.bitCount)) kernel(src, out, sharpen, work);
        });
}

}  // namespace wx::effects
