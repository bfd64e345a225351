// hsv_sse2.cpp: the HSV adjustment of 24- and 32-bit pixels with SSE2, eight pixels a step in
// 16-bit lanes, the bytes of the portable rows (HsvRows).
//
// Per call, one entry of 8 bytes for each brightest byte and least byte: the adjusted saturation
// S, the output channel of p = ((1024 - S) x V) >> 10, and the scale and reciprocal of the hue's
// divisor (hsv_sse2.h). A step reads eight such entries and transposes them into lanes; the rest
// is lane arithmetic. The hue's position u in its sector gives q from u and t from 8192 - u, and a
// sector takes only one of them, so each pixel needs one product: (1024 - (u' x S) / 8192) x V.
// Calls whose saturations or values leave 16 bits (offsets of some 3000 percent) go to the table
// rows instead; so does the last part of a row shorter than a step, through a buffer of one step.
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
#include "frame/alloc.h"

namespace wx::effects {

namespace {

struct HsvLanePair {
    int16_t saturation;    // S = the pair's saturation + the offset
    uint16_t low;          // the output channel of p
    uint16_t scale;        // of the hue's divisor
    uint16_t reciprocal;
};
using HsvLaneTable = std::array<HsvLanePair, 256 * 256>;   // [brightest x 256 + least], least <= brightest

void BuildHsvLaneTable(const HsvShift& shift, HsvLaneTable& out)
{
    for (int32_t max = 0; max < 256; ++max) {
        const int64_t value = int64_t(Unit8(max)) + shift.value;
        for (int32_t min = 0; min <= max; ++min) {
            const int64_t saturation = int64_t(RgbToHsv8(min, min, max).saturation) + shift.saturation;   // red brightest
            const HueDivisor divisor = kHueDivisors[size_t(Unit8(max) - Unit8(min))];
            out[size_t(max) * 256 + size_t(min)] = {int16_t(saturation),
                                                    uint16_t(Hsv8Scale{}(Hsv8Scale::Level(kUnit10 - saturation, value))),
                                                    divisor.scale, divisor.reciprocal};
        }
    }
}

// Lanes a where mask is set, b elsewhere.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) { return _mm_xor_si128(b, _mm_and_si128(_mm_xor_si128(a, b), mask)); }

// The output channels of eight pixels.
class HsvLanes {
public:
    HsvLanes(const HsvLanePair* pairs, const HsvShift& shift)
        : pairs_(pairs), hueShift_(_mm_set1_epi16(int16_t(shift.hue))),
          wrapFrom_(_mm_set1_epi16(int16_t(kHueCircle - shift.hue))), valueShift_(_mm_set1_epi16(int16_t(shift.value)))
    {
    }

    EightPixels Step(const EightPixels& in) const
    {
        const __m128i b = ChannelLanes<0>(in), g = ChannelLanes<8>(in), r = ChannelLanes<16>(in);
        const __m128i max = _mm_max_epi16(_mm_max_epi16(b, g), r), min = _mm_min_epi16(_mm_min_epi16(b, g), r);
        const __m128i mid = _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(b, g), r), max), min);

