// brightness_contrast.cpp: brightness and contrast through one lookup table per call, whose mean
// level comes from a luminance histogram of the whole source image.
#include "effects/tone/brightness_contrast.h"

#include <algorithm>

#include "effects/effect_frame.h"
#include "effects/tone/colour_rows.h"
#include "frame/alloc.h"
#include "frame/int_math.h"

namespace wx::effects {

namespace {

// Luminance (306 R + 601 G + 117 B) >> 10 of blue, green, red: 0..255 for 8-bit channels,
// -32768..32767 for the signed words of the 14-bit form.
constexpr int32_t Luminance(const int32_t* v) { return (306 * v[2] + 601 * v[1] + 117 * v[0]) >> 10; }

// Each pixel of the whole image adds its weight to the bin of its luminance (the 14-bit form's
// bins offset by 32768): the alpha byte of 32-bit pixels, the alpha word of 64-bit pixels held to
// 0..16383 (a word read below 0 would weigh negatively), 1 for the forms without alpha.
template <class Reader>
void LuminanceHistogram(const DibInfo& src, double* histogram)
{
    const Reader reader(src);
    constexpr int32_t kBin0 = Reader::kWide ? 32768 : 0;
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* row = RowPtr(src, y);
        for (int32_t x = 0; x < src.width; ++x) {
            int32_t v[Reader::kChannels];
            reader.Read(row, x * Reader::kOffsetScale, v);
            double weight = 1.0;
            if constexpr (Reader::kChannels == 4)
                weight = Reader::kWide ? std::clamp(v[3], MinValue14, MaxValue14) : v[3];
            histogram[Luminance(v) + kBin0] += weight;
        }
    }
}

using HistogramRoutine = void (*)(const DibInfo& src, double* histogram);

constexpr KernelByBits<HistogramRoutine> kHistograms[] = {
    {1, LuminanceHistogram<px::Colour1Reader>}, {4, LuminanceHistogram<px::Colour4Reader>},
    {8, LuminanceHistogram<px::Indexed8Reader>}, {16, LuminanceHistogram<px::Rgb555Reader>},
    {24, LuminanceHistogram<px::BytesReader<3>>}, {32, LuminanceHistogram<px::BytesReader<4>>},
    {48, LuminanceHistogram<px::WordsReader<3>>}, {64, LuminanceHistogram<px::WordsReader<4>>},
};

// The weighted mean of the shifted levels, (sum H[k] P[k]) / (sum H[k]) + 0.5 truncated toward
// zero; `empty` when nothing weighs (an empty or wholly transparent image).
int32_t MeanLevel(const double* histogram, const int32_t* levels, int32_t entries, int32_t empty)
{
    double weighted = 0.0, total = 0.0;
    for (int32_t k = 0; k < entries; ++k) {
        weighted += histogram[k] * levels[k];
        total += histogram[k];
    }
    if (total == 0.0) return empty;
    return int32_t(weighted / total + 0.5);
}

// Contrast on a scale of 1024 (100 percent), in 64 bits: no contrast overflows it.
constexpr int64_t ContrastScale(int32_t contrast) { return PercentOf(contrast, 1024); }

// P (identity, then brightness-shifted), Q (identity, then the contrast curve) and the histogram,
// or null when the bit count has no histogram or an allocation fails; P comes back composed.
std::unique_ptr<int32_t[]> BuildTable(const DibInfo& src, int32_t brightness, int32_t contrast, bool wide)
{
    const int32_t entries = wide ? TableSize16 : TableSize8;
    const int32_t offset = wide ? 32768 : 0;   // entry i holds the level i - offset
    auto levels = NewArray<int32_t>(size_t(entries));
    auto contrastTable = NewArray<int32_t>(size_t(entries));
    auto histogram = NewArray<double>(size_t(entries));
    const HistogramRoutine routine = KernelFor(kHistograms, src.bitCount);
    if (!levels || !contrastTable || !histogram || routine == nullptr) return nullptr;
    for (int32_t i = 0; i < entries; ++i) levels[i] = contrastTable[i] = i - offset;
    routine(src, histogram.get());
    // Brightness in 8-bit levels; x 64 in the 14-bit form, MulDiv(16384, brightness, 256).
    const int64_t shift = wide ? MulDiv64(MaxValue14 + 1, brightness, MaxValue8 + 1) : brightness;
    const int32_t low = wide ? MinIndex16 : MinValue8, high = wide ? MaxIndex16 : MaxValue8;
    for (int32_t i = 0; i < entries; ++i) levels[i] = int32_t(std::clamp<int64_t>(levels[i] + shift, low, high));
    const int32_t mean = MeanLevel(histogram.get(), levels.get(), entries, wide ? MaxValue14 / 2 : TableSize8 / 2);
    if (wide)
        BuildContrastTable16(contrastTable.get(), contrast, mean);
    else
        BuildContrastTable8(contrastTable.get(), contrast, mean);
    for (int32_t i = 0; i < entries; ++i) levels[i] = contrastTable[levels[i] + offset];
    return levels;
}

}  // namespace

