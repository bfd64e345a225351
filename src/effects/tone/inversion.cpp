// inversion.cpp: negatives of a rectangle: by channel, by colour table, or by grey index.
#include "effects/tone/inversion.h"

#include <algorithm>
#include <cstring>

#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"

namespace wx::effects {

namespace {

using ReverseKernel = bool (*)(const DibInfo& src, const RECT& work, const DibInfo& out, ProgressCallback progress);

// 1, 4 and 8 bits: the indices copied (the inverted colour table carries the change); sub-byte
// pixels are read most significant bits first and their bits in the output cleared and set.
template <int32_t kBits>
bool ReverseIndexRows(const DibInfo& src, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    // The kernel touches indices alone and never the colour table, which ReverseColorDib has
    // already inverted in the output by the time this runs.
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i);
        uint8_t* to = RowPtr(out, i);
        if constexpr (kBits == 8) {
            // One pixel is one byte here, so work.left serves directly as the byte offset.
            std::memcpy(to, in + work.left, size_t(out.width));
        } else {
            constexpr int32_t kPerByte = 8 / kBits;
            constexpr uint32_t kMask = (1u << kBits) - 1;
            for (int32_t j = 0; j < out.width; ++j) {
                const int32_t x = work.left + j;
                // At 4 bits, x = 5 reads in[2] with a shift of 0, the low half; at 1 bit, x = 10
                // reads in[1] shifted right by 5.
                const uint32_t index = (in[x / kPerByte] >> ((kPerByte - 1 - x % kPerByte) * kBits)) & kMask;
                // The output position counts from j, not x, so each output row starts at the top
                // bits of its first byte wherever work.left falls. At 1 bit with work.left = 3,
                // the first pixel is read at shift 4 and written at shift 7.
                const int32_t shift = (kPerByte - 1 - j % kPerByte) * kBits;
                uint8_t& byte = to[j / kPerByte];
                // Only this pixel's bits change: the neighbours already written to the same byte
                // stay, as do the bits after the last pixel of the row.
                byte = uint8_t((byte & ~(kMask << shift)) | (index << shift));
            }
        }
    });
}

// Direct colour: 255 - c for bytes, 16383 - w for words (stored as its low 16 bits, so inverting
// twice gives any word back), the 5-5-5 fields widened, inverted, shifted right by 3 and repacked
// with bit 15 at 0; a fourth channel copied.
template <class Reader>
bool ReverseDirectRows(const DibInfo& src, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    const Reader reader(src);
    constexpr int32_t kFull = Reader::kWide ? MaxValue14 : MaxValue8;
    const int32_t step = out.bytesPerPixel;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i);
        uint8_t* to = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, to += step) {
            int32_t v[Reader::kChannels];
            reader.Read(in, (work.left + j) * Reader::kOffsetScale, v);
            // A word of -20000 becomes 36383, and inverting that gives -20000 again, so no clamp
            // may be put here. The loop stops at 3 to leave a fourth channel as read.
            for (int c = 0; c < 3; ++c) v[c] = kFull - v[c];
            if constexpr (Reader::kBitCount == 16) {
                // With v = 8f + r and r in 0..7, 255 - v is 8(31 - f) + (7 - r), so the shift
                // yields 31 - f whatever the low bits were: f = 10 gives 21.
                px::StoreWord(to, (v[2] >> 3) << 10 | (v[1] >> 3) << 5 | (v[0] >> 3));
            } else if constexpr (Reader::kWide) {
                for (int c = 0; c < Reader::kChannels; ++c) px::StoreWord(to + 2 * c, v[c]);
            } else {
                for (int c = 0; c < Reader::kChannels; ++c) to[c] = uint8_t(v[c]);
            }
        }
    });
}

