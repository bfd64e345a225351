// hls_tables.cpp: the HLS adjustment of 24- to 64-bit pixels and the HSV adjustment of 24- and
// 32-bit pixels through per-call tables, the bytes of the portable rows (HlsRows and HsvRows).
//
// Every channel is first put on 0..1024 by (c << 10) / 255, which rises strictly, so the brightest
// and the least channel keep their places. Lightness and saturation depend on the brightest byte
// and the least alone: one table of 256 x 256 holds, for each such pair, the levels m1 and m2 - m1
// of the adjusted lightness and saturation (a grey pixel, or an adjusted saturation of 0, gives
// m1 = m2 = the adjusted lightness, whose channels are the grey the portable form writes). The hue
// takes the model's reciprocal division, by masks rather than branches; its index (0..1023) picks
// the three weights of the adjusted hue from a second table of 1024 entries. A channel is then
// (m1 + ((m2 - m1) x weight) >> 13) x 255 >> 10, as HlsToRgb8 gives it, the last step a table.
#include <algorithm>
#include <array>

#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "effects/tone/hls.h"
#include "effects/tone/hls_byte_rows.h"
#include "effects/tone/hls_math.h"
#include "frame/alloc.h"

namespace wx::effects {

namespace {

struct HlsTables8 {
    std::array<HlsLevels8, 256 * 256> levels;   // [brightest x 256 + least], least <= brightest
    std::array<HlsWeights8, 1024> weights;      // by hue index
};

// An output channel of a level 0..1024: (v x 255) >> 10.
constexpr auto kChannelOf = [] {
    std::array<uint8_t, 1025> channel{};
    for (int32_t v = 0; v <= kUnit10; ++v) channel[size_t(v)] = uint8_t((v * 255) >> 10);
    return channel;
}();

constexpr auto kUnitOf8 = [] {
    std::array<int16_t, 256> unit{};
    for (int32_t c = 0; c < 256; ++c) unit[size_t(c)] = int16_t(Unit8(c));
    return unit;
}();

void BuildHueWeights(const HlsAdjustTable& table, std::array<HlsWeights8, 1024>& out)
{
    for (int32_t k = 0; k < 1024; ++k) out[size_t(k)] = HueWeights8(table, k);
}

void BuildHlsTables8(const HlsAdjustTable& table, HlsTables8& out)
{
    for (int32_t max = 0; max < 256; ++max)
        for (int32_t min = 0; min <= max; ++min) out.levels[size_t(max) * 256 + size_t(min)] = PairLevels8(table, max, min);
    BuildHueWeights(table, out.weights);
}

template <int kBytes>
bool HlsByteRows(const DibInfo& src, const HlsAdjustTable& table, const RECT& work, const DibInfo& out,
                 ProgressCallback progress)
{
    const auto tables = NewObject<HlsTables8>();
    if (!tables) return frame::Fail<bool>(Err::OutOfMemory);
    BuildHlsTables8(table, *tables);
    const HlsLevels8* const levels = tables->levels.data();
    const HlsWeights8* const weights = tables->weights.data();
    const int16_t* const unit = kUnitOf8.data();
    const uint8_t* const channelOf = kChannelOf.data();
    const int32_t step = out.bytesPerPixel;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i) + size_t(work.left) * kBytes;
        uint8_t* to = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, in += kBytes, to += step) {
            const int32_t b8 = in[0], g8 = in[1], r8 = in[2];
            const auto [max8, min8] = ExtremesOf(b8, g8, r8);
            const HlsLevels8 m = levels[size_t(max8) * 256 + size_t(min8)];
            const HlsWeights8 w = weights[(HueByMasks(unit[b8], unit[g8], unit[r8], unit[max8], unit[min8]) * 1365) >> 16];
            const auto channel = [&](int32_t weight) { return channelOf[m.low + ((m.spread * weight) >> 13)]; };
            to[0] = channel(w.blue), to[1] = channel(w.green), to[2] = channel(w.red);
            if constexpr (kBytes == 4) to[3] = in[3];
        }
    });
}

