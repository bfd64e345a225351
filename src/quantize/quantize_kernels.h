// quantize_kernels.h: the four quantize methods, each one pass over the picture written once as a
// template over a source reader. Private to src/quantize/.
//
// A reader (RgbReader, over the shared readers of dib/pixel_formats.h) gives the colour of pixel x
// of a row. Every kernel visits the picture's rows from the top down and each row from left to
// right, and writes one palette index per pixel into the 8-bit result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dib/dib_info.h"
#include "dib/pixel_formats.h"
#include "frame/alloc.h"
#include "frame/constants.h"
#include "frame/last_error.h"
#include "quantize/quantizer.h"

#if WX_QUANTIZE_SSE2
#include <emmintrin.h>
#endif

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

// A 14-bit word as the 8-bit value the searches take: ((v + 1) * 255) >> 14, clamped to 0..255.
inline int32_t WideTo8(int32_t word) { return std::clamp(((word + 1) * MaxValue8) >> 14, MinValue8, MaxValue8); }

// ---- readers -------------------------------------------------------------------------------------

// Pixel x of a row as the searches take it, through the shared reader of its form: 8-bit
// channels, or the signed 14-bit words as stored for the 48- and 64-bit forms (kWide). The
// reader's offset of pixel x is x * kStep; kStep 0 steps by the source's bytes per pixel, so that
// BytesReader<3> serves 24 and 32 bits and WordsReader<3> 48 and 64 (a 32-bit pixel's fourth
// byte, a 64-bit one's fourth word, is not read).
template <class Reader, int kStep = Reader::kOffsetScale>
struct RgbReader {
    static constexpr bool kWide = Reader::kWide;
    explicit RgbReader(const DibInfo& src) : reader(src), step(kStep != 0 ? kStep : src.bytesPerPixel) {}
    Rgb Read(const uint8_t* row, int32_t x) const
    {
        int32_t v[Reader::kChannels];
        reader.Read(row, x * (kStep != 0 ? kStep : step), v);
        return {v[2], v[1], v[0]};
    }
    Reader reader;
    int32_t step;
};

using Rgb1Reader = RgbReader<px::Colour1Reader>;
using Rgb4Reader = RgbReader<px::Colour4Reader>;
using Rgb8Reader = RgbReader<px::Indexed8Reader>;
using Rgb16Reader = RgbReader<px::Rgb555Reader>;
using RgbBytesReader = RgbReader<px::BytesReader<3>, 0>;   // 24 and 32 bits
using RgbWordsReader = RgbReader<px::WordsReader<3>, 0>;   // 48 and 64 bits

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
                indices[x] = uint8_t(std::clamp(luminance * MaxValue8 / MaxValue14, MinValue8, MaxValue8));
            else
                indices[x] = uint8_t(luminance);
        }
    }
}

// A run of at most kColourRun colours as planes, and their box numbers.
struct ColourRun {
    alignas(16) uint8_t planes[3][kColourRun];
    alignas(16) uint32_t boxes[kColourRun];
};

// The colours of pixels x0 .. x0 + count - 1 of a row into the planes of `run`, the 14-bit ones
// scaled to 8 bits; 24- and 32-bit pixels sixteen at a time.
template <class Reader>
[[gnu::always_inline]] inline void ReadRun(const Reader& reader, const uint8_t* in, int32_t x0, int count, ColourRun& run)
{
    if constexpr (std::is_same_v<Reader, RgbBytesReader>) {
        PixelPlanes(in + size_t(x0) * size_t(reader.step), reader.step, count, run.planes[0], run.planes[1], run.planes[2]);
    } else {
        for (int i = 0; i < count; ++i) {
            Rgb c = reader.Read(in, x0 + i);
            if constexpr (Reader::kWide) c = {WideTo8(c.red), WideTo8(c.green), WideTo8(c.blue)};
            run.planes[0][i] = uint8_t(c.red);
            run.planes[1][i] = uint8_t(c.green);
            run.planes[2][i] = uint8_t(c.blue);
        }
    }
}

