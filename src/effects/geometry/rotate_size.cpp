// rotate_size.cpp: the angle's fold, the Q14 cosine and sine, and the size of a turned image.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dib/worker_frame.h"
#include "effects/geometry/rotate.h"
#include "frame/last_error.h"

namespace wx::effects {
namespace {

constexpr int32_t kFullTurn = 36000;

// v x 16384 rounded half away from zero; 0 itself gives -0.5, truncated to 0.
int32_t ToQ14(double v) { return int32_t(v > 0 ? v * 16384.0 + 0.5 : v * 16384.0 - 0.5); }

// ceil(extent / 16384) of a non-negative Q14 extent.
int32_t CeilPixels(int32_t extentQ14) { return (extentQ14 >> 14) + ((extentQ14 & (kQ14 - 1)) != 0 ? 1 : 0); }

}  // namespace

int32_t NormalizeAngle(int32_t angle)
{
    if (angle > kFullTurn) return (angle - 1) % kFullTurn + 1;
    if (angle < 0) {
        const int32_t folded = angle % kFullTurn;
        return folded < 0 ? folded + kFullTurn : folded;
    }
    return angle;
}

SIZE CalcRotatedSize(const DibInfo& src, int32_t angle, RotateParams* params)
{
    *params = RotateParams{};
    angle = NormalizeAngle(angle);
    const int32_t w = src.width, h = src.height;
    if (angle == 0 || angle == 18000) return SIZE{w, h};
    if (angle == 9000 || angle == 27000) return SIZE{h, w};
    // Past this side a corner product or a walk position leaves the signed 32-bit range.
    if (w > kMaxRotatedSide || h > kMaxRotatedSide || h < -kMaxRotatedSide) {
        frame::SetCode(Err::BadArgument);
        return SIZE{0, 0};
    }
    const double rad = ((angle / 100.0) * 3.141592653589793) / 180.0;
    const int32_t c = ToQ14(std::cos(rad)), s = ToQ14(std::sin(rad));
    params->cosQ14 = c;
    params->sinQ14 = s;
    // The corners (0, 0), (W, 0), (0, H), (W, H) turned, in Q14.
    const int32_t xs[4] = {0, c * w, -s * h, c * w - s * h};
    const int32_t ys[4] = {0, s * w, c * h, s * w + c * h};
    const auto [minX, maxX] = std::minmax_element(xs, xs + 4);
    const auto [minY, maxY] = std::minmax_element(ys, ys + 4);
    params->startX = *minX;
    params->startY = *minY;
    return SIZE{CeilPixels(*maxX - *minX), CeilPixels(*maxY - *minY)};
}

SIZE GetRotatedDibSize(const void* dib, int32_t angle)
{
    if (!ProbeSource(dib)) return SIZE{0, 0};
    DibInfo src;
    GetDibInfo(dib, &src);
    RotateParams params;
    return CalcRotatedSize(src, angle, &params);
}

}  // namespace wx::effects
