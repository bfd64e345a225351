// pixel_formats.h: the source and output forms of the filtered resampling kernels (bilinear,
// four-tap, area average), as small traits types. Private to src/resample/.
//
// A reader gives the kChannels values of one source pixel as int32; the column tables of the
// kernels hold, per column, `column * kOffsetScale`: a byte offset into the row for the byte
// forms, the column itself for the 1- and 4-bit forms. A writer clamps kChannels results to its
// ranges and stores one output pixel of kBytes bytes. A Form pairs them with the accumulator
// width: 32 bits for 8-bit channels, 64 bits for the 16-bit words.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dib/dib_info.h"
#include "frame/constants.h"

namespace wx::px {

inline int32_t LoadWord(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
inline void StoreWord(uint8_t* p, int32_t word)
{
    p[0] = uint8_t(uint32_t(word) & 0xFF);
    p[1] = uint8_t((uint32_t(word) >> 8) & 0xFF);
}

// ---- readers ---------------------------------------------------------------------------------

// 1 bit, both table entries grey: the blue value of the pixel's entry.
struct Gray1Reader {
    static constexpr int kChannels = 1, kOffsetScale = 1;
    explicit Gray1Reader(const DibInfo& src)
    {
        const ColourLookup lookup = BuildColourLookup(src);
        grey[0] = lookup[0].rgbBlue, grey[1] = lookup[1].rgbBlue;
    }
    void Read(const uint8_t* row, int32_t column, int32_t* out) const
    {
        out[0] = grey[(row[column >> 3] >> (7 - (column & 7))) & 1];
    }
    int32_t grey[2];
};

// Colour-table forms: blue, green, red of the entry of the pixel's index.
struct TableReader {
    static constexpr int kChannels = 3;
    explicit TableReader(const DibInfo& src) : lookup(BuildColourLookup(src)) {}
    void Entry(uint32_t index, int32_t* out) const
    {
        const RGBQUAD& e = lookup[index];
        out[0] = e.rgbBlue, out[1] = e.rgbGreen, out[2] = e.rgbRed;
    }
    ColourLookup lookup;   // 256 entries: indices past the table read black
};

struct Colour1Reader : TableReader {
    static constexpr int kOffsetScale = 1;
    using TableReader::TableReader;
    void Read(const uint8_t* row, int32_t column, int32_t* out) const
    {
        Entry((row[column >> 3] >> (7 - (column & 7))) & 1u, out);
    }
};

struct Colour4Reader : TableReader {
    static constexpr int kOffsetScale = 1;
    using TableReader::TableReader;
    void Read(const uint8_t* row, int32_t column, int32_t* out) const
    {
        Entry((row[column >> 1] >> ((column & 1) ? 0 : 4)) & 15u, out);
    }
};

struct Indexed8Reader : TableReader {
    static constexpr int kOffsetScale = 1;
    using TableReader::TableReader;
    void Read(const uint8_t* row, int32_t offset, int32_t* out) const { Entry(row[offset], out); }
};

// 5-5-5: each field widened to 8 bits as c * 255 / 31, truncated.
struct Rgb555Reader {
    static constexpr int kChannels = 3, kOffsetScale = 2;
    explicit Rgb555Reader(const DibInfo&) {}
    void Read(const uint8_t* row, int32_t offset, int32_t* out) const
    {
        const auto word = uint16_t(row[offset] | (row[offset + 1] << 8));
        out[0] = int32_t(Expand555Blue(word)), out[1] = int32_t(Expand555Green(word)), out[2] = int32_t(Expand555Red(word));
    }
};

// 24 and 32 bits: the bytes as stored (alpha included for 32).
template <int kBytesPerPixel>
struct BytesReader {
    static constexpr int kChannels = kBytesPerPixel, kOffsetScale = kBytesPerPixel;
    explicit BytesReader(const DibInfo&) {}
    void Read(const uint8_t* row, int32_t offset, int32_t* out) const
    {
        for (int c = 0; c < kChannels; ++c) out[c] = row[offset + c];
    }
};

// 48 and 64 bits: the signed 16-bit words as stored (alpha included for 64).
template <int kWords>
struct WordsReader {
    static constexpr int kChannels = kWords, kOffsetScale = 2 * kWords;
    explicit WordsReader(const DibInfo&) {}
    void Read(const uint8_t* row, int32_t offset, int32_t* out) const
    {
        for (int c = 0; c < kChannels; ++c) out[c] = LoadWord(row + offset + 2 * c);
    }
};

// 8-bit grey levels: the index byte itself, no colour table.
struct Gray8Reader {
    static constexpr int kChannels = 1, kOffsetScale = 1;
    explicit Gray8Reader(const DibInfo&) {}
    void Read(const uint8_t* row, int32_t offset, int32_t* out) const { out[0] = row[offset]; }
};

// ---- writers ---------------------------------------------------------------------------------

inline uint8_t Clamp8(int64_t v) { return uint8_t(std::clamp<int64_t>(v, MinValue8, MaxValue8)); }

// One grey value as blue, green and red.
struct GrayTo24Writer {
    static constexpr int kChannels = 1, kBytes = 3;
    static void Write(uint8_t* out, const int64_t* v) { out[0] = out[1] = out[2] = Clamp8(v[0]); }
};

// 8-bit channels: 3 (24 bits), 4 (32 bits, alpha like a colour) or 1 (8-bit grey).
template <int kCount>
struct Channels8Writer {
    static constexpr int kChannels = kCount, kBytes = kCount;
    static void Write(uint8_t* out, const int64_t* v)
    {
        for (int c = 0; c < kChannels; ++c) out[c] = Clamp8(v[c]);
    }
};

// 16-bit words: colour clamped to the signed 16-bit range, 64-bit alpha to 0..16383.
template <int kWords>
struct WordsWriter {
    static constexpr int kChannels = kWords, kBytes = 2 * kWords;
    static void Write(uint8_t* out, const int64_t* v)
    {
        for (int c = 0; c < 3; ++c) StoreWord(out + 2 * c, int32_t(std::clamp<int64_t>(v[c], MinIndex16, MaxIndex16)));
        if constexpr (kWords == 4) StoreWord(out + 6, int32_t(std::clamp<int64_t>(v[3], MinValue14, MaxValue14)));
    }
};

// ---- forms -----------------------------------------------------------------------------------

template <class Reader, class Writer, class Accumulator>
struct Form {
    using In = Reader;
    using Out = Writer;
    using Acc = Accumulator;   // sums: int32_t for 8-bit channels, int64_t for 16-bit words
    static_assert(Reader::kChannels == Writer::kChannels);
    static constexpr int kChannels = Reader::kChannels;
};

using Form1Gray = Form<Gray1Reader, GrayTo24Writer, int32_t>;
using Form1Colour = Form<Colour1Reader, Channels8Writer<3>, int32_t>;
using Form4 = Form<Colour4Reader, Channels8Writer<3>, int32_t>;
using Form8 = Form<Indexed8Reader, Channels8Writer<3>, int32_t>;
using Form555 = Form<Rgb555Reader, Channels8Writer<3>, int32_t>;
using Form24 = Form<BytesReader<3>, Channels8Writer<3>, int32_t>;
using Form32 = Form<BytesReader<4>, Channels8Writer<4>, int32_t>;
using Form48 = Form<WordsReader<3>, WordsWriter<3>, int64_t>;
using Form64 = Form<WordsReader<4>, WordsWriter<4>, int64_t>;
using FormGray8 = Form<Gray8Reader, Channels8Writer<1>, int32_t>;

// 1-bit sources are filtered as grey levels when both table entries are grey.
inline bool HasGreyPair(const DibInfo& src)
{
    const ColourLookup lookup = BuildColourLookup(src);
    const auto grey = [](const RGBQUAD& e) { return e.rgbBlue == e.rgbGreen && e.rgbGreen == e.rgbRed; };
    return grey(lookup[0]) && grey(lookup[1]);
}

}  // namespace wx::px
