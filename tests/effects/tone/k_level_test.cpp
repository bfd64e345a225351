// k_level_test.cpp: ControlKLevel: the copy at count 0, the CMYK round trip, the black through a
// curve in 8-bit channels and words, refusals, cancel and allocation failures.
#include <gtest/gtest.h>

#include <vector>

#include "tone_fixtures.h"
#include "wendax_test.h"

namespace {

using KLevelTest = WendaxTest;

TEST_F(KLevelTest, CountZeroCopiesTheRectangle)
{
    const tone_test::Source s = tone_test::TwoPixels(4);
    ResultDib out(ControlKLevel(s.dib.dib(), nullptr, 0, nullptr, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 2, 1, 24);
    EXPECT_EQ(out.RowBytes(0, 6), (std::vector<uint8_t>{10, 20, 30, 200, 100, 0}));
}

// R 100, G 50, B 0: c, m, y = 155, 205, 255, k = 155; the Q12 factor 10444 rescales m to 127 and y
// to 254. Back with k' = 155 and the factor 1606: B = 255 - 99 - 155 = 1, G = 255 - 49 - 155 = 51,
// R = 100. The curve (0, 0)-(255, 128) maps k to 255 - T[100] = 255 - 50 = 205, factor 803:
// B = 255 - 49 - 205 = 1, G = 255 - 24 - 205 = 26, R = 50; white (k 0) becomes 255 - 128 = 127
// below full, the grey 128.
TEST_F(KLevelTest, BlackThroughTheCurveIn8BitChannels)
{
    const ToneCurvePoint halve[] = {{0, 0}, {255, 128}};
    const ToneCurvePoint any[] = {{0, 0}};
    struct Case {
        const char* what;
        const ToneCurvePoint* points;
        int count;
        std::vector<uint8_t> expected;   // of the row (0, 50, 100), white, black, grey 77
    };
    const Case cases[] = {
        {"count 1: the identity", any, 1, {1, 51, 100, 255, 255, 255, 0, 0, 0, 77, 77, 77}},
        {"halving curve", halve, 2, {1, 26, 50, 128, 128, 128, 0, 0, 0, 39, 39, 39}},
    };
    for (const Case& c : cases) {
        TestDib dib(24, 4, 1);
        dib.SetRow(0, {0, 50, 100, 255, 255, 255, 0, 0, 0, 77, 77, 77});
        ResultDib out(ControlKLevel(dib.dib(), c.points, c.count, nullptr, nullptr));
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(out.RowBytes(0, 12), c.expected) << c.what;
    }
}

// 32 and 64 bits keep their alpha. Words: the curve (0, 0)-(16383, 8192) sends white to
// 16383 - (16383 - 8192) = 8192 and keeps black; count 1 keeps greys.
TEST_F(KLevelTest, AlphaStaysAndWordsFollowTheCurve)
{
    const ToneCurvePoint halve8[] = {{0, 0}, {255, 128}};
    TestDib rgba(32, 1, 1);
    rgba.SetRow(0, {255, 255, 255, 42});
    ResultDib a(ControlKLevel(rgba.dib(), halve8, 2, nullptr, nullptr));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.RowBytes(0, 4), (std::vector<uint8_t>{128, 128, 128, 42}));

    const ToneCurvePoint halve16[] = {{0, 0}, {16383, 8192}};
    TestDib wide(64, 2, 1);
    wide.SetRowWords(0, {16383, 16383, 16383, 1234, 0, 0, 0, -3});
    ResultDib b(ControlKLevel(wide.dib(), halve16, 2, nullptr, nullptr));
    ASSERT_TRUE(b);
    EXPECT_EQ(b.RowWords(0, 8), (std::vector<int>{8192, 8192, 8192, 1234, 0, 0, 0, -3}));

    const ToneCurvePoint any[] = {{5, 5}};
    TestDib grey(48, 1, 1);
    grey.SetRowWords(0, {5000, 5000, 5000});
    ResultDib c(ControlKLevel(grey.dib(), any, 1, nullptr, nullptr));
    ASSERT_TRUE(c);
    EXPECT_EQ(c.RowWords(0, 3), (std::vector<int>{5000, 5000, 5000}));
}

// Words far outside 0..16383 take the products past 32 bits; the results clamp to the signed
// range. B 16382, G -32768, R -32768: c = m = 49151, y = 1, k = 1; the rescale gives
// c = m = 49150 x 16383 / 16382 = 49153, y = 0; back with the identity (k' = 1, factor 255):
// R = G = 16383 - (49153 x 255 >> 8) - 1 = -32578, B = 16382.
TEST_F(KLevelTest, WordsOutsideTheFormDoNotOverflow)
{
    const ToneCurvePoint any[] = {{0, 0}};
    TestDib dib(48, 1, 1);
    dib.SetRowWords(0, {16382, -32768, -32768});
    ResultDib out(ControlKLevel(dib.dib(), any, 1, nullptr, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out.RowWords(0, 3), (std::vector<int>{16382, -32578, -32578}));
}

TEST_F(KLevelTest, Refusals)
{
    GuardPage guard;
    TestDib dib(24, 2, 2);
    TestDib compressed(24, 2, 2);
    compressed.header()->biCompression = 1;
    TestDib twelve(12, 2, 2);
    const ToneCurvePoint backwards[] = {{0, 0}, {100, 9}, {50, 255}};
    const ToneCurvePoint good[] = {{0, 0}, {255, 255}};
    struct Case {
        const char* what;
        const void* dib;
        const ToneCurvePoint* points;
        int count;
        int code;
    };
    const Case cases[] = {
        {"negative count", dib.dib(), good, -1, -4},
        {"unreadable points", dib.dib(), reinterpret_cast<const ToneCurvePoint*>(guard.Edge(12)), 2, -4},
        {"x not increasing", dib.dib(), backwards, 3, -4},
        {"compressed", compressed.dib(), good, 2, -7},
        {"12 bits", twelve.dib(), good, 2, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlKLevel(c.dib, c.points, c.count, nullptr, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
    }
    EXPECT_EQ(ControlKLevel(dib.dib(), good, 2, nullptr, [](int, int) -> BOOL { return FALSE; }), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
}

TEST_F(KLevelTest, FailsCleanlyAtEveryAllocation)
{
    const ToneCurvePoint curve[] = {{0, 0}, {8000, 9000}, {16383, 16383}};
    const tone_test::Source s = tone_test::TwoPixels(64);
    tone_test::SweepAllocationFailures([&] {
        HGLOBAL out = ControlKLevel(s.dib.dib(), curve, 3, nullptr, nullptr);
        if (out == nullptr) return false;
        GlobalFree(out);
        return true;
    });
}

}  // namespace
