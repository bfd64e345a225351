// hls_sse2.cpp: the HLS adjustment of 24- and 32-bit pixels with SSE2, eight pixels a step in
// 16-bit lanes, the bytes of the table rows (ControlHls24Tables and ControlHls32Tables).
//
// The steps are the table rows' own. Each byte c goes on 0..1024 as 4c + ((c x 1029) >> 16), which
// is (c << 10) / 255 for every byte; the hue comes by masks, its quotient from HueQuotients, its
// index (h x 1365) >> 16 from a high product. SSE2 cannot gather, so two lookups a pixel stay
// scalar: the pair entry (the levels of the adjusted lightness and saturation, the divisor's scale
// and reciprocal) by brightest and least byte, and the three weights of the adjusted hue by hue
// index. A channel is then (m1 + ((4 (m2 - m1) x 2 weight) >> 16)) x 16320 >> 16, which is
// (m1 + (((m2 - m1) x weight) >> 13)) x 255 >> 10 exactly. The last pixels of a row, fewer than a
// step, go through one step over a copy, so no byte past the row's pixels is read or written.
#include "effects/tone/hls_byte_rows.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <array>
#include <cstring>

#include "effects/effect_frame.h"
#include "frame/alloc.h"
#include "effects/tone/byte_pixels_sse2.h"
#include "frame/sse2.h"

namespace wx::effects {

namespace {

using sse2::Load8;

// By brightest byte max and least min at max (max + 1) / 2 + min: 32896 entries.
struct PairEntry {
    int16_t low;          // m1, 0..1024
    int16_t spread4;      // 4 (m2 - m1), 0..4096
    int16_t scale;        // of the divisor unit(max) - unit(min), from HueDivisorOf
    int16_t reciprocal;
};
// By hue index: twice each weight, 0..16384.
struct WeightEntry {
    int16_t blue2, green2, red2, unused;
};
struct HlsLaneTables {
    std::array<PairEntry, 256 * 257 / 2> pairs;
    std::array<WeightEntry, 1024> weights;
};

void BuildLaneTables(const HlsAdjustTable& table, HlsLaneTables& out)
{
    for (int32_t max = 0; max < 256; ++max)
        for (int32_t min = 0; min <= max; ++min) {
            const HlsLevels8 m = PairLevels8(table, max, min);
            const HueDivisor divisor = HueDivisorOf(Unit8(max) - Unit8(min));
            out.pairs[size_t(max * (max + 1) / 2 + min)] = {m.low, int16_t(4 * m.spread), divisor.scale, divisor.reciprocal};
        }
    for (int32_t k = 0; k < 1024; ++k) {
        const HlsWeights8 w = HueWeights8(table, k);
        out.weights[size_t(k)] = {int16_t(2 * w.blue), int16_t(2 * w.green), int16_t(2 * w.red), 0};
    }
}

// The four 16-bit fields of the 8-byte entries at the eight lanes of `index`, each across eight lanes.
struct Fields {
    __m128i first, second, third, fourth;
};
template <class Entry>
[[gnu::always_inline]] inline Fields Gather(const Entry* table, __m128i index)
{
    const auto at = [&](int k) { return Load8(table + k); };
    const __m128i e01 = _mm_unpacklo_epi16(at(_mm_extract_epi16(index, 0)), at(_mm_extract_epi16(index, 1)));
    const __m128i e23 = _mm_unpacklo_epi16(at(_mm_extract_epi16(index, 2)), at(_mm_extract_epi16(index, 3)));
    const __m128i e45 = _mm_unpacklo_epi16(at(_mm_extract_epi16(index, 4)), at(_mm_extract_epi16(index, 5)));
    const __m128i e67 = _mm_unpacklo_epi16(at(_mm_extract_epi16(index, 6)), at(_mm_extract_epi16(index, 7)));
    const __m128i low03 = _mm_unpacklo_epi32(e01, e23), high03 = _mm_unpackhi_epi32(e01, e23);
    const __m128i low47 = _mm_unpacklo_epi32(e45, e67), high47 = _mm_unpackhi_epi32(e45, e67);
    return {_mm_unpacklo_epi64(low03, low47), _mm_unpackhi_epi64(low03, low47), _mm_unpacklo_epi64(high03, high47),
            _mm_unpackhi_epi64(high03, high47)};
}

// What the first half of a step leaves for the second: the levels, the hue index and, for the
// 32-bit form, the source bytes whose fourth bytes it keeps.
struct HalfStep {
    __m128i low, spread4, hueIndex, p0, p1;
};

// Eight pixels from `in` up to their hue index.
template <int kBytes>
[[gnu::always_inline]] inline HalfStep FirstHalf(const uint8_t* in, const HlsLaneTables& tables)
{
    const __m128i zero = _mm_setzero_si128();
    const EightPixels pixels = LoadEightPixels<kBytes>(in);
    const __m128i p0 = pixels.low, p1 = pixels.high;
    // Bytes of pixels 0..7 by channel: b0 b4 g0 g4 ..., then b0 b2 b4 b6 ..., then b0..b7 g0..g7.
    const __m128i t0 = _mm_unpacklo_epi8(p0, p1), t1 = _mm_unpackhi_epi8(p0, p1);
    const __m128i t2 = _mm_unpacklo_epi8(t0, t1), t3 = _mm_unpackhi_epi8(t0, t1);
    const __m128i blueGreen = _mm_unpacklo_epi8(t2, t3), redRest = _mm_unpackhi_epi8(t2, t3);
    const __m128i b = _mm_unpacklo_epi8(blueGreen, zero), g = _mm_unpackhi_epi8(blueGreen, zero);
    const __m128i r = _mm_unpacklo_epi8(redRest, zero);

    const __m128i max = _mm_max_epi16(_mm_max_epi16(b, g), r), min = _mm_min_epi16(_mm_min_epi16(b, g), r);
    const __m128i key = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(max, _mm_add_epi16(max, _mm_set1_epi16(1))), 1), min);
    const Fields pair = Gather(tables.pairs.data(), key);   // low, spread4, scale, reciprocal

