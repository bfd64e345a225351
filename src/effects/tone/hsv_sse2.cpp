// hsv_sse2.cpp: the HSV adjustment of 24- and 32-bit pixels with SSE2, eight pixels a step in
// 16-bit lanes, the bytes of the portable rows (HsvRows).
//
// Per call, one entry of 8 bytes for each brightest byte and least byte: the adjusted saturation
// S, the output channel of p = ((1024 - S) x V) >> 10, and the reciprocal of the hue's divisor
// (hsv_sse2.h). A step reads eight such entries and transposes them into lanes; the rest is lane
// arithmetic. The hue's position u in its sector gives q from u and t from 8192 - u, and a sector
// takes only one of them, so each pixel needs one product: (1024 - (u' x S) / 8192) x V. The last
// pixels of a row that fill no step go through a step-sized buffer. Calls whose saturations or
// values would leave 16 bits (offsets of some 3000 percent) are left to the table rows.
#include "effects/tone/hls.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "effects/effect_frame.h"
#include "effects/tone/byte_pixels_sse2.h"
#include "effects/tone/hls_math.h"
#include "effects/tone/hsv_sse2.h"
#include "effects/tone/hue_quotient.h"
#include "frame/alloc.h"

namespace wx::effects {

namespace {

struct HsvLanePair {
    int16_t saturation;       // S = the pair's saturation + the offset
    uint16_t low;             // the output channel of p
    HueDivisor divisor;       // of the hue quotient
};
using HsvLaneTable = std::array<HsvLanePair, 256 * 256>;   // [brightest x 256 + least], least <= brightest

void BuildHsvLaneTable(const HsvShift& shift, HsvLaneTable& out)
{
    for (int32_t max = 0; max < 256; ++max) {
        const int64_t value = int64_t(Unit8(max)) + shift.value;
        for (int32_t min = 0; min <= max; ++min) {
            const int64_t saturation = int64_t(RgbToHsv8(min, min, max).saturation) + shift.saturation;   // red brightest
            out[size_t(max) * 256 + size_t(min)] = {int16_t(saturation),
                                                    uint16_t(Hsv8Scale{}(Hsv8Scale::Level(kUnit10 - saturation, value))),
                                                    HueDivisorOf(Unit8(max) - Unit8(min))};
        }
    }
}

// What the first pass over a run of steps leaves for the second: the channels and their order,
// and the eight pixels' entries as the table holds them.
struct GatheredStep {
    __m128i blue, green, red, max, min, mid;
    HsvLanePair pairs[8];
};

// The output pixels of runs of steps of eight, in two passes: the first reads every step's table
// entries, which lie mostly outside the first-level cache, so that their loads overlap; the
// second does the arithmetic.
template <int kBytes>
class HsvLanes {
public:
    static constexpr int32_t kRun = 16;   // steps of a run

    HsvLanes(const HsvLanePair* pairs, const HsvShift& shift)
        : pairs_(pairs), hueShift_(_mm_set1_epi16(int16_t(shift.hue))),
          wrapFrom_(_mm_set1_epi16(int16_t(kHueCircle - shift.hue))), valueShift_(_mm_set1_epi16(int16_t(shift.value)))
    {
    }

