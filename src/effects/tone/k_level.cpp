// k_level.cpp: the K level: RGB to CMYK and back in 8-bit channels and the 14-bit form, with the
// black mapped through a tone table on the way.
#include "effects/tone/k_level.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dib/copy_rect.h"
#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "effects/tone/channel_tables.h"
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

// One pixel of each form in place, as the conversions give it: k' = full - T[full - k]. The alpha
// of 32- and 64-bit pixels stays.
inline void KLevelPixel8(uint8_t* p, const int32_t* table)
{
    const Cmyk q = RgbToCmyk8(p[0], p[1], p[2]);
    CmykToRgb8(q, 255 - table[255 - q.k], p);
}
inline void KLevelPixel16(uint8_t* p, const int32_t* table)
{
    const Cmyk q = RgbToCmyk16(px::LoadWord(p), px::LoadWord(p + 2), px::LoadWord(p + 4));
    CmykToRgb16(q, MaxValue14 - table[MaxValue14 - q.k + 32768], p);
}

// In place on the output, every row from the top, progress after each; false with -5 on cancel.
template <class Pixel>
bool RewriteOutputRows(const DibInfo& out, ProgressCallback progress, Pixel pixel)
{
    const int32_t step = out.bytesPerPixel;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        uint8_t* p = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, p += step) pixel(p);
    });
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
            KLevelPixel8(p, table);
            out[size_t(max) * 256 + size_t(x)] = p[0];
        }
}

// ---- the 14-bit form through factors of the brightest word ----------------------------------------
//
// For words in 0..16383 the brightest word is max = 16383 - k, the rescale divides by it and the
// way back takes k' = 16383 - T[max + 32768] and its Q8 factor: all three depend on max alone and
// are made per call for max 1..16383. The quotient n / max, n = (max - w) x 16383 <= 16383 max, is
// (n x r) >> 42 with r = floor(2^42 / max) + 1: r max - 2^42 lies in 1..max, so the product is n / max
// raised by less than n / 2^42 < 1 / max, which cannot reach the next integer; it stays below 2^56.
// Pixels with a word outside 0..16383, or black (max 0), take the conversions.
constexpr int kRescaleShift = 42;
struct ByBrightest16 {
    uint64_t reciprocal;   // floor(2^42 / max) + 1
    int32_t black;         // k' = 16383 - T[max + 32768]
    int32_t factor;        // ((16383 - k') << 8) / 16383, Q8
};

void BuildByBrightest16(const int32_t* table, ByBrightest16* out)
{
    for (int64_t max = 1; max <= MaxValue14; ++max) {
        const int64_t black = MaxValue14 - table[max + 32768];
        out[max] = {(uint64_t(1) << kRescaleShift) / uint64_t(max) + 1, int32_t(black),
                    int32_t(((MaxValue14 - black) * 256) / MaxValue14)};
    }
}

// One word w <= max of a pixel whose brightest word is max (1..16383): c = ((max - w) x 16383) / max,
// then 16383 - ((c x factor) >> 8) - k', which lies in -16384..49151 before the clamp.
inline int32_t KLevelWord(int32_t w, const ByBrightest16& f, int32_t max)
{
    const auto c = int32_t((uint64_t(uint32_t(max - w) * uint32_t(MaxValue14)) * f.reciprocal) >> kRescaleShift);
    return std::clamp(MaxValue14 - ((c * f.factor) >> 8) - f.black, MinIndex16, MaxIndex16);
}

}  // namespace

bool ControlKLevelRgbPortable(const DibInfo& out, const int32_t* table, ProgressCallback progress)
{
    return RewriteOutputRows(out, progress, [table](uint8_t* p) { KLevelPixel8(p, table); });
}
bool ControlKLevelWidePortable(const DibInfo& out, const int32_t* table, ProgressCallback progress)
{
    return RewriteOutputRows(out, progress, [table](uint8_t* p) { KLevelPixel16(p, table); });
}

bool ControlKLevelRgb(const DibInfo& out, const int32_t* table, ProgressCallback progress)
{
    const auto byMax = NewObject<ByBrightest8>();
    if (!byMax) return frame::Fail<bool>(Err::OutOfMemory);
    BuildByBrightest8(table, *byMax);
    const uint8_t* const rows = byMax->data();
    return RewriteOutputRows(out, progress, [rows](uint8_t* p) {
        const uint8_t* row = rows + size_t(std::max({p[0], p[1], p[2]})) * 256;
        p[0] = row[p[0]], p[1] = row[p[1]], p[2] = row[p[2]];
    });
}

bool ControlKLevelWide(const DibInfo& out, const int32_t* table, ProgressCallback progress)
{
    const auto byMax = NewArray<ByBrightest16>(size_t(MaxValue14) + 1);
    if (!byMax) return frame::Fail<bool>(Err::OutOfMemory);
    BuildByBrightest16(table, byMax.get());
    const ByBrightest16* const factors = byMax.get();
    return RewriteOutputRows(out, progress, [factors, table](uint8_t* p) {
        const int32_t b = px::LoadWord(p), g = px::LoadWord(p + 2), r = px::LoadWord(p + 4);
        // The words' bits together: above 16383 when one is negative or past the form, 0 for black.
        const uint32_t bits = uint32_t(b) | uint32_t(g) | uint32_t(r);
        if (bits - 1 >= uint32_t(MaxValue14)) return KLevelPixel16(p, table);
        // The brightest by selects: which word is largest is noise to a branch predictor.
        const int32_t bg = b > g ? b : g, max = bg > r ? bg : r;
        const ByBrightest16& f = factors[max];
        px::StoreWord(p, KLevelWord(b, f, max));
        px::StoreWord(p + 2, KLevelWord(g, f, max));
        px::StoreWord(p + 4, KLevelWord(r, f, max));
    });
}

namespace {

using CopyKernel = void (*)(const DibInfo& src, const DibInfo& dst, const RECT& rect);
constexpr KernelByBits<CopyKernel> kCopyToOutput[] = {
    {1, CopyRect1To24},      {4, CopyRect4To24},      {8, CopyRect8To24},      {16, CopyRect555To24},
    {24, CopyRectSameDepth}, {32, CopyRectSameDepth}, {48, CopyRectSameDepth}, {64, CopyRectSameDepth},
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
    const CopyKernel copy = KernelFor(kCopyToOutput, src.bitCount);
    if (copy == nullptr || src.bits == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    OutputDib out;
    if (!out.Make(RectWidth(work), RectHeight(work), EffectBitCount(src.bitCount)))
        return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    copy(src, out.info(), work);
    if (count == 0) return out.Release();
    const auto table = BuildKLevelTable(wide, points, count);
    if (!table) return nullptr;
    const bool done = wide ? ControlKLevelWide(out.info(), table.get(), progress)
                           : ControlKLevelRgb(out.info(), table.get(), progress);
    return done ? out.Release() : nullptr;
}

}  // namespace wx::effects
