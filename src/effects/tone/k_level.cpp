// k_level.cpp: the K level: RGB to CMYK and back in 8-bit channels and the 14-bit form, with the
// black mapped through a tone table on the way.
#include "effects/tone/k_level.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "dib/copy_rect.h"
#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "effects/tone/channel_tables.h"
#include "effects/tone/k_level_words.h"
#include "frame/alloc.h"

namespace wx::effects {

namespace {

// c, m, y with k taken out and rescaled to the full scale; k the smallest of the three.
struct Cmyk {
    int64_t c, m, y, k;
};

// The two Q12 factors of the 8-bit conversions by k, so that no pixel divides: the rescale
// (255 << 12) / (255 - k) (k = 255 unused) and its way back ((255 - k) << 12) / 255.
struct Factors8 {
    int32_t rescale[256], back[256];
};
constexpr Factors8 kFactors8 = [] {
    Factors8 f{};
    for (int32_t k = 0; k < 255; ++k) f.rescale[k] = (255 << 12) / (255 - k);
    for (int32_t k = 0; k < 256; ++k) f.back[k] = ((255 - k) << 12) / 255;
    return f;
}();

// 8-bit channels, k = min(c, m, y) of c = 255 - R, m = 255 - G, y = 255 - B.
Cmyk RgbToCmyk8(int32_t blue, int32_t green, int32_t red)
{
    const int32_t c = 255 - red, m = 255 - green, y = 255 - blue;
    const int32_t k = std::min({c, m, y});
    if (k == 255) return {255, 255, 255, 255};
    const int32_t f = kFactors8.rescale[k];
    return {((c - k) * f) >> 12, ((m - k) * f) >> 12, ((y - k) * f) >> 12, k};
}

// Each channel clamped to 0..255; k is a table entry's complement, 0..255.
void CmykToRgb8(const Cmyk& p, int64_t k, uint8_t* bgr)
{
    const int64_t f = kFactors8.back[k];
    bgr[0] = Clamp8(255 - ((p.y * f) >> 12) - k);
    bgr[1] = Clamp8(255 - ((p.m * f) >> 12) - k);
    bgr[2] = Clamp8(255 - ((p.c * f) >> 12) - k);
}

// The 14-bit form, on the signed words: a direct division rescales. Words outside 0..16383 give
// c, m, y, k outside it too, so the products are 64-bit.
Cmyk RgbToCmyk16(int32_t blue, int32_t green, int32_t red)
{
    const int64_t c = MaxValue14 - red, m = MaxValue14 - green, y = MaxValue14 - blue;
    const int64_t k = std::min({c, m, y});
    if (k == MaxValue14) return {MaxValue14, MaxValue14, MaxValue14, MaxValue14};
    const int64_t scale = MaxValue14 - k;
    return {((c - k) * MaxValue14) / scale, ((m - k) * MaxValue14) / scale, ((y - k) * MaxValue14) / scale, k};
}

// The factor ((16383 - k) << 8) / 16383 is Q8; each channel clamped to -32768..32767.
void CmykToRgb16(const Cmyk& p, int64_t k, uint8_t* bgr)
{
    const int64_t f = ((MaxValue14 - k) * 256) / MaxValue14;
    const auto word = [&](int64_t v) { return int32_t(std::clamp<int64_t>(MaxValue14 - ((v * f) >> 8) - k, MinIndex16, MaxIndex16)); };
    px::StoreWord(bgr, word(p.y));
    px::StoreWord(bgr + 2, word(p.m));
    px::StoreWord(bgr + 4, word(p.c));
}

// One pixel of each form from `in` to `to` (the same address when in place), as the conversions
// give it: k' = full - T[full - k]. The alpha of 32- and 64-bit pixels is copied.
template <int32_t kStep>
inline void KLevelPixel8(const uint8_t* in, uint8_t* to, const int32_t* table)
{
    const Cmyk q = RgbToCmyk8(in[0], in[1], in[2]);
    if constexpr (kStep == 4) to[3] = in[3];
    CmykToRgb8(q, 255 - table[255 - q.k], to);
}
template <int32_t kStep>
inline void KLevelPixel16(const uint8_t* in, uint8_t* to, const int32_t* table)
{
    const Cmyk q = RgbToCmyk16(px::LoadWord(in), px::LoadWord(in + 2), px::LoadWord(in + 4));
    if constexpr (kStep == 8) std::memcpy(to + 6, in + 6, 2);
    CmykToRgb16(q, MaxValue14 - table[MaxValue14 - q.k + 32768], to);
}

// Output row i from source row work.top + i, column work.left on, every row from the top,
// progress after each; false with -5 on cancel. `pixel(step, in, to)` writes one pixel of `step`
// bytes, the source's pixel size (kThree, or kFour with a fourth channel) as an integral constant.
template <int32_t kThree, int32_t kFour, class Pixel>
bool KLevelRows(const DibInfo& src, const RECT& work, const DibInfo& out, ProgressCallback progress, Pixel pixel)
{
    const auto rows = [&](auto step) {
        return ForEachOutputRow(out.height, progress, [&](int32_t i) {
            const uint8_t* in = RowPtr(src, work.top + i) + ptrdiff_t(work.left) * step;
            uint8_t* to = RowPtr(out, i);
            for (int32_t j = 0; j < out.width; ++j, in += step, to += step) pixel(step, in, to);
        });
    };
    return src.bytesPerPixel == kFour ? rows(std::integral_constant<int32_t, kFour>{})
                                      : rows(std::integral_constant<int32_t, kThree>{});
}

// ---- 8-bit channels through one table of (brightest, channel) -------------------------------------
//
// k = 255 - max(B, G, R), and each of c, m, y minus k is the brightest channel less its own: so an
// output channel depends on the pixel's brightest channel and its own value alone. 256 x 256
// bytes, row `max` holding the outputs of channels 0..max; built per call through the conversions.
using ByBrightest8 = std::array<uint8_t, 256 * 256>;

void BuildByBrightest8(const int32_t* table, ByBrightest8& out)
{
    for (int32_t max = 0; max < 256; ++max)
        for (int32_t x = 0; x <= max; ++x) {
            uint8_t p[3] = {uint8_t(x), uint8_t(max), uint8_t(max)};   // blue x below green = red = max
            KLevelPixel8<3>(p, p, table);
            out[size_t(max) * 256 + size_t(x)] = p[0];
        }
}

// ---- the 14-bit form through factors of the brightest word ----------------------------------------

// One word w <= M of a pixel whose brightest word is M (0..16383), by the factors of M.
inline int32_t KLevelWord(int32_t w, const WordFactors& f, int32_t max)
{
    const int32_t c = RescaleWord(uint32_t(max - w) * f.scale, f);
    return std::clamp(f.curve[0] - ((c * f.factor) >> 8), MinIndex16, MaxIndex16);
}

template <int32_t kStep>
inline void KLevelWordPixelOf(const uint8_t* in, uint8_t* to, const WordFactors* factors, const int32_t* table)
{
    const int32_t b = px::LoadWord(in), g = px::LoadWord(in + 2), r = px::LoadWord(in + 4);
    // The words' bits together: above 16383 when one is negative or past the form.
    if ((uint32_t(b) | uint32_t(g) | uint32_t(r)) > uint32_t(MaxValue14)) return KLevelPixel16<kStep>(in, to, table);
    // The brightest by selects: which word is largest is noise to a branch predictor.
    const int32_t bg = b > g ? b : g, max = bg > r ? bg : r;
    const WordFactors& f = factors[max];
    if constexpr (kStep == 8) std::memcpy(to + 6, in + 6, 2);
    px::StoreWord(to, KLevelWord(b, f, max));
    px::StoreWord(to + 2, KLevelWord(g, f, max));
    px::StoreWord(to + 4, KLevelWord(r, f, max));
}

using RowsKernel = bool (*)(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                            ProgressCallback progress);

}  // namespace

std::unique_ptr<WordFactors[]> NewWordFactors(const int32_t* table)
{
    auto factors = NewArray<WordFactors>(size_t(MaxValue14) + 1);
    if (!factors) return frame::Fail<std::unique_ptr<WordFactors[]>>(Err::OutOfMemory);
    uint8_t black[6] = {};
    KLevelPixel16<6>(black, black, table);
    const auto word = int16_t(px::LoadWord(black));
    factors[0] = {0, 0, 0, 0, {word, word, word, word}};
    for (int32_t max = 1; max <= MaxValue14; ++max) {
        int32_t scale = 16384;   // 16384 >> floor(log2 max)
        for (int32_t m = max; m > 1; m >>= 1) scale >>= 1;
        const uint64_t divisor = uint64_t(max) * uint64_t(scale);   // 16384..32767
        const uint64_t rescale = ((uint64_t(MaxValue14) << 32) + divisor - 1) / divisor;
        const int32_t curve = table[max + 32768];
        const auto t = int16_t(curve);
        factors[max] = {uint16_t(rescale >> 16), uint16_t(rescale & 0xFFFF), uint16_t(scale),
                        int16_t((curve * 256) / MaxValue14), {t, t, t, t}};
    }
    return factors;
}

void KLevelWordPixel48(const uint8_t* in, uint8_t* to, const WordFactors* factors, const int32_t* table)
{
    KLevelWordPixelOf<6>(in, to, factors, table);
}
void KLevelWordPixel64(const uint8_t* in, uint8_t* to, const WordFactors* factors, const int32_t* table)
{
    KLevelWordPixelOf<8>(in, to, factors, table);
}

bool ControlKLevelRgbPortable(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                              ProgressCallback progress)
{
    return KLevelRows<3, 4>(src, work, out, progress, [table](auto step, const uint8_t* in, uint8_t* to) {
        KLevelPixel8<decltype(step)::value>(in, to, table);
    });
}
bool ControlKLevelWidePortable(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                               ProgressCallback progress)
{
    return KLevelRows<6, 8>(src, work, out, progress, [table](auto step, const uint8_t* in, uint8_t* to) {
        KLevelPixel16<decltype(step)::value>(in, to, table);
    });
}

bool ControlKLevelRgb(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                      ProgressCallback progress)
{
    const auto byMax = NewObject<ByBrightest8>();
    if (!byMax) return frame::Fail<bool>(Err::OutOfMemory);
    BuildByBrightest8(table, *byMax);
    const uint8_t* const rows = byMax->data();
    return KLevelRows<3, 4>(src, work, out, progress, [rows](auto step, const uint8_t* in, uint8_t* to) {
        const uint8_t* row = rows + size_t(std::max({in[0], in[1], in[2]})) * 256;
        if constexpr (step == 4) to[3] = in[3];
        to[0] = row[in[0]], to[1] = row[in[1]], to[2] = row[in[2]];
    });
}

bool ControlKLevelWide(const DibInfo& src, const RECT& work, const DibInfo& out, const int32_t* table,
                       ProgressCallback progress)
{
    const auto factors = NewWordFactors(table);
    if (!factors) return false;
    const WordFactors* const f = factors.get();
    return KLevelRows<6, 8>(src, work, out, progress, [f, table](auto step, const uint8_t* in, uint8_t* to) {
        KLevelWordPixelOf<decltype(step)::value>(in, to, f, table);
    });
}

namespace {

using CopyKernel = void (*)(const DibInfo& src, const DibInfo& dst, const RECT& rect);
constexpr KernelByBits<CopyKernel> kCopyTo24[] = {
    {1, CopyRect1To24}, {4, CopyRect4To24}, {8, CopyRect8To24}, {16, CopyRect555To24},
};

// The identity over the table's range, overwritten by the tone curve from two points on. Null
// with -1 when the table or the curve's working arrays cannot be made.
std::unique_ptr<int32_t[]> BuildKLevelTable(bool wide, const ToneCurvePoint* points, int32_t count)
{
    const int32_t size = wide ? TableSize16 : TableSize8, lo = wide ? MinIndex16 : MinIndex8;
    auto table = NewArray<int32_t>(size_t(size));
    if (!table) return frame::Fail<std::unique_ptr<int32_t[]>>(Err::OutOfMemory);
    for (int32_t v = 0; v < size; ++v) table[v] = lo + v;
    if (count >= 2 && (wide ? BuildToneCurve16 : BuildToneCurve8)(points, count, table.get()) != 0)
        return frame::Fail<std::unique_ptr<int32_t[]>>(Err::OutOfMemory);
    return table;
}

}  // namespace

HGLOBAL ControlKLevelDib(const void* dib, const ToneCurvePoint* points, int32_t count, const RECT& work,
                         ProgressCallback progress)
{
    if (!ProbeSource(dib)) return nullptr;
    if (work.left > work.right || work.top > work.bottom) return frame::Fail<HGLOBAL>(Err::BadArgument);
    DibInfo src;
    GetDibInfo(dib, &src);
    if (LoadHeader(dib).biCompression != BI_RGB) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    const bool wide = UsesWideTables(src.bitCount);
    if (count < 0 || (count > 0 && (uint64_t(count) * sizeof(ToneCurvePoint) > SIZE_MAX ||
                                    !frame::CanRead(points, size_t(count) * sizeof(ToneCurvePoint)))))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (count >= 2 && !CheckToneCurvePoints(points, count, wide)) return nullptr;
    // Sources below 24 bits are widened into the output and rewritten there; deeper ones are read
    // once, each pixel converted on its way to the output.
    const CopyKernel widen = KernelFor(kCopyTo24, src.bitCount);
    const bool direct = src.bitCount == 24 || src.bitCount == 32 || wide;
    if ((widen == nullptr && !direct) || src.bits == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    OutputDib out;
    if (!out.Make(RectWidth(work), RectHeight(work), EffectBitCount(src.bitCount)))
        return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    if (count == 0) {
        (direct ? CopyRectSameDepth : widen)(src, out.info(), work);
        return out.Release();
    }
    const auto table = BuildKLevelTable(wide, points, count);
    if (!table) return nullptr;
    const RECT whole{0, 0, out.info().width - 1, out.info().height - 1};
    if (!direct) widen(src, out.info(), work);
    const DibInfo& from = direct ? src : out.info();
    const RECT& part = direct ? work : whole;
#if defined(__SSE2__)
    const RowsKernel wideKernel = ControlKLevelWideSse2;
#else
    const RowsKernel wideKernel = ControlKLevelWide;
#endif
    const bool done = (wide ? wideKernel : ControlKLevelRgb)(from, part, out.info(), table.get(), progress);
    return done ? out.Release() : nullptr;
}

}  // namespace wx::effects
