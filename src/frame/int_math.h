// int_math.h: the integer helpers every module shares: floor square root, MulDiv in 64 bits and
// the clamps to 8 and 32 bits.
#pragma once

#include <algorithm>
#include <cstdint>

#include "frame/constants.h"

namespace wx {

// floor(sqrt(v)), digit by digit: exact for every 64-bit value.
constexpr uint64_t FloorSqrt(uint64_t v)
{
    uint64_t root = 0;
    uint64_t bit = uint64_t(1) << 62;
    while (bit > v) bit >>= 2;
    for (; bit != 0; bit >>= 2) {
        if (v >= root + bit) {
            v -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

// a x b / c rounded to the nearest, halves away from zero, as MulDiv, in 64 bits; |a| and |b| below
// 2^32 keep the product below 2^64, and c is not 0.
constexpr int64_t MulDiv64(int64_t a, int64_t b, int64_t c)
{
    const uint64_t ma = a < 0 ? 0 - uint64_t(a) : uint64_t(a);
    const uint64_t mb = b < 0 ? 0 - uint64_t(b) : uint64_t(b);
    const uint64_t mc = c < 0 ? 0 - uint64_t(c) : uint64_t(c);
    const uint64_t quotient = (ma * mb + mc / 2) / mc;
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    return negative ? -int64_t(quotient) : int64_t(quotient);
}

// v held to 0..255 and to the signed 32-bit range.
constexpr uint8_t Clamp8(int64_t v) { return uint8_t(std::clamp<int64_t>(v, MinValue8, MaxValue8)); }
constexpr int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

static_assert(FloorSqrt(0) == 0 && FloorSqrt(15) == 3 && FloorSqrt(16) == 4 && FloorSqrt(~uint64_t(0)) == 0xFFFFFFFFu);
static_assert(MulDiv64(5, 3, 2) == 8 && MulDiv64(-5, 3, 2) == -8 && MulDiv64(7, 1, 3) == 2);

}  // namespace wx
