// histogram.cpp: counts of a whole DIB by level: luminance, blue, green, red and alpha.
#include "effects/tone/histogram.h"

#include <algorithm>

#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "effects/tone/channel_tables.h"
#include "frame/alloc.h"

namespace wx::effects {

namespace {

enum Table { kLuminance, kBlue, kGreen, kRed, kAlpha, kTables };

using HistogramKernel = void (*)(const DibInfo& src, double* const (&bins)[kTables]);

// Every pixel of every row: luminance (306 R + 601 G + 117 B) >> 10 (arithmetic for words) and
// the three channels, each bin + its weight; words count at bin w + 32768. With alpha the weight
// is the alpha (a word held to 0..16383, so no weight is negative) and the alpha table counts
// pixels at their alpha's bin; without, the weight is 1 and the alpha table stays zero.
template <class Reader>
void HistogramRows(const DibInfo& src, double* const (&bins)[kTables])
{
    constexpr int32_t kOffset = Reader::kWide ? 32768 : 0;
    const Reader reader(src);
    double* const lum = bins[kLuminance] + kOffset;
    double* const blue = bins[kBlue] + kOffset;
    double* const green = bins[kGreen] + kOffset;
    double* const red = bins[kRed] + kOffset;
    double* const alpha = bins[kAlpha] + kOffset;
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* row = RowPtr(src, y);
        for (int32_t x = 0; x < src.width; ++x) {
            int32_t v[Reader::kChannels];
            reader.Read(row, x * Reader::kOffsetScale, v);
            double weight = 1.0;
            if constexpr (Reader::kChannels == 4) {
                weight = Reader::kWide ? double(std::clamp(v[3], MinValue14, MaxValue14)) : double(v[3]);
                alpha[v[3]] += 1.0;
            }
            lum[(306 * v[2] + 601 * v[1] + 117 * v[0]) >> 10] += weight;
            blue[v[0]] += weight, green[v[1]] += weight, red[v[2]] += weight;
        }
    }
}

void HistogramSubByte(const DibInfo& s, double* const (&b)[kTables])
{
    if (s.bitCount == 1) HistogramRows<px::Colour1Reader>(s, b);
    else HistogramRows<px::Colour4Reader>(s, b);
}
void Histogram8(const DibInfo& s, double* const (&b)[kTables]) { HistogramRows<px::Indexed8Reader>(s, b); }
void Histogram555(const DibInfo& s, double* const (&b)[kTables]) { HistogramRows<px::Rgb555Reader>(s, b); }
void Histogram24(const DibInfo& s, double* const (&b)[kTables]) { HistogramRows<px::BytesReader<3>>(s, b); }
void Histogram32(const DibInfo& s, double* const (&b)[kTables]) { HistogramRows<px::BytesReader<4>>(s, b); }
void Histogram48(const DibInfo& s, double* const (&b)[kTables]) { HistogramRows<px::WordsReader<3>>(s, b); }
void Histogram64(const DibInfo& s, double* const (&b)[kTables]) { HistogramRows<px::WordsReader<4>>(s, b); }

constexpr KernelByBits<HistogramKernel> kHistogram[] = {
    {1, HistogramSubByte}, {4, HistogramSubByte}, {8, Histogram8},   {16, Histogram555},
    {24, Histogram24},     {32, Histogram32},     {48, Histogram48}, {64, Histogram64},
};

}  // namespace

bool HistogramDib(const void* dib, HGLOBAL* const (&out)[5])
{
    for (HGLOBAL* handle : out)
        if (handle != nullptr) *handle = nullptr;
    if (!ProbeSource(dib)) return false;
    DibInfo src;
    GetDibInfo(dib, &src);
    if (src.compression != BI_RGB) return frame::Fail<bool>(Err::UnsupportedFormat);
    const size_t bins = size_t(ChannelTableSize(src.bitCount));
    GlobalBlock blocks[kTables];
    bool made = true;
    for (GlobalBlock& block : blocks) {   // all five attempted, as one allocation
        block.Reset(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bins * sizeof(double)));
        made = made && block;
    }
    if (!made) return frame::Fail<bool>(Err::OutOfMemory);
    const HistogramKernel kernel = KernelFor(kHistogram, src.bitCount);
    if (kernel == nullptr) return frame::Fail<bool>(Err::UnsupportedFormat);
    // Top-down rows (a negative height) are outside the model wherever pixels are read.
    if (src.bits == nullptr || src.height <= 0) return frame::Fail<bool>(Err::BadArgument);
    {
        const GlobalLockScope locks[kTables] = {GlobalLockScope(blocks[0].get()), GlobalLockScope(blocks[1].get()),
                                                GlobalLockScope(blocks[2].get()), GlobalLockScope(blocks[3].get()),
                                                GlobalLockScope(blocks[4].get())};
        double* tables[kTables];
        for (int t = 0; t < kTables; ++t) {
            tables[t] = static_cast<double*>(locks[t].get());
            if (tables[t] == nullptr) return frame::Fail<bool>(Err::OutOfMemory);
        }
        kernel(src, tables);
    }
    for (int t = 0; t < kTables; ++t)
        if (out[t] != nullptr) *out[t] = blocks[t].Release();
    return true;
}

}  // namespace wx::effects
