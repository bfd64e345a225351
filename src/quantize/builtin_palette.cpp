// builtin_palette.cpp: the fixed 256-colour palette, built from its channel levels.
#include "quantize/builtin_palette.h"

namespace wx {
namespace {

// Appends every colour whose channels are levels of `levels`, red outermost, blue innermost, so
// that the colour with level numbers (r, g, b) lands at start + (r * n + g) * n + b.
template <size_t N>
constexpr int AppendCube(std::array<BuiltinColor, kBuiltinPaletteSize>& palette, int start,
                         const uint8_t (&levels)[N])
{
    int i = start;
    for (uint8_t red : levels)
        for (uint8_t green : levels)
            for (uint8_t blue : levels) palette[size_t(i++)] = BuiltinColor{red, green, blue};
    return i;
}

constexpr std::array<BuiltinColor, kBuiltinPaletteSize> MakeBuiltinPalette()
{
    constexpr uint8_t kCubeLevels[] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};   // indices 0-215
    constexpr uint8_t kLightLevels[] = {0xD9, 0xE6, 0xF3};                   // 216-242
    constexpr uint8_t kMidLevels[] = {0x77, 0x88};                           // 243-250
    constexpr uint8_t kGreys[] = {0x08, 0x11, 0x19, 0x22, 0x2A};             // 251-255

    std::array<BuiltinColor, kBuiltinPaletteSize> palette{};
    int i = AppendCube(palette, 0, kCubeLevels);
    i = AppendCube(palette, i, kLightLevels);
    i = AppendCube(palette, i, kMidLevels);
    for (uint8_t grey : kGreys) palette[size_t(i++)] = BuiltinColor{grey, grey, grey};
    return palette;
}

}  // namespace

static_assert(6 * 6 * 6 + 3 * 3 * 3 + 2 * 2 * 2 + 5 == kBuiltinPaletteSize, "the four groups fill 256 entries");

constinit const std::array<BuiltinColor, kBuiltinPaletteSize> kBuiltinPalette = MakeBuiltinPalette();

}  // namespace wx
