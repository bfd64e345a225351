// histogram_test.cpp: GetHistogram: bins by level, alpha weights, the word bins, null pointers,
// refusals and allocation failures.
#include <gtest/gtest.h>

#include <vector>

#include "tone_fixtures.h"
#include "wendax_test.h"

namespace {

using HistogramTest = WendaxTest;

// The five tables of a call, read out and freed.
struct Tables {
    std::vector<double> luminance, blue, green, red, alpha;
};
// Takes over the five blocks of a successful call: each is copied into its vector of `t` and freed
// here, so callers have nothing to release. After a refusal `t` keeps what it held.
bool Histogram(const void* dib, Tables* t)
{
    HGLOBAL h[5] = {};
    if (!GetHistogram(dib, &h[0], &h[1], &h[2], &h[3], &h[4])) return false;
    // Same order as the handles in `h`, since the loop pairs them by index.
    std::vector<double>* to[5] = {&t->luminance, &t->blue, &t->green, &t->red, &t->alpha};
    for (int i = 0; i < 5; ++i) {
        // GlobalSize may report more than was asked for, so the size picks between the two table
        // lengths instead of giving the count: 65536 doubles (524288 bytes) or more means word
        // bins, anything less means 256.
        const size_t bins = GlobalSize(h[i]) / sizeof(double) >= 65536 ? 65536 : 256;
        const auto* values = static_cast<const double*>(GlobalLock(h[i]));
        to[i]->assign(values, values + bins);
        GlobalUnlock(h[i]);
        GlobalFree(h[i]);
    }
    return true;
}
// Totals show up counts that landed in a bin no test names. They are exact, as whole numbers this
// small add without rounding in a double.
double Sum(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v) s += x;
    return s;
}

// Pure red: blue[0] = green[0] = red[255] = 4, luminance (306 x 255) >> 10 = 76.
TEST_F(HistogramTest, PureRed)
{
    TestDib dib(24, 2, 2);
    for (int y = 0; y < 2; ++y) dib.SetRow(y, {0, 0, 255, 0, 0, 255});
    Tables t;
    ASSERT_TRUE(Histogram(dib.dib(), &t));
    EXPECT_EQ(t.blue[0], 4.0);
    EXPECT_EQ(t.green[0], 4.0);
    EXPECT_EQ(t.red[255], 4.0);
    EXPECT_EQ(t.luminance[76], 4.0);
    EXPECT_EQ(Sum(t.luminance), 4.0);
    // 24-bit pixels carry no alpha, yet the table is still delivered, all zeros.
    EXPECT_EQ(Sum(t.alpha), 0.0);
}

// Palette and 5-5-5 pixels count at the levels they show.
TEST_F(HistogramTest, ShownColoursOfEveryByteForm)
{
    for (int bits : {1, 4, 8, 16}) {
        SCOPED_TRACE(bits);
        const tone_test::Source s = tone_test::TwoPixels(bits);
        Tables t;
        ASSERT_TRUE(Histogram(s.dib.dib(), &t));
        for (const tone_test::Colour& c : s.shown) {
            EXPECT_GE(t.blue[size_t(c[0])], 1.0);
            EXPECT_GE(t.red[size_t(c[2])], 1.0);
            // Colours are in blue, green, red order: (10, 20, 30) gives (9180 + 12020 + 1170) >>
            // 10 = 21.
            EXPECT_GE(t.luminance[size_t((306 * c[2] + 601 * c[1] + 117 * c[0]) >> 10)], 1.0);
        }
        // With two pixels in the image, this total rules out strays that the lower bounds above
        // would let through.
        EXPECT_EQ(Sum(t.green), 2.0);
    }
}

// 32 bits: alpha 0 adds nothing to the colours but 1 to alpha[0]; alpha 128 weighs 128.
TEST_F(HistogramTest, AlphaWeighsTheColours)
{
    TestDib dib(32, 2, 1);
    // Both pixels have the same colour, so bin 10 would hold 129 if the one with alpha 0 counted
    // as 1.
    dib.SetRow(0, {10, 20, 30, 0, 10, 20, 30, 128});
    Tables t;
    ASSERT_TRUE(Histogram(dib.dib(), &t));
    EXPECT_EQ(t.blue[10], 128.0);
    EXPECT_EQ(Sum(t.red), 128.0);
    EXPECT_EQ(t.alpha[0], 1.0);
    EXPECT_EQ(t.alpha[128], 1.0);
}