bool ReverseColorSubByte(const DibInfo& s, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    // Any count other than 1 is taken as 4, so kReverseColor must send only those two here.
    return s.bitCount == 1 ? ReverseIndexRows<1>(s, w, o, p) : ReverseIndexRows<4>(s, w, o, p);
}
bool ReverseColor8(const DibInfo& s, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return ReverseIndexRows<8>(s, w, o, p);
}
bool ReverseColor555(const DibInfo& s, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return ReverseDirectRows<px::Rgb555Reader>(s, w, o, p);
}
bool ReverseColor24(const DibInfo& s, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return ReverseDirectRows<px::BytesReader<3>>(s, w, o, p);
}
bool ReverseColor32(const DibInfo& s, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return ReverseDirectRows<px::BytesReader<4>>(s, w, o, p);
}
bool ReverseColor48(const DibInfo& s, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return ReverseDirectRows<px::WordsReader<3>>(s, w, o, p);
}
bool ReverseColor64(const DibInfo& s, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return ReverseDirectRows<px::WordsReader<4>>(s, w, o, p);
}

// ReverseColorDib consults this table twice, for the output's bit count and for the kernel, so an
// entry added here also changes the output format of that depth.
constexpr KernelByBits<ReverseKernel> kReverseColor[] = {
    {1, ReverseColorSubByte}, {4, ReverseColorSubByte}, {8, ReverseColor8},   {16, ReverseColor555},
    {24, ReverseColor24},     {32, ReverseColor32},     {48, ReverseColor48}, {64, ReverseColor64},
};

}  // namespace

HGLOBAL ReverseColorDib(const void* dib, const RECT& work, ProgressCallback progress)
{
    // The output keeps the source's bit count; its colour table is the source's, inverted (the
    // reserved bytes 0).
    // A bit count without a kernel gets the standard output, freed again after the -4.
    DibInfo described{};
    // The bit count is needed before RunEffectWorker is called, hence this early look at the
    // header. A null or unreadable dib leaves `described` zeroed, which matches no kernel and
    // makes outBits 0.
    if (dib != nullptr && frame::CanRead(dib, sizeof(BITMAPINFOHEADER))) GetDibInfo(dib, &described);
    const int32_t outBits = KernelFor(kReverseColor, described.bitCount) != nullptr ? described.bitCount : 0;
    return RunEffectWorker(
        dib, work, kReverseColor,
        [&](ReverseKernel kernel, const DibInfo& src, const RECT& cut, const DibInfo& out) {
            // The smaller count bounds the loop, so neither table is overrun when the two differ
            // in length.
            const uint32_t entries = std::min(TableEntries(src), TableEntries(out));
            for (uint32_t e = 0; e < entries; ++e) {
                const RGBQUAD& c = src.colourTable[e];
                out.colourTable[e] = RGBQUAD{uint8_t(255 - c.rgbBlue), uint8_t(255 - c.rgbGreen), uint8_t(255 - c.rgbRed), 0};
            }
            return kernel(src, cut, out, progress);
        },
        outBits);
}

// Unlike ReverseColorDib, this does its own checks and allocation, and inverts the pixels while
// the palette stays.
HGLOBAL ReverseGrayDib(const void* dib, const RECT& work, ProgressCallback progress)
{
    if (!ProbeSource(dib)) return nullptr;
    DibInfo src;
    GetDibInfo(dib, &src);
    // The rectangle includes its right and bottom edges: a width of 100 admits right = 99 but not
    // 100, and left == right is one column. This test precedes the format test, so a bad rectangle
    // reports BadArgument at any depth.
    if (src.bits == nullptr || work.left < 0 || work.top < 0 || work.left > work.right || work.top > work.bottom ||
        work.right >= src.width || work.bottom >= src.height)
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (src.compression != BI_RGB || src.bitCount != 8) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    OutputDib out;
    if (!out.Make(RectWidth(work), RectHeight(work), 8)) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    // With the table kept, index 10 becomes 245 and takes the colour of entry 245, which is a true
    // negative only where the palette is an even grey ramp.
    out.CopyColourTableRgb(src);
    const DibInfo& to = out.info();
    const bool done = ForEachOutputRow(to.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i) + work.left;
        uint8_t* row = RowPtr(to, i);
        for (int32_t j = 0; j < to.width; ++j) row[j] = uint8_t(255 - in[j]);
    });
    // The caller gets the handle only after a full run; otherwise Release is not called and the
    // result is null.
    return done ? out.Release() : nullptr;
}

}  // namespace wx::effects