        // The eight entries, transposed into saturation, low, scale and reciprocal lanes.
        alignas(16) uint16_t at[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(_mm_slli_epi16(max, 8), min));
        const auto entry = [&](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs_ + at[k])); };
        const __m128i e01 = _mm_unpacklo_epi16(entry(0), entry(1)), e23 = _mm_unpacklo_epi16(entry(2), entry(3));
        const __m128i e45 = _mm_unpacklo_epi16(entry(4), entry(5)), e67 = _mm_unpacklo_epi16(entry(6), entry(7));
        const __m128i sl03 = _mm_unpacklo_epi32(e01, e23), sl47 = _mm_unpacklo_epi32(e45, e67);
        const __m128i sr03 = _mm_unpackhi_epi32(e01, e23), sr47 = _mm_unpackhi_epi32(e45, e67);
        const __m128i saturation = _mm_unpacklo_epi64(sl03, sl47), low = _mm_unpackhi_epi64(sl03, sl47);
        const __m128i scale = _mm_unpacklo_epi64(sr03, sr47), reciprocal = _mm_unpackhi_epi64(sr03, sr47);

        // The hue as HueByMasks gives it: the channels' order is the same on bytes as on 0..1024.
        const __m128i unitMax = UnitLanes(max), unitMin = UnitLanes(min);
        const __m128i quotient = HueQuotients(_mm_sub_epi16(UnitLanes(mid), unitMin), _mm_sub_epi16(unitMax, unitMin),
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
        const __m128i sector = _mm_srli_epi16(turned, 13), u = _mm_and_si128(turned, _mm_set1_epi16(8191));
        // Odd sectors take q (of u), even ones t (of 8192 - u).
        const __m128i odd = _mm_sub_epi16(_mm_setzero_si128(), _mm_and_si128(sector, _mm_set1_epi16(1)));
        const __m128i position = Select(odd, u, _mm_sub_epi16(_mm_set1_epi16(8192), u));

        const __m128i value = _mm_add_epi16(unitMax, valueShift_);
        const __m128i top = ChannelOfLevels(value);
        const __m128i between = ChannelOfProducts(_mm_sub_epi16(_mm_set1_epi16(kUnit10), SectorPart(position, saturation)), value);

        // By sector: red is V in 0 and 5, p in 2 and 3; green V in 1 and 2, p in 4 and 5; blue V in
        // 3 and 4, p in 0 and 1; the third level elsewhere.
        const auto above = [&](int16_t k) { return _mm_cmpgt_epi16(sector, _mm_set1_epi16(k)); };
        const __m128i above0 = above(0), above1 = above(1), above2 = above(2), above3 = above(3), above4 = above(4);
        const __m128i red = Select(_mm_andnot_si128(above4, above0), Select(_mm_andnot_si128(above3, above1), low, between), top);
        const __m128i green = Select(_mm_andnot_si128(above2, above0), top, Select(above3, low, between));
        const __m128i blue = Select(_mm_andnot_si128(above4, above2), top, Select(above1, between, low));
        return PixelsOfLanes(blue, green, red);
    }

private:
    const HsvLanePair* pairs_;
    __m128i hueShift_, wrapFrom_, valueShift_;
};

template <int kBytes>
bool HsvLaneRows(const DibInfo& src, const HsvShift& shift, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    const auto table = NewObject<HsvLaneTable>();
    if (!table) return frame::Fail<bool>(Err::OutOfMemory);
    BuildHsvLaneTable(shift, *table);
    const HsvLanes lanes(table->data(), shift);
    constexpr int32_t kStep = 8;
    // The alpha bytes of a 32-bit step, carried as read.
    const __m128i alpha = _mm_set1_epi32(kBytes == 4 ? int32_t(0xFF000000u) : 0);
    const auto step = [&](const uint8_t* in, uint8_t* to) {
        const EightPixels pixels = LoadEightPixels<kBytes>(in);
        const EightPixels result = lanes.Step(pixels);
        StoreEightPixels<kBytes>(to, {_mm_or_si128(result.low, _mm_and_si128(pixels.low, alpha)),
                                      _mm_or_si128(result.high, _mm_and_si128(pixels.high, alpha))});
    };
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i) + size_t(work.left) * kBytes;
        uint8_t* to = RowPtr(out, i);
        const int32_t whole = out.width / kStep * kStep;
        for (int32_t j = 0; j < whole; j += kStep) step(in + size_t(j) * kBytes, to + size_t(j) * kBytes);
        if (whole < out.width) {
            const size_t rest = size_t(out.width - whole) * kBytes;
            uint8_t from[kStep * kBytes] = {}, into[kStep * kBytes];
            std::memcpy(from, in + size_t(whole) * kBytes, rest);
            step(from, into);
            std::memcpy(to + size_t(whole) * kBytes, into, rest);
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
