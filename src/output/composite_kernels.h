// composite_kernels.h: the compositors' frame, their three filters and the two source forms they
// read. Private to src/output/.
//
// A compositor samples the source DIB, mapped as a whole onto `dst`, at the Q14 position of each
// background pixel of `part`, and blends the sample over that pixel by the sample's alpha
// (transparency: 0 shows the source, 255 the background, unless reversed):
//   a = A + (A >> 7)                       8-bit alpha onto 0..256
//   w = a, or 256 - a reversed             the background's weight (Q8)
//   c = ((b - s) * w + s * 256) >> 8       each of blue, green, red (b background, s sample)
// Every sum stays inside signed 32 bits: samples are at most 9 bits wide (bytes, or 14-bit words
// >> 6, which keeps -512..511), and the four-tap taps of a phase add up to at most 1520 in
// magnitude, so a 4 x 4 sum stays below 512 * 1520 * 1520 < 2^31.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "dib/dib_info.h"
#include "dib/pixel_formats.h"
#include "dib/rect.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "resample/steps.h"
#include "resample/weight_tables.h"

namespace wx::composite {

constexpr int kPosBits = 14;            // Q14 source positions
constexpr int64_t kFracMask = 16383;    // the fraction of a Q14 position
constexpr int32_t kFullWeight = 256;    // Q8 blend weight of the background alone
constexpr int kBilinearShift = 20;      // 10-bit x weight times 10-bit y weight
constexpr int32_t kBilinearOne = 1 << kBilinearShift;
constexpr int kFourTapShift = 20;       // Q10 column tap times Q10 row tap

// ---- source forms ------------------------------------------------------------------------------
// Adapters over the shared readers of dib/pixel_formats.h: the pixel at p, four channels.

// 32 bits: blue, green, red, alpha bytes as stored. Bilinear and nearest samples stay in 0..255
// by construction; only the four-tap filter can overshoot, and only its result is clamped.
struct Source32 {
    static constexpr int32_t kBitCount = 32;
    static constexpr int32_t kBytes = 4;
    static constexpr bool kClamp = false;
    static void Read(const uint8_t* p, int32_t* v) { px::BytesReader<4>::Read(p, 0, v); }
};

// 64 bits: four signed 14-bit words, each brought to 8 bits by an arithmetic >> 6 before any
// filtering. Words outside 0..16383 survive the resampling kernels, so the weight is clamped to
// 0..256 and the result to 0..255.
struct Source64 {
    static constexpr int32_t kBitCount = 64;
    static constexpr int32_t kBytes = 8;
    static constexpr bool kClamp = true;
    static void Read(const uint8_t* p, int32_t* v)
    {
        px::WordsReader<4>::Read(p, 0, v);
        for (int c = 0; c < 4; ++c) v[c] >>= 6;
    }
};

// ---- the blend -----------------------------------------------------------------------------------

// The background's weight from the sampled alpha: w = base + sign * a, so that the reverse flag
// costs no branch in the pixel loop.
struct Weigher {
    explicit Weigher(bool reverse) : base(reverse ? kFullWeight : 0), sign(reverse ? -1 : 1) {}
    int32_t base;
    int32_t sign;
};

// Blends the sample v (blue, green, red, alpha) into the background pixel `out` (3 bytes).
template <class Src, bool kClampResult>
inline void BlendPixel(uint8_t* out, const int32_t* v, const Weigher& weigher)
{
    const int32_t a = v[3] + (v[3] >> 7);   // 0..255 onto 0..256
    int32_t w = weigher.base + weigher.sign * a;
    if constexpr (Src::kClamp) w = std::clamp(w, 0, kFullWeight);
    for (int c = 0; c < 3; ++c) {
        const int32_t s = v[c];
        const int32_t blended = ((int32_t(out[c]) - s) * w + s * kFullWeight) >> 8;
        if constexpr (kClampResult)
            out[c] = uint8_t(std::clamp(blended, 0, 255));
        else
            out[c] = uint8_t(blended);
    }
}

// ---- filters -------------------------------------------------------------------------------------
// Each gives the record of one background column (MakeColumn, from the column's Q14 position)
// and fills one background row from the row's Q14 position (Row). Source row y of the picture
// lies at memory row H - 1 - y.

// Nearest: the source pixel (x, y) itself.
template <class Src>
struct NearestFilter {
    using Source = Src;
    using Column = int32_t;   // byte offset of column x

    static Column MakeColumn(const DibInfo&, int64_t posX) { return int32_t(posX >> kPosBits) * Src::kBytes; }

