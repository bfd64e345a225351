// blend_test.cpp: BlendDib: every pair of bit counts mixed at the weights 256, 129 and 0, the
// reversed mask, the fitted mask, progress and cancel, and the refusals.
#include <gtest/gtest.h>

#include <vector>

#include "../channel_rows.h"
#include "wendax_test.h"

namespace {

using BlendTest = WendaxTest;

// A 3 x 1 mask of the bytes 255, 128, 0: weights of A w = m + (m >> 7) = 256, 129 and 0.
TestDib Weights(std::initializer_list<uint8_t> bytes = {255, 128, 0})
{
    TestDib mask(8, int(bytes.size()), 1);
    mask.SetRow(0, bytes);
    return mask;
}

int Channels(int bitCount) { return bitCount == 32 || bitCount == 64 ? 4 : 3; }

// The same pixel three times: 8-bit channels (200, 100, 50, 20) for A, (10, 20, 30, 40) for B;
// 14-bit words (12000, 6000, 3000, 1000) for A, (600, 1200, 1800, 2400) for B.
TestDib Pixels(int bitCount, bool isA, int width = 3)
{
    const bool wide = bitCount >= 48;
    std::vector<int> pixel = isA ? (wide ? std::vector<int>{12000, 6000, 3000, 1000} : std::vector<int>{200, 100, 50, 20})
                                 : (wide ? std::vector<int>{600, 1200, 1800, 2400} : std::vector<int>{10, 20, 30, 40});
    pixel.resize(bitCount <= 16 ? 1 : size_t(Channels(bitCount)));   // one index or 5-5-5 word
    TestDib dib(bitCount, width, 1);
    PutValues(dib, bitCount, 0, Repeat(pixel, width));
    return dib;
}

struct PairCase {
    int aBits, bBits;
    std::vector<int> expected;   // A's three pixels after the blend
};

class BlendPairTest : public WendaxTest, public testing::WithParamInterface<PairCase> {};

// Pixel 0 keeps A; pixel 1 is (129 A + 127 B') >> 8; pixel 2 is B'. B' = B in A's form: 8 to 14
// bits b x 16383 / 255 (10 -> 642, 20 -> 1284, 30 -> 1927, 40 -> 2569), 14 to 8 bits b x 255 / 16383
// (600 -> 9, 1200 -> 18, 1800 -> 28, 2400 -> 37). Alpha mixes only when both have it; e.g. 32 into
// 32: (129 x 20 + 127 x 40) >> 8 = 7660 >> 8 = 29.
TEST_P(BlendPairTest, MixesByTheMaskWeights)
{
    const PairCase c = GetParam();
    TestDib a = Pixels(c.aBits, true);
    const TestDib b = Pixels(c.bBits, false);
    const TestDib mask = Weights();
    SetStaleCode();
    EXPECT_EQ(BlendDib(a.dib(), b.dib(), mask.dib(), 0, nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(ReadValues(a.row(0), c.aBits, c.expected.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPair, BlendPairTest,
    testing::Values(PairCase{24, 24, {200, 100, 50, 105, 60, 40, 10, 20, 30}},
                    PairCase{24, 48, {200, 100, 50, 105, 59, 39, 9, 18, 28}},
                    PairCase{32, 24, {200, 100, 50, 20, 105, 60, 40, 20, 10, 20, 30, 20}},
                    PairCase{32, 32, {200, 100, 50, 20, 105, 60, 40, 29, 10, 20, 30, 40}},
                    PairCase{32, 48, {200, 100, 50, 20, 105, 59, 39, 20, 9, 18, 28, 20}},
                    PairCase{32, 64, {200, 100, 50, 20, 105, 59, 39, 28, 9, 18, 28, 37}},
                    PairCase{48, 24, {12000, 6000, 3000, 6365, 3660, 2467, 642, 1284, 1927}},
                    PairCase{48, 48, {12000, 6000, 3000, 6344, 3618, 2404, 600, 1200, 1800}},
                    PairCase{64, 24, {12000, 6000, 3000, 1000, 6365, 3660, 2467, 1000, 642, 1284, 1927, 1000}},
                    PairCase{64, 32, {12000, 6000, 3000, 1000, 6365, 3660, 2467, 1778, 642, 1284, 1927, 2569}},
                    PairCase{64, 48, {12000, 6000, 3000, 1000, 6344, 3618, 2404, 1000, 600, 1200, 1800, 1000}},
                    PairCase{64, 64, {12000, 6000, 3000, 1000, 6344, 3618, 2404, 1694, 600, 1200, 1800, 2400}}),
    [](const testing::TestParamInfo<PairCase>& info) {
        return std::to_string(info.param.bBits) + "Into" + std::to_string(info.param.aBits);
    });

// Flag 0x10000: weights 0, 127 and 256: pixel 0 takes B, pixel 1 is (127 A + 129 B) >> 8
// = (25400 + 1290) >> 8 = 104, (12700 + 2580) >> 8 = 59, (6350 + 3870) >> 8 = 39, pixel 2 keeps A.
TEST_F(BlendTest, ReversedMaskSwapsTheWeights)
{
    TestDib a = Pixels(24, true);
    const TestDib b = Pixels(24, false);
    const TestDib mask = Weights();
    EXPECT_EQ(BlendDib(a.dib(), b.dib(), mask.dib(), 0x10000 | 0x5, nullptr), TRUE);
    EXPECT_EQ(ReadValues(a.row(0), 24, 9), (std::vector<int>{10, 20, 30, 104, 59, 39, 200, 100, 50}));
}

// A 48-bit A under a mask of 0 takes b x 16383 / 255: 255 -> 16383, 1 -> 64, 0 -> 0.
TEST_F(BlendTest, EightBitChannelsWidenByTruncation)
{
    TestDib a(48, 1, 1);
    PutValues(a, 48, 0, {5000, 5000, 5000});
    TestDib b(24, 1, 1);
    b.SetRow(0, {255, 1, 0});
    const TestDib mask = Weights({0});
    EXPECT_EQ(BlendDib(a.dib(), b.dib(), mask.dib(), 0, nullptr), TRUE);
    EXPECT_EQ(ReadValues(a.row(0), 48, 3), (std::vector<int>{16383, 64, 0}));
}

// A 2 x 2 A with a 1 x 1 mask: the mask is fitted to 2 x 2 first, so a 0 everywhere takes B and a
// 255 everywhere keeps A. The caller's mask stays as it was.
TEST_F(BlendTest, MaskOfAnotherSizeIsFittedFirst)
{
    for (const uint8_t level : {uint8_t(0), uint8_t(255)}) {
        TestDib a(24, 2, 2);
        TestDib b(24, 2, 2);
        for (int y = 0; y < 2; ++y) {
            a.SetRow(y, {1, 2, 3, 4, 5, 6});
            b.SetRow(y, {11, 12, 13, 14, 15, 16});
        }
        TestDib mask(8, 1, 1);
        mask.SetRow(0, {level});
        EXPECT_EQ(BlendDib(a.dib(), b.dib(), mask.dib(), 0, nullptr), TRUE);
        const std::vector<uint8_t> expected =
            level == 0 ? std::vector<uint8_t>{11, 12, 13, 14, 15, 16} : std::vector<uint8_t>{1, 2, 3, 4, 5, 6};
        for (int y = 0; y < 2; ++y) EXPECT_EQ(std::vector<uint8_t>(a.row(y), a.row(y) + 6), expected) << int(level);
        EXPECT_EQ(mask.row(0)[0], level);
    }
}

int g_rows = 0;
int g_stopAt = 0;
BOOL WXAPI CountRows(int done, int total)
{
    ++g_rows;
    EXPECT_EQ(done, g_rows);
    EXPECT_EQ(total, 3);
    return done != g_stopAt;
}

// Progress after each row; a cancel after row 0 leaves row 0 mixed and rows 1 and 2 as they were.
TEST_F(BlendTest, CancelKeepsTheRowsMixed)
{
    TestDib a(24, 1, 3);
    TestDib b(24, 1, 3);
    TestDib mask(8, 1, 3);
    for (int y = 0; y < 3; ++y) {
        a.SetRow(y, {100, 100, 100});
        b.SetRow(y, {0, 0, 0});
    }
    g_rows = 0;
    g_stopAt = 0;
    EXPECT_EQ(BlendDib(a.dib(), b.dib(), mask.dib(), 0x10000, CountRows), TRUE);   // reversed 0: keeps A
    EXPECT_EQ(g_rows, 3);
    EXPECT_EQ(a.row(2)[0], 100);
    g_rows = 0;
    g_stopAt = 1;
    EXPECT_EQ(BlendDib(a.dib(), b.dib(), mask.dib(), 0, CountRows), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(g_rows, 1);
    EXPECT_EQ(a.row(0)[0], 0);
    EXPECT_EQ(a.row(1)[0], 100);
    EXPECT_EQ(a.row(2)[0], 100);
}

int g_noMaskCalls = 0;
BOOL WXAPI NoMaskProgress(int done, int total)
{
    ++g_noMaskCalls;
    EXPECT_EQ(done, 100);
    EXPECT_EQ(total, 100);
    return g_noMaskCalls == 1;
}

// Without a mask nothing is mixed; the callback is told (100, 100) once and decides the result.
TEST_F(BlendTest, WithoutMaskTheCallbackDecides)
{
    TestDib a = Pixels(24, true);
    const TestDib b = Pixels(24, false);
    g_noMaskCalls = 0;
    EXPECT_EQ(BlendDib(a.dib(), b.dib(), nullptr, 0, nullptr), TRUE);
    EXPECT_EQ(BlendDib(a.dib(), b.dib(), nullptr, 0, NoMaskProgress), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(BlendDib(a.dib(), b.dib(), nullptr, 0, NoMaskProgress), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(g_noMaskCalls, 2);
    EXPECT_EQ(ReadValues(a.row(0), 24, 3), (std::vector<int>{200, 100, 50}));
}

TEST_F(BlendTest, Refusals)
{
    const TestDib b24 = Pixels(24, false);
    const TestDib b32 = Pixels(32, false);
    const TestDib b16 = Pixels(16, false);
    const TestDib narrow = Pixels(24, false, 2);
    const TestDib mask = Weights();
    TestDib fourBitMask(4, 3, 1);
    TestDib rleMask(8, 3, 1);
    rleMask.header()->biCompression = 1;
    TestDib wrongSizeColourMask(24, 2, 2);
    struct Case {
        const char* what;
        int aBits;
        const void* b;
        const void* mask;
        int code;
    };
    const Case cases[] = {
        {"24-bit A, 32-bit B", 24, b32.dib(), mask.dib(), -7},
        {"64-bit A, 16-bit B", 64, b16.dib(), mask.dib(), -7},
        {"8-bit A", 8, b24.dib(), mask.dib(), -7},
        {"B of another width", 24, narrow.dib(), mask.dib(), -4},
        {"4-bit mask of A's size", 24, b24.dib(), fourBitMask.dib(), -7},
        {"compressed mask of A's size", 24, b24.dib(), rleMask.dib(), -7},
        {"24-bit mask to fit", 24, b24.dib(), wrongSizeColourMask.dib(), -7},
    };
    for (const Case& c : cases) {
        TestDib a = Pixels(c.aBits, true);
        const std::vector<uint8_t> before(a.row(0), a.row(0) + a.stride());
        SetStaleCode();
        EXPECT_EQ(BlendDib(a.dib(), c.b, c.mask, 0, nullptr), FALSE) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(a.row(0), a.row(0) + a.stride()), before) << c.what;
    }
}

TEST_F(BlendTest, FittedMaskThatCannotBeMadeIsMinusOne)
{
#if WX_HAVE_SOFTGDI
    TestDib a(24, 2, 2);
    TestDib b(24, 2, 2);
    TestDib mask(8, 1, 1);
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(BlendDib(a.dib(), b.dib(), mask.dib(), 0, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -1);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
