// hls_math_test.cpp: the divide-free quotient of the 8-bit colour models against the plain
// division, over every divisor they use, at the ends of each quotient step and across the range.
#include <gtest/gtest.h>

#include <cstdint>

#include "effects/tone/hls_math.h"

namespace {

using wx::effects::DivSmall;

TEST(HlsMathTest, DivSmallIsTheTruncatedQuotient)
{
    constexpr int32_t kLimit = (1 << 23) - 1;   // |n| below 2^23
    for (int32_t d = 1; d <= 2048; ++d) {
        int failures = 0;
        const auto check = [&](int32_t n) {
            if (n > kLimit || n < -kLimit) return;
            if (DivSmall(n, d) != n / d && ++failures <= 3) ADD_FAILURE() << n << " / " << d;
        };
        // Where a quotient steps (q d - 1 and q d) for quotients up to the top of the range.
        for (int64_t q = 0; q * d <= kLimit + 1; q += 1 + q / 64) {
            check(int32_t(q * d)), check(int32_t(q * d - 1));
            check(int32_t(-q * d)), check(int32_t(-q * d + 1));
        }
        for (int32_t n = kLimit; n > kLimit - 3 * d; --n) check(n), check(-n);
    }
}

}  // namespace