    static void Row(const DibInfo& src, int64_t posY, const Column* columns, int32_t count, uint8_t* out,
                    const Weigher& weigher)
    {
        const uint8_t* row = RowPtr(src, int32_t(posY >> kPosBits));
        for (int32_t i = 0; i < count; ++i, out += 3) {
            int32_t v[4];
            Src::Read(row + columns[i], v);
            BlendPixel<Src, Src::kClamp>(out, v, weigher);
        }
    }
};

// Bilinear: columns x and x + 1 (x at the right edge), rows y and y + 1 (y at the bottom),
// 10-bit fractions; every channel, alpha included, is the weighted sum >> 20.
template <class Src>
struct BilinearFilter {
    using Source = Src;
    struct Column {
        int32_t offset0;   // column x
        int32_t offset1;   // column x + 1, or x at the right edge
        int32_t fx;        // 10-bit fraction, 0..1023
    };

    static Column MakeColumn(const DibInfo& src, int64_t posX)
    {
        const auto x = int32_t(posX >> kPosBits);
        const int32_t x1 = x + 1 >= src.width ? x : x + 1;
        return {x * Src::kBytes, x1 * Src::kBytes, int32_t((posX & kFracMask) >> 4)};
    }

    static void Row(const DibInfo& src, int64_t posY, const Column* columns, int32_t count, uint8_t* out,
                    const Weigher& weigher)
    {
        const auto y = int32_t(posY >> kPosBits);
        const int32_t y1 = y == src.height - 1 ? y : y + 1;
        const uint8_t* row0 = RowPtr(src, y);
        const uint8_t* row1 = RowPtr(src, y1);
        const auto fy = int32_t((posY & kFracMask) >> 4);
        for (int32_t i = 0; i < count; ++i, out += 3) {
            const Column& column = columns[i];
            const int32_t w11 = column.fx * fy;                  // (x + 1, y + 1)
            const int32_t w10 = (1024 - fy) * column.fx;         // (x + 1, y)
            const int32_t w01 = (1024 - column.fx) * fy;         // (x, y + 1)
            const int32_t w00 = kBilinearOne - w11 - w10 - w01;  // (x, y)
            int32_t p00[4], p10[4], p01[4], p11[4];
            Src::Read(row0 + column.offset0, p00);
            Src::Read(row0 + column.offset1, p10);
            Src::Read(row1 + column.offset0, p01);
            Src::Read(row1 + column.offset1, p11);
            int32_t v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = (p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11) >> kBilinearShift;
            BlendPixel<Src, Src::kClamp>(out, v, weigher);
        }
    }
};

// The four source rows y - 1 .. y + 2 of a Q14 row position, kept inside the picture, and the taps
// of the row phase.
struct FourTapRows {
    const uint8_t* rows[4];
    const int16_t* taps;

    FourTapRows(const DibInfo& src, int64_t posY) : taps(CubicWeightTable[(posY & kFracMask) >> 7])
    {
        const auto y = int32_t(posY >> kPosBits);
        for (int r = 0; r < 4; ++r) rows[r] = RowPtr(src, std::clamp(y - 1 + r, 0, src.height - 1));
    }
};

// The vertical sums of the columns x - 1 .. x + 2 around the source column x last seen (its byte
// offset held), along one background row: kept while consecutive background pixels stay on x.
// When x moves on by 1 to 3, the new columns begin with the old ones' last (clamped alike), whose
// sums move down; only the rest are summed anew.
template <class Sum>
class HeldColumnSums {
public:
    // The sums of the columns at `offsets` (bytes; offsets[1] is column x), `sumColumn(offset)`
    // giving the sum of the column at a byte offset.
    template <class SumColumn>
    const Sum* Update(const int32_t (&offsets)[4], int32_t pixelBytes, SumColumn sumColumn)
    {
        if (offsets[1] != held_) {
            const int32_t step = held_ < 0 ? 4 : (offsets[1] - held_) / pixelBytes;
            int k = 0;
            for (; k + step < 4; ++k) sums_[k] = sums_[k + step];
            for (; k < 4; ++k) sums_[k] = sumColumn(offsets[k]);
            held_ = offsets[1];
        }
        return sums_;
    }

private:
    Sum sums_[4] = {};
    int32_t held_ = -1;
};

// Four-tap with CubicWeightTable: columns x - 1, x, x + 1, x + 2 and rows y - 1 .. y + 2, each
// kept inside the picture; each column is filtered vertically with the row phase's taps, the four
// column sums horizontally with the column phase's, and the total >> 20. The negative outer taps
// can carry any channel past 0..255, so the result is always clamped.
template <class Src>
struct FourTapFilter {
    using Source = Src;
    struct Column {
        int32_t offset[4];   // columns x - 1, x, x + 1, x + 2, kept inside 0..W - 1
        int32_t phase;       // top 7 bits of the fraction, 0..127
    };