void BuildContrastTable8(int32_t* table, int32_t contrast, int32_t mean)
{
    const int64_t c = ContrastScale(contrast), m = mean;
    if (c > 0) {
        // The levels lo..hi are stretched over 0..255; from c = 1024 on they meet and the table
        // thresholds at hi (m at 1024, lower above it).
        const int64_t lo = (c * m) >> 10, hi = ((int64_t(MaxValue8) << 10) - (MaxValue8 - m) * c) >> 10;
        for (int32_t i = 0; i < TableSize8; ++i)
            table[i] = lo < hi ? Clamp8(MulDiv64(MaxValue8, i - lo, hi - lo)) : (i < hi ? MinValue8 : MaxValue8);
    } else if (c < 0) {
        // 0..255 compressed into lo..hi around m; every entry m at -1024, a falling table below.
        const int64_t lo = (-c * m) >> 10, hi = ((int64_t(MaxValue8) << 10) + (MaxValue8 - m) * c) >> 10;
        for (int32_t i = 0; i < TableSize8; ++i) table[i] = Clamp8(MulDiv64(hi - lo, i, MaxValue8) + lo);
    }
}

void BuildContrastTable16(int32_t* table, int32_t contrast, int32_t mean)
{
    const int64_t c = ContrastScale(contrast), m = mean;
    const auto clamp16 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, MinIndex16, MaxIndex16)); };
    for (int32_t i = 0; i < TableSize16; ++i) {
        const int64_t v = int64_t(i) - 32768;
        if (c < 0)
            table[i] = clamp16(MulDiv64(c + 1024, v - m, 1024) + m);   // toward m by (1024 + c) / 1024
        else if (c > 0 && c < 1024)
            table[i] = clamp16(MulDiv64(1024, v - m, 1024 - c) + m);   // away from m by 1024 / (1024 - c)
        else if (c >= 1024)
            table[i] = v < m ? MinValue14 : MaxValue14;                // a threshold at the mean
    }
}

std::unique_ptr<int32_t[]> BuildBrightnessContrastTable8(const DibInfo& src, int32_t brightness, int32_t contrast)
{
    return BuildTable(src, brightness, contrast, false);
}

std::unique_ptr<int32_t[]> BuildBrightnessContrastTable16(const DibInfo& src, int32_t brightness, int32_t contrast)
{
    return BuildTable(src, brightness, contrast, true);
}

namespace {

// Blue, green and red each looked up: 8-bit channels at their value, 14-bit-form words at
// word + 32768; alpha copied.
template <class Reader>
bool BrightnessContrastRows(const DibInfo& src, int32_t brightness, int32_t contrast, const RECT& work,
                            const DibInfo& out, ProgressCallback progress)
{
    const auto table = Reader::kWide ? BuildBrightnessContrastTable16(src, brightness, contrast)
                                     : BuildBrightnessContrastTable8(src, brightness, contrast);
    if (!table) return frame::Fail<bool>(Err::OutOfMemory);
    const int32_t* lookup = table.get() + (Reader::kWide ? 32768 : 0);
    return MapColourRows<Reader>(src, work, out, progress, [lookup](int32_t* v) {
        px::ForChannels<3>([&](int c) { v[c] = lookup[v[c]]; });
    });
}

}  // namespace

bool BrightnessContrastSubByte(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return s.bitCount == 1 ? BrightnessContrastRows<px::Colour1Reader>(s, b, c, w, o, p)
                           : BrightnessContrastRows<px::Colour4Reader>(s, b, c, w, o, p);
}
bool BrightnessContrast8(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastRows<px::Indexed8Reader>(s, b, c, w, o, p); }
bool BrightnessContrast555(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastRows<px::Rgb555Reader>(s, b, c, w, o, p); }
bool BrightnessContrast24(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastRows<px::BytesReader<3>>(s, b, c, w, o, p); }
bool BrightnessContrast32(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastRows<px::BytesReader<4>>(s, b, c, w, o, p); }
bool BrightnessContrast48(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastRows<px::WordsReader<3>>(s, b, c, w, o, p); }
bool BrightnessContrast64(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastRows<px::WordsReader<4>>(s, b, c, w, o, p); }

namespace {

constexpr KernelByBits<BrightnessContrastKernel> kKernels[] = {
    {1, BrightnessContrastSubByte}, {4, BrightnessContrastSubByte}, {8, BrightnessContrast8},
    {16, BrightnessContrast555},    {24, BrightnessContrast24},     {32, BrightnessContrast32},
    {48, BrightnessContrast48},     {64, BrightnessContrast64},
};

}  // namespace

HGLOBAL BrightnessContrastDib(const void* dib, int32_t brightness, int32_t contrast, const RECT& work,
                              ProgressCallback progress)
{
    return RunEffectWorker(dib, work, kKernels,
                           [&](BrightnessContrastKernel kernel, const DibInfo& src, const RECT& cut, const DibInfo& out) {
                               return kernel(src, brightness, contrast, cut, out, progress);
                           });
}

}  // namespace wx::effects
