// colour_rows.h: what the per-pixel colour adjustments share (brightness and contrast, HLS and
// HSV, monotone): the row loop that maps each pixel's blue, green and red through the effect's
// function and copies its alpha, and the shaping of hue and percentage arguments. Private to
// src/effects/tone/.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "frame/int_math.h"

namespace wx::effects {

// Output pixel (j, i) from source pixel (left + j, top + i): `map(v)` rewrites v[0..2] (blue,
// green, red as the reader gives them: 8-bit channels, or the signed words of the 14-bit form)
// with values already in the output's range; v[3], the alpha of 32- and 64-bit forms, is stored
// as read. 8-bit outputs store the low byte of each value, 48- and 64-bit outputs the low 16
// bits. Progress after each row; false with -5 on cancel.
template <class Reader, class Map>
bool MapColourRows(const DibInfo& src, const RECT& work, const DibInfo& out, ProgressCallback progress, Map&& map)
{
    const Reader reader(src);
    constexpr int kChannels = Reader::kChannels;
    const int32_t step = out.bytesPerPixel;
    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const uint8_t* in = RowPtr(src, work.top + i);
        uint8_t* to = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, to += step) {
            int32_t v[kChannels];
            reader.Read(in, (work.left + j) * Reader::kOffsetScale, v);
            map(v);
            if constexpr (Reader::kWide)
                px::ForChannels<kChannels>([&](int c) { px::StoreWord(to + 2 * c, v[c]); });
            else
                px::ForChannels<kChannels>([&](int c) { to[c] = uint8_t(v[c]); });
        }
    });
}

// The hue circle: 49152 steps, 8192 per 60 degrees (red 0, green 16384, blue 32768).
constexpr int32_t kHueCircle = 49152;

// A hue in tenths of a degree on the circle, h = MulDiv(hue, 49152, 3600) (in 64 bits, so no
// argument overflows), brought into 0..49152: a negative h is raised by the least multiple of the
// circle that makes it 0 or more, one above 49152 lowered by the least that makes it 49152 or
// less. So 3600 gives 49152, 7200 gives 49152 and 7201 gives 14.
constexpr int32_t HueOnCircle(int32_t hue)
{
    int64_t h = MulDiv64(hue, kHueCircle, 3600);
    if (h < 0) h += (-h + kHueCircle - 1) / kHueCircle * kHueCircle;
    if (h > kHueCircle) h -= (h - 1) / kHueCircle * kHueCircle;
    return int32_t(h);
}
static_assert(HueOnCircle(3600) == 49152 && HueOnCircle(7200) == 49152 && HueOnCircle(7201) == 14);
static_assert(HueOnCircle(-1200) == HueOnCircle(34800) && HueOnCircle(0) == 0 && HueOnCircle(-3600) == 0);

// A percentage on a scale: MulDiv(percent, scale, 100) in 64 bits.
constexpr int64_t PercentOf(int32_t percent, int32_t scale) { return MulDiv64(percent, scale, 100); }

}  // namespace wx::effects
