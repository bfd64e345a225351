// row_kernels.h: the one row loop behind the copies and channel conversions, over small
// source and sink traits. Private to src/dib/.
//
// A source reads pixels of one form as 8-bit blue, green, red, alpha; a sink writes them in one
// form. Each named kernel is one instantiation ConvertRows<Source, Sink>.
#pragma once

#include <cstdint>

#include "dib/channel_forms.h"
#include "dib/dib_info.h"

namespace wx::rows {

struct Bgra8 {
    uint8_t blue, green, red, alpha;
};

inline uint16_t LoadWord(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void StoreWord(uint8_t* p, int16_t word)
{
    p[0] = uint8_t(uint16_t(word) & 0xFF);
    p[1] = uint8_t(uint16_t(word) >> 8);
}

inline Bgra8 FromEntry(const RGBQUAD& entry) { return {entry.rgbBlue, entry.rgbGreen, entry.rgbRed, 255}; }

// ---- sources: Cursor(dib, row, left) stands on column `left` of a row; Next() reads a pixel and
// steps to the next column.

// 1 or 4 bits: indices packed from the most significant bits, looked up in the colour table.
struct SubByteSource {
    explicit SubByteSource(const DibInfo& dib)
        : lookup(BuildColourLookup(dib)), bits(dib.bitCount), mask(dib.valueMask) {}

    struct Cursor {
        const uint8_t* byte;
        int32_t shift;   // of the current pixel's index within *byte: 8 - bits .. 0
        int32_t bits;
        uint32_t mask;
        const RGBQUAD* lookup;
        Bgra8 Next()
        {
            const uint32_t index = (uint32_t(*byte) >> shift) & mask;
            shift -= bits;
            if (shift < 0) shift += 8, ++byte;
            return FromEntry(lookup[index]);
        }
    };
    Cursor At(const uint8_t* row, int32_t left) const
    {
        // Bit position of the column in 64 bits: a 4-bit row may hold more than 2^31 bits.
        const uint64_t bit = uint64_t(uint32_t(left)) * uint32_t(bits);
        return {row + (bit >> 3), 8 - bits - int32_t(bit & 7), bits, mask, lookup.data()};
    }

    ColourLookup lookup;   // 256 entries: indices past the table read black
    int32_t bits;
    uint32_t mask;
};

struct Indexed8Source {
    explicit Indexed8Source(const DibInfo& dib) : lookup(BuildColourLookup(dib)) {}
    struct Cursor {
        const uint8_t* p;
        const RGBQUAD* lookup;
        Bgra8 Next() { return FromEntry(lookup[*p++]); }
    };
    Cursor At(const uint8_t* row, int32_t left) const { return {row + left, lookup.data()}; }
    ColourLookup lookup;
};

// 16 bits, 5-5-5: each field widened to 8 bits by truncation; bit 15 is ignored.
struct Rgb555Source {
    explicit Rgb555Source(const DibInfo&) {}
    struct Cursor {
        const uint8_t* p;
        Bgra8 Next()
        {
            const uint16_t word = LoadWord(p);
            p += 2;
            return {uint8_t(Expand555Blue(word)), uint8_t(Expand555Green(word)), uint8_t(Expand555Red(word)), 255};
        }
    };
    Cursor At(const uint8_t* row, int32_t left) const { return {row + ptrdiff_t(left) * 2}; }
};

struct Bgr24Source {
    explicit Bgr24Source(const DibInfo&) {}
    struct Cursor {
        const uint8_t* p;
        Bgra8 Next()
        {
            const Bgra8 pixel{p[0], p[1], p[2], 255};
            p += 3;
            return pixel;
        }
    };
    Cursor At(const uint8_t* row, int32_t left) const { return {row + ptrdiff_t(left) * 3}; }
};

struct Bgra32Source {
    explicit Bgra32Source(const DibInfo&) {}
    struct Cursor {
        const uint8_t* p;
        Bgra8 Next()
        {
            const Bgra8 pixel{p[0], p[1], p[2], p[3]};
            p += 4;
            return pixel;
        }
    };
    Cursor At(const uint8_t* row, int32_t left) const { return {row + ptrdiff_t(left) * 4}; }
};

// 48 or 64 bits in the 14-bit form, each word taken to 8 bits (alpha 255 for 48 bits).
template <int kWords>
struct Wide14Source {
    explicit Wide14Source(const DibInfo&) {}
    struct Cursor {
        const uint8_t* p;
        Bgra8 Next()
        {
            const auto channel = [this](int i) { return Channel14To8(int16_t(LoadWord(p + 2 * i))); };
            const Bgra8 pixel{channel(0), channel(1), channel(2), kWords == 4 ? channel(3) : uint8_t(255)};
            p += 2 * kWords;
            return pixel;
        }
    };
    Cursor At(const uint8_t* row, int32_t left) const { return {row + ptrdiff_t(left) * 2 * kWords}; }
};

// ---- sinks: Put(out, pixel) writes at out and returns the next pixel's address.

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
    uint8_t* Put(uint8_t* out, Bgra8 pixel) const
    {
        out[0] = pixel.blue, out[1] = pixel.green, out[2] = pixel.red, out[3] = pixel.alpha;
        return out + 4;
    }
};

// Each channel converted to the 14-bit form: three words, or four with alpha.
template <int kWords>
struct Wide14Sink {
    explicit Wide14Sink(const DibInfo&) {}
    uint8_t* Put(uint8_t* out, Bgra8 pixel) const
    {
        StoreWord(out, kChannel8To14[pixel.blue]);
        StoreWord(out + 2, kChannel8To14[pixel.green]);
        StoreWord(out + 4, kChannel8To14[pixel.red]);
        if constexpr (kWords == 4) StoreWord(out + 6, kChannel8To14[pixel.alpha]);
        return out + 2 * kWords;
    }
};

// Destination pixel (x, y) from source pixel (rect.left + x, rect.top + y), for the destination's
// width and height. Nothing is tested: the caller has clipped `rect` to the source, made the
// destination the rectangle's size and chosen the kernel by the source's bit count.
template <class Source, class Sink>
void ConvertRows(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    const Source source(src);
    const Sink sink(dst);
    for (int32_t y = 0; y < dst.height; ++y) {
        auto in = source.At(RowPtr(src, rect.top + y), rect.left);
        uint8_t* out = RowPtr(dst, y);
        for (int32_t x = 0; x < dst.width; ++x) out = sink.Put(out, in.Next());
    }
}

}  // namespace wx::rows
