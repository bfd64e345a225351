// weight_tables.h: the two 128-phase weight tables of the four-tap resampling.
//
// Phase p (0..127) weights the samples at offsets -1, 0, +1, +2 from the integer part of a
// position whose fraction is p / 128; the four taps of every phase sum to 1024 (Q10). Phase
// 128 - p is phase p with its taps reversed. Plain constant data, read by the resampling,
// container and rotation kernels as Table[phase][tap].
#pragma once

#include <cstdint>

namespace wx {

constexpr int32_t kWeightPhases = 128;   // top 7 bits of a Q14 fraction
constexpr int32_t kWeightTaps = 4;
constexpr int32_t kWeightSum = 1024;     // Q10: the taps of one phase add up to 1.0

// Sharp interpolating kernel: phase 0 is (0, 1024, 0, 0); every other phase has negative outer taps.
extern const int16_t CubicWeightTable[kWeightPhases][kWeightTaps];
// Smoothing kernel: no negative tap, and even phase 0 (210, 604, 210, 0) softens.
extern const int16_t SmoothWeightTable[kWeightPhases][kWeightTaps];

}  // namespace wx
