// brightness_contrast.cpp: brightness and contrast through one lookup table per call, whose mean
// level comes from a luminance histogram of the whole source image.
#include "effects/tone/brightness_contrast.h"

#include <algorithm>
#include <cstring>

#include "effects/effect_frame.h"
#include "effects/tone/colour_rows.h"
#include "frame/alloc.h"
#include "frame/int_math.h"

namespace wx::effects {

namespace {

// Each pixel of the whole image adds its weight to the bin of its luminance (the 14-bit form's
// bins offset by 32768): the alpha byte of 32-bit pixels, the alpha word of 64-bit pixels held to
// 0..16383 (a word read below 0 would weigh negatively), 1 for the forms without alpha.
template <class Reader>
void LuminanceHistogramRows(const DibInfo& src, uint64_t* histogram)
{
    const Reader reader(src);
    constexpr int32_t kBin0 = Reader::kWide ? 32768 : 0;
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* row = RowPtr(src, y);
        for (int32_t x = 0; x < src.width; ++x) {
            int32_t v[Reader::kChannels];
            reader.Read(row, x * Reader::kOffsetScale, v);
            uint64_t weight = 1;
            if constexpr (Reader::kChannels == 4)
                weight = uint64_t(Reader::kWide ? std::clamp(v[3], MinValue14, MaxValue14) : v[3]);
            histogram[Luminance(v[0], v[1], v[2]) + kBin0] += weight;
        }
    }
}

constexpr KernelByBits<LuminanceHistogramRoutine> kHistograms[] = {
    {1, LuminanceHistogramRows<px::Colour1Reader>}, {4, LuminanceHistogramRows<px::Colour4Reader>},
    {8, LuminanceHistogramRows<px::Indexed8Reader>}, {16, LuminanceHistogramRows<px::Rgb555Reader>},
    {24, LuminanceHistogramRows<px::BytesReader<3>>}, {32, LuminanceHistogramRows<px::BytesReader<4>>},
    {48, LuminanceHistogramRows<px::WordsReader<3>>}, {64, LuminanceHistogramRows<px::WordsReader<4>>},
};

// The weighted mean of the shifted levels, (sum H[k] P[k]) / (sum H[k]) + 0.5 truncated toward
// zero; `empty` when nothing weighs (an empty or wholly transparent image). Each bin, below 2^53,
// is exact as a double.
int32_t MeanLevel(const uint64_t* histogram, const int32_t* levels, int32_t entries, int32_t empty)
{
    double weighted = 0.0, total = 0.0;
    for (int32_t k = 0; k < entries; ++k) {
        const auto bin = double(histogram[k]);
        weighted += bin * levels[k];
        total += bin;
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
    auto histogram = NewArray<uint64_t>(size_t(entries));
    if (!levels || !contrastTable || !histogram) return nullptr;
#if defined(__SSE2__)
    const bool counted = LuminanceHistogramSse2(src, histogram.get()) || LuminanceHistogramPortable(src, histogram.get());
#else
    const bool counted = LuminanceHistogramPortable(src, histogram.get());
#endif
    if (!counted) return nullptr;
    for (int32_t i = 0; i < entries; ++i) levels[i] = contrastTable[i] = i - offset;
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

bool LuminanceHistogramPortable(const DibInfo& src, uint64_t* histogram)
{
    return RunLuminanceHistogram(kHistograms, src, histogram);
}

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

// The same rows for 24 to 64 bits, where source and output pixels have one form: each row of the
// rectangle is a run of samples (bytes or words), each looked up but every fourth (alpha), which
// is copied. A 24- or 48-bit row is then one plain lookup per sample. The rows go in memory order
// (bottom row first), which the prefetcher follows best; progress still counts rows done, 1 to
// the height, and a cancelled output is freed whole.
template <bool kWide, int kChannels>
bool BrightnessContrastSampleRows(const DibInfo& src, int32_t brightness, int32_t contrast, const RECT& work,
                                  const DibInfo& out, ProgressCallback progress)
{
    const auto table = kWide ? BuildBrightnessContrastTable16(src, brightness, contrast)
                             : BuildBrightnessContrastTable8(src, brightness, contrast);
    if (!table) return frame::Fail<bool>(Err::OutOfMemory);
    const int32_t* lookup = table.get() + (kWide ? 32768 : 0);
    constexpr int32_t kSampleBytes = kWide ? 2 : 1, kPixelBytes = kSampleBytes * kChannels;
    const size_t samples = size_t(out.width) * kChannels;
    for (int32_t done = 0; done < out.height; ++done) {
        const int32_t i = out.height - 1 - done;
        const uint8_t* in = RowPtr(src, work.top + i) + size_t(work.left) * kPixelBytes;
        uint8_t* to = RowPtr(out, i);
        // The table's address goes into the step by value: a byte store through a captured
        // reference could alias it, and the compiler would reload it after every sample.
        for (size_t k = 0; k < samples; k += kChannels)
            px::ForChannels<kChannels>([&, lookup](int c) {
                const size_t at = (k + size_t(c)) * kSampleBytes;
                if constexpr (kWide) {
                    int16_t word;   // one 16-bit load and store a word
                    std::memcpy(&word, in + at, 2);
                    const auto result = uint16_t(c == 3 ? word : lookup[word]);
                    std::memcpy(to + at, &result, 2);
                } else {
                    to[at] = c == 3 ? in[at] : uint8_t(lookup[in[at]]);
                }
            });
        if (!ReportRow(progress, done, out.height)) return false;
    }
    return true;
}

}  // namespace

bool BrightnessContrastSubByte(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return s.bitCount == 1 ? BrightnessContrastRows<px::Colour1Reader>(s, b, c, w, o, p)
                           : BrightnessContrastRows<px::Colour4Reader>(s, b, c, w, o, p);
}
bool BrightnessContrast8(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastRows<px::Indexed8Reader>(s, b, c, w, o, p); }
bool BrightnessContrast555(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastRows<px::Rgb555Reader>(s, b, c, w, o, p); }
bool BrightnessContrast24(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastSampleRows<false, 3>(s, b, c, w, o, p); }
bool BrightnessContrast32(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastSampleRows<false, 4>(s, b, c, w, o, p); }
bool BrightnessContrast48(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastSampleRows<true, 3>(s, b, c, w, o, p); }
bool BrightnessContrast64(const DibInfo& s, int32_t b, int32_t c, const RECT& w, const DibInfo& o, ProgressCallback p) { return BrightnessContrastSampleRows<true, 4>(s, b, c, w, o, p); }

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
