// channel_forms.h: the two channel forms and the per-value conversions between them.
//
// 8-bit channels hold 0..255. The 14-bit form of 48- and 64-bit pixels holds signed 16-bit words
// whose colour values are 0..16383 (MaxValue14 = full intensity); words outside that range occur
// in kernel results and are read as they are.
#pragma once

#include <array>
#include <cstdint>

#include "frame/constants.h"

namespace wx {

// 8 bits to 14 bits: v * 16383 / 255 to the nearest integer, halves away from zero. 255 is odd,
// so no quotient is ever exactly a half and adding 127 before the division rounds it.
// 0 -> 0, 1 -> 64, 128 -> 8224, 255 -> 16383.
constexpr int16_t Channel8To14(uint8_t value)
{
    return int16_t((uint32_t(value) * uint32_t(MaxValue14) + uint32_t(MaxValue8 / 2)) / uint32_t(MaxValue8));
}

// 14 bits to 8 bits: the signed word shifted right by 6 with its sign, clamped to 0..255.
// 16383 -> 255, 16384 -> 255 (256 clamped), 63 -> 0, -64 -> 0.
constexpr uint8_t Channel14To8(int16_t word)
{
    const int32_t value = int32_t(word) >> 6;
    return uint8_t(value < MinValue8 ? MinValue8 : value > MaxValue8 ? MaxValue8 : value);
}

// Channel8To14 of every 8-bit value, for kernels that convert per pixel.
inline constexpr std::array<int16_t, 256> kChannel8To14 = [] {
    std::array<int16_t, 256> table{};
    for (int value = 0; value < 256; ++value) table[size_t(value)] = Channel8To14(uint8_t(value));
    return table;
}();

// Each 8-bit value survives the trip to 14 bits and back.
static_assert([] {
    for (int value = 0; value < 256; ++value)
        if (Channel14To8(Channel8To14(uint8_t(value))) != value) return false;
    return true;
}());

}  // namespace wx
