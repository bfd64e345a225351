// quantize_forms_test.cpp: every method on every source form. Each form holds the same 2 x 2
// picture, A B over B B, with A = (R, G, B) = (255, 82, 8) and B = (41, 164, 230); the 48- and
// 64-bit forms hold them as 14-bit words (16383, 5268, 514) and (2634, 10537, 14777), which the
// searches see as the same 8-bit colours ((v + 1) * 255 >> 14).
#include "quantize_fixture.h"

#include <string>
#include <vector>

namespace {

struct FormCase {
    const char* name;
    TestDib (*make)();
};

TestDib Make1()
{
    TestDib dib(1, 2, 2);
    dib.SetColour(0, 230, 164, 41);   // B
    dib.SetColour(1, 8, 82, 255);     // A
    dib.SetRow(0, {0xBF});            // A B, the bits past the width set
    dib.SetRow(1, {0x3F});            // B B
    return dib;
}

TestDib Make4()
{
    TestDib dib(4, 2, 2);
    for (int i = 0; i < 16; ++i) dib.SetColour(i, 255, 255, 255);
    dib.SetColour(9, 8, 82, 255);     // A
    dib.SetColour(4, 230, 164, 41);   // B
    dib.SetRow(0, {0x94, 0xEE});      // high nibble first; a padding byte that is not read
    dib.SetRow(1, {0x44, 0xEE});
    return dib;
}

TestDib Make8()
{
    TestDib dib(8, 2, 2, 3);
    dib.SetColour(0, 230, 164, 41);   // B
    dib.SetColour(1, 255, 255, 255);
    dib.SetColour(2, 8, 82, 255);     // A
    dib.SetRow(0, {2, 0});
    dib.SetRow(1, {0, 0});
    return dib;
}

// 5-5-5: A has fields (31, 10, 1), widened to (255, 82, 8), with bit 15 set, which is not read;
// B has (5, 20, 28), widened to (41, 164, 230).
TestDib Make16()
{
    TestDib dib(16, 2, 2);
    dib.SetRow(0, {0x41, 0xFD, 0x9C, 0x16});
    dib.SetRow(1, {0x9C, 0x16, 0x9C, 0x16});
    return dib;
}

TestDib Make24()
{
    TestDib dib(24, 2, 2);
    dib.SetRow(0, {8, 82, 255, 230, 164, 41});
    dib.SetRow(1, {230, 164, 41, 230, 164, 41});
    return dib;
}

// The alpha bytes differ from pixel to pixel; no method reads them.
TestDib Make32()
{
    TestDib dib(32, 2, 2);
    dib.SetRow(0, {8, 82, 255, 0x00, 230, 164, 41, 0xFF});
    dib.SetRow(1, {230, 164, 41, 0x7F, 230, 164, 41, 0x01});
    return dib;
}

TestDib Make48()
{
    TestDib dib(48, 2, 2);
    dib.SetRowWords(0, {514, 5268, 16383, 14777, 10537, 2634});
    dib.SetRowWords(1, {14777, 10537, 2634, 14777, 10537, 2634});
    return dib;
}

TestDib Make64()
{
    TestDib dib(64, 2, 2);
    dib.SetRowWords(0, {514, 5268, 16383, 0, 14777, 10537, 2634, 16383});
    dib.SetRowWords(1, {14777, 10537, 2634, -1, 14777, 10537, 2634, 8000});
    return dib;
}

class QuantizeFormTest : public QuantizeTest, public testing::WithParamInterface<FormCase> {};

// Grey: (306 R + 601 G + 117 B) >> 10 gives A 128248 >> 10 = 125 and B 138020 >> 10 = 134. In
// the 14-bit form the word sums 8239404 and 8867650, shifted by 10, are 8046 and 8659, and
// times 255 / 16383 again 125 and 134.
TEST_P(QuantizeFormTest, GreyEngineGivesTheLuminance)
{
    TestDib src = GetParam().make();
    for (int flags : {kNearest, kOrdered, kDiffused}) {
        ResultDib out(Quantize(grey_, src.dib(), flags, nullptr));
        ASSERT_TRUE(out) << "flags " << flags << ", code " << GetWXErrorCode();
        EXPECT_EQ(Indices(out, 2, 2), (std::vector<uint8_t>{125, 134, 134, 134})) << "flags " << flags;
    }
}

// Nearest: with no built-in colour near them but the cube's, each channel goes to its nearest
// cube level (0, 51, 102, 153, 204, 255): A to (255, 102, 0), index 36 * 5 + 6 * 2 + 0 = 192;
// B to (51, 153, 255), index 36 + 18 + 5 = 59.
TEST_P(QuantizeFormTest, NearestColourMapsEachPixel)
{
    TestDib src = GetParam().make();
    ResultDib out(Quantize(builtin_, src.dib(), kNearest, nullptr));
    ASSERT_TRUE(out) << GetWXErrorCode();
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(Indices(out, 2, 2), (std::vector<uint8_t>{192, 59, 59, 59}));
}

// Ordered dither at phase (0, 0): offsets -19, 2 on the top row and 14, -8 below (64 times them
// on the 14-bit words).
//   A - 19 = (236, 63, 0):   (255, 51, 0)    186
//   B + 2  = (43, 166, 232): (51, 153, 255)  59
//   B + 14 = (55, 178, 244): (51, 153, 255)  59   (178 is nearer 153 than 204)
//   B - 8  = (33, 156, 222): (51, 153, 204)  58
// The 14-bit words give the same 8-bit colours but (43, 166, 231), (54, 177, 243) and (33, 156,
// 222), which have the same nearest levels.
TEST_P(QuantizeFormTest, OrderedDitherAddsThePhaseOffsets)
{
    TestDib src = GetParam().make();
    ResultDib out(Quantize(builtin_, src.dib(), kOrdered, nullptr));
    ASSERT_TRUE(out) << GetWXErrorCode();
    EXPECT_EQ(Indices(out, 2, 2), (std::vector<uint8_t>{186, 59, 59, 58}));
}

// Error diffusion, in 128ths of a level (errors as wanted - chosen, channels R, G, B):
//   (0,0) A -> 192 (255, 102, 0); error (0, -20, 8) * 128 = (0, -2560, 1024); right, below and
//         below-right exist: total 7, shares (0, -365, 146); right and below get 3 shares,
//         below-right one.
//   (0,1) B + ((0, -1095, 438) >> 7 = (0, -9, 3)) = (41, 155, 233) -> 59 (51, 153, 255); error
//         (-1280, 256, -2816), total 4 (below-left 1, below 3), shares (-320, 64, -704).
//   (1,0) sums (-320, -1031, -266) >> 7 = (-3, -9, -3): (38, 155, 227) -> 58 (51, 153, 204);
//         error (-1664, 256, 2944), total 3 (right only), shares (-554, 85, 981).
//   (1,1) sums (-2622, 82, 977) >> 7 = (-21, 0, 7): (20, 164, 237) -> 23 (0, 153, 255); the
//         last pixel's error is dropped.
// The 14-bit kernel works on the words with the chosen colours written back as
// ((c + 1) * 16383) >> 8 (0 as 63): (0,1) wants (2634, 9970, 14970) = 8-bit (41, 155, 233),
// (1,0) (2460, 9998, 14617) = (38, 155, 227), (1,1) (1247, 10577, 15279) = (19, 164, 237):
// the same indices.
TEST_P(QuantizeFormTest, ErrorDiffusionSpreadsTheErrorToExistingNeighbours)
{
    TestDib src = GetParam().make();
    ResultDib out(Quantize(builtin_, src.dib(), kDiffused, nullptr));
    ASSERT_TRUE(out) << GetWXErrorCode();
    EXPECT_EQ(Indices(out, 2, 2), (std::vector<uint8_t>{192, 59, 58, 23}));
}

// Every form gives a bare 40-byte 8-bit header of its size and the engine's palette.
TEST_P(QuantizeFormTest, ResultIsAnEightBitDibOfTheSourceSize)
{
    TestDib src = GetParam().make();
    HGLOBAL handle = Quantize(builtin_, src.dib(), kNearest, nullptr);
    ASSERT_NE(handle, nullptr);
    ExpectBlockBytes(handle, 40 + 1024 + 2 * 4);
    ResultDib out(handle);
    ExpectBareHeader(out, 2, 2, 8);
    // The padding behind each row's two indices is white, as in any new DIB.
    EXPECT_EQ(out.RowBytes(0, 4)[2], 0xFF);
    EXPECT_EQ(out.RowBytes(1, 4)[3], 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Forms, QuantizeFormTest,
                         testing::Values(FormCase{"Bits1", Make1}, FormCase{"Bits4", Make4}, FormCase{"Bits8", Make8},
                                         FormCase{"Bits16", Make16}, FormCase{"Bits24", Make24},
                                         FormCase{"Bits32", Make32}, FormCase{"Bits48", Make48},
                                         FormCase{"Bits64", Make64}),
                         [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

}  // namespace
