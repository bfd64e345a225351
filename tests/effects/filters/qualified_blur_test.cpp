// qualified_blur_test.cpp: QualifiedBlur and QualifiedBlur2: the thresholded window mean, the
// copy cases, the edge map's effect, the word distances, progress in per mille and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "filter_test_support.h"
#include "wendax_test.h"

namespace {

using namespace filters_test;
using QualifiedBlurTest = WendaxTest;

std::vector<uint8_t> Grey(std::initializer_list<uint8_t> values)
{
    std::vector<uint8_t> bytes;
    for (uint8_t v : values) bytes.insert(bytes.end(), {v, v, v});
    return bytes;
}

// An 8-bit row of greys 10, 20, 90 (indices 0, 1, 2). Each pixel becomes the mean of the window's
// pixels within the threshold, itself counted twice (edge percentage 0: weight 128, the mean
// itself). Threshold 442 takes every neighbour: (2 x 10 + 20) / 3 = 13, (10 + 40 + 90) / 4 = 35,
// (20 + 180) / 3 = 66. Threshold 20 takes 10 and 20 together (distance sqrt(300)) but not 90:
// 40 / 3 = 13, 50 / 3 = 16, 90.
TEST_F(QualifiedBlurTest, ThresholdedMeans)
{
    TestDib dib(8, 3, 1);
    dib.SetColour(0, 10, 10, 10);
    dib.SetColour(1, 20, 20, 20);
    dib.SetColour(2, 90, 90, 90);
    dib.SetRow(0, {0, 1, 2});
    struct Case {
        int radius, threshold;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {1, 442, Grey({13, 35, 66})},
        {1, 20, Grey({13, 16, 90})},
        {1, 17, Grey({10, 20, 90})},       // 17^2 = 289 < 300: only itself
        {0, 442, Grey({10, 20, 90})},      // radius 0: a copy
        {1, 0, Grey({10, 20, 90})},        // threshold 0: a copy
        {1, -3, Grey({10, 20, 90})},       // a negative threshold is 0
        {5, 442, Grey({32, 35, 52})},      // the radius acts as 3: (20 + 20 + 90) / 4, 140 / 4, (30 + 180) / 4
        {1, 46341, Grey({10, 20, 90})},    // a threshold with no 32-bit square admits nothing: kept
    };
    for (const Case& c : cases) {
        ResultDib out(QualifiedBlur(dib.dib(), c.radius, c.threshold, nullptr, nullptr));
        ASSERT_TRUE(out) << c.threshold;
        ExpectBareHeader(out, 3, 1, 24);
        EXPECT_EQ(out.RowBytes(0, 9), c.expected) << "radius " << c.radius << ", threshold " << c.threshold;
    }
}

// A uniform image is unchanged; alpha passes through; a rectangle gives exactly its own size.
TEST_F(QualifiedBlurTest, UniformAlphaAndRectangle)
{
    TestDib dib(32, 20, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = dib.row(y) + 4 * x;
            p[0] = 30, p[1] = 60, p[2] = 90, p[3] = uint8_t(x * 12 + y);
        }
    const RECT part{3, 4, 15, 9};
    for (int edge : {0, 100}) {
        ResultDib out(QualifiedBlur2(dib.dib(), 4, 50, edge, &part, nullptr));
        ASSERT_TRUE(out);
        ExpectBareHeader(out, 13, 6, 32);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(std::vector<uint8_t>(out.row(y) + 4 * x, out.row(y) + 4 * x + 4),
                          (std::vector<uint8_t>{30, 60, 90, uint8_t((x + 3) * 12 + y + 4)}))
                    << x << "," << y << " edge " << edge;
    }
}

// Percentage 0 equals QualifiedBlur; above 100 acts as 100 and below 0 as 0. On noise with
// percentage 100 most pixels sit near edges (no flat high pass) and keep their value.
TEST_F(QualifiedBlurTest, EdgePercentage)
{
    TestDib dib(24, 30, 20);
    FillNoise(dib, 21);
    const auto bytes = [&](HGLOBAL h) {
        ResultDib out(h);
        return out ? PixelBytes(out) : std::vector<uint8_t>{};
    };
    const std::vector<uint8_t> plain = bytes(QualifiedBlur(dib.dib(), 2, 300, nullptr, nullptr));
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(bytes(QualifiedBlur2(dib.dib(), 2, 300, 0, nullptr, nullptr)), plain);
    EXPECT_EQ(bytes(QualifiedBlur2(dib.dib(), 2, 300, -20, nullptr, nullptr)), plain);
    const std::vector<uint8_t> full = bytes(QualifiedBlur2(dib.dib(), 2, 300, 100, nullptr, nullptr));
    EXPECT_EQ(bytes(QualifiedBlur2(dib.dib(), 2, 300, 250, nullptr, nullptr)), full);
    EXPECT_NE(full, plain);
    ResultDib self(QualifiedBlur(dib.dib(), 0, 300, nullptr, nullptr));
    ASSERT_TRUE(self);
    EXPECT_EQ(full, PixelBytes(self));   // noise has no flat area: every weight is 0
}

// 48-bit words -32768 and 32767 lie 65535 apart in each channel: their squared distance,
// 3 x 65535^2, is past 2^32, and the largest threshold with a square does not admit it.
TEST_F(QualifiedBlurTest, WordDistancesAre64Bit)
{
    TestDib dib(48, 2, 1);
    dib.SetRowWords(0, {-32768, -32768, -32768, 32767, 32767, 32767});
    ResultDib out(QualifiedBlur(dib.dib(), 1, 46340, nullptr, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 2, 1, 48);
    EXPECT_EQ(out.RowWords(0, 6), (std::vector<int>{-32768, -32768, -32768, 32767, 32767, 32767}));
    // Words 100 and 130 (distance sqrt(2700), about 52) mix at threshold 60: (200 + 130) / 3 = 110,
    // (100 + 260) / 3 = 120.
    TestDib mixedWords(64, 2, 1);
    mixedWords.SetRowWords(0, {100, 100, 100, 7, 130, 130, 130, 9});
    ResultDib mixed(QualifiedBlur(mixedWords.dib(), 1, 60, nullptr, nullptr));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed.RowWords(0, 8), (std::vector<int>{110, 110, 110, 7, 120, 120, 120, 9}));
}

std::vector<int> g_done;
int g_stopAt = 0;
BOOL WXAPI Record(int done, int total)
{
    EXPECT_EQ(total, 1000);
    g_done.push_back(done);
    return done < g_stopAt;
}

// Per mille over the stages: with an edge map 0..300 for the map and 300..1000 for the blur rows;
// without one 0..1000 for the rows. The last call is (1000, 1000); a stop in either stage is -5.
TEST_F(QualifiedBlurTest, ProgressAndCancel)
{
    TestDib dib(24, 9, 10);
    FillNoise(dib, 2);
    g_stopAt = 1001;
    g_done.clear();
    ResultDib plain(QualifiedBlur(dib.dib(), 2, 100, nullptr, Record));
    ASSERT_TRUE(plain);
    ASSERT_EQ(g_done.size(), 10u);
    EXPECT_EQ(g_done.front(), 100);
    EXPECT_EQ(g_done.back(), 1000);

    g_done.clear();
    ResultDib mapped(QualifiedBlur2(dib.dib(), 2, 100, 50, nullptr, Record));
    ASSERT_TRUE(mapped);
    // 10 rows each of the high pass (0..100), flat test (..150), box blur (..250), weights (..300)
    // and blur (..1000).
    ASSERT_EQ(g_done.size(), 50u);
    EXPECT_EQ(g_done[9], 100);
    EXPECT_EQ(g_done[19], 150);
    EXPECT_EQ(g_done[29], 250);
    EXPECT_EQ(g_done[39], 300);
    EXPECT_EQ(g_done[40], 370);
    EXPECT_EQ(g_done.back(), 1000);
    EXPECT_TRUE(std::is_sorted(g_done.begin(), g_done.end()));

    for (int stopAt : {40, 120, 200, 280, 500}) {
        g_stopAt = stopAt;
        g_done.clear();
        EXPECT_EQ(QualifiedBlur2(dib.dib(), 2, 100, 50, nullptr, Record), nullptr) << stopAt;
        EXPECT_EQ(GetWXErrorCode(), -5) << stopAt;
    }
}

TEST_F(QualifiedBlurTest, RefusalsAndAllocationFailure)
{
    TestDib dib(24, 6, 5), twelve(12, 4, 4), compressed(24, 4, 4);
    compressed.header()->biCompression = 1;
    FillNoise(dib, 8);
    EXPECT_EQ(QualifiedBlur(dib.dib(), -1, 10, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(QualifiedBlur(twelve.dib(), 1, 10, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(QualifiedBlur(compressed.dib(), -1, 10, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -7);
#if WX_HAVE_SOFTGDI
    const RECT part{1, 1, 3, 3};
    for (int edge : {0, 60}) {
        for (int n = 1;; ++n) {
            softgdi::FailNthAlloc(n);
            if (HGLOBAL h = QualifiedBlur2(dib.dib(), 2, 100, edge, &part, nullptr)) {
                GlobalFree(h);
                break;
            }
            ASSERT_EQ(GetWXErrorCode(), -1) << "edge " << edge << ", allocation " << n;
        }
    }
    softgdi::FailNthAlloc(0);
#endif
}

}  // namespace
