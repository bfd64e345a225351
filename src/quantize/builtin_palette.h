// builtin_palette.h: the fixed 256-colour palette of a quantize engine made without a device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wx {

struct BuiltinColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr int kBuiltinPaletteSize = 256;

// In index order: 0-215 a 6 x 6 x 6 cube (black 0, white 215), 216-242 a 3 x 3 x 3 cube of light
// levels, 243-250 a 2 x 2 x 2 cube of mid levels, 251-255 five dark greys.
extern const std::array<BuiltinColor, kBuiltinPaletteSize> kBuiltinPalette;

}  // namespace wx
