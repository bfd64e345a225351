// coordinates_dib.h: a source whose every pixel names itself, for the resampling tests.
#pragma once

#include <cstdint>

#include "wendax_test.h"

// 24 bits, pixel (x, y) = bytes (x, y, 0xA5): each output pixel names the source pixel it shows.
inline TestDib Coordinates24(int width, int height)
{
    TestDib dib(24, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = dib.row(y) + 3 * x;
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 0xA5;
        }
    return dib;
}
