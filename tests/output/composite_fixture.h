// composite_fixture.h: what the compositing tests share: sources of 32 or 64 bits built from
// listed samples.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "wendax_test.h"

// One source pixel: blue, green, red, alpha as bytes (32 bits) or 16-bit words (64 bits).
using Sample = std::array<int, 4>;

// A source of width x height pixels, `pixels` top row first.
inline TestDib MakeSource(int bitCount, int width, int height, const std::vector<Sample>& pixels)
{
    TestDib dib(bitCount, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Sample& p = pixels[size_t(y) * width + x];
            uint8_t* out = dib.row(y) + (bitCount / 8) * x;
            for (int c = 0; c < 4; ++c) {
                if (bitCount == 32) {
                    out[c] = uint8_t(p[c]);
                } else {
                    out[2 * c] = uint8_t(uint16_t(p[c]) & 0xFF);
                    out[2 * c + 1] = uint8_t(uint16_t(p[c]) >> 8);
                }
            }
        }
    return dib;
}
