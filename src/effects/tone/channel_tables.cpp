// channel_tables.cpp: three channel tables applied to a DIB, into a new DIB or in place.
#include "effects/tone/channel_tables.h"

#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"

namespace wx::effects {

namespace {

using px::LoadWord;
using px::StoreWord;

// A table's entry for a channel value: the value itself for 8-bit forms, word + 32768 for words.
template <bool kWide>
inline int32_t Lookup(const int32_t* table, int32_t value)
{
    if constexpr (kWide) return table[value + 32768];
    else return table[value];
}

// ---- new-DIB kernels ---------------------------------------------------------------------------

using NewDibKernel = bool (*)(const DibInfo& src, const RECT& work, const DibInfo& out, const ChannelTables& tables,
                              ProgressCallback progress);

// Output pixel (j, i) := source pixel (left + j, top + i) with blue, green and red through their
// tables, stored as the entry's low byte (24 and 32 bits) or low 16 bits (48 and 64); a fourth
// channel is copied. The caller has checked the rectangle and chosen the reader by bit count.
template <class Reader>
bool ApplyTablesRows(const DibInfo& src, const RECT& work, const DibInfo& out, const ChannelTables& tables,
                     ProgressCallback progress)
{
    constexpr bool kWide = Reader::kWide;
    constexpr int32_t kOutBytes = (kWide ? 2 : 1) * (Reader::kChannels == 4 ? 4 : 3);
    const Reader reader(src);
    const int32_t* const blue = tables.blue;
    const int32_t* const green = tables.green;
    const int32_t* const red = tables.red;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i);
        uint8_t* to = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, to += kOutBytes) {
            int32_t v[Reader::kChannels];
            reader.Read(in, (work.left + j) * Reader::kOffsetScale, v);
            const int32_t b = Lookup<kWide>(blue, v[0]), g = Lookup<kWide>(green, v[1]), r = Lookup<kWide>(red, v[2]);
            if constexpr (kWide) {
                StoreWord(to, b), StoreWord(to + 2, g), StoreWord(to + 4, r);
                if constexpr (Reader::kChannels == 4) StoreWord(to + 6, v[3]);
            } else {
                to[0] = uint8_t(b), to[1] = uint8_t(g), to[2] = uint8_t(r);
                if constexpr (Reader::kChannels == 4) to[3] = uint8_t(v[3]);
            }
        }
    });
}

bool ApplyChannelTablesSubByte(const DibInfo& src, const RECT& work, const DibInfo& out, const ChannelTables& t,
                               ProgressCallback p)
{
    return src.bitCount == 1 ? ApplyTablesRows<px::Colour1Reader>(src, work, out, t, p)
                             : ApplyTablesRows<px::Colour4Reader>(src, work, out, t, p);
}
bool ApplyChannelTables8(const DibInfo& s, const RECT& w, const DibInfo& o, const ChannelTables& t, ProgressCallback p)
{
    return ApplyTablesRows<px::Indexed8Reader>(s, w, o, t, p);
}
bool ApplyChannelTables555(const DibInfo& s, const RECT& w, const DibInfo& o, const ChannelTables& t, ProgressCallback p)
{
    return ApplyTablesRows<px::Rgb555Reader>(s, w, o, t, p);
}
bool ApplyChannelTables24(const DibInfo& s, const RECT& w, const DibInfo& o, const ChannelTables& t, ProgressCallback p)
{
    return ApplyTablesRows<px::BytesReader<3>>(s, w, o, t, p);
}
bool ApplyChannelTables32(const DibInfo& s, const RECT& w, const DibInfo& o, const ChannelTables& t, ProgressCallback p)
{
    return ApplyTablesRows<px::BytesReader<4>>(s, w, o, t, p);
}
bool ApplyChannelTables48(const DibInfo& s, const RECT& w, const DibInfo& o, const ChannelTables& t, ProgressCallback p)
{
    return ApplyTablesRows<px::WordsReader<3>>(s, w, o, t, p);
}
bool ApplyChannelTables64(const DibInfo& s, const RECT& w, const DibInfo& o, const ChannelTables& t, ProgressCallback p)
{
    return ApplyTablesRows<px::WordsReader<4>>(s, w, o, t, p);
}

constexpr KernelByBits<NewDibKernel> kApplyChannelTables[] = {
    {1, ApplyChannelTablesSubByte}, {4, ApplyChannelTablesSubByte}, {8, ApplyChannelTables8},
    {16, ApplyChannelTables555},    {24, ApplyChannelTables24},     {32, ApplyChannelTables32},
    {48, ApplyChannelTables48},     {64, ApplyChannelTables64},
};

// ---- in-place kernels --------------------------------------------------------------------------

using InPlaceKernel = void (*)(const DibInfo& dib, const ChannelTables& tables);