    // Steps 0..steps - 1 (at most kRun) of 8 x kBytes bytes from `in` to `to`.
    void Run(const uint8_t* in, uint8_t* to, int32_t steps) const
    {
        GatheredStep gathered[kRun];
        for (int32_t k = 0; k < steps; ++k) Gather(in + size_t(k) * 8 * kBytes, gathered[k]);
        for (int32_t k = 0; k < steps; ++k) Finish(gathered[k], in + size_t(k) * 8 * kBytes, to + size_t(k) * 8 * kBytes);
    }

private:
    [[gnu::always_inline]] void Gather(const uint8_t* in, GatheredStep& out) const
    {
        const EightPixels pixels = LoadEightPixels<kBytes>(in);
        const __m128i b = ChannelLanes<0>(pixels), g = ChannelLanes<8>(pixels), r = ChannelLanes<16>(pixels);
        const __m128i max = _mm_max_epi16(_mm_max_epi16(b, g), r), min = _mm_min_epi16(_mm_min_epi16(b, g), r);
        out.blue = b, out.green = g, out.red = r, out.max = max, out.min = min;
        out.mid = _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(b, g), r), max), min);
        alignas(16) uint16_t at[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(_mm_slli_epi16(max, 8), min));
        for (int k = 0; k < 8; ++k) out.pairs[k] = pairs_[at[k]];
    }

    [[gnu::always_inline]] void Finish(const GatheredStep& step, const uint8_t* in, uint8_t* to) const
    {
        const __m128i b = step.blue, g = step.green, r = step.red, max = step.max;
        // The eight entries transposed into saturation, low, scale and reciprocal lanes.
        const auto two = [&](int k) { return sse2::Load16(&step.pairs[k]); };
        const __m128i e02 = _mm_unpacklo_epi16(two(0), two(2)), e13 = _mm_unpackhi_epi16(two(0), two(2));
        const __m128i e46 = _mm_unpacklo_epi16(two(4), two(6)), e57 = _mm_unpackhi_epi16(two(4), two(6));
        const __m128i sl03 = _mm_unpacklo_epi16(e02, e13), hl03 = _mm_unpackhi_epi16(e02, e13);
        const __m128i sl47 = _mm_unpacklo_epi16(e46, e57), hl47 = _mm_unpackhi_epi16(e46, e57);
        const __m128i saturation = _mm_unpacklo_epi64(sl03, sl47), low = _mm_unpackhi_epi64(sl03, sl47);
        const __m128i scale = _mm_unpacklo_epi64(hl03, hl47), reciprocal = _mm_unpackhi_epi64(hl03, hl47);

        // The hue as HueByMasks gives it: the channels' order is the same on bytes as on 0..1024.
        const __m128i unitMax = UnitLanes(max), unitMin = UnitLanes(step.min);
        const __m128i quotient = HueQuotients(_mm_sub_epi16(UnitLanes(step.mid), unitMin), _mm_sub_epi16(unitMax, unitMin),
                                              scale, reciprocal);
        const __m128i redMax = _mm_cmpeq_epi16(r, max), greenMax = _mm_andnot_si128(redMax, _mm_cmpeq_epi16(g, max));
        const __m128i notBlue = _mm_or_si128(redMax, greenMax);
        const __m128i negative = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(redMax, _mm_cmpgt_epi16(b, g)), _mm_and_si128(greenMax, _mm_cmpgt_epi16(r, b))),
            _mm_andnot_si128(notBlue, _mm_cmpgt_epi16(g, r)));
        // A negative difference below red's base lands at the top of the circle.
        const __m128i base = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(greenMax, _mm_set1_epi16(16384)), _mm_andnot_si128(notBlue, _mm_set1_epi16(-32768))),
            _mm_and_si128(_mm_and_si128(redMax, negative), _mm_set1_epi16(-16384)));   // 49152
        const __m128i hue = _mm_add_epi16(base, _mm_sub_epi16(_mm_xor_si128(quotient, negative), negative));

        // Turned and brought back onto the circle: 0..49151, read as unsigned.
        const __m128i wraps = _mm_cmpeq_epi16(_mm_subs_epu16(wrapFrom_, hue), _mm_setzero_si128());
        const __m128i turned = _mm_sub_epi16(_mm_add_epi16(hue, hueShift_), _mm_and_si128(wraps, _mm_set1_epi16(-16384)));
        // Odd sectors take q (of u), even ones t (of 8192 - u, which is (u ^ 0xFFFF) + 8193).
        const __m128i even = _mm_cmpeq_epi16(_mm_and_si128(turned, _mm_set1_epi16(8192)), _mm_setzero_si128());
        const __m128i u = _mm_and_si128(turned, _mm_set1_epi16(8191));
        const __m128i position = _mm_add_epi16(_mm_xor_si128(u, even), _mm_and_si128(even, _mm_set1_epi16(8193)));

        const __m128i value = _mm_add_epi16(unitMax, valueShift_);
        const __m128i top = ChannelOfLevels(value);
        const __m128i factor = _mm_sub_epi16(_mm_set1_epi16(kUnit10), SectorPart(position, saturation));
        const __m128i between = ChannelOfProducts(factor, value);

        // Sector 2k gives red, green and blue the levels (V, between, p) turned k places to the
        // right, sector 2k + 1 (between, V, p) turned so.
        const __m128i swap = _mm_andnot_si128(even, _mm_xor_si128(top, between));
        const __m128i first = _mm_xor_si128(top, swap), second = _mm_xor_si128(between, swap), third = low;
        const __m128i turns = _mm_srli_epi16(turned, 14);
        const __m128i once = _mm_cmpeq_epi16(turns, _mm_set1_epi16(1)), twice = _mm_cmpeq_epi16(turns, _mm_set1_epi16(2));
        const __m128i thirdFirst = _mm_xor_si128(third, first), secondFirst = _mm_xor_si128(second, first);
        const __m128i thirdSecond = _mm_xor_si128(third, second);
        // Each channel: its level of turn 0, changed by the difference to its level of turn 1 or 2.
        const auto channel = [&](__m128i level, __m128i toOnce, __m128i toTwice) {
            return _mm_xor_si128(_mm_xor_si128(level, _mm_and_si128(toOnce, once)), _mm_and_si128(toTwice, twice));
        };
        const __m128i red = channel(first, thirdFirst, secondFirst), green = channel(second, secondFirst, thirdSecond);
        const __m128i blue = channel(third, thirdSecond, thirdFirst);
        EightPixels result = PixelsOfLanes(blue, green, red);
        if constexpr (kBytes == 4) {
            // The alpha bytes, carried as read.
            const EightPixels pixels = LoadEightPixels<4>(in);
            const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
            result = {_mm_or_si128(result.low, _mm_and_si128(pixels.low, alpha)),
                      _mm_or_si128(result.high, _mm_and_si128(pixels.high, alpha))};
        }
        StoreEightPixels<kBytes>(to, result);
    }

    const HsvLanePair* pairs_;
    __m128i hueShift_, wrapFrom_, valueShift_;
};

