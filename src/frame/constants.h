// constants.h: the fixed channel limits and table sizes.
#pragma once

#include <cstdint>

namespace wx {

constexpr int32_t TableSize8 = 256;      // entries of an 8-bit lookup table
constexpr int32_t TableSize16 = 65536;   // entries of a table indexed by a signed 16-bit word + 32768
constexpr int32_t MinValue8 = 0;
constexpr int32_t MaxValue8 = 255;       // also the alpha reported for 8-bit forms without alpha
constexpr int32_t MinValue14 = 0;
constexpr int32_t MaxValue14 = 16383;    // full intensity in the 14-bit form; alpha of the 48-bit form
constexpr int32_t MinIndex8 = 0;
constexpr int32_t MaxIndex8 = 255;
constexpr int32_t MinIndex16 = -32768;   // lower clamp of signed 16-bit results
constexpr int32_t MaxIndex16 = 32767;    // upper clamp of signed 16-bit results

}  // namespace wx
