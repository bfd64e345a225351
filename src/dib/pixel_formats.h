// pixel_formats.h: the pixel readers and writers of every DIB form, as small traits types: the
// one place where a kernel learns how a 1-, 4-, 8-, 16- (5-5-5), 24-, 32-, 48- or 64-bit pixel is
// stored. Every module's kernels are templates over them.
//
// A reader of a kBitCount-bit form gives the kChannels values of one source pixel as int32
// (blue, green, red, then alpha where the form has it): 8-bit channels, or the signed 16-bit
// words as stored for the 14-bit forms (kWide). Read takes the pixel's offset in its row,
// `column * kOffsetScale`: a byte offset for the byte forms, the column itself for the 1- and
// 4-bit forms. A writer clamps kChannels results to its ranges and stores one output pixel of
// kBytes bytes. A Form pairs them with the accumulator width: 32 bits for 8-bit channels, 64
// bits for the 16-bit words.
//
// The 8-bit view (Bgra8Of, and the sinks that store a Bgra8) serves the copies and channel
// conversions: every form read as 8-bit blue, green, red and alpha.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "dib/channel_forms.h"
#include "dib/dib_info.h"
#include "frame/constants.h"
#include "frame/int_math.h"

namespace wx::px {

// A little-endian 16-bit word, sign-extended; and its store.
inline int32_t LoadWord(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
inline void StoreWord(uint8_t* p, int32_t word)
{
    p[0] = uint8_t(uint32_t(word) & 0xFF);
    p[1] = uint8_t((uint32_t(word) >> 8) & 0xFF);
}

// f(0), f(1), ... f(kCount - 1) as straight-line code. A 3- or 4-pass loop over the channels
// can be vectorised into one 16-byte load of values just stored one by one, a load that waits
// for those stores to retire.
template <int kCount, class F>
inline void ForChannels(F&& f)
{
    [&]<int... c>(std::integer_sequence<int, c...>) { (f(c), ...); }(std::make_integer_sequence<int, kCount>{});
}

// Pixel x's index in a 1- or 4-bit row: the leftmost pixel sits in the high bits.
inline uint32_t Index1(const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }
inline uint32_t Index4(const uint8_t* row, int32_t x) { return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u; }

// ---- readers ---------------------------------------------------------------------------------

// 1 bit, both table entries grey: the blue value of the pixel's entry.
struct Gray1Reader {
    static constexpr int kBitCount = 1, kChannels = 1, kOffsetScale = 1;
    static constexpr bool kWide = false;
    explicit Gray1Reader(const DibInfo& src)
    {
        const ColourLookup lookup = BuildColourLookup(src);
        grey[0] = lookup[0].rgbBlue, grey[1] = lookup[1].rgbBlue;
    }
    void Read(const uint8_t* row, int32_t column, int32_t* out) const { out[0] = grey[Index1(row, column)]; }
    int32_t grey[2];
};

// Colour-table forms: blue, green, red of the entry of the pixel's index, from the full 256-entry
// lookup built once per call from the table behind the header's biSize bytes.
struct TableReader {
    static constexpr int kChannels = 3;
    static constexpr bool kWide = false;
    explicit TableReader(const DibInfo& src) : lookup(BuildColourLookup(src)) {}
    void Entry(uint32_t index, int32_t* out) const
    {
        const RGBQUAD& e = lookup[index];
        out[0] = e.rgbBlue, out[1] = e.rgbGreen, out[2] = e.rgbRed;
    }
    ColourLookup lookup;   // 256 entries: indices past the table read black
};

struct Colour1Reader : TableReader {
    static constexpr int kBitCount = 1, kOffsetScale = 1;
    using TableReader::TableReader;
    void Read(const uint8_t* row, int32_t column, int32_t* out) const { Entry(Index1(row, column), out); }
};

struct Colour4Reader : TableReader {
    static constexpr int kBitCount = 4, kOffsetScale = 1;
    using TableReader::TableReader;
    void Read(const uint8_t* row, int32_t column, int32_t* out) const { Entry(Index4(row, column), out); }
};

struct Indexed8Reader : TableReader {
    static constexpr int kBitCount = 8, kOffsetScale = 1;
    using TableReader::TableReader;
    void Read(const uint8_t* row, int32_t offset, int32_t* out) const { Entry(row[offset], out); }
};

// 5-5-5: blue in bits 0-4, green 5-9, red 10-14, each widened to 8 bits as c * 255 / 31,
// truncated; bit 15 is ignored.
struct Rgb555Reader {
    static constexpr int kBitCount = 16, kChannels = 3, kOffsetScale = 2;
    static constexpr bool kWide = false;
    explicit Rgb555Reader(const DibInfo&) {}
    static void Read(const uint8_t* row, int32_t offset, int32_t* out)
    {
        const auto word = uint16_t(row[offset] | (row[offset + 1] << 8));
        out[0] = int32_t(Expand555Blue(word)), out[1] = int32_t(Expand555Green(word)), out[2] = int32_t(Expand555Red(word));
    }
};

// 24 and 32 bits: the bytes as stored (alpha included for 32). BytesReader<3> also reads the
// colour of a 32-bit pixel, where the caller steps by 4.
template <int kBytesPerPixel>
struct BytesReader {
    static constexpr int kBitCount = 8 * kBytesPerPixel, kChannels = kBytesPerPixel, kOffsetScale = kBytesPerPixel;
    static constexpr bool kWide = false;
    explicit BytesReader(const DibInfo&) {}
    static void Read(const uint8_t* row, int32_t offset, int32_t* out)
    {
        ForChannels<kChannels>([&](int c) { out[c] = row[offset + c]; });
    }
};

// 48 and 64 bits: the signed 16-bit words as stored (alpha included for 64). WordsReader<3> also
// reads the colour of a 64-bit pixel, where the caller steps by 8.
template <int kWords>
struct WordsReader {
    static constexpr int kBitCount = 16 * kWords, kChannels = kWords, kOffsetScale = 2 * kWords;
    static constexpr bool kWide = true;
    explicit WordsReader(const DibInfo&) {}
    static void Read(const uint8_t* row, int32_t offset, int32_t* out)
    {
        for (int c = 0; c < kChannels; ++c) out[c] = LoadWord(row + offset + 2 * c);
    }
};

// 48 and 64 bits with each word clamped to 0..16383 (the colour range of the 14-bit form).
template <int kWords>
struct ClampedWordsReader : WordsReader<kWords> {
    using WordsReader<kWords>::WordsReader;
    static void Read(const uint8_t* row, int32_t offset, int32_t* out)
    {
        ForChannels<kWords>(
            [&](int c) { out[c] = std::clamp(LoadWord(row + offset + 2 * c), MinValue14, MaxValue14); });
    }
};

// 8-bit grey levels: the index byte itself, no colour table.
struct Gray8Reader {
    static constexpr int kBitCount = 8, kChannels = 1, kOffsetScale = 1;
    static constexpr bool kWide = false;
    explicit Gray8Reader(const DibInfo&) {}
    static void Read(const uint8_t* row, int32_t offset, int32_t* out) { out[0] = row[offset]; }
};

// ---- writers ---------------------------------------------------------------------------------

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

// ---- the 8-bit view --------------------------------------------------------------------------

struct Bgra8 {
    uint8_t blue, green, red, alpha;
};

// A reader's pixel as 8-bit blue, green, red, alpha: alpha 255 where the form has none, the
// 14-bit words taken to 8 bits by Channel14To8.
template <class Reader>
struct Bgra8Of {
    static constexpr int kOffsetScale = Reader::kOffsetScale;
    explicit Bgra8Of(const DibInfo& src) : reader(src) {}
    Bgra8 Read(const uint8_t* row, int32_t offset) const
    {
        int32_t v[Reader::kChannels];
        reader.Read(row, offset, v);
        const auto channel = [&v](int c) {
            if constexpr (Reader::kWide) return Channel14To8(int16_t(v[c]));
            else return uint8_t(v[c]);
        };
        if constexpr (Reader::kChannels == 4) return {channel(0), channel(1), channel(2), channel(3)};
        else return {channel(0), channel(1), channel(2), 255};
    }
    Reader reader;
};

// Sinks store a Bgra8: Put(out, pixel) writes at out and returns the next pixel's address.

// Blue, green, red bytes, stepping by the destination's bytesPerPixel: a 32-bit destination
// keeps its fourth byte.
struct Bgr8Sink {
    explicit Bgr8Sink(const DibInfo& dib) : step(dib.bytesPerPixel) {}
    uint8_t* Put(uint8_t* out, Bgra8 pixel) const
    {
        out[0] = pixel.blue, out[1] = pixel.green, out[2] = pixel.red;
        return out + step;
    }
    int32_t step;
};

struct Bgra8Sink {
    explicit Bgra8Sink(const DibInfo&) {}
    static uint8_t* Put(uint8_t* out, Bgra8 pixel)
    {
        out[0] = pixel.blue, out[1] = pixel.green, out[2] = pixel.red, out[3] = pixel.alpha;
        return out + 4;
    }
};

// Each channel converted to the 14-bit form: three words, or four with alpha.
template <int kWords>
struct Wide14Sink {
    explicit Wide14Sink(const DibInfo&) {}
    static uint8_t* Put(uint8_t* out, Bgra8 pixel)
    {
        StoreWord(out, kChannel8To14[pixel.blue]);
        StoreWord(out + 2, kChannel8To14[pixel.green]);
        StoreWord(out + 4, kChannel8To14[pixel.red]);
        if constexpr (kWords == 4) StoreWord(out + 6, kChannel8To14[pixel.alpha]);
        return out + 2 * kWords;
    }
};

}  // namespace wx::px
