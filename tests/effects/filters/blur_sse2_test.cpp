// blur_sse2_test.cpp: the SSE2 rows of the 24-bit tent and box blurs give the portable rows'
// bytes, padding included, over widths, radii, rectangles and sizes of sums.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dib/worker_frame.h"
#include "effects/filters/blur_sse2.h"
#include "filter_test_support.h"
#include "wendax_test.h"

namespace {

using namespace wx;
using Sse2BlurTest = WendaxTest;

#if defined(__SSE2__)

using Kernel = bool (*)(const DibInfo&, int32_t, const RECT&, const DibInfo&, ProgressCallback);

// Every byte of the output block (pixels and padding) from `kernel`.
std::vector<uint8_t> BlockBytes(Kernel kernel, TestDib& dib, int r, const RECT& rect)
{
    DibInfo src;
    GetDibInfo(dib.dib(), &src);
    OutputDib out;
    EXPECT_TRUE(out.Make(rect.right - rect.left + 1, rect.bottom - rect.top + 1, 24));
    EXPECT_TRUE(kernel(src, r, rect, out.info(), nullptr));
    const DibInfo& o = out.info();
    return std::vector<uint8_t>(o.bits, o.bits + size_t(o.stride) * size_t(o.height));
}

TEST_F(Sse2BlurTest, SameBytesAsThePortableRows)
{
    struct Shape {
        int width, height;
        uint8_t fill;   // 0: noise
    };
    const Shape shapes[] = {{1, 1, 0}, {2, 3, 0}, {5, 4, 255}, {17, 9, 0}, {33, 20, 0}, {64, 7, 255}, {450, 5, 0}};
    for (const Shape& s : shapes) {
        TestDib dib(24, s.width, s.height);
        if (s.fill) std::memset(dib.bits(), s.fill, dib.size() - dib.bitsOffset());
        else filters_test::FillNoise(dib, uint32_t(s.width * 31 + s.height));
        const RECT rects[] = {{0, 0, s.width - 1, s.height - 1},
                              {s.width / 3, s.height / 2, s.width - 1 - s.width / 4, s.height - 1},
                              {s.width / 2, 0, s.width / 2, s.height / 2}};
        for (int r : {1, 2, 3, 7, 16, 60, 200}) {
            for (const RECT& rect : rects) {
                SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " radius " << r << " rect " << rect.left
                                                << "," << rect.top << "," << rect.right << "," << rect.bottom);
                EXPECT_EQ(BlockBytes(effects::TentBlur24Sse2, dib, r, rect), BlockBytes(effects::TentBlur24Portable, dib, r, rect));
                EXPECT_EQ(BlockBytes(effects::BoxBlur24Sse2, dib, r, rect), BlockBytes(effects::BoxBlur24Portable, dib, r, rect));
            }
        }
    }
}

// A box whose sums could pass 2^31 (a window of the whole 4000 x 2200 white image sums
// 255 x 8.8 million) takes the 64-bit rows and still gives the mean.
TEST_F(Sse2BlurTest, WideBoxesKeepExactMeans)
{
    TestDib dib(24, 4000, 2200);
    std::memset(dib.bits(), 255, dib.size() - dib.bitsOffset());
    const RECT corner{0, 0, 3, 1};
    const std::vector<uint8_t> fast = BlockBytes(effects::BoxBlur24Sse2, dib, 5000, corner);
    EXPECT_EQ(fast, BlockBytes(effects::BoxBlur24Portable, dib, 5000, corner));
    EXPECT_EQ(fast[0], 255);
    EXPECT_EQ(fast[11], 255);
}

// The quotient through the raised inverse is the integer quotient at its hardest sums: q n - 1
// and q n for every q of 1..255 (and 0 and 255 n), for every divisor on both sides of the change
// from floats to doubles, and at the largest divisors.
TEST_F(Sse2BlurTest, RaisedInverseGivesTheIntegerQuotient)
{
    std::vector<int32_t> sums;
    std::vector<uint8_t> expected, have;
    const auto check = [&](int64_t n) {
        sums.assign({0, int32_t(255 * n)});
        expected.assign({0, 255});
        for (int64_t q = 1; q <= 255; ++q) {
            sums.push_back(int32_t(q * n - 1)), expected.push_back(uint8_t(q - 1));
            sums.push_back(int32_t(q * n)), expected.push_back(uint8_t(q));
        }
        have.assign(sums.size(), 0);
        effects::DivideRun(sums.data(), sums.size(), n, have.data());
        return have == expected;
    };
    for (int64_t n = 1; n <= 40000; ++n) ASSERT_TRUE(check(n)) << "divisor " << n;
    for (int64_t n : {160801, 1632240801 / 255, 8421504}) ASSERT_TRUE(check(n)) << "divisor " << n;
}

#else

TEST_F(Sse2BlurTest, SameBytesAsThePortableRows) { GTEST_SKIP() << "no SSE2 in this build"; }

#endif

}  // namespace
