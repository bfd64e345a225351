// rotate_resample.cpp: the resampling kernels of the rotation: every output pixel sampled back from
// the source by nearest neighbour, bilinear weights or the four-tap CubicWeightTable.
//
// The walk: output row i starts at (startX + i sin, startY + i cos) and each next pixel adds cos
// to x and subtracts sin from y (Q14, added in unsigned arithmetic so that no sum is undefined).
// A sample (u, v) inside the image (0 <= u < W, 0 <= v < H) reads the pixel there; one outside
// reads the fill: white with alpha 0 (words 16383 in the 14-bit form), or the grey kernels'
// background index.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "dib/by_bits.h"
#include "dib/pixel_formats.h"
#include "effects/geometry/rotate.h"
#include "frame/int_math.h"
#include "frame/last_error.h"
#include "resample/weight_tables.h"

namespace wx::effects {
namespace {

// Pixel x of a 1-, 4- or 8-bit row through the colour table (one reader for all three).
struct IndexedReader : px::TableReader {
    static constexpr int kOffsetScale = 1;
    explicit IndexedReader(const DibInfo& src) : TableReader(src), info(src) {}
    void Read(const uint8_t* row, int32_t column, int32_t* out) const { Entry(PixelIndex(info, row, column), out); }
    DibInfo info;
};

// The bounds of the inside test; a top-down DIB (negative height) has no sample inside.
struct Bounds {
    explicit Bounds(const DibInfo& src)
        : width(uint32_t(std::max(src.width, 0))), height(uint32_t(std::max(src.height, 0)))
    {
    }
    bool Inside(int32_t u, int32_t v) const { return uint32_t(u) < width && uint32_t(v) < height; }
    uint32_t width, height;
};

// Samples of a colour source as blue, green, red and alpha (opacity): alpha 255 (16383) where the
// form has none.
template <class Reader>
struct ColourSamples {
    static constexpr int kChannels = 4;
    static constexpr bool kWide = Reader::kWide;
    static constexpr int32_t kFull = kWide ? MaxValue14 : MaxValue8;
    ColourSamples(const DibInfo& src, const RotateParams&) : reader(src), bounds(src), info(src) {}
    void Sample(int32_t u, int32_t v, int32_t* out) const
    {
        if (!bounds.Inside(u, v)) {
            out[0] = out[1] = out[2] = kFull, out[3] = 0;
            return;
        }
        reader.Read(RowPtr(info, v), u * Reader::kOffsetScale, out);
        if constexpr (Reader::kChannels == 3) out[3] = kFull;
    }
    // 32-bit output bytes, or 64-bit output words.
    static void Store(uint8_t* to, const int32_t* v)
    {
        if constexpr (kWide)
            for (int c = 0; c < 4; ++c) px::StoreWord(to + 2 * c, v[c]);
        else
            for (int c = 0; c < 4; ++c) to[c] = uint8_t(v[c]);
    }
    static constexpr int kOutBytes = kWide ? 8 : 4;
    // A filtered sum's value: 8-bit channels held to 0..255; 14-bit colours to the signed 16-bit
    // range, alpha to 0..16383.
    template <class Acc>
    static int32_t Limit(int c, Acc v)
    {
        if constexpr (!kWide) return int32_t(std::clamp<Acc>(v, MinValue8, MaxValue8));
        else if (c == 3) return int32_t(std::clamp<Acc>(v, MinValue14, MaxValue14));
        else return int32_t(std::clamp<Acc>(v, MinIndex16, MaxIndex16));
    }
    Reader reader;
    Bounds bounds;
    DibInfo info;
};

// Samples of 8-bit index values used as grey levels; outside, the background index.
struct GraySamples {
    static constexpr int kChannels = 1;
    static constexpr bool kWide = false;
    static constexpr int kOutBytes = 1;
    GraySamples(const DibInfo& src, const RotateParams& params)
        : bounds(src), info(src), fill(BackgroundIndex(src, params.background))
    {
    }
    void Sample(int32_t u, int32_t v, int32_t* out) const { out[0] = bounds.Inside(u, v) ? RowPtr(info, v)[u] : fill; }
    static void Store(uint8_t* to, const int32_t* v) { to[0] = uint8_t(v[0]); }
    template <class Acc>
    static int32_t Limit(int, Acc v) { return int32_t(std::clamp<Acc>(v, MinValue8, MaxValue8)); }
    // The first entry of the source's table whose blue x 65536 + green x 256 + red equals the
    // COLORREF; 0 when none does.
    static int32_t BackgroundIndex(const DibInfo& src, COLORREF background)
    {
        const uint32_t entries = TableEntries(src);
        for (uint32_t i = 0; i < entries; ++i) {
            const RGBQUAD& e = src.colourTable[i];
            if ((uint32_t(e.rgbBlue) << 16 | uint32_t(e.rgbGreen) << 8 | e.rgbRed) == background) return int32_t(i);
        }
        return 0;
    }
    Bounds bounds;
    DibInfo info;
    int32_t fill;
};

// The sample under the position.
struct Nearest {
    template <class Samples>
    static void Pixel(const Samples& samples, int32_t xQ14, int32_t yQ14, int32_t* v)
    {
        samples.Sample(xQ14 >> 14, yQ14 >> 14, v);
    }
};

// Four samples weighted (128 - fx)(128 - fy), fx(128 - fy), (128 - fx)fy, fx fy (summing to 16384),
// the sum shifted right by 14. Sums fit 32 bits: 16384 x 32768 at most.
struct Bilinear {
    template <class Samples>
    static void Pixel(const Samples& samples, int32_t xQ14, int32_t yQ14, int32_t* v)
    {
        constexpr int kC = Samples::kChannels;
        const int32_t sx = xQ14 >> 14, sy = yQ14 >> 14;
        const int32_t fx = (xQ14 & (kQ14 - 1)) >> 7, fy = (yQ14 & (kQ14 - 1)) >> 7;
        int32_t s00[kC], s10[kC], s01[kC], s11[kC];
        samples.Sample(sx, sy, s00);
        samples.Sample(sx + 1, sy, s10);
        samples.Sample(sx, sy + 1, s01);
        samples.Sample(sx + 1, sy + 1, s11);
        const int32_t w00 = (128 - fx) * (128 - fy), w10 = fx * (128 - fy), w01 = (128 - fx) * fy, w11 = fx * fy;
        for (int c = 0; c < kC; ++c)
            v[c] = Samples::Limit(c, (s00[c] * w00 + s10[c] * w10 + s01[c] * w01 + s11[c] * w11) >> 14);
    }
};

// Four rows of four samples: each row's column-tap sum (phase fx) times its row tap (phase fy),
// the four added and shifted right by 20. 64-bit sums for the 14-bit form.
struct FourTap {
    template <class Samples>
    static void Pixel(const Samples& samples, int32_t xQ14, int32_t yQ14, int32_t* v)
    {
        constexpr int kC = Samples::kChannels;
        using Acc = std::conditional_t<Samples::kWide, int64_t, int32_t>;
        const int32_t sx = xQ14 >> 14, sy = yQ14 >> 14;
        const int16_t* columnTaps = CubicWeightTable[(xQ14 & (kQ14 - 1)) >> 7];
        const int16_t* rowTaps = CubicWeightTable[(yQ14 & (kQ14 - 1)) >> 7];
        Acc sum[kC] = {};
        for (int r = 0; r < 4; ++r) {
            Acc rowSum[kC] = {};
            for (int k = 0; k < 4; ++k) {
                int32_t s[kC];
                samples.Sample(sx - 1 + k, sy - 1 + r, s);
                for (int c = 0; c < kC; ++c) rowSum[c] += Acc(columnTaps[k]) * s[c];
            }
            for (int c = 0; c < kC; ++c) sum[c] += rowSum[c] * rowTaps[r];
        }
        for (int c = 0; c < kC; ++c) v[c] = Samples::Limit(c, sum[c] >> 20);
    }
};

template <class Samples, class Method>
int32_t RotateRows(const DibInfo& src, const DibInfo& out, const RotateParams& params, ProgressCallback progress)
{
    const Samples samples(src, params);
    const auto c = uint32_t(params.cosQ14), s = uint32_t(params.sinQ14);
    uint32_t rowX = uint32_t(params.startX), rowY = uint32_t(params.startY);
    for (int32_t i = 0; i < out.height; ++i, rowX += s, rowY += c) {
        uint8_t* to = RowPtr(out, i);
        uint32_t x = rowX, y = rowY;
        for (int32_t j = 0; j < out.width; ++j, x += c, y -= s) {
            int32_t v[Samples::kChannels];
            Method::Pixel(samples, int32_t(x), int32_t(y), v);
            Samples::Store(to + j * Samples::kOutBytes, v);
        }
        if (progress != nullptr && !progress(i + 1, out.height)) return int32_t(Err::Cancelled);
    }
    return 0;
}

using Indexed = ColourSamples<IndexedReader>;
using Rgb555 = ColourSamples<px::Rgb555Reader>;
using Rgb24 = ColourSamples<px::BytesReader<3>>;
using Rgb32 = ColourSamples<px::BytesReader<4>>;
using Wide48 = ColourSamples<px::WordsReader<3>>;
using Wide64 = ColourSamples<px::WordsReader<4>>;

int32_t RotateNearestIndexed(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Indexed, Nearest>(s, o, p, c); }
int32_t RotateNearest555(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Rgb555, Nearest>(s, o, p, c); }
int32_t RotateNearestRgb(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return s.bitCount == 24 ? RotateRows<Rgb24, Nearest>(s, o, p, c) : RotateRows<Rgb32, Nearest>(s, o, p, c); }
int32_t RotateNearestWide(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return s.bitCount == 48 ? RotateRows<Wide48, Nearest>(s, o, p, c) : RotateRows<Wide64, Nearest>(s, o, p, c); }
int32_t RotateNearestGray(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<GraySamples, Nearest>(s, o, p, c); }

int32_t RotateBilinearIndexed(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Indexed, Bilinear>(s, o, p, c); }
int32_t RotateBilinear555(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Rgb555, Bilinear>(s, o, p, c); }
int32_t RotateBilinear24(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Rgb24, Bilinear>(s, o, p, c); }
int32_t RotateBilinear32(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Rgb32, Bilinear>(s, o, p, c); }
int32_t RotateBilinear48(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Wide48, Bilinear>(s, o, p, c); }
int32_t RotateBilinear64(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Wide64, Bilinear>(s, o, p, c); }
int32_t RotateBilinearGray(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<GraySamples, Bilinear>(s, o, p, c); }

int32_t RotateBicubicIndexed(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Indexed, FourTap>(s, o, p, c); }
int32_t RotateBicubic555(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Rgb555, FourTap>(s, o, p, c); }
int32_t RotateBicubic24(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Rgb24, FourTap>(s, o, p, c); }
int32_t RotateBicubic32(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Rgb32, FourTap>(s, o, p, c); }
int32_t RotateBicubic48(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Wide48, FourTap>(s, o, p, c); }
int32_t RotateBicubic64(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<Wide64, FourTap>(s, o, p, c); }
int32_t RotateBicubicGray(const DibInfo& s, const DibInfo& o, const RotateParams& p, ProgressCallback c)
{ return RotateRows<GraySamples, FourTap>(s, o, p, c); }

constexpr RotateKernels kColourKernels[] = {
    {1, RotateNearestIndexed, RotateBilinearIndexed, RotateBicubicIndexed},
    {4, RotateNearestIndexed, RotateBilinearIndexed, RotateBicubicIndexed},
    {8, RotateNearestIndexed, RotateBilinearIndexed, RotateBicubicIndexed},
    {16, RotateNearest555, RotateBilinear555, RotateBicubic555},
    {24, RotateNearestRgb, RotateBilinear24, RotateBicubic24},
    {32, RotateNearestRgb, RotateBilinear32, RotateBicubic32},
    {48, RotateNearestWide, RotateBilinear48, RotateBicubic48},
    {64, RotateNearestWide, RotateBilinear64, RotateBicubic64},
};
constexpr RotateKernels kGrayKernels{8, RotateNearestGray, RotateBilinearGray, RotateBicubicGray};

}  // namespace

const RotateKernels* ColourRotateKernels(int32_t bitCount) { return FindByBits(kColourKernels, bitCount); }
const RotateKernels& GrayRotateKernels() { return kGrayKernels; }

}  // namespace wx::effects