// The indices of one row of `width` colours, in runs that fill(x0, count, run) puts into the
// planes of `run` and numbers: each run is read and numbered before the run before it is
// searched, so that the search asks for its box entries ahead. Inlined into its kernel, so that
// the reads of `fill`, through references to the kernel's locals, are not loaded again after each
// store to the planes.
template <class Fill>
[[gnu::always_inline]] inline void SearchRow(const NearestSearch& search, int32_t width, uint8_t* indices, ColourRun (&runs)[2], const Fill& fill)
{
    const auto fillRun = [&](ColourRun& run, int32_t x0) {
        const int count = int(std::min<int32_t>(kColourRun, width - x0));
        fill(x0, count, run);
        return count;
    };
    int count = fillRun(runs[0], 0);
    int current = 0;
    for (int32_t x0 = 0; x0 < width; x0 += kColourRun, current ^= 1) {
        ColourRun& run = runs[current];
        ColourRun& next = runs[current ^ 1];
        const int nextCount = width - x0 > kColourRun ? fillRun(next, x0 + kColourRun) : 0;
        search.Entries(run.boxes, run.planes[0], run.planes[1], run.planes[2], count, indices + x0, next.boxes, nextCount);
        count = nextCount;
    }
}

// Ordered dither: every colour but pure black and pure white gets the offset of its phase on each
// channel before the search. `phase` is that of the top-left pixel; it advances by 1 mod 4 with
// each pixel to the right and each row down.
template <class Reader>
void OrderedRows(const CQuantizer& engine, const DibInfo& src, const DibInfo& out, POINT phase)
{
    const Reader reader(src);
    const NearestSearch search(engine);
    const int32_t width = src.width;
    if constexpr (!Reader::kWide) {
        // Runs of kColourRun colours, read, dithered and numbered together: each run starts at
        // the row's phase, kColourRun being a multiple of 4.
        static_assert(kColourRun % 4 == 0, "each run starts at its row's phase");
        ColourRun runs[2] = {};
        for (int32_t y = 0; y < src.height; ++y) {
            const uint8_t* in = RowPtr(src, y);
            const RowDither dither(BayerOffsetTable[(uint32_t(phase.y) + uint32_t(y)) & 3], uint32_t(phase.x) & 3);
            SearchRow(search, width, RowPtr(out, y), runs, [&](int32_t x0, int count, ColourRun& run) {
                ReadRun(reader, in, x0, count, run);
                DitherPlaneBoxes(run.planes[0], run.planes[1], run.planes[2], count, dither, run.boxes);
            });
        }
        return;
    }
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = RowPtr(src, y);
        uint8_t* indices = RowPtr(out, y);
        const int16_t* offsets = BayerOffsetTable[(uint32_t(phase.y) + uint32_t(y)) & 3];
        uint32_t px = uint32_t(phase.x) & 3;
        for (int32_t x = 0; x < width; ++x, px = (px + 1) & 3) {
            Rgb c = reader.Read(in, x);
            const bool pure = (c.red | c.green | c.blue) == 0 ||
                              (c.red == MaxValue14 && c.green == MaxValue14 && c.blue == MaxValue14);
            if (!pure) {
                const int32_t o = offsets[px] * kWideLevel;
                c = {std::clamp(c.red + o, MinValue14, MaxValue14), std::clamp(c.green + o, MinValue14, MaxValue14),
                     std::clamp(c.blue + o, MinValue14, MaxValue14)};
            }
            indices[x] = uint8_t(search.Index(WideTo8(c.red), WideTo8(c.green), WideTo8(c.blue)));
        }
    }
}

// One row of the error diffusion: its pixels and indices, the sums it reads (`current`, its own
// row's) and the sums it adds to (`next`, the row below's), and the right neighbour's share of the
// pixel just done, kept here rather than added to `current`: the sum the next pixel reads is the
// same. Sums are four words a pixel, red, green, blue and a fourth that stays 0, so that SSE2
// takes a pixel's three in one vector.
constexpr int kSumWords = 4;

struct DiffusionRow {
    const uint8_t* in;
    uint8_t* indices;
    int32_t* current;
    int32_t* next;
    bool hasBelow;
    alignas(16) int32_t carried[kSumWords];
};

