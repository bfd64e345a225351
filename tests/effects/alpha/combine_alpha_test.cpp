// combine_alpha_test.cpp: CombineAlphaChannel: every colour bit count, the four merge modes on 32-
// and 64-bit alpha, the 14-bit scaling of the mask's grey, and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../channel_rows.h"
#include "wendax_test.h"

namespace {

using CombineAlphaTest = WendaxTest;

// A 2 x 1 mask of the indices 2 and 3: entry 2 (30, 60, 90) has the grey (30 + 60 + 90) / 3 = 60,
// entry 3 (0, 0, 1) the grey 1 / 3 = 0. Scaled to 14 bits: MulDiv(60, 16383, 255) = 3855.
TestDib Mask()
{
    TestDib mask(8, 2, 1);
    mask.SetColour(2, 30, 60, 90);
    mask.SetColour(3, 0, 0, 1);
    mask.SetRow(0, {2, 3});
    return mask;
}

struct ColourCase {
    const char* name;
    int bits;
    std::function<void(TestDib&)> fill;   // the 2 x 1 colour DIB's table and pixels
    std::vector<int> expected;            // the output's two pixels: bytes (32) or words (64)
};

class CombineAlphaBitsTest : public WendaxTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(CombineAlphaBitsTest, ColourAsReadAlphaFromTheMask)
{
    const ColourCase& c = GetParam();
    TestDib colour(c.bits, 2, 1);
    c.fill(colour);
    const TestDib mask = Mask();
    SetStaleCode();
    ResultDib out(CombineAlphaChannel(colour.dib(), mask.dib(), 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(GetWXErrorCode(), 0);
    const int outBits = c.bits <= 32 ? 32 : 64;
    ExpectBareHeader(out, 2, 1, outBits);
    EXPECT_EQ(ReadValues(out.row(0), outBits, 8), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryBitCount, CombineAlphaBitsTest,
    testing::Values(
        // 0x80: pixel 0 has index 1, pixel 1 index 0.
        ColourCase{"SubByte1", 1,
                   [](TestDib& d) { d.SetColour(0, 10, 20, 30), d.SetColour(1, 40, 50, 60), d.SetRow(0, {0x80}); },
                   {40, 50, 60, 60, 10, 20, 30, 0}},
        // 0x3A: index 3, then index 10.
        ColourCase{"SubByte4", 4,
                   [](TestDib& d) { d.SetColour(3, 1, 2, 3), d.SetColour(10, 4, 5, 6), d.SetRow(0, {0x3A}); },
                   {1, 2, 3, 60, 4, 5, 6, 0}},
        ColourCase{"Indexed8", 8,
                   [](TestDib& d) { d.SetColour(5, 7, 8, 9), d.SetColour(6, 10, 11, 12), d.SetRow(0, {5, 6}); },
                   {7, 8, 9, 60, 10, 11, 12, 0}},
        // 0x7FFF: every field 31 -> 255; 0x0010: blue 16 -> 16 x 255 / 31 = 131.
        ColourCase{"Rgb555", 16, [](TestDib& d) { d.SetRowWords(0, {0x7FFF, 0x0010}); },
                   {255, 255, 255, 60, 131, 0, 0, 0}},
        ColourCase{"Rgb24", 24, [](TestDib& d) { d.SetRow(0, {1, 2, 3, 4, 5, 6}); }, {1, 2, 3, 60, 4, 5, 6, 0}},
        ColourCase{"Rgb32", 32, [](TestDib& d) { d.SetRow(0, {1, 2, 3, 99, 4, 5, 6, 77}); },
                   {1, 2, 3, 60, 4, 5, 6, 0}},
        ColourCase{"Wide48", 48, [](TestDib& d) { d.SetRowWords(0, {100, 200, 300, -1, 16383, 0}); },
                   {100, 200, 300, 3855, -1, 16383, 0, 0}},
        ColourCase{"Wide64", 64, [](TestDib& d) { d.SetRowWords(0, {100, 200, 300, 5, -1, 16383, 0, 9}); },
                   {100, 200, 300, 3855, -1, 16383, 0, 0}}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// 24 bits with a mask whose entry 0 is (90, 120, 150): alpha 120 wherever the mask holds index 0.
TEST_F(CombineAlphaTest, MaskGreyIsTheMeanOfItsEntry)
{
    TestDib colour(24, 3, 2);
    TestDib mask(8, 3, 2);
    mask.SetColour(0, 90, 120, 150);
    ResultDib out(CombineAlphaChannel(colour.dib(), mask.dib(), 2));
    ASSERT_TRUE(out);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(out.RowBytes(y, 12), (std::vector<uint8_t>{0, 0, 0, 120, 0, 0, 0, 120, 0, 0, 0, 120}));
}

// 32 bits of alpha 100 under a grey of 200: replace 200, min 100, max 200, mean (300 >> 1) 150;
// a mode outside 0..3 replaces as 0 does.
TEST_F(CombineAlphaTest, ModesMerge8BitAlpha)
{
    TestDib colour(32, 1, 1);
    colour.SetRow(0, {1, 2, 3, 100});
    TestDib mask(8, 1, 1);
    mask.SetColour(0, 200, 200, 200);
    const int modes[] = {0, 1, 2, 3, 7, -1};
    const uint8_t alphas[] = {200, 100, 200, 150, 200, 200};
    for (size_t i = 0; i < std::size(modes); ++i) {
        ResultDib out(CombineAlphaChannel(colour.dib(), mask.dib(), modes[i]));
        ASSERT_TRUE(out);
        EXPECT_EQ(out.RowBytes(0, 4), (std::vector<uint8_t>{1, 2, 3, alphas[i]})) << "mode " << modes[i];
    }
}

// 64 bits: the alpha word -5 against a white mask's 16383, compared as signed words: min -5, max
// 16383, mean (-5 + 16383) >> 1 = 8189.
TEST_F(CombineAlphaTest, ModesMergeSignedAlphaWords)
{
    TestDib colour(64, 1, 1);
    colour.SetRowWords(0, {10, 20, 30, -5});
    TestDib mask(8, 1, 1);
    mask.SetColour(0, 255, 255, 255);
    const int modes[] = {0, 1, 2, 3};
    const int alphas[] = {16383, -5, 16383, 8189};
    for (size_t i = 0; i < std::size(modes); ++i) {
        ResultDib out(CombineAlphaChannel(colour.dib(), mask.dib(), modes[i]));
        ASSERT_TRUE(out);
        EXPECT_EQ(out.RowWords(0, 4), (std::vector<int>{10, 20, 30, alphas[i]})) << "mode " << modes[i];
    }
}

// 48 bits under a white and a black mask entry: alpha 16383 and 0.
TEST_F(CombineAlphaTest, WhiteMaskIsOpaqueIn14Bits)
{
    TestDib colour(48, 2, 1);
    TestDib mask(8, 2, 1);
    mask.SetColour(1, 255, 255, 255);
    mask.SetRow(0, {1, 0});
    ResultDib out(CombineAlphaChannel(colour.dib(), mask.dib(), 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(out.RowWords(0, 8), (std::vector<int>{0, 0, 0, 16383, 0, 0, 0, 0}));
}

TEST_F(CombineAlphaTest, Refusals)
{
    const TestDib colour(24, 2, 1);
    const TestDib mask = Mask();
    const TestDib narrowMask(8, 1, 1);
    const TestDib colourMask(24, 2, 1);
    TestDib rleMask = Mask();
    rleMask.header()->biCompression = 1;
    TestDib rleColour(8, 2, 1);
    rleColour.header()->biCompression = 1;
    const TestDib twoBits(2, 2, 1, 4);
    const TestDib twelveBits(12, 2, 1);
    const TestDib topDown(24, 2, -1);
    const TestDib topDownMask(8, 2, -1);
    struct Case {
        const char* what;
        const void* colour;
        const void* mask;
    };
    const Case cases[] = {
        {"null colour", nullptr, mask.dib()},
        {"null mask", colour.dib(), nullptr},
        {"mask one pixel narrower", colour.dib(), narrowMask.dib()},
        {"24-bit mask", colour.dib(), colourMask.dib()},
        {"compressed mask", colour.dib(), rleMask.dib()},
        {"compressed colour", rleColour.dib(), mask.dib()},
        {"2-bit colour", twoBits.dib(), mask.dib()},
        {"12-bit colour", twelveBits.dib(), mask.dib()},
        {"top-down", topDown.dib(), topDownMask.dib()},
    };
    for (const Case& c : cases) {
        SetStaleCode();
        ClearCode();
        EXPECT_EQ(CombineAlphaChannel(c.colour, c.mask, 0), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), -4) << c.what;
    }
}

TEST_F(CombineAlphaTest, OutputThatCannotBeMadeIsMinusOne)
{
#if WX_HAVE_SOFTGDI
    const TestDib colour(24, 2, 1);
    const TestDib mask = Mask();
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(CombineAlphaChannel(colour.dib(), mask.dib(), 0), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
