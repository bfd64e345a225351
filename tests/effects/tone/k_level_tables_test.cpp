// k_level_tables_test.cpp: the K-level rows through tables of the brightest channel give the bytes
// of the rows that convert each pixel there and back: every 24-bit colour, and words of every
// brightest value in and outside the 14-bit form, under curves that lift, lower and overshoot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dib/dib_info.h"
#include "effects/tone/channel_tables.h"
#include "effects/tone/k_level.h"
#include "tone_fixtures.h"
#include "wendax_test.h"

namespace {

using namespace wx;
using KLevelTablesTest = WendaxTest;
using Kernel = bool (*)(const DibInfo&, const RECT&, const DibInfo&, const int32_t*, ProgressCallback);

// The K-level table of `points` (fewer than two: the identity) over 256 or 65536 entries.
std::vector<int32_t> KTable(bool wide, std::vector<ToneCurvePoint> points)
{
    std::vector<int32_t> table(wide ? 65536 : 256);
    for (size_t v = 0; v < table.size(); ++v) table[v] = int32_t(v) - (wide ? 32768 : 0);
    if (points.size() >= 2) {
        const auto build = wide ? effects::BuildToneCurve16 : effects::BuildToneCurve8;
        EXPECT_EQ(build(points.data(), int32_t(points.size()), table.data()), 0);
    }
    return table;
}

// The pixel bytes of `dib` after `kernel` ran in place on a copy of it (the whole picture).
std::vector<uint8_t> After(Kernel kernel, const TestDib& dib, const std::vector<int32_t>& table)
{
    TestDib copy = dib;
    DibInfo info;
    GetDibInfo(copy.dib(), &info);
    const RECT whole{0, 0, info.width - 1, info.height - 1};
    EXPECT_TRUE(kernel(info, whole, info, table.data(), nullptr));
    return std::vector<uint8_t>(copy.bits(), copy.bits() + (copy.size() - copy.bitsOffset()));
}

TEST_F(KLevelTablesTest, EveryColourGivesThePortableBytes)
{
    const TestDib dib = tone_test::EveryColour24();
    const std::vector<std::vector<ToneCurvePoint>> curves = {
        {}, {{0, 0}, {255, 128}}, {{0, 40}, {64, 10}, {192, 250}, {255, 200}}, {{0, 255}, {255, 0}}};
    for (const auto& curve : curves) {
        SCOPED_TRACE(testing::Message() << curve.size() << " points");
        const std::vector<int32_t> table = KTable(false, curve);
        EXPECT_TRUE(After(effects::ControlKLevelRgb, dib, table) == After(effects::ControlKLevelRgbPortable, dib, table));
    }
}

// 32 bits: the alpha byte stays on both rows.
TEST_F(KLevelTablesTest, AlphaBytesStay)
{
    TestDib dib(32, 256, 64);
    std::mt19937 random(5);
    for (size_t i = 0; i < dib.size() - dib.bitsOffset(); ++i) dib.bits()[i] = uint8_t(random());
    const std::vector<int32_t> table = KTable(false, {{0, 0}, {100, 180}, {255, 255}});
    const std::vector<uint8_t> fast = After(effects::ControlKLevelRgb, dib, table);
    EXPECT_EQ(fast, After(effects::ControlKLevelRgbPortable, dib, table));
    for (size_t i = 3; i < fast.size(); i += 4) ASSERT_EQ(fast[i], dib.bits()[i]);
}

// Row m holds pixels whose brightest word is m (0..16383) and whose other words step from 0 to m,
// in each channel order; further rows hold noise over the whole signed range and over 0..16383.
TEST_F(KLevelTablesTest, WordsOfEveryBrightestValueGiveThePortableBytes)
{
    constexpr int kWidth = 66, kNoiseRows = 512;
    for (const int bits : {48, 64}) {
        const int channels = bits / 16;
        TestDib dib(bits, kWidth, 16384 + kNoiseRows);
        std::mt19937 random{uint32_t(bits)};
        for (int y = 0; y < 16384 + kNoiseRows; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                int32_t w[4] = {y, y, y, int32_t(random() % 65536) - 32768};
                if (y < 16384) {
                    w[x % 3] = int32_t(int64_t(y) * (x / 3) / (kWidth / 3 - 1));
                    w[(x + 1) % 3] = x % 6 < 3 ? y : int32_t(int64_t(y) * (x % 7) / 6);
                } else {
                    const bool inForm = y % 2 == 0;
                    for (int c = 0; c < 3; ++c)
                        w[c] = inForm ? int32_t(random() % 16384) : int32_t(random() % 65536) - 32768;
                }
                for (int c = 0; c < channels; ++c) {
                    const auto word = uint16_t(w[c]);
                    std::memcpy(dib.row(y) + (x * channels + c) * 2, &word, 2);
                }
            }
        }
        const std::vector<std::vector<ToneCurvePoint>> curves = {
            {}, {{0, 0}, {16383, 8192}}, {{0, 3000}, {4096, 30000}, {12288, -20000}, {16383, 16383}},
            {{-32768, 32767}, {0, 16383}, {16383, 0}, {32767, -32768}}};
        for (const auto& curve : curves) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << curve.size() << " points");
            const std::vector<int32_t> table = KTable(true, curve);
            EXPECT_TRUE(After(effects::ControlKLevelWide, dib, table) == After(effects::ControlKLevelWidePortable, dib, table));
        }
    }
}

}  // namespace
