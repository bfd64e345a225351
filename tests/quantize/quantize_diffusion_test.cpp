// quantize_diffusion_test.cpp: error diffusion at the picture's edges and inside it, and the
// 14-bit kernel's own arithmetic. Errors are wanted - chosen, in 128ths of a level.
#include "quantize_fixture.h"

#include <vector>

namespace {

// One pixel wide, three tall: each pixel's error goes only to the pixel below (total 3: the error
// divided by 3, truncated toward zero, then times 3), and the last pixel's is dropped.
//   (61, 0, 0) -> 36 (51, 0, 0): red error 10 * 128 = 1280, share 426, below gets 1278.
//   (20, 255, 255) + 1278 >> 7 = 9 -> (29, 255, 255) -> 71 (51, 255, 255): red error -22 * 128 =
//     -2816, share -938 (toward zero; not -939), below gets -2814.
//   (48, 255, 255) + (-2814 >> 7 = -22) -> (26, 255, 255) -> 71. A share of -939 would give
//     -2817 >> 7 = -23, (25, 255, 255) and index 35.
TEST_F(QuantizeTest, OneColumnSendsEachErrorDownOnly)
{
    TestDib src(24, 1, 3);
    src.SetRow(0, {0, 0, 61});
    src.SetRow(1, {255, 255, 20});
    src.SetRow(2, {255, 255, 48});
    ResultDib out(Quantize(builtin_, src.dib(), kDiffused, nullptr));
    ASSERT_TRUE(out) << GetWXErrorCode();
    EXPECT_EQ(Indices(out, 1, 3), (std::vector<uint8_t>{36, 71, 71}));
}

// A 3 x 2 picture of (r, 255, 0), whose nearest colours are (0, 255, 0) 30 and (51, 255, 0) 66.
// Red values: 0 40 0 over 27 30 27 (nearest alone: 30 66 30 over 66 66 66).
//   (0,1) 40 -> 51: error -1408; right, below-left, below and below-right exist, total 8:
//         share -1408 >> 3 = -176; right gets -528, below-left -176, below -528, below-right -176.
//   (0,2) 0 + (-528 >> 7 = -5) clamps to 0 -> 30, no error.
//   (1,0) 27 + (-176 >> 7 = -2) = 25 -> 0: error 3200, total 3 (right only), share 1066, right
//         gets 3198.
//   (1,1) 30 + ((-528 + 3198) >> 7 = 20) = 50 -> 51: error -128, share -42, right gets -126.
//   (1,2) 27 + ((-176 - 126) >> 7 = -3) = 24 -> 0, the last pixel.
TEST_F(QuantizeTest, InteriorPixelSpreadsEighths)
{
    TestDib src(24, 3, 2);
    src.SetRow(0, {0, 255, 0, 0, 255, 40, 0, 255, 0});
    src.SetRow(1, {0, 255, 27, 0, 255, 30, 0, 255, 27});
    ResultDib diffused(Quantize(builtin_, src.dib(), kDiffused, nullptr));
    ResultDib nearest(Quantize(builtin_, src.dib(), kNearest, nullptr));
    ASSERT_TRUE(diffused && nearest);
    EXPECT_EQ(Indices(diffused, 3, 2), (std::vector<uint8_t>{30, 66, 30, 30, 66, 30}));
    EXPECT_EQ(Indices(nearest, 3, 2), (std::vector<uint8_t>{30, 66, 30, 66, 66, 66}));
}

// The 14-bit kernel takes the chosen colour back as ((c + 1) * 16383) >> 8, so black comes back
// as 63 and a black pixel leaves the error -63 * 128 = -8064 on each channel; on the bottom row
// the right neighbour takes it all (total 3, share -2688, times 3). Its red word 1700 reads as 26
// alone, nearest 51 (index 71 for (26, 255, 255)); 1700 - 63 = 1637 reads as 25, nearest 0
// (index 35). Green and blue 16383 - 63 = 16320 still read as 254, nearest 255.
TEST_F(QuantizeTest, WideKernelCarriesTheErrorOfBlackAs63)
{
    TestDib src(48, 2, 1);
    src.SetRowWords(0, {0, 0, 0, 16383, 16383, 1700});
    ResultDib diffused(Quantize(builtin_, src.dib(), kDiffused, nullptr));
    ResultDib nearest(Quantize(builtin_, src.dib(), kNearest, nullptr));
    ASSERT_TRUE(diffused && nearest);
    EXPECT_EQ(Indices(diffused, 2, 1), (std::vector<uint8_t>{0, 35}));
    EXPECT_EQ(Indices(nearest, 2, 1), (std::vector<uint8_t>{0, 71}));
}

// A single pixel is its own last pixel: mapped, and its error has nowhere to go.
TEST_F(QuantizeTest, SinglePixelIsMappedAlone)
{
    TestDib src(24, 1, 1);
    src.SetRow(0, {8, 82, 255});
    ResultDib out(Quantize(builtin_, src.dib(), kDiffused, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(Indices(out, 1, 1), (std::vector<uint8_t>{192}));
}

// Diffusion leaves the source as it was, and two runs give the same result (the error rows start
// at zero each time).
TEST_F(QuantizeTest, DiffusionReadsTheSourceOnly)
{
    TestDib src(24, 3, 2);
    src.SetRow(0, {0, 255, 0, 0, 255, 40, 0, 255, 0});
    src.SetRow(1, {0, 255, 27, 0, 255, 30, 0, 255, 27});
    const std::vector<uint8_t> before(static_cast<const uint8_t*>(src.dib()),
                                      static_cast<const uint8_t*>(src.dib()) + src.size());
    ResultDib first(Quantize(builtin_, src.dib(), kDiffused, nullptr));
    ResultDib second(Quantize(builtin_, src.dib(), kDiffused, nullptr));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Indices(first, 3, 2), Indices(second, 3, 2));
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(src.dib()),
                                   static_cast<const uint8_t*>(src.dib()) + src.size()),
              before);
}

}  // namespace
