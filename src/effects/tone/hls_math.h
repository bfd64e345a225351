// hls_math.h: the fixed-point colour models of the HLS and HSV adjustments and the monotone
// filter. Hue lies on a circle of 49152 steps (kHueCircle); lightness, saturation and value on
// 0..1024, or on 0..16383 for the HSV saturation and value of the 14-bit form. Channels are
// blue, green, red: 0..255 for the conversions ending in 8, 14-bit-form words for those ending
// in 16. Divisions truncate toward zero and shifts are arithmetic, as C++ gives them.
#pragma once

#include <algorithm>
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

// The hue of channels on one scale whose largest is `max`, `delta` above the least (not 0):
// red tested first, a negative hue raised by the circle. 0..49151.
constexpr int32_t HueOf(int32_t blue, int32_t green, int32_t red, int32_t max, int32_t delta)
{
    int32_t h;
    if (red == max)
        h = ((green - blue) << 13) / delta;
    else if (green != max)
        h = ((red - green) << 13) / delta + 32768;
    else
        h = ((blue - red) << 13) / delta + 16384;
    if (h < 0) h += kHueCircle;
    if (h > kHueCircle) h -= kHueCircle;
    return h;
}

// HLS of channels already on 0..1024.
constexpr Hls HlsOfUnit(int32_t blue, int32_t green, int32_t red)
{
    const int32_t max = std::max({blue, green, red}), min = std::min({blue, green, red});
    const int32_t lightness = (max + min) >> 1;
    if (max == min) return {0, lightness, 0};
    const int32_t delta = max - min;
    const int32_t saturation = lightness >= 512 ? (delta << 10) / (2048 - max - min) : (delta << 10) / (max + min);
    return {HueOf(blue, green, red, max, delta), lightness, saturation};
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

// The channel of hue h between the levels m1 and m2 (0..1024); h is first brought once into
// 0..49151.
constexpr int32_t HueToValue8(int32_t m1, int32_t m2, int32_t h)
{
    if (h >= kHueCircle) h -= kHueCircle;
    else if (h < 0) h += kHueCircle;
    const int32_t d = m2 - m1;
    if (h < 8192) return m1 + ((d * h) >> 13);
    if (h < 24576) return m2;
    if (h < 32768) return m1 + (((32768 - h) * d) >> 13);
    return m1;
}
// Sixteen times the 8-bit value, the sixteenfold difference shifted as a whole (0..16384).
constexpr int32_t HueToValue16(int32_t m1, int32_t m2, int32_t h)
{
    if (h >= kHueCircle) h -= kHueCircle;
    else if (h < 0) h += kHueCircle;
    const int32_t d = 16 * (m2 - m1);
    if (h < 8192) return 16 * m1 + ((d * h) >> 13);
    if (h < 24576) return 16 * m2;
    if (h < 32768) return 16 * m1 + (((32768 - h) * d) >> 13);
    return 16 * m1;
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
    return {HueOf(b, g, r, max, delta), (delta << 10) / max, max};
}

// On the words as they are. Words below 0 can leave a largest word of 0 above a negative one:
// the saturation is then 0 rather than a division by zero.
constexpr Hsv RgbToHsv16(int32_t blue, int32_t green, int32_t red)
{
    const int32_t max = std::max({blue, green, red}), min = std::min({blue, green, red});
    if (max == min) return {0, 0, max};
    const int32_t delta = max - min;
    return {HueOf(blue, green, red, max, delta), max == 0 ? 0 : (MaxValue14 * delta) / max, max};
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
    int64_t r, g, b;
    switch (sector) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    default: r = value, g = p, b = q; break;
    }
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
