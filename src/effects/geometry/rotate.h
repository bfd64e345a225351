// rotate.h: DIB rotation by an angle in hundredths of a degree. A positive angle turns the image
// clockwise on the display: source point (x, y) goes to (x cos a - y sin a, x sin a + y cos a),
// and the output is the turned image's bounding box moved to (0, 0).
//
// Positions are Q14 (pixels x 16384) in signed 32-bit integers: sample column x >> 14 (the floor),
// fraction (x & 16383) >> 7 (0..127), the bilinear weight and the four-tap phase. A source of at
// most kMaxRotatedSide pixels per side keeps every corner product, extent and position in range.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "platform/win32api.h"
#include "wendax.h"

namespace wx::effects {

constexpr int32_t kQ14 = 16384;
constexpr int32_t kMaxRotatedSide = 65535;

// What the size calculation finds and every resampling kernel reads.
struct RotateParams {
    int32_t startX;       // the bounding box's left edge (Q14); then the source x of the part's first pixel
    int32_t startY;       // its top edge; then that pixel's source y
    int32_t cosQ14;       // cos(angle) x 16384, rounded half away from zero
    int32_t sinQ14;       // sin(angle) x 16384, likewise
    COLORREF background;  // the grey rotation's background; 0 elsewhere
};

// The method argument of the rotation exports; any other value is nearest neighbour.
enum RotateMethod : int32_t { kRotateNearest = 0, kRotateBilinear = 1, kRotateFourTap = 2 };

// Above 36000: whole turns off down to 1..36000; below 0: whole turns on up to 0..35999.
int32_t NormalizeAngle(int32_t angle);

// The output size at `angle` (folded first), `params` zeroed and, at the sampled angles, filled.
// 0, 18000: (W, H); 9000, 27000: (H, W). At the sampled angles a side above kMaxRotatedSide is -4
// and (0, 0).
SIZE CalcRotatedSize(const DibInfo& src, int32_t angle, RotateParams* params);

// CalcRotatedSize of a DIB pointer: -4 and (0, 0) for a null DIB or fewer than 40 readable bytes.
SIZE GetRotatedDibSize(const void* dib, int32_t angle);

// The workers of RotateDib and RotateGrayscale: `rect` (null = all) is the part of the output to
// make, in the output's coordinates. A new DIB, or 0 with the code set.
HGLOBAL RotateDibByAngle(const void* dib, int32_t angle, int32_t method, const RECT* rect, ProgressCallback progress);
HGLOBAL RotateGrayscaleByAngle(const void* dib, int32_t angle, int32_t method, COLORREF background, const RECT* rect,
                               ProgressCallback progress);

// The exact quarter turns: the part (in output coordinates, inside the output) as a new DIB of the
// source's bit count and colour table. The source is of the library's bit counts.
HGLOBAL RotateDib90(const DibInfo& src, const RECT& part, ProgressCallback progress);
HGLOBAL RotateDib180(const DibInfo& src, const RECT& part, ProgressCallback progress);
HGLOBAL RotateDib270(const DibInfo& src, const RECT& part, ProgressCallback progress);

// A resampling kernel: fills every pixel of `out` by the walk from params.startX/startY. Returns
// 0, or -5 when the callback cancelled; it sets no code and allocates nothing.
using RotateKernel = int32_t (*)(const DibInfo& src, const DibInfo& out, const RotateParams& params,
                                 ProgressCallback progress);

// The kernels of a colour source's bit count (1, 4, 8, 16, 24, 32, 48, 64), null for another;
// and the grey kernels of 8-bit index values.
struct RotateKernels {
    int32_t bitCount;
    RotateKernel nearest, bilinear, fourTap;
    RotateKernel ByMethod(int32_t method) const
    {
        return method == kRotateBilinear ? bilinear : method == kRotateFourTap ? fourTap : nearest;
    }
};
const RotateKernels* ColourRotateKernels(int32_t bitCount);
const RotateKernels& GrayRotateKernels();

}  // namespace wx::effects