template <int kBytes>
bool HsvLaneRows(const DibInfo& src, const HsvShift& shift, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    const auto table = NewObject<HsvLaneTable>();
    if (!table) return frame::Fail<bool>(Err::OutOfMemory);
    BuildHsvLaneTable(shift, *table);
    const HsvLanes<kBytes> lanes(table->data(), shift);
    constexpr int32_t kRun = HsvLanes<kBytes>::kRun;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i) + size_t(work.left) * kBytes;
        uint8_t* to = RowPtr(out, i);
        const int32_t steps = out.width / 8;
        for (int32_t k = 0; k < steps; k += kRun)
            lanes.Run(in + size_t(k) * 8 * kBytes, to + size_t(k) * 8 * kBytes, std::min(kRun, steps - k));
        if (const int32_t rest = out.width - 8 * steps; rest > 0) {
            // The last pixels through a step of zeros, so that nothing past the row is read or written.
            const size_t at = size_t(steps) * 8 * kBytes, bytes = size_t(rest) * kBytes;
            uint8_t from[8 * kBytes] = {}, into[8 * kBytes];
            std::memcpy(from, in + at, bytes);
            lanes.Run(from, into, 1);
            std::memcpy(to + at, into, bytes);
        }
    });
}

}  // namespace

// S = saturation + offset within -31743..31743 keeps 1024 - (u' x S) / 8192 within 16 bits, and
// V = value + offset within -32768..32767 keeps the value's lane; both for every pair (0..1024).
bool HsvShiftFitsSse2(const HsvShift& shift)
{
    return shift.saturation >= -31743 && shift.saturation <= 31743 - kUnit10 && shift.value >= -32768 &&
           shift.value <= 32767 - kUnit10;
}

bool ControlHsv24Sse2(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p) { return HsvLaneRows<3>(s, h, w, o, p); }
bool ControlHsv32Sse2(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p) { return HsvLaneRows<4>(s, h, w, o, p); }

}  // namespace wx::effects

#endif