#if WX_QUANTIZE_SSE2
// Pixel x of an 8-bit diffusion row with all four neighbours, the three channels as one vector:
// the same sums as the general step below. The error of a channel, times 128, in eighths is the
// error times 16 exactly.
template <class Reader>
[[gnu::always_inline]] inline void DiffuseInnerSse2(const NearestSearch& search, const Reader& reader, DiffusionRow& row,
                                                    int32_t x)
{
    constexpr int32_t kRight = DiffusionWeightTable[1], kBelowLeft = DiffusionWeightTable[2];
    constexpr int32_t kBelow = DiffusionWeightTable[3], kBelowRight = DiffusionWeightTable[4];
    static_assert(kRight == 3 && kBelowLeft == 1 && kBelow == 3 && kBelowRight == 1, "the shares below are 3, 1, 3, 1");
    int32_t* here = row.current + ptrdiff_t(x) * kSumWords;
    const Rgb c = reader.Read(row.in, x);
    const __m128i zero = _mm_setzero_si128();
    const __m128i sum = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here)),
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(row.carried)));
    const __m128i raw = _mm_add_epi32(_mm_setr_epi32(c.red, c.green, c.blue, 0), _mm_srai_epi32(sum, kErrorShift));
    // Saturating packs clamp to 0..255 (the sums stay far inside 16 bits after the shift).
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(raw, raw), zero);
    const __m128i wanted = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(here), zero);

    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes));
    __m128i chosen = wanted;   // no colour: index 0 and no error
    if (const SearchPaletteEntry* e = search.Colour(int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF))) {
        row.indices[x] = e->paletteIndex;
        uint32_t entry;   // red, green, blue, index
        std::memcpy(&entry, e, sizeof entry);
        chosen = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(entry & 0xFFFFFFu)), zero), zero);
    } else {
        row.indices[x] = 0;
    }
    const __m128i share = _mm_slli_epi32(_mm_sub_epi32(wanted, chosen), kErrorShift - 3);
    const __m128i triple = _mm_add_epi32(share, _mm_slli_epi32(share, 1));
    _mm_store_si128(reinterpret_cast<__m128i*>(row.carried), triple);
    auto add = [](int32_t* sums, __m128i v) {
        __m128i* p = reinterpret_cast<__m128i*>(sums);
        _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), v));
    };
    int32_t* below = row.next + ptrdiff_t(x) * kSumWords;
    add(below - kSumWords, share);
    add(below, triple);
    add(below + kSumWords, share);
}
#endif

// Pixel x of a diffusion row: its colour plus the error it received is mapped to its nearest
// palette colour, and the difference goes to the right neighbour and the three neighbours below,
// as far as they exist, weighted by DiffusionWeightTable over the weights of those that exist.
template <class Reader>
[[gnu::always_inline]] inline void DiffusePixel(const CQuantizer& engine, const NearestSearch& search, const Reader& reader, DiffusionRow& row,
                         int32_t x, int32_t width)
{
    constexpr int32_t kMax = Reader::kWide ? MaxValue14 : MaxValue8;
    constexpr int32_t kRight = DiffusionWeightTable[1], kBelowLeft = DiffusionWeightTable[2];
    constexpr int32_t kBelow = DiffusionWeightTable[3], kBelowRight = DiffusionWeightTable[4];
    const bool hasLeft = x >= 1, hasRight = x < width - 1, hasBelow = row.hasBelow;
#if WX_QUANTIZE_SSE2
    if constexpr (!Reader::kWide) {
        if (hasBelow && hasLeft && hasRight) return DiffuseInnerSse2(search, reader, row, x);
    }
#endif
    int32_t* here = row.current + ptrdiff_t(x) * kSumWords;
    int32_t* carried = row.carried;
    const Rgb c = reader.Read(row.in, x);
    const int32_t wanted[3] = {std::clamp(c.red + ((here[0] + carried[0]) >> kErrorShift), 0, kMax),
                               std::clamp(c.green + ((here[1] + carried[1]) >> kErrorShift), 0, kMax),
                               std::clamp(c.blue + ((here[2] + carried[2]) >> kErrorShift), 0, kMax)};
    here[0] = here[1] = here[2] = 0;

    // The search writes the chosen colour back (in the 14-bit form for the wide kernel).
    int16_t red = int16_t(wanted[0]), green = int16_t(wanted[1]), blue = int16_t(wanted[2]);
    if constexpr (Reader::kWide) {
        row.indices[x] = uint8_t(engine.FindNearestColorWide(red, green, blue));
    } else if (const SearchPaletteEntry* e = search.Colour(red, green, blue)) {
        row.indices[x] = e->paletteIndex;
        red = e->red;
        green = e->green;
        blue = e->blue;
    } else {
        row.indices[x] = 0;
    }
    const int32_t chosen[3] = {red, green, blue};

    int32_t* below = row.next + ptrdiff_t(x) * kSumWords;
    if (hasBelow && hasLeft && hasRight) {   // all four neighbours: eighths
        for (int k = 0; k < 3; ++k) {
            const int32_t share = ((wanted[k] - chosen[k]) * (1 << kErrorShift)) >> 3;
            carried[k] = kRight * share;
            below[k - kSumWords] += kBelowLeft * share;
            below[k] += kBelow * share;
            below[k + kSumWords] += kBelowRight * share;
        }
        return;
    }
    const int32_t total = (hasRight ? kRight : 0) +
                          (hasBelow ? (hasLeft ? kBelowLeft : 0) + kBelow + (hasRight ? kBelowRight : 0) : 0);
    if (total == 0) return;   // the last pixel: its error has nowhere to go

    for (int k = 0; k < 3; ++k) {
        const int32_t error = (wanted[k] - chosen[k]) * (1 << kErrorShift);   // within +-2^21
        const int32_t share = total == 8 ? error >> 3 : error / total;
        carried[k] = hasRight ? kRight * share : 0;
        if (hasBelow) {
            if (hasLeft) below[k - kSumWords] += kBelowLeft * share;
            below[k] += kBelow * share;
            if (hasRight) below[k + kSumWords] += kBelowRight * share;
        }
    }
}

