// hls_test.cpp: ControlHLS in both models: primary colours turned round the circle on every form,
// lightness and saturation curves, the grey that loses a level, HSV offsets on both scales, words
// below 0, huge offsets, alpha kept, refusals, cancel and allocation failures.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "colour_fixture.h"
#include "wendax_test.h"

namespace {

using namespace colourtest;
using HlsTest = WendaxTest;

constexpr int kHls = 0, kHsv = 1;

HGLOBAL Adjust(const TestDib& dib, int model, int hue, int second, int third)
{
    return ControlHLS(dib.dib(), model, hue, second, third, nullptr, nullptr);
}

struct FormCase {
    const char* what;
    TestDib dib;
    std::vector<int> expected;   // bytes, or words for 48 and 64 bits
};

void ExpectForms(std::vector<FormCase>& cases, int model, int hue)
{
    for (FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResultDib out(Adjust(c.dib, model, hue, 0, 0));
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

TestDib Palette(int bits, uint8_t index, uint8_t blue, uint8_t green, uint8_t red)
{
    const uint8_t byte = bits == 1 ? uint8_t(index << 7) : bits == 4 ? uint8_t(index << 4) : index;
    TestDib dib = BytesDib(bits, 1, 1, {byte});
    dib.SetColour(index, blue, green, red);
    return dib;
}

// HLS hue 1200 (h = 16384, a turn of 341 of 1024 steps) on pure red (H 0, L 512, S 1024): the new
// hue 341 x 48 = 16368 gives m1 = 0, m2 = 1024 and blue 0, green 1024, red 0 + (16 x 1024) >> 13
// = 2: (0, 255, 0) after (v x 255) >> 10. On words the red is 16 x 0 + (16 x 16 x 1024) >> 13 = 32,
// (32 x 16383) >> 14 = 31, and green (16384 x 16383) >> 14 = 16383. Alpha is copied.
TEST_F(HlsTest, HlsHue1200TurnsRedToGreenOnEveryForm)
{
    std::vector<FormCase> cases;
    cases.push_back({"1 bit", Palette(1, 1, 0, 0, 255), {0, 255, 0}});
    cases.push_back({"4 bits", Palette(4, 9, 0, 0, 255), {0, 255, 0}});
    cases.push_back({"8 bits", Palette(8, 200, 0, 0, 255), {0, 255, 0}});
    cases.push_back({"5-5-5", WordsDib(16, 1, 1, {0x7C00}), {0, 255, 0}});
    cases.push_back({"24 bits", BytesDib(24, 1, 1, {0, 0, 255}), {0, 255, 0}});
    cases.push_back({"32 bits", BytesDib(32, 1, 1, {0, 0, 255, 77}), {0, 255, 0, 77}});
    cases.push_back({"48 bits", WordsDib(48, 1, 1, {0, 0, 16383}), {0, 16383, 31}});
    cases.push_back({"64 bits", WordsDib(64, 1, 1, {0, 0, 16383, -3}), {0, 16383, 31, -3}});
    ExpectForms(cases, kHls, 1200);
}

// HSV hue 1800 (h = 24576) on pure blue (H 32768): 57344 wraps to 8192, sector 1 at f = 0, so red
// = q = V, green = V, blue = p = 0: yellow, on both scales.
TEST_F(HlsTest, HsvHue1800TurnsBlueToYellowOnEveryForm)
{
    std::vector<FormCase> cases;
    cases.push_back({"1 bit", Palette(1, 0, 255, 0, 0), {0, 255, 255}});
    cases.push_back({"4 bits", Palette(4, 2, 255, 0, 0), {0, 255, 255}});
    cases.push_back({"8 bits", Palette(8, 3, 255, 0, 0), {0, 255, 255}});
    cases.push_back({"5-5-5", WordsDib(16, 1, 1, {0x001F}), {0, 255, 255}});
    cases.push_back({"24 bits", BytesDib(24, 1, 1, {255, 0, 0}), {0, 255, 255}});
    cases.push_back({"32 bits", BytesDib(32, 1, 1, {255, 0, 0, 9}), {0, 255, 255, 9}});
    cases.push_back({"48 bits", WordsDib(48, 1, 1, {16383, 0, 0}), {0, 16383, 16383}});
    cases.push_back({"64 bits", WordsDib(64, 1, 1, {16383, 0, 0, 1234}), {0, 16383, 16383, 1234}});
    ExpectForms(cases, kHsv, 1800);
}

// Green (H 16384, hue index (16384 x 1365) >> 16 = 341) turned by 341 more: 682 x 48 = 32736: blue
// m2 -> 255, green 0 + (32 x 1024) >> 13 = 4 -> 0, red 0. Hue -1200 and 34800 are both h = 32768
// (a turn of 682): red becomes blue as well.
TEST_F(HlsTest, HlsHueTurns)
{
    const TestDib green = BytesDib(24, 1, 1, {0, 255, 0});
    const TestDib red = BytesDib(24, 1, 1, {0, 0, 255});
    struct Case {
        const TestDib* dib;
        int hue;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {&green, 1200, {255, 0, 0}},
        {&red, -1200, {255, 0, 0}},
        {&red, 34800, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        ResultDib out(Adjust(*c.dib, kHls, c.hue, 0, 0));
        ASSERT_TRUE(out) << c.hue;
        EXPECT_EQ(PictureBytes(out), c.expected) << c.hue;
    }
}

// With nothing to adjust, grey 128 (514 of 1024) comes back as (514 x 255) >> 10 = 127 in both
// models.
TEST_F(HlsTest, GreyLosesALevelInBothModels)
{
    const TestDib grey = BytesDib(24, 1, 1, {128, 128, 128});
    for (int model : {kHls, kHsv}) {
        ResultDib out(Adjust(grey, model, 0, 0, 0));
        ASSERT_TRUE(out) << model;
        EXPECT_EQ(PictureBytes(out), (std::vector<uint8_t>{127, 127, 127})) << model;
    }
}

// The pixel (10, 200, 100) is (40, 803, 401) of 1024: L = 843 >> 1 = 421.
// Saturation -100: grey (421 x 255) >> 10 = 104. Lightness +100: white; -100: black.
// Lightness +50 on black: ((1024 x 512) >> 10) = 512 -> 127.
TEST_F(HlsTest, HlsLightnessAndSaturation)
{
    const TestDib colour = BytesDib(24, 1, 1, {10, 200, 100});
    const TestDib black = BytesDib(24, 1, 1, {0, 0, 0});
    struct Case {
        const char* what;
        const TestDib* dib;
        int lightness, saturation;
        uint8_t grey;
    };
    const Case cases[] = {
        {"saturation -100", &colour, 0, -100, 104}, {"lightness +100", &colour, 100, 0, 255},
        {"lightness -100", &colour, -100, 0, 0},    {"lightness +50 on black", &black, 50, 0, 127},
        {"lightness far above", &colour, INT_MAX, 0, 255}, {"lightness far below", &colour, INT_MIN, 0, 0},
    };
    for (const Case& c : cases) {
        ResultDib out(Adjust(*c.dib, kHls, 0, c.lightness, c.saturation));
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(PictureBytes(out), (std::vector<uint8_t>{c.grey, c.grey, c.grey})) << c.what;
    }
}

// Value +100 lifts the largest channel to the top of the scale.
// 24 bits, (10, 200, 100): H = 16384 + (-361 << 13) / 763 = 12509, S = (763 << 10) / 803 = 972,
//   V' = 803 + 1024 = 1827; sector 1, f = 25902: p = (52 x 1827) >> 10 = 92, q = ((1024 - 512)
//   x 1827) >> 10 = 913: blue 92 -> 22, green 1827 -> 255, red 913 -> 227.
// 48 bits, (1000, 8000, 4000): V = 8000, S = 16383 x 7000 / 8000 = 14335, H = 16384 - 3510 =
//   12874, V' = 8000 + 16383 = 24383; f = 28092: p = 2048 x 24383 / 16383 = 3048, q = (16383 -
//   8192) x 24383 / 16383 = 12190; green clamped to 16383.
TEST_F(HlsTest, HsvValueOffsetOnBothScales)
{
    ResultDib bytes(Adjust(BytesDib(24, 1, 1, {10, 200, 100}), kHsv, 0, 0, 100));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PictureBytes(bytes), (std::vector<uint8_t>{22, 255, 227}));
    ResultDib words(Adjust(WordsDib(48, 1, 1, {1000, 8000, 4000}), kHsv, 0, 0, 100));
    ASSERT_TRUE(words);
    EXPECT_EQ(PictureWords(words), (std::vector<int>{3048, 16383, 12190}));
}

// Words below 0 can make the largest word 0 above a negative one: its saturation is 0 (no
// division by zero), so the pixel comes back as its value, 0, or with value +10 (10 x 16383 / 100
// = 1638) as that grey.
TEST_F(HlsTest, HsvWordsBelowZero)
{
    const TestDib dib = WordsDib(48, 1, 1, {0, -100, -200});
    ResultDib plain(Adjust(dib, kHsv, 0, 0, 0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(PictureWords(plain), (std::vector<int>{0, 0, 0}));
    ResultDib lifted(Adjust(dib, kHsv, 0, 0, 10));
    ASSERT_TRUE(lifted);
    EXPECT_EQ(PictureWords(lifted), (std::vector<int>{1638, 1638, 1638}));
}

// Saturation offsets far outside the scale are not clamped before the conversion, but nothing
// overflows. Grey 128 (H 0, S 0, V 514) in sector 0: red = V -> 127; with S' near 2^31 p and t
// fall far below 0 (blue, green 0), with S' near -2^31 far above (255).
TEST_F(HlsTest, HsvHugeSaturationOffsets)
{
    const TestDib grey = BytesDib(24, 1, 1, {128, 128, 128});
    ResultDib up(Adjust(grey, kHsv, 0, INT_MAX, 0));
    ASSERT_TRUE(up);
    EXPECT_EQ(PictureBytes(up), (std::vector<uint8_t>{0, 0, 127}));
    ResultDib down(Adjust(grey, kHsv, 0, INT_MIN, 0));
    ASSERT_TRUE(down);
    EXPECT_EQ(PictureBytes(down), (std::vector<uint8_t>{255, 255, 127}));
}

TEST_F(HlsTest, RefusalsCancelAndAllocationFailures)
{
    for (int model : {kHls, kHsv}) {
        SCOPED_TRACE(model);
        const EffectCall call = [model](const void* dib, const RECT* rect, ProgressCallback progress) {
            return ControlHLS(dib, model, 300, 20, -20, rect, progress);
        };
        ExpectRefusals(call);
        for (int bits : {4, 32, 48}) {
            SCOPED_TRACE(bits);
            TestDib dib(bits, 3, 2);
            ExpectCancel(call, dib.dib());
            ExpectAllocationFailuresClean(call, dib.dib());
        }
    }
}

}  // namespace