// ---- HLS of 48- and 64-bit pixels ---------------------------------------------------------------
//
// Each word clamped to 0..16383 goes on 0..1024 by (w << 10) / 16383; lightness, saturation and
// the levels come from the model's own steps (the saturation's divisor is 0 only where delta is,
// and the reciprocal of 0 is 0), the hue by masks and its weights from the table of the 8-bit rows.
// A channel is (16 m1 + ((16 (m2 - m1) x weight) >> 13)) x 16383 >> 14, as HlsToRgb16 gives it; an
// adjusted saturation of 0 gives m1 = m2 = the adjusted lightness and so its grey.
template <int kWords>
bool HlsWordRows(const DibInfo& src, const HlsAdjustTable& table, const RECT& work, const DibInfo& out,
                 ProgressCallback progress)
{
    const auto weightTable = NewObject<std::array<HlsWeights8, 1024>>();
    if (!weightTable) return frame::Fail<bool>(Err::OutOfMemory);
    BuildHueWeights(table, *weightTable);
    const HlsWeights8* const weights = weightTable->data();
    const int32_t step = out.bytesPerPixel;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i) + size_t(work.left) * 2 * kWords;
        uint8_t* to = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, in += 2 * kWords, to += step) {
            const int32_t b = Unit16(px::LoadWord(in)), g = Unit16(px::LoadWord(in + 2)), r = Unit16(px::LoadWord(in + 4));
            const auto [max, min] = ExtremesOf(b, g, r);
            const int32_t lightness = (max + min) >> 1;
            const int32_t divisor = lightness >= 512 ? 2048 - max - min : max + min;
            const int32_t saturation = int32_t((uint64_t(uint32_t(max - min) << 10) * kReciprocal40[size_t(divisor)]) >> 40);
            const HlsWeights8 w = weights[(HueByMasks(b, g, r, max, min) * 1365) >> 16];
            const Levels m = LevelsOf(table.lightness[lightness], table.saturation[saturation]);
            const int32_t low = 16 * m.m1, spread = 16 * (m.m2 - m.m1);
            const auto channel = [&](int32_t weight) {
                return std::clamp(((low + ((spread * weight) >> 13)) * MaxValue14) >> 14, MinIndex16, MaxIndex16);
            };
            px::StoreWord(to, channel(w.blue)), px::StoreWord(to + 2, channel(w.green)), px::StoreWord(to + 4, channel(w.red));
            if constexpr (kWords == 4) to[6] = in[6], to[7] = in[7];
        }
    });
}

// ---- HSV --------------------------------------------------------------------------------------
//
// The saturation depends on the brightest byte and the least, the value on the brightest alone:
// per call, the adjusted value V' of each brightest byte and, for each pair, the saturation and
// the output channel of the level p = ((1024 - S') x V') >> 10. The levels q and t take the
// position u = hue mod 8192 in the hue's sector: (6u x S') / 49152 is (u x S') / 8192, both
// truncating the same fraction. An adjusted saturation of 0 makes p, q and t all V', the grey the
// portable form writes. Where the build has SSE2, ControlHsv24 and ControlHsv32 leave the offsets
// that 16-bit lanes hold to the rows of hsv_sse2.cpp, and keep these rows for the rest.
struct HsvPair8 {
    int16_t saturation;   // 0..1024
    uint8_t low;          // the output channel of p
    uint8_t unused;
};
struct HsvTables8 {
    std::array<HsvPair8, 256 * 256> pairs;   // [brightest x 256 + least], least <= brightest
    std::array<int64_t, 256> value;          // V' by brightest byte
    std::array<uint8_t, 256> top;            // the output channel of V'
};