    static Column MakeColumn(const DibInfo& src, int64_t posX)
    {
        const auto x = int32_t(posX >> kPosBits);
        Column column;
        for (int k = 0; k < 4; ++k) column.offset[k] = std::clamp(x - 1 + k, 0, src.width - 1) * Src::kBytes;
        column.phase = int32_t((posX & kFracMask) >> 7);
        return column;
    }

    static void Row(const DibInfo& src, int64_t posY, const Column* columns, int32_t count, uint8_t* out,
                    const Weigher& weigher)
    {
        const FourTapRows rows(src, posY);
        using ColumnSum = std::array<int32_t, 4>;   // blue, green, red, alpha
        const auto sumColumn = [&rows](int32_t offset) {
            ColumnSum sum{};
            for (int r = 0; r < 4; ++r) {
                int32_t sample[4];
                Src::Read(rows.rows[r] + offset, sample);
                for (int c = 0; c < 4; ++c) sum[size_t(c)] += rows.taps[r] * sample[c];
            }
            return sum;
        };
        HeldColumnSums<ColumnSum> held;
        for (int32_t i = 0; i < count; ++i, out += 3) {
            const Column& column = columns[i];
            const ColumnSum* sums = held.Update(column.offset, Src::kBytes, sumColumn);
            const int16_t* columnTaps = CubicWeightTable[column.phase];
            int32_t v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = (columnTaps[0] * sums[0][size_t(c)] + columnTaps[1] * sums[1][size_t(c)] +
                        columnTaps[2] * sums[2][size_t(c)] + columnTaps[3] * sums[3][size_t(c)]) >> kFourTapShift;
            BlendPixel<Src, true>(out, v, weigher);
        }
    }
};

// ---- the frame -----------------------------------------------------------------------------------

// Q14 steps: corner-aligned ((W << 14) - 16384) / (dW - 1) when the destination is at least 2 x 2,
// else (W << 14) / dW in both axes. In 64 bits: a source of 2^17 pixels or more would overflow 32.
inline Steps CompositeSteps(const DibInfo& src, const RECT& dst)
{
    const int64_t dW = int64_t(dst.right) - dst.left + 1, dH = int64_t(dst.bottom) - dst.top + 1;
    return dW >= 2 && dH >= 2 ? AlignedSteps(src.width, src.height, dW, dH, kPosBits)
                              : PlainSteps(src.width, src.height, dW, dH, kPosBits);
}

// The arguments a compositor can rely on: a bottom-up, uncompressed source of the filter's bit
// count; dst ordered; part ordered and inside dst (so that every position falls on the source);
// a bottom-up 24-bit background of part's size. -4 (-7 for a compressed DIB) otherwise.
bool CheckCompositeArguments(const BITMAPINFOHEADER* background, const BITMAPINFOHEADER* source, const RECT* dst,
                             const RECT* part, int32_t sourceBits, DibInfo* bg, DibInfo* src);

// The frame every compositor shares: steps, the column table (one record per background column),
// then each background row from the top through the filter. 1, or 0 with the code set.
template <class Filter>
BOOL CompositeRows(BITMAPINFOHEADER* background, const BITMAPINFOHEADER* source, const RECT* dst, const RECT* part,
                   BOOL reverse)
{
    DibInfo bg, src;
    if (!CheckCompositeArguments(background, source, dst, part, Filter::Source::kBitCount, &bg, &src)) return FALSE;
    const Steps steps = CompositeSteps(src, *dst);
    // part lies inside dst, so (index) * step never passes (W - 1) << 14 (or W << 14 for the
    // plain steps): positions stay below 2^46.
    const auto columns = NewArray<typename Filter::Column>(size_t(bg.width));
    if (!columns) return frame::Fail<BOOL>(Err::OutOfMemory);
    const int64_t firstColumn = int64_t(part->left) - dst->left;
    for (int32_t i = 0; i < bg.width; ++i) columns[i] = Filter::MakeColumn(src, (firstColumn + i) * steps.x);

    const Weigher weigher(reverse != FALSE);
    int64_t posY = (int64_t(part->top) - dst->top) * steps.y;
    for (int32_t j = 0; j < bg.height; ++j, posY += steps.y)
        Filter::Row(src, posY, columns.get(), bg.width, RowPtr(bg, j), weigher);
    return TRUE;
}

}  // namespace wx::composite
