// colour_balance_test.cpp: ControlColorBalance: offsets per channel with their clamps on every
// form, alpha never balanced, the rectangle, refusals (a compressed DIB and an unknown bit count
// are -4), cancel and allocation failures.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "colour_fixture.h"
#include "wendax_test.h"

namespace {

using namespace colourtest;
using ColourBalanceTest = WendaxTest;

HGLOBAL Balance(const TestDib& dib, int blue, int green, int red, const RECT* rect = nullptr)
{
    return ControlColorBalance(dib.dib(), blue, green, red, rect, nullptr);
}

// Offsets (+10, -20, +300): blue up by 10 (to at most 255), green down by 20 (to at least 0),
// red always 255. Palette sources give 24 bits of their balanced colours; 32-bit alpha stays.
TEST_F(ColourBalanceTest, OffsetsPerChannelOnTheByteForms)
{
    TestDib one = BytesDib(1, 2, 1, {0x40}, 2);   // pixels: index 0, index 1
    one.SetColour(0, 250, 15, 0);
    one.SetColour(1, 1, 2, 3);
    TestDib four = BytesDib(4, 2, 1, {0x3C}, 16);
    four.SetColour(3, 100, 100, 100);
    four.SetColour(12, 0, 255, 7);
    TestDib eight = BytesDib(8, 1, 1, {2}, 3);
    eight.SetColour(2, 245, 20, 9);
    struct Case {
        const char* what;
        const TestDib* dib;
        int outBits;
        std::vector<uint8_t> expected;
    };
    const TestDib word = WordsDib(16, 1, 1, {0x0421});   // each field 1 -> 8
    const TestDib bytes24 = BytesDib(24, 2, 1, {0, 0, 0, 255, 255, 255});
    const TestDib bytes32 = BytesDib(32, 1, 1, {50, 60, 70, 10});
    const Case cases[] = {
        {"1 bit", &one, 24, {255, 0, 255, 11, 0, 255}},
        {"4 bits", &four, 24, {110, 80, 255, 10, 235, 255}},
        {"8 bits", &eight, 24, {255, 0, 255}},
        {"5-5-5", &word, 24, {18, 0, 255}},
        {"24 bits", &bytes24, 24, {10, 0, 255, 255, 235, 255}},
        {"32 bits, alpha kept", &bytes32, 32, {60, 40, 255, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultDib out(Balance(*c.dib, 10, -20, 300));
        ASSERT_TRUE(out);
        ExpectBareHeader(out, int(c.expected.size()) / (c.outBits / 8), 1, c.outBits);
        EXPECT_EQ(PictureBytes(out), c.expected);
    }
}

// Offsets 0: a plain copy; blue +300 alone sets every blue byte to 255.
TEST_F(ColourBalanceTest, ZeroOffsetsCopyAndOneChannelMoves)
{
    const TestDib dib = BytesDib(24, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ResultDib copy(Balance(dib, 0, 0, 0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(PictureBytes(copy), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ResultDib blue(Balance(dib, 300, 0, 0));
    ASSERT_TRUE(blue);
    EXPECT_EQ(PictureBytes(blue), (std::vector<uint8_t>{255, 2, 3, 255, 5, 6, 255, 8, 9, 255, 11, 12}));
    const RECT corner{1, 1, 5, 5};   // cut to the image: its bottom-right pixel
    ResultDib cut(Balance(dib, 1, 1, 1, &corner));
    ASSERT_TRUE(cut);
    ExpectBareHeader(cut, 1, 1, 24);
    EXPECT_EQ(PictureBytes(cut), (std::vector<uint8_t>{11, 12, 13}));
}

// On words an offset counts 64 per level and the clamp is the signed 16-bit range: 16383 + 64 =
// 16447, 32767 stays, -32768 - 64 stays -32768; the 64-bit alpha word stays as it is.
TEST_F(ColourBalanceTest, WideOffsetsAndClamps)
{
    const TestDib wide48 = WordsDib(48, 2, 1, {16383, 32767, 0, -32768, 100, 32700});
    ResultDib out48(Balance(wide48, 1, 2, -1));
    ASSERT_TRUE(out48);
    EXPECT_EQ(PictureWords(out48), (std::vector<int>{16447, 32767, -64, -32704, 228, 32636}));
    const TestDib wide64 = WordsDib(64, 1, 1, {0, 0, 0, -5});
    ResultDib out64(Balance(wide64, 10, -10, INT_MAX));
    ASSERT_TRUE(out64);
    EXPECT_EQ(PictureWords(out64), (std::vector<int>{640, -640, 32767, -5}));
}

TEST_F(ColourBalanceTest, RefusalsCancelAndAllocationFailures)
{
    const EffectCall call = [](const void* dib, const RECT* rect, ProgressCallback progress) {
        return ControlColorBalance(dib, 5, -5, 9, rect, progress);
    };
    ExpectRefusals(call, -4);   // compressed and unknown bit counts alike
    for (int bits : {8, 32, 48}) {
        SCOPED_TRACE(bits);
        TestDib dib(bits, 3, 2);
        ExpectCancel(call, dib.dib());
        ExpectAllocationFailuresClean(call, dib.dib());
    }
}

}  // namespace
