// brightness_contrast_test.cpp: ControlBrightnessContrastLevel: the identity on every form, the
// contrast curves of both table forms around the mean, the brightness clamps, the mean taken from
// the whole image and weighted by alpha, refusals, cancel and allocation failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "colour_fixture.h"
#include "wendax_test.h"

namespace {

using namespace colourtest;
using BrightnessContrastTest = WendaxTest;

HGLOBAL Adjust(const TestDib& dib, int brightness, int contrast, const RECT* rect = nullptr)
{
    return ControlBrightnessContrastLevel(dib.dib(), brightness, contrast, rect, nullptr);
}

// Greys g as 24-bit pixels in one row.
TestDib Greys24(const std::vector<uint8_t>& greys)
{
    std::vector<uint8_t> bytes;
    for (uint8_t g : greys) bytes.insert(bytes.end(), {g, g, g});
    return BytesDib(24, int(greys.size()), 1, bytes);
}
std::vector<uint8_t> GreyBytes(const std::vector<uint8_t>& greys)
{
    std::vector<uint8_t> bytes;
    for (uint8_t g : greys) bytes.insert(bytes.end(), {g, g, g});
    return bytes;
}

// Brightness 0 and contrast 0: the rectangle in the output form, whatever the mean.
TEST_F(BrightnessContrastTest, ZeroAdjustmentIsTheConvertedRectangle)
{
    TestDib one = BytesDib(1, 2, 1, {0x80}, 2);   // pixels: index 1, index 0
    one.SetColour(0, 1, 2, 3);
    one.SetColour(1, 200, 100, 50);
    TestDib four = BytesDib(4, 2, 1, {0x3C}, 16);
    four.SetColour(3, 7, 8, 9);
    four.SetColour(12, 40, 50, 60);
    TestDib eight = BytesDib(8, 2, 1, {5, 0}, 6);
    eight.SetColour(0, 11, 12, 13);
    eight.SetColour(5, 250, 251, 252);
    const TestDib word = WordsDib(16, 2, 1, {0x7FFF, 0x0421});   // white; each field 1 -> 8
    const TestDib bytes24 = BytesDib(24, 2, 1, {1, 2, 3, 254, 253, 252});
    const TestDib bytes32 = BytesDib(32, 2, 1, {1, 2, 3, 0, 200, 201, 202, 77});
    struct Case {
        const char* what;
        const TestDib* dib;
        int outBits;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"1 bit", &one, 24, {200, 100, 50, 1, 2, 3}},
        {"4 bits", &four, 24, {7, 8, 9, 40, 50, 60}},
        {"8 bits", &eight, 24, {250, 251, 252, 11, 12, 13}},
        {"5-5-5", &word, 24, {255, 255, 255, 8, 8, 8}},
        {"24 bits", &bytes24, 24, {1, 2, 3, 254, 253, 252}},
        {"32 bits, alpha kept", &bytes32, 32, {1, 2, 3, 0, 200, 201, 202, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultDib out(Adjust(*c.dib, 0, 0));
        ASSERT_TRUE(out);
        ExpectBareHeader(out, 2, 1, c.outBits);
        EXPECT_EQ(PictureBytes(out), c.expected);
    }
    for (int bits : {48, 64}) {
        const std::vector<int> words = bits == 48 ? std::vector<int>{0, 8000, 16383, -5, 20000, 100}
                                                  : std::vector<int>{0, 8000, 16383, -1, -5, 20000, 100, 9};
        const TestDib wide = WordsDib(bits, 2, 1, words);
        ResultDib out(Adjust(wide, 0, 0));
        ASSERT_TRUE(out) << bits;
        ExpectBareHeader(out, 2, 1, bits);
        EXPECT_EQ(PictureWords(out), words) << bits;
    }
}

// The 8-bit contrast curves. Greys 0, 100, 156, 255 have the mean (511 / 4) + 0.5 -> 128.
//  50 (c = 512): lo = 512 x 128 >> 10 = 64, hi = (255 x 1024 - 127 x 512) >> 10 = 191;
//      Q[i] = MulDiv(255, i - 64, 127) clamped: 0 -> 0, 100 -> 72, 156 -> 185, 255 -> 255.
// -50 (c = -512): lo = 64, hi = 191; Q[i] = MulDiv(127, i, 255) + 64: 64, 114, 142, 191.
// -100 (c = -1024): lo = hi = 128: every level is the mean.
TEST_F(BrightnessContrastTest, ContrastStretchesAndCompressesAroundTheMean8)
{
    const TestDib dib = Greys24({0, 100, 156, 255});
    struct Case {
        int contrast;
        std::vector<uint8_t> greys;
    };
    const Case cases[] = {
        {50, {0, 72, 185, 255}},
        {-50, {64, 114, 142, 191}},
        {-100, {128, 128, 128, 128}},
    };
    for (const Case& c : cases) {
        ResultDib out(Adjust(dib, 0, c.contrast));
        ASSERT_TRUE(out) << c.contrast;
        EXPECT_EQ(PictureBytes(out), GreyBytes(c.greys)) << c.contrast;
    }
}

// Contrast 100 thresholds at m. The pixel (124, 125, 126) has luminance (306 x 126 + 601 x 125 +
// 117 x 124) >> 10 = 125; with greys 0, 125 and 250 the mean is 500 / 4 + 0.5 -> 125; lo = hi =
// 125, so channels below 125 become 0 and the rest 255.
TEST_F(BrightnessContrastTest, Contrast100ThresholdsAtTheMean8)
{
    const TestDib dib = BytesDib(24, 4, 1, {124, 125, 126, 0, 0, 0, 125, 125, 125, 250, 250, 250});
    ResultDib out(Adjust(dib, 0, 100));
    ASSERT_TRUE(out);
    EXPECT_EQ(PictureBytes(out), (std::vector<uint8_t>{0, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255}));
}

// Contrast 150 with mean 128 (greys 0, 63, 64, 192, 194, 255: 768 / 6 + 0.5 -> 128): c = 1536,
// hi = (261120 - 127 x 1536) >> 10 = 64, so levels from 64 on become 255. A contrast that puts hi
// at 0 or below makes every entry 255; one far below -100 makes the table run downwards, clamped
// (level 0 -> 255, level 255 -> 0). Neither overflows, however large.
TEST_F(BrightnessContrastTest, HighContrastThresholdsBelowTheMean8)
{
    const TestDib dib = Greys24({0, 63, 64, 192, 194, 255});
    struct Case {
        int contrast;
        std::vector<uint8_t> greys;
    };
    const Case cases[] = {
        {150, {0, 0, 255, 255, 255, 255}},
        {1000000, {255, 255, 255, 255, 255, 255}},
        {INT_MAX, {255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        ResultDib out(Adjust(dib, 0, c.contrast));
        ASSERT_TRUE(out) << c.contrast;
        EXPECT_EQ(PictureBytes(out), GreyBytes(c.greys)) << c.contrast;
    }
    const TestDib ends = Greys24({0, 255});
    ResultDib falling(Adjust(ends, 0, INT_MIN));
    ASSERT_TRUE(falling);
    EXPECT_EQ(PictureBytes(falling), GreyBytes({255, 0}));
}

// The 14-bit-form curves. Greys 6000 and 10000 have the mean 8000.
//  50: Q = MulDiv(1024, v - 8000, 512) + 8000: 6000 -> 4000, 10000 -> 12000.
// -50: Q = MulDiv(512, v - 8000, 1024) + 8000: 7000 and 9000.
// 100: the pixel (5000, 5001, 5002) has luminance 5121213 >> 10 = 5001; with greys 0, 10000, 5003
//      the mean is 20004 / 4 + 0.5 -> 5001: words below it become 0, the rest 16383.
TEST_F(BrightnessContrastTest, ContrastCurvesOfTheWideForm)
{
    const TestDib pair = WordsDib(48, 2, 1, {6000, 6000, 6000, 10000, 10000, 10000});
    struct Case {
        int contrast;
        std::vector<int> words;
    };
    const Case cases[] = {
        {50, {4000, 4000, 4000, 12000, 12000, 12000}},
        {-50, {7000, 7000, 7000, 9000, 9000, 9000}},
        {-100, {8000, 8000, 8000, 8000, 8000, 8000}},
    };
    for (const Case& c : cases) {
        ResultDib out(Adjust(pair, 0, c.contrast));
        ASSERT_TRUE(out) << c.contrast;
        EXPECT_EQ(PictureWords(out), c.words) << c.contrast;
    }
    const TestDib mixed = WordsDib(48, 4, 1, {5000, 5001, 5002, 0, 0, 0, 10000, 10000, 10000, 5003, 5003, 5003});
    ResultDib out(Adjust(mixed, 0, 100));
    ASSERT_TRUE(out);
    EXPECT_EQ(PictureWords(out), (std::vector<int>{0, 16383, 16383, 0, 0, 0, 16383, 16383, 16383, 16383, 16383, 16383}));
}

// Brightness is clamped before contrast: 300 makes every 8-bit level 255; on words it adds 64 per
// level, held to -32768..32767.
TEST_F(BrightnessContrastTest, BrightnessShiftsAndClamps)
{
    ResultDib bright(Adjust(Greys24({0, 100, 255}), 300, 0));
    ASSERT_TRUE(bright);
    EXPECT_EQ(PictureBytes(bright), GreyBytes({255, 255, 255}));
    ResultDib dark(Adjust(Greys24({0, 100, 255}), -50, 0));
    ASSERT_TRUE(dark);
    EXPECT_EQ(PictureBytes(dark), GreyBytes({0, 50, 205}));

    const TestDib wide = WordsDib(64, 2, 1, {0, 16383, 32767, 100, -32768, -1, 5, -7});
    ResultDib out(Adjust(wide, 1, 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(PictureWords(out), (std::vector<int>{64, 16447, 32767, 100, -32704, 63, 69, -7}));
}

// A 3 x 2 rectangle from column 1, row 1 of a 5 x 4 image, at 24, 32, 48 and 64 bits, with
// brightness 10 and contrast 0: each colour sample v becomes min(v + 10, 255), each word
// w becomes w + 640 held to -32768..32767, alpha is copied, and progress counts the rows 1, 2.
TEST_F(BrightnessContrastTest, RectangleInsideABorderAtEveryDirectForm)
{
    const RECT inner{1, 1, 3, 2};
    for (const int bits : {24, 32, 48, 64}) {
        SCOPED_TRACE(bits);
        const bool wide = bits >= 48;
        const int channels = bits == 32 || bits == 64 ? 4 : 3;
        const int rowSamples = 5 * channels;
        const std::vector<int> wordSamples = {-32768, -700, -1, 0, 99, 8000, 16383, 16384, 32000, 32767, 32127, -32000};
        std::vector<int> samples(size_t(4 * rowSamples));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = wide ? wordSamples[(i * 5) % wordSamples.size()] : int((i * 37 + 200) % 256);
        std::vector<int> expected;
        for (int y = 1; y <= 2; ++y)
            for (int x = 1; x <= 3; ++x)
                for (int c = 0; c < channels; ++c) {
                    const int v = samples[size_t(y * rowSamples + x * channels + c)];
                    expected.push_back(c == 3 ? v : wide ? std::min(v + 640, 32767) : std::min(v + 10, 255));
                }
        std::vector<uint8_t> bytes(samples.begin(), samples.end());
        const TestDib dib = wide ? WordsDib(bits, 5, 4, samples) : BytesDib(bits, 5, 4, bytes);
        effecttest::g_seen.clear(), effecttest::g_calls = 0, effecttest::g_stopAt = 0;
        ResultDib out(ControlBrightnessContrastLevel(dib.dib(), 10, 0, &inner, effecttest::Record));
        ASSERT_TRUE(out);
        ExpectBareHeader(out, 3, 2, bits);
        if (wide) {
            EXPECT_EQ(PictureWords(out), expected);
        } else {
            EXPECT_EQ(PictureBytes(out), std::vector<uint8_t>(expected.begin(), expected.end()));
        }
        EXPECT_EQ(effecttest::g_seen, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    }
}

// A 3 x 3 image of grey 20 with a corner of 245 has the mean 405 / 9 + 0.5 -> 45. Contrast 20
// (c = 205): lo = 9225 >> 10 = 9, hi = (261120 - 210 x 205) >> 10 = 212, and 20 -> MulDiv(255,
// 11, 203) = 14, the same for a one-pixel rectangle as for the whole image (a mean of the
// rectangle alone, 20, would give 20).
TEST_F(BrightnessContrastTest, MeanComesFromTheWholeImage)
{
    std::vector<uint8_t> bytes(27, 20);
    for (int c = 0; c < 3; ++c) bytes[24 + c] = 245;
    const TestDib dib = BytesDib(24, 3, 3, bytes);
    const RECT corner{0, 0, 0, 0};
    ResultDib one(Adjust(dib, 0, 20, &corner));
    ASSERT_TRUE(one);
    ExpectBareHeader(one, 1, 1, 24);
    EXPECT_EQ(PictureBytes(one), GreyBytes({14}));
    ResultDib whole(Adjust(dib, 0, 20));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole.RowBytes(0, 3), GreyBytes({14}));
    EXPECT_EQ(whole.RowBytes(2, 9), GreyBytes({14, 14, 255}));
}

// Alpha weighs each pixel's luminance. A transparent 32-bit pixel counts for nothing, yet is
// mapped and keeps its alpha; a wholly transparent image has the mean 128. A 64-bit alpha word
// read below 0 weighs nothing either: with the words 16383/-16383 and 0/16383 the mean is 0 (a
// negative weight would cancel the other and give the empty mean 8191).
TEST_F(BrightnessContrastTest, AlphaWeighsTheMean)
{
    const TestDib half = BytesDib(32, 2, 1, {0, 0, 0, 255, 200, 200, 200, 0});
    ResultDib out(Adjust(half, 0, -100));
    ASSERT_TRUE(out);
    EXPECT_EQ(PictureBytes(out), (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 0, 0}));

    const TestDib clear = BytesDib(32, 2, 1, {0, 0, 0, 0, 255, 255, 255, 0});
    ResultDib none(Adjust(clear, 0, -100));
    ASSERT_TRUE(none);
    EXPECT_EQ(PictureBytes(none), (std::vector<uint8_t>{128, 128, 128, 0, 128, 128, 128, 0}));

    const TestDib wide = WordsDib(64, 2, 1, {16383, 16383, 16383, -16383, 0, 0, 0, 16383});
    ResultDib words(Adjust(wide, 0, -100));
    ASSERT_TRUE(words);
    EXPECT_EQ(PictureWords(words), (std::vector<int>{0, 0, 0, -16383, 0, 0, 0, 16383}));
}

TEST_F(BrightnessContrastTest, RefusalsCancelAndAllocationFailures)
{
    const EffectCall call = [](const void* dib, const RECT* rect, ProgressCallback progress) {
        return ControlBrightnessContrastLevel(dib, 10, 30, rect, progress);
    };
    ExpectRefusals(call);
    for (int bits : {8, 24, 64}) {
        SCOPED_TRACE(bits);
        TestDib dib(bits, 3, 2);
        ExpectCancel(call, dib.dib());
        ExpectAllocationFailuresClean(call, dib.dib());
    }
}

}  // namespace
