// monotone_test.cpp: MonoToneFilter: greys at saturation 0 on every form, black and white kept,
// tints of a hue, the saturation's top and clamp, words outside the colour range, alpha kept,
// refusals, cancel and allocation failures.
#include <gtest/gtest.h>

#include <vector>

#include "colour_fixture.h"
#include "wendax_test.h"

namespace {

using namespace colourtest;
using MonoToneTest = WendaxTest;

HGLOBAL Tone(const TestDib& dib, int hue, int saturation)
{
    return MonoToneFilter(dib.dib(), hue, saturation, nullptr, nullptr);
}

TestDib Palette(int bits, uint8_t index, uint8_t blue, uint8_t green, uint8_t red)
{
    const uint8_t byte = bits == 1 ? uint8_t(index << 7) : bits == 4 ? uint8_t(index << 4) : index;
    TestDib dib = BytesDib(bits, 1, 1, {byte});
    dib.SetColour(index, blue, green, red);
    return dib;
}

// Saturation 0: pure red has lightness 306 x 255 / 255 = 306 and becomes the grey (255 x 306)
// >> 10 = 76. On words (0, 0, 16383): Y = 306 x 16383 / 1024 = 4895, l = (4895 << 10) / 16383 =
// 305, grey (305 x 16383) >> 10 = 4879. Alpha is copied; palette sources give 24 bits.
TEST_F(MonoToneTest, SaturationZeroGivesTheGreyOfEveryForm)
{
    struct Case {
        const char* what;
        TestDib dib;
        std::vector<int> expected;
    };
    Case cases[] = {
        {"1 bit", Palette(1, 1, 0, 0, 255), {76, 76, 76}},
        {"4 bits", Palette(4, 5, 0, 0, 255), {76, 76, 76}},
        {"8 bits", Palette(8, 17, 0, 0, 255), {76, 76, 76}},
        {"5-5-5", WordsDib(16, 1, 1, {0x7C00}), {76, 76, 76}},
        {"24 bits", BytesDib(24, 1, 1, {0, 0, 255}), {76, 76, 76}},
        {"32 bits", BytesDib(32, 1, 1, {0, 0, 255, 33}), {76, 76, 76, 33}},
        {"48 bits", WordsDib(48, 1, 1, {0, 0, 16383}), {4879, 4879, 4879}},
        {"64 bits", WordsDib(64, 1, 1, {0, 0, 16383, 700}), {4879, 4879, 4879, 700}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultDib out(Tone(c.dib, 900, 0));
        ASSERT_TRUE(out);
        const int bits = c.dib.header()->biBitCount;
        ExpectBareHeader(out, 1, 1, bits < 24 ? 24 : bits);
        if (bits >= 48) {
            EXPECT_EQ(PictureWords(out), c.expected);
        } else {
            const std::vector<uint8_t> bytes = PictureBytes(out);
            EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.end()), c.expected);
        }
    }
}

// Grey 128 has lightness 1024 x 128 / 255 = 514. At saturation 100 (s = 682): M = 342 x 514 +
// 682 x 1024 = 874156, m2 = 853, m1 = (1052672 - 874156) >> 10 = 174; hue 0 puts m2 in red, hue
// 1200 in green: 853 -> 212 and 174 -> 43. Black and white stay, and saturation 0 keeps grey 128
// at (255 x 514) >> 10 = 127 and white at 255.
TEST_F(MonoToneTest, TintsOfAHue)
{
    const TestDib dib = BytesDib(24, 3, 1, {128, 128, 128, 0, 0, 0, 255, 255, 255});
    struct Case {
        int hue, saturation;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {0, 100, {43, 43, 212, 0, 0, 0, 255, 255, 255}},
        {1200, 100, {43, 212, 43, 0, 0, 0, 255, 255, 255}},
        {0, 0, {127, 127, 127, 0, 0, 0, 255, 255, 255}},
        {0, -40, {127, 127, 127, 0, 0, 0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        ResultDib out(Tone(dib, c.hue, c.saturation));
        ASSERT_TRUE(out) << c.hue << " " << c.saturation;
        EXPECT_EQ(PictureBytes(out), c.expected) << c.hue << " " << c.saturation;
    }
}

// 150 percent is s = 1536 x 2 / 3 = 1024, the full saturation; 300 gives 2048, clamped to the same.
// At lightness 514, s = 1024: M = 1024 x 1024, m2 = 1024 -> 255, m1 = (1052672 - 1048576) >> 10
// = 4 -> 0.
TEST_F(MonoToneTest, SaturationTopsOutAt150)
{
    const TestDib dib = BytesDib(24, 1, 1, {128, 128, 128});
    for (int saturation : {150, 300, 1 << 30}) {
        ResultDib out(Tone(dib, 0, saturation));
        ASSERT_TRUE(out) << saturation;
        EXPECT_EQ(PictureBytes(out), (std::vector<uint8_t>{0, 0, 255})) << saturation;
    }
}

// Words outside 0..16383. With saturation, 20000 (l = (20000 << 10) / 16383 = 1250, clamped to 1024)
// is white and -500 (l = -31, clamped to 0) black; grey 8192 (l = 512) at full saturation and hue 0
// is red 16 x 1024 -> (16384 x 16383) >> 14 = 16383. Without saturation they stay grey outside the
// range: (1250 x 16383) >> 10 = 19998 and (-31 x 16383) >> 10 = -496.
TEST_F(MonoToneTest, WideWordsOutsideTheColourRange)
{
    const TestDib dib = WordsDib(48, 3, 1, {20000, 20000, 20000, -500, -500, -500, 8192, 8192, 8192});
    ResultDib tinted(Tone(dib, 0, 150));
    ASSERT_TRUE(tinted);
    EXPECT_EQ(PictureWords(tinted), (std::vector<int>{16383, 16383, 16383, 0, 0, 0, 0, 0, 16383}));
    ResultDib grey(Tone(dib, 0, 0));
    ASSERT_TRUE(grey);
    EXPECT_EQ(PictureWords(grey), (std::vector<int>{19998, 19998, 19998, -496, -496, -496, 8191, 8191, 8191}));
}

TEST_F(MonoToneTest, RefusalsCancelAndAllocationFailures)
{
    const EffectCall call = [](const void* dib, const RECT* rect, ProgressCallback progress) {
        return MonoToneFilter(dib, 450, 60, rect, progress);
    };
    ExpectRefusals(call);
    for (int bits : {1, 24, 64}) {
        SCOPED_TRACE(bits);
        TestDib dib(bits, 3, 2);
        ExpectCancel(call, dib.dib());
        ExpectAllocationFailuresClean(call, dib.dib());
    }
}

}  // namespace