    // The hue as HueByMasks gives it, on the channels' units.
    const __m128i ub = UnitLanes(b), ug = UnitLanes(g), ur = UnitLanes(r);
    const __m128i delta = _mm_sub_epi16(_mm_max_epi16(_mm_max_epi16(ub, ug), ur), _mm_min_epi16(_mm_min_epi16(ub, ug), ur));
    const __m128i redMax = _mm_cmpeq_epi16(r, max);
    const __m128i greenMax = _mm_andnot_si128(redMax, _mm_cmpeq_epi16(g, max));
    const __m128i blueMax = _mm_andnot_si128(_mm_or_si128(redMax, greenMax), _mm_set1_epi16(-1));
    const __m128i redOrGreen = _mm_or_si128(_mm_and_si128(redMax, _mm_sub_epi16(ug, ub)), _mm_and_si128(greenMax, _mm_sub_epi16(ub, ur)));
    const __m128i difference = _mm_or_si128(redOrGreen, _mm_and_si128(blueMax, _mm_sub_epi16(ur, ug)));
    const __m128i sign = _mm_srai_epi16(difference, 15);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(difference, sign), sign);
    const __m128i quotient = HueQuotients(magnitude, delta, pair.third, pair.fourth);
    const __m128i signedQuotient = _mm_sub_epi16(_mm_xor_si128(quotient, sign), sign);   // -8192..8192
    // Base 0, 16384 or 32768 (0x8000 unless red, plus 0xC000 for green, modulo 2^16); a hue below 0
    // (red brightest) raised by the circle: 0..49151 as unsigned lanes.
    const __m128i base = _mm_add_epi16(_mm_andnot_si128(redMax, _mm_set1_epi16(-32768)), _mm_and_si128(greenMax, _mm_set1_epi16(-16384)));
    const __m128i below = _mm_and_si128(redMax, _mm_srai_epi16(signedQuotient, 15));
    const __m128i hue = _mm_add_epi16(_mm_add_epi16(signedQuotient, base), _mm_and_si128(below, _mm_set1_epi16(int16_t(kHueCircle))));
    return {pair.first, pair.second, _mm_mulhi_epu16(hue, _mm_set1_epi16(1365)), p0, p1};
}

// The eight pixels' channels from their hue's weights, to `to`; the 32-bit form keeps each fourth byte.
template <int kBytes>
[[gnu::always_inline]] inline void SecondHalf(const HalfStep& half, uint8_t* to, const HlsLaneTables& tables)
{
    const Fields weight = Gather(tables.weights.data(), half.hueIndex);   // blue2, green2, red2
    const auto channel = [&](__m128i weight2) {
        const __m128i level = _mm_add_epi16(half.low, _mm_mulhi_epi16(half.spread4, weight2));   // 0..1024
        return _mm_mulhi_epu16(level, _mm_set1_epi16(16320));
    };
    const __m128i blueGreenOut = _mm_or_si128(channel(weight.first), _mm_slli_epi16(channel(weight.second), 8));
    const __m128i redOut = channel(weight.third);
    const __m128i q0 = _mm_unpacklo_epi16(blueGreenOut, redOut), q1 = _mm_unpackhi_epi16(blueGreenOut, redOut);
    if constexpr (kBytes == 4) {
        const __m128i fourth = _mm_set1_epi32(int32_t(0xFF000000u));
        StoreEightPixels<4>(to, {_mm_or_si128(q0, _mm_and_si128(half.p0, fourth)), _mm_or_si128(q1, _mm_and_si128(half.p1, fourth))});
    } else {
        StoreEightPixels<3>(to, {q0, q1});
    }
}

// Steps of eight pixels overlap: each one's first half (to the hue index, through the pair
// lookup) runs before the step before finishes (through the weight lookup), so that the two
// chains of lookups wait together. The output has the source's bit count, so kBytes a pixel too.
template <int kBytes>
bool HlsRowsSse2(const DibInfo& src, const HlsAdjustTable& table, const RECT& work, const DibInfo& out,
                 ProgressCallback progress)
{
    const auto tables = NewObject<HlsLaneTables>();
    if (!tables) return frame::Fail<bool>(Err::OutOfMemory);
    BuildLaneTables(table, *tables);
    const size_t whole = size_t(out.width) / 8 * 8, rest = size_t(out.width) - whole;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i) + size_t(work.left) * kBytes;
        uint8_t* to = RowPtr(out, i);
        if (whole) {
            HalfStep half = FirstHalf<kBytes>(in, *tables);
            for (size_t j = 8; j < whole; j += 8) {
                const HalfStep next = FirstHalf<kBytes>(in + j * kBytes, *tables);
                SecondHalf<kBytes>(half, to + (j - 8) * kBytes, *tables);
                half = next;
            }
            SecondHalf<kBytes>(half, to + (whole - 8) * kBytes, *tables);
        }
        if (rest) {
            uint8_t from[8 * kBytes] = {}, into[8 * kBytes];
            std::memcpy(from, in + whole * kBytes, rest * kBytes);
            SecondHalf<kBytes>(FirstHalf<kBytes>(from, *tables), into, *tables);
            std::memcpy(to + whole * kBytes, into, rest * kBytes);
        }
    });
}

}  // namespace

bool ControlHls24Sse2(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsRowsSse2<3>(s, t, w, o, p); }
bool ControlHls32Sse2(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsRowsSse2<4>(s, t, w, o, p); }

}  // namespace wx::effects

#endif
