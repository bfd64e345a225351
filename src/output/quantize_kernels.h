// quantize_kernels.h: the four quantize methods, each one pass over the picture written once as a
// template over a source reader. Private to src/output/.
//
// A reader gives the colour of pixel x of a row: 8-bit channels for the 1-, 4-, 8-, 16-, 24- and
// 32-bit forms, the signed 14-bit words as stored for the 48- and 64-bit forms (kWide). Every
// kernel visits the picture's rows from the top down and each row from left to right, and writes
// one palette index per pixel into the 8-bit result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/constants.h"
#include "frame/last_error.h"
#include "output/quantizer.h"

namespace wx::quantize {

// Ordered dither offsets in 8-bit levels, [vertical phase][horizontal phase].
inline constexpr int16_t BayerOffsetTable[4][4] = {
    {-19, 2, -14, 8},
    {14, -8, 19, -2},
    {-11, 11, -16, 5},
    {22, 0, 16, -5},
};

// Error diffusion weights in eighths: the pixel itself and its right neighbour, then the next row
// at x - 1, x and x + 1. The last entry is not read.
inline constexpr int16_t DiffusionWeightTable[6] = {0, 3, 1, 3, 1, 0};

// The 14-bit offset of one 8-bit dither level: 16383 / 255, truncated.
constexpr int32_t kWideLevel = MaxValue14 / MaxValue8;
// Error sums hold 128ths of a level (8-bit or 14-bit).
constexpr int kErrorShift = 7;

struct Rgb {
    int32_t red, green, blue;
};

inline int32_t Clamp(int32_t v, int32_t low, int32_t high) { return std::clamp(v, low, high); }

// A 14-bit word as the 8-bit value the searches take: ((v + 1) * 255) >> 14, clamped to 0..255.
inline int32_t WideTo8(int32_t word) { return Clamp(((word + 1) * MaxValue8) >> 14, MinValue8, MaxValue8); }

// ---- readers -------------------------------------------------------------------------------------

// Colour-table forms: the entry of the pixel's index in the full 256-entry lookup, built once per
// call from the table behind the header's biSize bytes (indices past the table read black).
struct TableReader {
    static constexpr bool kWide = false;
    explicit TableReader(const DibInfo& src) : lookup(BuildColourLookup(src)) {}
    Rgb Entry(uint32_t index) const
    {
        const RGBQUAD& e = lookup[index];
        return {e.rgbRed, e.rgbGreen, e.rgbBlue};
    }
    ColourLookup lookup;
};

// 1 bit: the most significant bit is the leftmost pixel.
struct Indexed1Reader : TableReader {
    using TableReader::TableReader;
    Rgb Read(const uint8_t* row, int32_t x) const { return Entry((row[x >> 3] >> (7 - (x & 7))) & 1u); }
};

// 4 bits: the high nibble is the even pixel.
struct Indexed4Reader : TableReader {
    using TableReader::TableReader;
    Rgb Read(const uint8_t* row, int32_t x) const { return Entry((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u); }
};

struct Indexed8Reader : TableReader {
    using TableReader::TableReader;
    Rgb Read(const uint8_t* row, int32_t x) const { return Entry(row[x]); }
};

// 5-5-5 words: blue in bits 0-4, green 5-9, red 10-14, each widened as c * 255 / 31, truncated.
struct Rgb555Reader {
    static constexpr bool kWide = false;
    explicit Rgb555Reader(const DibInfo&) {}
    Rgb Read(const uint8_t* row, int32_t x) const
    {
        const auto word = uint16_t(row[2 * x] | (row[2 * x + 1] << 8));
        return {int32_t(Expand555Red(word)), int32_t(Expand555Green(word)), int32_t(Expand555Blue(word))};
    }
};

// 24 and 32 bits: blue, green, red at the pixel's start; a 32-bit pixel's fourth byte is not read.
struct BytesReader {
    static constexpr bool kWide = false;
    explicit BytesReader(const DibInfo& src) : step(src.bytesPerPixel) {}
    Rgb Read(const uint8_t* row, int32_t x) const
    {
        const uint8_t* p = row + ptrdiff_t(x) * step;
        return {p[2], p[1], p[0]};
    }
    int32_t step;   // 3 or 4 bytes a pixel
};

// 48 and 64 bits: signed 16-bit words blue, green, red in the 14-bit form; a 64-bit pixel's
// fourth word is not read.
struct WordsReader {
    static constexpr bool kWide = true;
    explicit WordsReader(const DibInfo& src) : step(src.bytesPerPixel) {}
    static int32_t Word(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
    Rgb Read(const uint8_t* row, int32_t x) const
    {
        const uint8_t* p = row + ptrdiff_t(x) * step;
        return {Word(p + 4), Word(p + 2), Word(p)};
    }
    int32_t step;   // 6 or 8 bytes a pixel
};

// ---- kernels -------------------------------------------------------------------------------------
// The dispatcher has checked the source and made `out` of its size, at least 1 x 1; nothing is
// probed here.

// Grey mapping: the luminance (306 R + 601 G + 117 B) >> 10 is the index of its grey. The 14-bit
// luminance is scaled to 8 bits by 255 / 16383, truncated, and clamped.
template <class Reader>
void GrayRows(const DibInfo& src, const DibInfo& out)
{
    const Reader reader(src);
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = RowPtr(src, y);
        uint8_t* indices = RowPtr(out, y);
        for (int32_t x = 0; x < src.width; ++x) {
            const Rgb c = reader.Read(in, x);
            const int32_t luminance = (117 * c.blue + 601 * c.green + 306 * c.red) >> 10;
            if constexpr (Reader::kWide)
                indices[x] = uint8_t(Clamp(luminance * MaxValue8 / MaxValue14, MinValue8, MaxValue8));
            else
                indices[x] = uint8_t(luminance);
        }
    }
}

// Ordered dither: every colour but pure black and pure white gets the offset of its phase on each
// channel before the search. `phase` is that of the top-left pixel; it advances by 1 mod 4 with
// each pixel to the right and each row down.
template <class Reader>
void OrderedRows(const CQuantizer& engine, const DibInfo& src, const DibInfo& out, POINT phase)
{
    const Reader reader(src);
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = RowPtr(src, y);
        uint8_t* indices = RowPtr(out, y);
        const int16_t* offsets = BayerOffsetTable[(uint32_t(phase.y) + uint32_t(y)) & 3];
        uint32_t px = uint32_t(phase.x) & 3;
        for (int32_t x = 0; x < src.width; ++x, px = (px + 1) & 3) {
            Rgb c = reader.Read(in, x);
            if constexpr (Reader::kWide) {
                const bool pure = (c.red | c.green | c.blue) == 0 ||
                                  (c.red == MaxValue14 && c.green == MaxValue14 && c.blue == MaxValue14);
                if (!pure) {
                    const int32_t o = offsets[px] * kWideLevel;
                    c = {Clamp(c.red + o, MinValue14, MaxValue14), Clamp(c.green + o, MinValue14, MaxValue14),
                         Clamp(c.blue + o, MinValue14, MaxValue14)};
                }
                c = {WideTo8(c.red), WideTo8(c.green), WideTo8(c.blue)};
            } else {
                const bool pure = (c.red | c.green | c.blue) == 0 ||
                                  (c.red == MaxValue8 && c.green == MaxValue8 && c.blue == MaxValue8);
                if (!pure) {
                    const int32_t o = offsets[px];
                    c = {Clamp(c.red + o, MinValue8, MaxValue8), Clamp(c.green + o, MinValue8, MaxValue8),
                         Clamp(c.blue + o, MinValue8, MaxValue8)};
                }
            }
            indices[x] = uint8_t(engine.FindNearestIndex(c.red, c.green, c.blue));
        }
    }
}

// Error diffusion: each pixel's colour plus the error it received is mapped to its nearest palette
// colour, and the difference goes to the right neighbour and the three neighbours below, as far as
// they exist, weighted by DiffusionWeightTable over the weights of those that exist. Two rows of
// sums (blue, green, red in 128ths of a level) hold the error of the current and of the next row.
// 0 with -1 when they cannot be allocated.
template <class Reader>
int DiffusedRows(const CQuantizer& engine, const DibInfo& src, const DibInfo& out)
{
    constexpr int32_t kMax = Reader::kWide ? MaxValue14 : MaxValue8;
    constexpr int32_t kRight = DiffusionWeightTable[1], kBelowLeft = DiffusionWeightTable[2];
    constexpr int32_t kBelow = DiffusionWeightTable[3], kBelowRight = DiffusionWeightTable[4];
    const int32_t width = src.width;

    // Both rows in one block: 2 x width x 3 sums, counted in 64 bits.
    const uint64_t sums = uint64_t(width) * 6;
    if (sums > SIZE_MAX / sizeof(int32_t)) return frame::Fail<int>(Err::OutOfMemory);
    const auto errors = NewArray<int32_t>(size_t(sums));
    if (!errors) return frame::Fail<int>(Err::OutOfMemory);
    int32_t* current = errors.get();
    int32_t* next = current + ptrdiff_t(width) * 3;

    const Reader reader(src);
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = RowPtr(src, y);
        uint8_t* indices = RowPtr(out, y);
        const bool hasBelow = y < src.height - 1;
        for (int32_t x = 0; x < width; ++x) {
            int32_t* here = current + ptrdiff_t(x) * 3;
            const Rgb c = reader.Read(in, x);
            const int32_t wanted[3] = {Clamp(c.blue + (here[0] >> kErrorShift), 0, kMax),
                                       Clamp(c.green + (here[1] >> kErrorShift), 0, kMax),
                                       Clamp(c.red + (here[2] >> kErrorShift), 0, kMax)};
            here[0] = here[1] = here[2] = 0;

            // The search writes the chosen colour back (in the 14-bit form for the wide kernel).
            int16_t blue = int16_t(wanted[0]), green = int16_t(wanted[1]), red = int16_t(wanted[2]);
            indices[x] = uint8_t(Reader::kWide ? engine.FindNearestColorWide(red, green, blue)
                                               : engine.FindNearestColor(red, green, blue));
            const int32_t chosen[3] = {blue, green, red};

            const bool hasLeft = x >= 1, hasRight = x < width - 1;
            const int32_t total = (hasRight ? kRight : 0) +
                                  (hasBelow ? (hasLeft ? kBelowLeft : 0) + kBelow + (hasRight ? kBelowRight : 0) : 0);
            if (total == 0) return 1;   // the last pixel: its error has nowhere to go

            int32_t* right = here + 3;
            int32_t* below = next + ptrdiff_t(x) * 3;
            for (int k = 0; k < 3; ++k) {
                const int32_t error = (wanted[k] - chosen[k]) * (1 << kErrorShift);   // within +-2^21
                const int32_t share = total == 8 ? error >> 3 : error / total;
                if (hasRight) right[k] += kRight * share;
                if (hasBelow) {
                    if (hasLeft) below[k - 3] += kBelowLeft * share;
                    below[k] += kBelow * share;
                    if (hasRight) below[k + 3] += kBelowRight * share;
                }
            }
        }
        std::swap(current, next);   // the finished row's sums are all 0 again
    }
    return 1;
}

// Nearest colour: each pixel's own colour, searched anew (no table per colour-table entry).
template <class Reader>
void NearestRows(const CQuantizer& engine, const DibInfo& src, const DibInfo& out)
{
    const Reader reader(src);
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = RowPtr(src, y);
        uint8_t* indices = RowPtr(out, y);
        for (int32_t x = 0; x < src.width; ++x) {
            Rgb c = reader.Read(in, x);
            if constexpr (Reader::kWide) c = {WideTo8(c.red), WideTo8(c.green), WideTo8(c.blue)};
            indices[x] = uint8_t(engine.FindNearestIndex(c.red, c.green, c.blue));
        }
    }
}

}  // namespace wx::quantize