// Rows of the diffusion run kDiffusionRows at once, each two pixels behind the row above: pixel
// (x, y + 1) takes its error from (x - 1, y + 1) and from (x - 1 .. x + 1, y), all done by then,
// so every pixel gets the sums that row after row would give it, while the searches of the rows
// overlap. Two rows of sums serve them all: row y + j reads sums[j & 1] and adds to
// sums[(j + 1) & 1] at x - 1 .. x + 1, which row y + j - 1, two pixels ahead, has read and cleared.
constexpr int kDiffusionRows = 4;   // even, so that each group starts on sums[0]

// Error diffusion of the whole picture, rows from the top, pixels from the left, as DiffusePixel
// says. Two rows of sums (red, green, blue and a spare word, in 128ths of a level) hold the error
// of the current and of the next row. 0 with -1 when they cannot be allocated.
template <class Reader>
int DiffusedRows(const CQuantizer& engine, const DibInfo& src, const DibInfo& out)
{
    const int32_t width = src.width;

    // Both rows in one block: 2 x width x kSumWords sums, counted in 64 bits.
    const uint64_t sums = uint64_t(width) * 2 * kSumWords;
    if (sums > SIZE_MAX / sizeof(int32_t)) return frame::Fail<int>(Err::OutOfMemory);
    const auto errors = NewArray<int32_t>(size_t(sums));
    if (!errors) return frame::Fail<int>(Err::OutOfMemory);
    int32_t* const rowSums[2] = {errors.get(), errors.get() + ptrdiff_t(width) * kSumWords};

    const Reader reader(src);
    const NearestSearch search(engine);
    for (int32_t top = 0; top < src.height; top += kDiffusionRows) {
        const int rows = int(std::min<int32_t>(kDiffusionRows, src.height - top));
        DiffusionRow row[kDiffusionRows];
        for (int j = 0; j < rows; ++j)
            row[j] = DiffusionRow{RowPtr(src, top + j), RowPtr(out, top + j), rowSums[j & 1], rowSums[(j + 1) & 1],
                                  top + j < src.height - 1, {0, 0, 0, 0}};
        const int32_t lag = 2 * (rows - 1);   // the last row's delay
        for (int32_t t = 0; t < width + lag; ++t) {
            if (rows == kDiffusionRows && t >= lag && t < width) {   // every row has pixel t - 2 j
                for (int j = 0; j < kDiffusionRows; ++j) DiffusePixel(engine, search, reader, row[j], t - 2 * j, width);
                continue;
            }
            for (int j = 0; j < rows; ++j) {
                const int32_t x = t - 2 * j;
                if (x >= 0 && x < width) DiffusePixel(engine, search, reader, row[j], x, width);
            }
        }
    }
    return 1;
}

// Nearest colour: each pixel's own colour, searched anew (no table per colour-table entry).
template <class Reader>
void NearestRows(const CQuantizer& engine, const DibInfo& src, const DibInfo& out)
{
    const Reader reader(src);
    const NearestSearch search(engine);
    ColourRun runs[2] = {};
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = RowPtr(src, y);
        SearchRow(search, src.width, RowPtr(out, y), runs, [&](int32_t x0, int count, ColourRun& run) {
            ReadRun(reader, in, x0, count, run);
            PlaneBoxes(run.planes[0], run.planes[1], run.planes[2], count, run.boxes);
        });
    }
}

}  // namespace wx::quantize