// Words: B 0, G 16383, R 0 counts at luminance (601 x 16383) >> 10 = 9615 (+ 32768). A 64-bit
// alpha of -100 weighs 0 (held to 0..16383) but counts at its own bin; 20000 weighs 16383.
TEST_F(HistogramTest, WordBinsAndHeldAlpha)
{
    TestDib dib(48, 1, 1);
    dib.SetRowWords(0, {0, 16383, 0});
    Tables t;
    ASSERT_TRUE(Histogram(dib.dib(), &t));
    // Word bins are shifted by 32768 so that the signed range -32768..32767 indexes 0..65535.
    EXPECT_EQ(t.luminance[9615 + 32768], 1.0);
    EXPECT_EQ(t.green[16383 + 32768], 1.0);

    TestDib wide(64, 2, 1);
    wide.SetRowWords(0, {-5, 1, 2, -100, -5, 1, 2, 20000});
    Tables w;
    ASSERT_TRUE(Histogram(wide.dib(), &w));
    // Only the second pixel adds here: 0 + 16383.
    EXPECT_EQ(w.blue[32768 - 5], 16383.0);
    EXPECT_EQ(Sum(w.blue), 16383.0);
    EXPECT_EQ(w.alpha[32768 - 100], 1.0);
    EXPECT_EQ(w.alpha[32768 + 20000], 1.0);
}

TEST_F(HistogramTest, NullPointersSkipTheirTables)
{
    TestDib dib(24, 1, 1);
    dib.SetRow(0, {1, 2, 3});
    HGLOBAL red = nullptr;
    ASSERT_EQ(GetHistogram(dib.dib(), nullptr, nullptr, nullptr, &red, nullptr), TRUE);
    ASSERT_NE(red, nullptr);
    ExpectBlockBytes(red, 256 * sizeof(double));
    const auto* bins = static_cast<const double*>(GlobalLock(red));
    EXPECT_EQ(bins[3], 1.0);
    GlobalUnlock(red);
    GlobalFree(red);   // the fixture sees that the other four were freed
}

TEST_F(HistogramTest, RefusalsClearThePointers)
{
    TestDib compressed(24, 2, 2), twelve(12, 2, 2), topDown(24, 2, -2);
    compressed.header()->biCompression = 1;
    struct Case {
        const char* what;
        const void* dib;
        int code;
    };
    const Case cases[] = {{"compressed", compressed.dib(), -7}, {"12 bits", twelve.dib(), -7},
                          {"top-down", topDown.dib(), -4}};
    for (const Case& c : cases) {
        HGLOBAL h[5];
        // A non-null start value proves that the call itself clears the handles when it refuses.
        for (HGLOBAL& one : h) one = reinterpret_cast<HGLOBAL>(uintptr_t(1));
        EXPECT_EQ(GetHistogram(c.dib, &h[0], &h[1], &h[2], &h[3], &h[4]), FALSE) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
        for (HGLOBAL one : h) EXPECT_EQ(one, nullptr) << c.what;
    }
    HGLOBAL untouched = reinterpret_cast<HGLOBAL>(uintptr_t(1));
    // A null DIB is refused before the pointers are touched, unlike the cases above.
    EXPECT_EQ(GetHistogram(nullptr, &untouched, nullptr, nullptr, nullptr, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(untouched, reinterpret_cast<HGLOBAL>(uintptr_t(1)));
}

TEST_F(HistogramTest, FailsCleanlyAtEveryAllocation)
{
    const tone_test::Source s = tone_test::TwoPixels(64);
    // 64 bits takes the path with word bins and alpha weights. A failed run must hand out no table
    // at all, even if some were already allocated; only a successful one leaves blocks to free.
    tone_test::SweepAllocationFailures([&] {
        HGLOBAL h[5] = {};
        const bool done = GetHistogram(s.dib.dib(), &h[0], &h[1], &h[2], &h[3], &h[4]) == TRUE;
        for (HGLOBAL one : h) {
            if (done) GlobalFree(one);
            else EXPECT_EQ(one, nullptr);
        }
        return done;
    });
}

}  // namespace