// Every colour-table entry's blue, green and red through the tables; the indices stay.
void ApplyChannelTablesInPlaceIndexed(const DibInfo& dib, const ChannelTables& t)
{
    const uint32_t entries = TableEntries(dib);
    for (uint32_t e = 0; e < entries; ++e) {
        RGBQUAD& c = dib.colourTable[e];
        c.rgbBlue = uint8_t(t.blue[c.rgbBlue]), c.rgbGreen = uint8_t(t.green[c.rgbGreen]), c.rgbRed = uint8_t(t.red[c.rgbRed]);
    }
}

// Each pixel of the whole image rewritten by `pixel(address)`, `kStep` bytes apart.
template <int32_t kStep, class Pixel>
void RewritePixels(const DibInfo& dib, Pixel pixel)
{
    for (int32_t y = 0; y < dib.height; ++y) {
        uint8_t* p = RowPtr(dib, y);
        for (int32_t x = 0; x < dib.width; ++x, p += kStep) pixel(p);
    }
}

// Fields widened as c x 255 / 31, looked up, each result's low byte shifted right by 3 and
// repacked; bit 15 becomes 0.
void ApplyChannelTablesInPlace555(const DibInfo& dib, const ChannelTables& t)
{
    RewritePixels<2>(dib, [&](uint8_t* p) {
        const auto word = uint16_t(p[0] | (p[1] << 8));
        const uint32_t b = uint8_t(t.blue[Expand555Blue(word)]) >> 3;
        const uint32_t g = uint8_t(t.green[Expand555Green(word)]) >> 3;
        const uint32_t r = uint8_t(t.red[Expand555Red(word)]) >> 3;
        StoreWord(p, int32_t(r << 10 | g << 5 | b));
    });
}

// Bytes 0..2 (24, 32 bits) or words 0..2 (48, 64 bits) through the tables; alpha stays.
template <bool kWide, int32_t kStep>
void ApplyTablesInPlaceRows(const DibInfo& dib, const ChannelTables& t)
{
    RewritePixels<kStep>(dib, [&](uint8_t* p) {
        if constexpr (kWide) {
            StoreWord(p, Lookup<true>(t.blue, LoadWord(p)));
            StoreWord(p + 2, Lookup<true>(t.green, LoadWord(p + 2)));
            StoreWord(p + 4, Lookup<true>(t.red, LoadWord(p + 4)));
        } else {
            p[0] = uint8_t(t.blue[p[0]]), p[1] = uint8_t(t.green[p[1]]), p[2] = uint8_t(t.red[p[2]]);
        }
    });
}

void ApplyChannelTablesInPlaceRgb(const DibInfo& dib, const ChannelTables& t)
{
    if (dib.bitCount == 24) ApplyTablesInPlaceRows<false, 3>(dib, t);
    else ApplyTablesInPlaceRows<false, 4>(dib, t);
}
void ApplyChannelTablesInPlaceWide(const DibInfo& dib, const ChannelTables& t)
{
    if (dib.bitCount == 48) ApplyTablesInPlaceRows<true, 6>(dib, t);
    else ApplyTablesInPlaceRows<true, 8>(dib, t);
}

constexpr KernelByBits<InPlaceKernel> kApplyChannelTablesInPlace[] = {
    {1, ApplyChannelTablesInPlaceIndexed}, {4, ApplyChannelTablesInPlaceIndexed}, {8, ApplyChannelTablesInPlaceIndexed},
    {16, ApplyChannelTablesInPlace555},    {24, ApplyChannelTablesInPlaceRgb},    {32, ApplyChannelTablesInPlaceRgb},
    {48, ApplyChannelTablesInPlaceWide},   {64, ApplyChannelTablesInPlaceWide},
};

}  // namespace

HGLOBAL ApplyChannelTables(const DibInfo& src, const ChannelTables& tables, const RECT& work, ProgressCallback progress)
{
    // The standard worker re-describes the header it was given; a header that describes no image
    // has none (-4, as for a rectangle outside it).
    if (src.header == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    return RunEffectWorker(src.header, work, kApplyChannelTables,
                           [&](NewDibKernel kernel, const DibInfo& in, const RECT& cut, const DibInfo& out) {
                               return kernel(in, cut, out, tables, progress);
                           });
}

bool ApplyChannelTablesInPlace(const DibInfo& dib, const ChannelTables& tables)
{
    if (dib.compression != BI_RGB) return frame::Fail<bool>(Err::UnsupportedFormat);
    const InPlaceKernel kernel = KernelFor(kApplyChannelTablesInPlace, dib.bitCount);
    // Top-down rows (a negative height) are outside the model here as everywhere pixels are read.
    if (kernel == nullptr || dib.bits == nullptr || dib.height <= 0) return frame::Fail<bool>(Err::BadArgument);
    kernel(dib, tables);
    return true;
}

}  // namespace wx::effects
