// hls_math.h: the fixed-point colour models of the HLS and HSV adjustments and the monotone
// filter. Hue lies on a circle of 49152 steps (kHueCircle); lightness, saturation and value on
// 0..1024, or on 0..16383 for the HSV saturation and value of the 14-bit form. Channels are
// blue, green, red: 0..255 for the conversions ending in 8, 14-bit-form words for those ending
// in 16. Divisions truncate toward zero and shifts are arithmetic, as C++ gives them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "effects/tone/colour_rows.h"
#include "frame/constants.h"

namespace wx::effects {

struct Bgr {
    int32_t blue, green, red;
};
struct Hls {
    int32_t hue, lightness, saturation;
};
struct Hsv {
    int32_t hue, saturation, value;
};

constexpr int32_t kUnit10 = 1024;   // lightness, saturation and value of the 8-bit models: 0..1024

// Quotients of the 8-bit models without a divide: n / d truncated toward zero for |n| < 2^23 and
// d in 1..2048, as (|n| x ceil'(2^40 / d)) >> 40 with the sign put back. With m = floor(2^40 / d)
// + 1 the error m d - 2^40 lies in 1..d, so |n| times it stays below 2^34 < 2^40 and cannot carry
// the quotient into the next integer; |n| x m stays below 2^64.
inline constexpr auto kReciprocal40 = [] {
    std::array<uint64_t, 2049> table{};
    for (uint64_t d = 1; d <= 2048; ++d) table[d] = (uint64_t(1) << 40) / d + 1;
    return table;
}();
constexpr int32_t DivSmall(int32_t n, int32_t d)
{
    const uint64_t magnitude = uint64_t(n < 0 ? -int64_t(n) : n);
    const auto q = int32_t((magnitude * kReciprocal40[size_t(d)]) >> 40);
    return n < 0 ? -q : q;
}

// The hue of channels on one scale whose largest is `max`, `delta` above the least (1..1024 for
// the 8-bit models): red tested first, a negative hue raised by the circle. 0..49151. `divide`
// is n / d truncated toward zero.
template <class Divide>
constexpr int32_t HueOf(int32_t blue, int32_t green, int32_t red, int32_t max, int32_t delta, Divide divide)
{
    // Selects rather than branches: which channel is largest is noise to a branch predictor.
    const bool redMax = red == max, greenMax = !redMax && green == max;
    const int32_t difference = redMax ? green - blue : greenMax ? blue - red : red - green;
    const int32_t base = redMax ? 0 : greenMax ? 16384 : 32768;
    int32_t h = divide(difference << 13, delta) + base;
    h += h < 0 ? kHueCircle : 0;
    h -= h > kHueCircle ? kHueCircle : 0;
    return h;
}
constexpr int32_t Quotient(int32_t n, int32_t d) { return n / d; }

// The brightest and the least of three channels by selects, for the table-driven rows: which
// channel is largest is noise to a branch predictor.
struct Extremes {
    int32_t max, min;
};
inline Extremes ExtremesOf(int32_t b, int32_t g, int32_t r)
{
    const int32_t bg = b > g ? b : g, lbg = b < g ? b : g;
    return {bg > r ? bg : r, lbg < r ? lbg : r};
}

// HueOf's hue (0..49151) of channels on 0..1024 (largest max, least min) by masks, without a
// branch, for the table-driven rows: which channel is largest and the sign of the difference are
// noise to a branch predictor. A grey pixel (delta 0: red counts as largest, the difference is 0
// and the reciprocal of 0 is 0) gets hue 0, as the models give it.
inline int32_t HueByMasks(int32_t b, int32_t g, int32_t r, int32_t max, int32_t min)
{
    const int32_t redMax = -int32_t(r == max), greenMax = ~redMax & -int32_t(g == max), blueMax = ~(redMax | greenMax);
    const int32_t difference = ((g - b) & redMax) | ((b - r) & greenMax) | ((r - g) & blueMax);
    const int32_t base = (16384 & greenMax) | (32768 & blueMax);
    const int32_t sign = difference >> 31, magnitude = (difference ^ sign) - sign;
    const auto q = int32_t((uint64_t(uint32_t(magnitude) << 13) * kReciprocal40[size_t(max - min)]) >> 40);
    const int32_t h = ((q ^ sign) - sign) + base;   // -8192..40960
    return h + ((h >> 31) & kHueCircle);
}

// HLS of channels already on 0..1024.
constexpr Hls HlsOfUnit(int32_t blue, int32_t green, int32_t red)
{
    const int32_t max = std::max({blue, green, red}), min = std::min({blue, green, red});
    const int32_t lightness = (max + min) >> 1;
    if (max == min) return {0, lightness, 0};
    const int32_t delta = max - min;
    const int32_t saturation = DivSmall(delta << 10, lightness >= 512 ? 2048 - max - min : max + min);
    return {HueOf(blue, green, red, max, delta, DivSmall), lightness, saturation};
}

// An 8-bit channel on 0..1024: (c << 10) / 255.
constexpr int32_t Unit8(int32_t channel) { return (channel << 10) / 255; }
// A 14-bit-form word clamped to 0..16383, then on 0..1024: (w << 10) / 16383.
constexpr int32_t Unit16(int32_t word) { return (std::clamp(word, MinValue14, MaxValue14) << 10) / MaxValue14; }

constexpr Hls RgbToHls8(int32_t blue, int32_t green, int32_t red)
{
    return HlsOfUnit(Unit8(blue), Unit8(green), Unit8(red));
}
constexpr Hls RgbToHls16(int32_t blue, int32_t green, int32_t red)
{
    return HlsOfUnit(Unit16(blue), Unit16(green), Unit16(red));
}

// The weight of the upper level at hue h (brought once into 0..49151): rising over 0..8192, full
// to 24576, falling to 32768, none beyond: min(h, 32768 - h) held to 0..8192.
constexpr int32_t HueWeight(int32_t h)
{
    h -= h >= kHueCircle ? kHueCircle : 0;
    h += h < 0 ? kHueCircle : 0;
    return std::clamp(std::min(h, 32768 - h), 0, 8192);
}

// The channel of hue h between the levels m1 <= m2 (0..1024): m1 + ((m2 - m1) x weight) >> 13,
// which is m2 at full weight and m1 at none.
constexpr int32_t HueToValue8(int32_t m1, int32_t m2, int32_t h) { return m1 + (((m2 - m1) * HueWeight(h)) >> 13); }
// Sixteen times the 8-bit value, the sixteenfold difference shifted as a whole (0..16384).
constexpr int32_t HueToValue16(int32_t m1, int32_t m2, int32_t h)
{
    return 16 * m1 + ((16 * (m2 - m1) * HueWeight(h)) >> 13);
}

// The levels m1 (low) and m2 (high) of lightness l and saturation s, both clamped to 0..1024.
struct Levels {
    int32_t m1, m2;
};
constexpr Levels LevelsOf(int32_t lightness, int32_t saturation)
{
    const int32_t l = std::clamp(lightness, 0, kUnit10), s = std::clamp(saturation, 0, kUnit10);
    const int32_t m = l >= 512 ? (kUnit10 - s) * l + (s << 10) : (kUnit10 + s) * l;
    return {((l << 11) - m) >> 10, m >> 10};
}

constexpr Bgr HlsToRgb8(int32_t hue, int32_t lightness, int32_t saturation)
{
    if (saturation == 0) {
        const int32_t grey = std::clamp((lightness * 255) >> 10, MinValue8, MaxValue8);
        return {grey, grey, grey};
    }
    const Levels m = LevelsOf(lightness, saturation);
    const auto channel = [&](int32_t h) {
        return std::clamp((HueToValue8(m.m1, m.m2, h) * 255) >> 10, MinValue8, MaxValue8);
    };
    return {channel(hue - 16384), channel(hue), channel(hue + 16384)};
}

constexpr Bgr HlsToRgb16(int32_t hue, int32_t lightness, int32_t saturation)
{
    if (saturation == 0) {
        const int32_t grey = std::clamp((lightness * MaxValue14) >> 10, MinIndex16, MaxIndex16);
        return {grey, grey, grey};
    }
    const Levels m = LevelsOf(lightness, saturation);
    const auto channel = [&](int32_t h) {
        return std::clamp((HueToValue16(m.m1, m.m2, h) * MaxValue14) >> 14, MinIndex16, MaxIndex16);
    };
    return {channel(hue - 16384), channel(hue), channel(hue + 16384)};
}

constexpr Hsv RgbToHsv8(int32_t blue, int32_t green, int32_t red)
{
    const int32_t b = Unit8(blue), g = Unit8(green), r = Unit8(red);
    const int32_t max = std::max({b, g, r}), min = std::min({b, g, r});
    if (max == min) return {0, 0, max};
    const int32_t delta = max - min;
    return {HueOf(b, g, r, max, delta, DivSmall), DivSmall(delta << 10, max), max};
}

// On the words as they are. Words below 0 can leave a largest word of 0 above a negative one:
// the saturation is then 0 rather than a division by zero.
constexpr Hsv RgbToHsv16(int32_t blue, int32_t green, int32_t red)
{
    const int32_t max = std::max({blue, green, red}), min = std::min({blue, green, red});
    if (max == min) return {0, 0, max};
    const int32_t delta = max - min;
    return {HueOf(blue, green, red, max, delta, Quotient), max == 0 ? 0 : (MaxValue14 * delta) / max, max};
}

// HSV back to channels on the model's scale (1024, or 16383 for the 14-bit form), `scaled`
// turning a level into an output channel. Saturation and value come unclamped from the
// adjustment, held to 32 bits there, so every product here fits 64 bits.
template <int64_t kFull, class Scaled>
constexpr Bgr HsvToChannels(int32_t hue, int64_t saturation, int64_t value, Scaled scaled)
{
    if (saturation == 0) {
        const int32_t v = scaled(value);
        return {v, v, v};
    }
    const int32_t sector = hue >> 13;
    const int64_t f = 6 * int64_t(hue) - int64_t(kHueCircle) * sector;   // position in the sector, of 49152
    const int64_t p = scaled.Level(kFull - saturation, value);
    const int64_t q = scaled.Level(kFull - (f * saturation) / kHueCircle, value);
    const int64_t t = scaled.Level(kFull - ((kHueCircle - f) * saturation) / kHueCircle, value);
    // By sector, red, green and blue are each one of V, p, q, t (indices 0..3).
    constexpr uint8_t kPick[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
    const int64_t level[4] = {value, p, q, t};
    const int64_t r = level[kPick[sector][0]], g = level[kPick[sector][1]], b = level[kPick[sector][2]];
    return {scaled(b), scaled(g), scaled(r)};
}

// 8-bit: levels (x V) >> 10, channels (v x 255) >> 10 clamped to 0..255.
struct Hsv8Scale {
    static constexpr int64_t Level(int64_t factor, int64_t value) { return (factor * value) >> 10; }
    constexpr int32_t operator()(int64_t v) const { return int32_t(std::clamp<int64_t>((v * 255) >> 10, MinValue8, MaxValue8)); }
};
// 14-bit form: levels (x V) / 16383, channels clamped to 0..16383.
struct Hsv16Scale {
    static constexpr int64_t Level(int64_t factor, int64_t value) { return (factor * value) / MaxValue14; }
    constexpr int32_t operator()(int64_t v) const { return int32_t(std::clamp<int64_t>(v, MinValue14, MaxValue14)); }
};

constexpr Bgr HsvToRgb8(int32_t hue, int64_t saturation, int64_t value)
{
    return HsvToChannels<kUnit10>(hue, saturation, value, Hsv8Scale{});
}
constexpr Bgr HsvToRgb16(int32_t hue, int64_t saturation, int64_t value)
{
    return HsvToChannels<MaxValue14>(hue, saturation, value, Hsv16Scale{});
}

}  // namespace wx::effects
