// hls_tables_test.cpp: the 24- and 32-bit HLS and HSV rows through per-call tables give the bytes
// of the rows that convert each pixel there and back: every 24-bit colour and 5M pixels of words
// under hue turns and adjustments at and past their ends, and a cut of a 32-bit image with its alpha.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dib/dib_info.h"
#include "effects/tone/hls.h"
#include "hls_fixtures.h"
#include "tone_fixtures.h"
#include "wendax_test.h"

namespace {

using namespace wx;
using HlsTablesTest = WendaxTest;

using Adjustment = tone_test::HlsAdjustment;
constexpr auto After = tone_test::HlsAfter;

constexpr Adjustment kAdjustments[] = {
    {0, 0, 0},          {12000, 307, 102},  {49152, -512, 700},  {30000, 1024, -1024},
    {700, -1024, 1024}, {45000, 5000, -300}, {16384, -5000, 3000}, {8191, 1, -1},
};

TEST_F(HlsTablesTest, EveryColourGivesThePortableBytes)
{
    const TestDib dib = tone_test::EveryColour24();
    const RECT all{0, 0, 4096, 4096};
    for (const Adjustment& a : kAdjustments) {
        SCOPED_TRACE(testing::Message() << a.hue << " " << a.lightness << " " << a.saturation);
        EXPECT_TRUE(After(effects::ControlHls24, dib, all, a) == After(effects::ControlHls24Portable, dib, all, a));
    }
}

// A cut of a 32-bit image of noise: the same bytes, the alpha as read.
TEST_F(HlsTablesTest, CutOfThirtyTwoBitsKeepsAlpha)
{
    TestDib dib(32, 301, 97);
    std::mt19937 random(14);
    for (size_t i = 0; i < dib.size() - dib.bitsOffset(); ++i) dib.bits()[i] = uint8_t(random());
    const RECT cut{7, 5, 290, 96};
    for (const Adjustment& a : kAdjustments) {
        const std::vector<uint8_t> fast = After(effects::ControlHls32, dib, cut, a);
        EXPECT_EQ(fast, After(effects::ControlHls32Portable, dib, cut, a));
        tone_test::ExpectAlphaAsRead(fast, dib, cut);
    }
}

// 48 and 64 bits: 4M and 1M pixels of words in the form, channels often equal (grey, ties for the
// largest), some outside the form on either side; alpha words of noise.
TEST_F(HlsTablesTest, WordsGiveThePortableBytes)
{
    for (const int bits : {48, 64}) {
        const int channels = bits / 16, width = 4096, height = bits == 48 ? 1024 : 256;
        TestDib dib(bits, width, height);
        std::mt19937 random{uint32_t(bits)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int32_t shared = int32_t(random() % 16384);
                for (int c = 0; c < channels; ++c) {
                    const uint32_t pick = random() % 8;
                    const int32_t word = c == 3 || pick == 0 ? int32_t(random() % 65536) - 32768
                                         : pick <= 2        ? shared
                                                            : int32_t(random() % 16384);
                    const auto stored = uint16_t(word);
                    std::memcpy(dib.row(y) + (x * channels + c) * 2, &stored, 2);
                }
            }
        const RECT all{0, 0, width, height};
        for (const Adjustment& a : kAdjustments) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << a.hue << " " << a.lightness << " " << a.saturation);
            const auto fast = bits == 48 ? effects::ControlHls48 : effects::ControlHls64;
            const auto portable = bits == 48 ? effects::ControlHls48Portable : effects::ControlHls64Portable;
            EXPECT_TRUE(After(fast, dib, all, a) == After(portable, dib, all, a));
        }
    }
}

// The HSV rows: hue turns, offsets that empty or overfill saturation and value (a saturation of
// exactly 0 for some pixels, below 0 for others), offsets at the ends of 32 bits, and at the ends
// of those the SSE2 rows take (saturation -31743..30719, value -32768..31743) and just past them.
constexpr effects::HsvShift kShifts[] = {
    {0, 0, 0},           {12000, 102, 102},      {49152, -512, 300},     {30000, -1024, -1024},
    {700, 1024, 1024},   {45000, -300, 50},      {16384, 3000, -5000},   {8191, INT32_MAX, INT32_MIN},
    {100, INT32_MIN, INT32_MAX},
    {8191, 30719, 31743}, {1, -31743, -32768},   {40000, -31743, 31743}, {24576, 30719, -32768},
    {100, -2048, 2048},   {5000, 30720, -32769},
};

constexpr auto AfterHsv = tone_test::HsvAfter;

TEST_F(HlsTablesTest, HsvEveryColourGivesThePortableBytes)
{
    const TestDib dib = tone_test::EveryColour24();
    const RECT all{0, 0, 4096, 4096};
    for (const effects::HsvShift& shift : kShifts) {
        SCOPED_TRACE(testing::Message() << shift.hue << " " << shift.saturation << " " << shift.value);
        EXPECT_TRUE(AfterHsv(effects::ControlHsv24, dib, all, shift) == AfterHsv(effects::ControlHsv24Portable, dib, all, shift));
    }
}

TEST_F(HlsTablesTest, HsvCutOfThirtyTwoBitsKeepsAlpha)
{
    TestDib dib(32, 301, 97);
    std::mt19937 random(15);
    for (size_t i = 0; i < dib.size() - dib.bitsOffset(); ++i) dib.bits()[i] = uint8_t(random());
    const RECT cut{7, 5, 290, 96};
    for (const effects::HsvShift& shift : kShifts) {
        const std::vector<uint8_t> fast = AfterHsv(effects::ControlHsv32, dib, cut, shift);
        EXPECT_EQ(fast, AfterHsv(effects::ControlHsv32Portable, dib, cut, shift));
        tone_test::ExpectAlphaAsRead(fast, dib, cut);
    }
}

}  // namespace
