// gamma.cpp: gamma tables for 8-bit channels and the 14-bit form, and the workers that apply them.
#include "effects/tone/gamma.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "effects/tone/channel_tables.h"
#include "frame/alloc.h"

namespace wx::effects {

namespace {

// v truncated toward zero and held to lo..hi; NaN and infinities included, so no conversion of an
// out-of-range double is undefined (a negative gamma makes pow(0, e) infinite).
int32_t TruncateClamped(double v, int32_t lo, int32_t hi)
{
    if (!(v > lo)) return lo;
    if (v >= hi) return hi;
    return int32_t(v);
}

// 256 entries: T[i] = pow(i / 255, 1 / gamma) x 255 + 0.5, truncated and clamped, with 0 and 255
// fixed; gamma 1 the identity, gamma 0 all zero.
std::unique_ptr<int32_t[]> BuildGammaTable8(double gamma)
{
    auto table = NewArray<int32_t>(TableSize8);
    if (!table || gamma == 0.0) return table;
    if (gamma == 1.0) {
        for (int32_t i = 0; i < TableSize8; ++i) table[i] = i;
        return table;
    }
    const double e = 1.0 / gamma;
    for (int32_t i = 0; i < TableSize8; ++i)
        table[i] = TruncateClamped(std::pow(i / 255.0, e) * 255.0 + 0.5, MinIndex8, MaxIndex8);
    table[0] = 0, table[255] = 255;
    return table;
}

// 65536 entries over the words, entry v + 32768: lo..hi mapped onto itself by the power, words
// below lo to lo, with lo and hi fixed; gamma 1 the identity, gamma 0 all zero.
std::unique_ptr<int32_t[]> BuildGammaTable16(double gamma, WordRange range)
{
    auto table = NewArray<int32_t>(TableSize16);
    if (!table || gamma == 0.0) return table;
    if (gamma == 1.0) {
        for (int32_t v = MinIndex16; v <= MaxIndex16; ++v) table[v + 32768] = v;
        return table;
    }
    const double e = 1.0 / gamma;
    const double r = double(range.hi) - range.lo;
    for (int32_t v = MinIndex16; v <= MaxIndex16; ++v) {
        const double x = (double(v) - range.lo) / r;
        table[v + 32768] = x < 0 ? range.lo : TruncateClamped(std::pow(x, e) * r + range.lo + 0.5, MinIndex16, MaxIndex16);
    }
    table[range.lo + 32768] = range.lo, table[range.hi + 32768] = range.hi;
    return table;
}

// The blue, green and red tables (one shared unless per channel) for the DIB's bit count; false
// with -1 when one cannot be made. A compressed DIB is refused first (-7): the 14-bit-form table
// scans the pixels.
struct GammaTables {
    std::unique_ptr<int32_t[]> owned[3];
    ChannelTables tables;
};
bool BuildGammaTables(const DibInfo& dib, const Gammas& gammas, GammaTables* out)
{
    if (dib.compression != BI_RGB) return frame::Fail<bool>(Err::UnsupportedFormat);
    const bool wide = UsesWideTables(dib.bitCount) && dib.bits != nullptr;
#if defined(__SSE2__)
    const WordRange range = wide ? ScanWordRangeSse2(dib) : WordRange{};
#else
    const WordRange range = wide ? ScanWordRangePortable(dib) : WordRange{};
#endif
    const double values[3] = {gammas.blue, gammas.green, gammas.red};
    const int tables = gammas.perChannel ? 3 : 1;
    for (int c = 0; c < tables; ++c) {
        out->owned[c] = wide ? BuildGammaTable16(values[c], range) : BuildGammaTable8(values[c]);
        if (!out->owned[c]) return frame::Fail<bool>(Err::OutOfMemory);
    }
    const int32_t* first = out->owned[0].get();
    out->tables = gammas.perChannel ? ChannelTables{first, out->owned[1].get(), out->owned[2].get()}
                                    : ChannelTables{first, first, first};
    return true;
}

}  // namespace

WordRange ScanWordRangePortable(const DibInfo& dib)
{
    WordRange range{MinValue14, MaxValue14};
    const int32_t step = dib.bytesPerPixel;
    for (int32_t y = 0; y < dib.height; ++y) {
        const uint8_t* p = RowPtr(dib, y);
        for (int32_t x = 0; x < dib.width; ++x, p += step)
            for (int c = 0; c < 3; ++c) {
                const int32_t w = px::LoadWord(p + 2 * c);
                range.lo = std::min(range.lo, w), range.hi = std::max(range.hi, w);
            }
    }
    return range;
}

HGLOBAL GammaCorrectDib(const void* dib, const Gammas& gammas, const RECT& work, ProgressCallback progress)
{
    if (!frame::ProbeDib(dib)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    DibInfo src;
    GetDibInfo(dib, &src);
    GammaTables tables;
    if (!BuildGammaTables(src, gammas, &tables)) return nullptr;
    return ApplyChannelTables(src, tables.tables, work, progress);
}

bool GammaCorrectDirectDib(void* dib, const Gammas& gammas)
{
    if (!frame::ProbeDib(dib)) return frame::Fail<bool>(Err::BadArgument);
    DibInfo info;
    GetDibInfo(dib, &info);
    GammaTables tables;
    if (!BuildGammaTables(info, gammas, &tables)) return false;
    return ApplyChannelTablesInPlace(info, tables.tables);
}

}  // namespace wx::effects
