// steps.h: the step rules of the resampling methods.
//
// A step is the source distance per destination pixel in fixed point with F fractional bits;
// output column i of the part samples the source at ((part.left - dest.left) + i) * stepX.
// Steps and positions are kept in 64 bits: a source of 65536 pixels or more (131072 for the
// four-tap method) would overflow 32 bits, and wherever 32 bits suffice the results are the same.
#pragma once

#include <cstdint>


namespace wx {

struct Steps {
    int64_t x;
    int64_t y;
};

// Corner-aligned steps put the first and last output pixel on the first and last source pixel
// (within the truncation): ((W << F) - 2^F) / (w - 1). The plain ones are (W << F) / w.
constexpr Steps AlignedSteps(int64_t srcW, int64_t srcH, int64_t w, int64_t h, int bits)
{
    return {((srcW << bits) - (int64_t(1) << bits)) / (w - 1), ((srcH << bits) - (int64_t(1) << bits)) / (h - 1)};
}
constexpr Steps PlainSteps(int64_t srcW, int64_t srcH, int64_t w, int64_t h, int bits)
{
    return {(srcW << bits) / w, (srcH << bits) / h};
}

// Q15. Corner-aligned when the output is at least 2 x 2 and not larger than the source in both axes.
constexpr Steps CalcNearestStep(int64_t srcW, int64_t srcH, int64_t w, int64_t h)
{
    return (w > 1 && h > 1 && (srcW >= w || srcH >= h)) ? AlignedSteps(srcW, srcH, w, h, 15)
                                                        : PlainSteps(srcW, srcH, w, h, 15);
}
// Q15. Corner-aligned whenever the output is at least 2 x 2.
constexpr Steps CalcBilinearStep(int64_t srcW, int64_t srcH, int64_t w, int64_t h)
{
    return (w > 1 && h > 1) ? AlignedSteps(srcW, srcH, w, h, 15) : PlainSteps(srcW, srcH, w, h, 15);
}
// Q14. Corner-aligned whenever the output is at least 2 x 2.
constexpr Steps CalcFourTapStep(int64_t srcW, int64_t srcH, int64_t w, int64_t h)
{
    return (w > 1 && h > 1) ? AlignedSteps(srcW, srcH, w, h, 14) : PlainSteps(srcW, srcH, w, h, 14);
}
// Q7, always plain.
constexpr Steps CalcAreaStep(int64_t srcW, int64_t srcH, int64_t w, int64_t h)
{
    return PlainSteps(srcW, srcH, w, h, 7);
}

}  // namespace wx