void BuildHsvTables8(const HsvShift& shift, HsvTables8& out)
{
    for (int32_t max = 0; max < 256; ++max) {
        const int64_t value = int64_t(Unit8(max)) + shift.value;
        out.value[size_t(max)] = value;
        out.top[size_t(max)] = uint8_t(Hsv8Scale{}(value));
        for (int32_t min = 0; min <= max; ++min) {
            const Hsv hsv = RgbToHsv8(min, min, max);   // red brightest, blue least
            const int64_t saturation = int64_t(hsv.saturation) + shift.saturation;
            out.pairs[size_t(max) * 256 + size_t(min)] = {int16_t(hsv.saturation),
                                                          uint8_t(Hsv8Scale{}(Hsv8Scale::Level(kUnit10 - saturation, value))), 0};
        }
    }
}

template <int kBytes>
bool HsvByteRows(const DibInfo& src, const HsvShift& shift, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    const auto tables = NewObject<HsvTables8>();
    if (!tables) return frame::Fail<bool>(Err::OutOfMemory);
    BuildHsvTables8(shift, *tables);
    const HsvPair8* const pairs = tables->pairs.data();
    const int64_t* const values = tables->value.data();
    const uint8_t* const tops = tables->top.data();
    const int16_t* const unit = kUnitOf8.data();
    const int32_t hueShift = shift.hue;
    const int64_t saturationShift = shift.saturation;
    const int32_t step = out.bytesPerPixel;
    // By sector, red, green and blue are each one of V, p, q, t (indices 0..3), as HsvToChannels.
    constexpr uint8_t kPick[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i) + size_t(work.left) * kBytes;
        uint8_t* to = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, in += kBytes, to += step) {
            const int32_t b8 = in[0], g8 = in[1], r8 = in[2];
            const auto [max8, min8] = ExtremesOf(b8, g8, r8);
            const HsvPair8 pair = pairs[size_t(max8) * 256 + size_t(min8)];
            int32_t hue = HueByMasks(unit[b8], unit[g8], unit[r8], unit[max8], unit[min8]) + hueShift;   // 0..98303
            hue -= -int32_t(hue >= kHueCircle) & kHueCircle;
            const int32_t sector = hue >> 13;
            const int64_t u = hue & 8191, saturation = pair.saturation + saturationShift, value = values[max8];
            const int64_t q = Hsv8Scale::Level(kUnit10 - (u * saturation) / 8192, value);
            const int64_t t = Hsv8Scale::Level(kUnit10 - ((8192 - u) * saturation) / 8192, value);
            const uint8_t level[4] = {tops[max8], pair.low, uint8_t(Hsv8Scale{}(q)), uint8_t(Hsv8Scale{}(t))};
            const uint8_t* pick = kPick[sector];
            to[0] = level[pick[2]], to[1] = level[pick[1]], to[2] = level[pick[0]];
            if constexpr (kBytes == 4) to[3] = in[3];
        }
    });
}

}  // namespace

bool ControlHls24Tables(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsByteRows<3>(s, t, w, o, p); }
bool ControlHls32Tables(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsByteRows<4>(s, t, w, o, p); }

// 24 and 32 bits: the SSE2 rows where the build has them (the table rows' bytes).
#if defined(__SSE2__)
bool ControlHls24(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return ControlHls24Sse2(s, t, w, o, p); }
bool ControlHls32(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return ControlHls32Sse2(s, t, w, o, p); }
#else
bool ControlHls24(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsByteRows<3>(s, t, w, o, p); }
bool ControlHls32(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsByteRows<4>(s, t, w, o, p); }
#endif

bool ControlHls48(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsWordRows<3>(s, t, w, o, p); }
bool ControlHls64(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsWordRows<4>(s, t, w, o, p); }
bool ControlHsv24(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p)
{
#if defined(__SSE2__)
    if (HsvShiftFitsSse2(h)) return ControlHsv24Sse2(s, h, w, o, p);
#endif
    return HsvByteRows<3>(s, h, w, o, p);
}
bool ControlHsv32(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p)
{
#if defined(__SSE2__)
    if (HsvShiftFitsSse2(h)) return ControlHsv32Sse2(s, h, w, o, p);
#endif
    return HsvByteRows<4>(s, h, w, o, p);
}

}  // namespace wx::effects
