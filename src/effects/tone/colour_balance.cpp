// colour_balance.cpp: per-channel offsets, applied in place to a copy of the rectangle through
// one three-column table.
#include "effects/tone/colour_balance.h"

#include <algorithm>

#include "dib/copy_rect.h"
#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "frame/alloc.h"
#include "frame/int_math.h"

namespace wx::effects {

// Adds a fixed offset to each colour channel by table lookup, writing to a new DIB and leaving the
// source pixels unchanged. ColorBalanceDib checks the source, cuts the rectangle, builds the
// table, copies the pixels and then runs one of the two apply routines over the copy. The table's
// form and the output's depth both follow from the source bit count, so the table must be applied
// to output made from that same source.
BalanceTable BuildBalanceTable(const DibInfo& src, int32_t blue, int32_t green, int32_t red)
{
    const bool wide = src.bitCount == 48 || src.bitCount == 64;
    const int32_t entries = wide ? TableSize16 : TableSize8;
    BalanceTable table{NewArray<BalanceEntry>(size_t(entries)), wide};
    if (!table.entries) return table;
    const int32_t offsets[3] = {blue, green, red};
    const int32_t low = wide ? MinIndex16 : MinValue8, high = wide ? MaxIndex16 : MaxValue8;
    // With an offset of 10, the byte table maps 200 to 210 and 250 to 255. The wide table adds 10
    // x 16384 / 256 = 640, so word 0, at entry 32768, becomes 640.
    for (int c = 0; c < 3; ++c) {
        // Offsets are in 8-bit levels: x 64, MulDiv(offset, 16384, 256), in the 14-bit form.
        const int64_t offset = wide ? MulDiv64(offsets[c], MaxValue14 + 1, MaxValue8 + 1) : offsets[c];
        for (int32_t k = 0; k < entries; ++k) {
            // The sum is formed in 64 bits, so an offset near the int32 limits saturates at the
            // clamp instead of overflowing.
            const int64_t value = wide ? int64_t(k) - 32768 : k;
            table.entries[k].column[c] = int32_t(std::clamp<int64_t>(value + offset, low, high));
        }
    }
    return table;
}

bool ApplyBalanceTableRgb(const DibInfo& out, const BalanceTable& table, ProgressCallback progress)
{
    const BalanceEntry* entries = table.entries.get();
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        uint8_t* pixel = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, pixel += out.bytesPerPixel)
            for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(entries[pixel[c]].column[c]);
    });
}

bool ApplyBalanceTableWide(const DibInfo& out, const BalanceTable& table, ProgressCallback progress)
{
    // The pointer is moved to the entry for word 0, so a signed word indexes it directly: -32768
    // reaches entry 0 and 32767 reaches entry 65535.
    const BalanceEntry* entries = table.entries.get() + 32768;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        uint8_t* pixel = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, pixel += out.bytesPerPixel)
            for (int c = 0; c < 3; ++c) px::StoreWord(pixel + 2 * c, entries[px::LoadWord(pixel + 2 * c)].column[c]);
    });
}

namespace {

using CopyRoutine = void (*)(const DibInfo& src, const DibInfo& dst, const RECT& rect);

// Forms below 24 bits are expanded during the copy, so the apply step finds three channel bytes
// per pixel, not palette indices or packed fields.
constexpr KernelByBits<CopyRoutine> kCopies[] = {
    {1, CopyRectSubByteTo24}, {4, CopyRectSubByteTo24}, {8, CopyRect8To24},       {16, CopyRect555To24},
    {24, CopyRectSameDepth},  {32, CopyRectSameDepth},  {48, CopyRectSameDepth}, {64, CopyRectSameDepth},
};

}  // namespace

HGLOBAL ColorBalanceDib(const void* dib, int32_t blue, int32_t green, int32_t red, const RECT& work,
                        ProgressCallback progress)
{
    // A compressed DIB is a bad argument here, not an unsupported format.
    DibInfo src;
    if (!frame::ProbeDib(dib)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    GetDibInfo(dib, &src);
    if (src.compression != BI_RGB || src.bits == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    // A bit count without a copy is refused rather than balanced as a white image.
    const CopyRoutine copy = KernelFor(kCopies, src.bitCount);
    if (copy == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    // Right and bottom are inclusive: in an image 100 wide, columns 90 to 150 are cut to 90 to 99.
    // A rectangle with left equal to right is still one column.
    const RECT cut{std::max<int32_t>(work.left, 0), std::max<int32_t>(work.top, 0),
                   std::min<int32_t>(work.right, src.width - 1), std::min<int32_t>(work.bottom, src.height - 1)};
    if (cut.left > cut.right || cut.top > cut.bottom) return frame::Fail<HGLOBAL>(Err::BadArgument);
    const BalanceTable table = BuildBalanceTable(src, blue, green, red);
    if (!table.entries) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    OutputDib out;
    if (!out.Make(RectWidth(cut), RectHeight(cut), EffectBitCount(src.bitCount)))
        return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    copy(src, out.info(), cut);
    // A 16-bit source takes the byte routine, because its table has 256 entries and its copy has
    // 24 bits.
    const bool done = table.wide ? ApplyBalanceTableWide(out.info(), table, progress)
                                 : ApplyBalanceTableRgb(out.info(), table, progress);
    // The apply routine has already recorded the cancel code, and out still owns the partly
    // balanced DIB, so it is freed on return.
    if (!done) return nullptr;
    return out.Release();
}

}  // namespace wx::effects
