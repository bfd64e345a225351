// combine_test.cpp: the filters that combine the source with its blur: HighPassFilter,
// CCHighPassFilter, SoftEdgeFilter and UnsharpMask.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "filter_test_support.h"
#include "wendax_test.h"

namespace {

using namespace filters_test;
using CombineTest = WendaxTest;

// A 3 x 1 grey 24-bit row 10, 20, 90. Its tent blur of radius 1 is (40 / 3, 140 / 4, 200 / 3) =
// 13, 35, 66; its box blur of radius 1 is (30 / 2, 120 / 3, 110 / 2) = 15, 40, 55.
TestDib GreyRow()
{
    TestDib dib(24, 3, 1);
    dib.SetRow(0, {10, 10, 10, 20, 20, 20, 90, 90, 90});
    return dib;
}

std::vector<uint8_t> Grey(std::initializer_list<uint8_t> values)
{
    std::vector<uint8_t> bytes;
    for (uint8_t v : values) bytes.insert(bytes.end(), {v, v, v});
    return bytes;
}

// High pass: s - b + 128. Soft edge: (s + b) >> 1.
TEST_F(CombineTest, HandWorkedRows)
{
    const TestDib dib = GreyRow();
    struct Case {
        const char* what;
        HGLOBAL result;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"high pass, tent", HighPassFilter(dib.dib(), 1, nullptr, nullptr), Grey({125, 113, 152})},
        {"high pass, box", CCHighPassFilter(dib.dib(), 1, nullptr, nullptr), Grey({123, 108, 163})},
        {"high pass, radius 0 held to 1", HighPassFilter(dib.dib(), 0, nullptr, nullptr), Grey({125, 113, 152})},
        {"soft edge, tent", SoftEdgeFilter(dib.dib(), 1, 0, nullptr, nullptr), Grey({11, 27, 78})},
        {"soft edge, box", SoftEdgeFilter(dib.dib(), 1, 7, nullptr, nullptr), Grey({12, 30, 72})},
        {"soft edge, box of radius 0", SoftEdgeFilter(dib.dib(), 0, 1, nullptr, nullptr), Grey({10, 20, 90})},
        {"soft edge, box of radius -4", SoftEdgeFilter(dib.dib(), -4, 1, nullptr, nullptr), Grey({10, 20, 90})},
    };
    for (const Case& c : cases) {
        ResultDib out(c.result);
        ASSERT_TRUE(out) << c.what;
        ExpectBareHeader(out, 3, 1, 24);
        EXPECT_EQ(out.RowBytes(0, 9), c.expected) << c.what;
    }
}

// A flat image is mid-grey under the high pass in every form (an opaque 64-bit one too), and
// unchanged under the soft edge.
TEST_F(CombineTest, FlatImages)
{
    struct Case {
        int bits;
        std::vector<int> pixel, highPass;
    };
    const Case cases[] = {
        {8, {}, {128, 128, 128}},
        {16, {0x7C00}, {128, 128, 128}},
        {24, {40, 50, 60}, {128, 128, 128}},
        {32, {40, 50, 60, 255}, {128, 128, 128, 255}},
        {48, {400, 500, 600}, {8192, 8192, 8192}},
        {64, {400, 500, 600, 16383}, {8192, 8192, 8192, 16383}},
    };
    for (const Case& c : cases) {
        TestDib dib(c.bits, 4, 3);
        if (c.bits == 8) dib.SetColour(0, 40, 50, 60);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                for (size_t k = 0; k < c.pixel.size(); ++k) {
                    const bool words = c.bits == 16 || c.bits >= 48;
                    uint8_t* p = dib.row(y) + x * (c.bits / 8) + k * (words ? 2 : 1);
                    p[0] = uint8_t(c.pixel[k]);
                    if (words) p[1] = uint8_t(c.pixel[k] >> 8);
                }
        for (int kind = 0; kind < 2; ++kind) {
            ResultDib high(kind ? CCHighPassFilter(dib.dib(), 2, nullptr, nullptr) : HighPassFilter(dib.dib(), 2, nullptr, nullptr));
            ResultDib soft(SoftEdgeFilter(dib.dib(), 2, kind, nullptr, nullptr));
            ASSERT_TRUE(high && soft) << c.bits;
            const std::vector<int> shown = c.bits == 8 ? std::vector<int>{40, 50, 60}
                                           : c.bits == 16 ? std::vector<int>{0, 0, 255}
                                                          : c.pixel;
            for (int y = 0; y < 3; ++y) {
                const size_t n = c.highPass.size();
                std::vector<int> highRow, softRow;
                if (c.bits >= 48) {
                    highRow = high.RowWords(y, n), softRow = soft.RowWords(y, n);
                } else {
                    const std::vector<uint8_t> h = high.RowBytes(y, n), s = soft.RowBytes(y, n);
                    highRow.assign(h.begin(), h.end()), softRow.assign(s.begin(), s.end());
                }
                EXPECT_EQ(highRow, c.highPass) << c.bits << " bits, kind " << kind;
                EXPECT_EQ(softRow, shown) << c.bits << " bits, kind " << kind;
            }
        }
    }
}

// Opacity: a transparent pixel is mid-grey under the high pass and keeps its colour under the
// soft edge, alpha 0 both times. The 64-bit soft edge's products stay exact for an alpha word of
// -32768: ((32766 + 32768) 30000 - 32768 x 30000) / 32766 = 30000.
TEST_F(CombineTest, OpacityRules)
{
    TestDib clear(32, 2, 1);
    clear.SetRow(0, {10, 100, 200, 0, 250, 0, 30, 255});
    ResultDib high(HighPassFilter(clear.dib(), 1, nullptr, nullptr));
    ResultDib soft(SoftEdgeFilter(clear.dib(), 1, 0, nullptr, nullptr));
    ASSERT_TRUE(high && soft);
    EXPECT_EQ(high.RowBytes(0, 4), (std::vector<uint8_t>{128, 128, 128, 0}));
    EXPECT_EQ(soft.RowBytes(0, 4), (std::vector<uint8_t>{10, 100, 200, 0}));

    TestDib odd(64, 1, 1);
    odd.SetRowWords(0, {30000, 30000, 30000, -32768});
    ResultDib mean(SoftEdgeFilter(odd.dib(), 0, 1, nullptr, nullptr));
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean.RowWords(0, 4), (std::vector<int>{30000, 30000, 30000, -32768}));
}

TEST_F(CombineTest, HighPassRadiusIsHeldTo200)
{
    TestDib dib(24, 450, 2);
    FillNoise(dib, 9);
    ResultDib a(CCHighPassFilter(dib.dib(), 500, nullptr, nullptr)), b(CCHighPassFilter(dib.dib(), 200, nullptr, nullptr));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(PixelBytes(a), PixelBytes(b));
}

// Unsharp mask against the tent blur 13, 35, 66 of 10, 20, 90: v = s + ((s - b) k >> 7) with
// k = amount x 128 / 100. The difference sums are 3 (s - b): -9, -45, 72.
TEST_F(CombineTest, UnsharpAmountsAndThreshold)
{
    const TestDib dib = GreyRow();
    struct Case {
        int amount, threshold;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {100, 0, Grey({7, 5, 114})},           // 2s - b
        {0, 0, Grey({10, 20, 90})},            // the source
        {0, 200, Grey({10, 20, 90})},
        {-100, 0, Grey({13, 35, 66})},         // the blur
        {50, 0, Grey({8, 12, 102})},           // -192 >> 7 = -2, -960 >> 7 = -8, 1536 >> 7 = 12
        {100, 10, Grey({10, 5, 114})},         // |-9| < 10: left alone
        {100, 46, Grey({10, 20, 114})},
        {100, -5, Grey({7, 5, 114})},          // a negative threshold is 0
        {INT_MAX, 0, Grey({0, 0, 255})},       // k and the products are 64-bit: no wrap
        {INT_MIN, 0, Grey({255, 255, 0})},
    };
    for (const Case& c : cases) {
        ResultDib out(UnsharpMask(dib.dib(), 1, c.amount, c.threshold, 0, nullptr, nullptr));
        ASSERT_TRUE(out) << c.amount;
        EXPECT_EQ(out.RowBytes(0, 9), c.expected) << "amount " << c.amount << ", threshold " << c.threshold;
    }
    // A threshold of 300 is 255: every difference here is below it.
    ResultDib held(UnsharpMask(dib.dib(), 1, 100, 300, 0, nullptr, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(held.RowBytes(0, 9), Grey({10, 20, 90}));
    // The box of radius 0 (and a negative radius, raised to 0) is the source itself.
    for (int radius : {0, -7}) {
        ResultDib same(UnsharpMask(dib.dib(), radius, 100, 0, 1, nullptr, nullptr));
        ASSERT_TRUE(same);
        EXPECT_EQ(same.RowBytes(0, 9), Grey({10, 20, 90}));
    }
}

// 32 bits: a transparent pixel is sharpened against 0 whatever the threshold: 100 + 100 = 200,
// alpha 0. 48 bits: black beside white (tent 5461 and 10922) gives -5461 and 21844, outside the
// 14-bit range; d = -16383 is past every threshold.
TEST_F(CombineTest, UnsharpAlphaAndWords)
{
    TestDib clear(32, 1, 1);
    clear.SetRow(0, {100, 50, 0, 0});
    ResultDib a(UnsharpMask(clear.dib(), 0, 100, 255, 1, nullptr, nullptr));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.RowBytes(0, 4), (std::vector<uint8_t>{200, 100, 0, 0}));

    TestDib words(48, 2, 1);
    words.SetRowWords(0, {0, 0, 0, 16383, 16383, 16383});
    ResultDib w(UnsharpMask(words.dib(), 1, 100, 255, 0, nullptr, nullptr));
    ASSERT_TRUE(w);
    EXPECT_EQ(w.RowWords(0, 6), (std::vector<int>{-5461, -5461, -5461, 21844, 21844, 21844}));
}

// Each filter on a 1-, 4-, 8- and 16-bit source gives a 24-bit result of the colours shown: the
// P, Q, P rows under the box of radius 1 have the ends (16, 49, 172) and the middle (13, 38, 145).
TEST_F(CombineTest, PaletteAndWordSourcesGive24Bits)
{
    for (int bits : {1, 4, 8, 16}) {
        const TestDib dib = PqpSource(bits);
        ResultDib high(CCHighPassFilter(dib.dib(), 1, nullptr, nullptr));
        ResultDib soft(SoftEdgeFilter(dib.dib(), 1, 1, nullptr, nullptr));
        ResultDib sharp(UnsharpMask(dib.dib(), 1, 100, 0, 1, nullptr, nullptr));
        ASSERT_TRUE(high && soft && sharp) << bits;
        ExpectBareHeader(high, 3, 2, 24);
        // P - (16, 49, 172) + 128 = (120, 95, 46); Q - (13, 38, 145) + 128 = (139, 172, 238).
        EXPECT_EQ(high.RowBytes(0, 9), (std::vector<uint8_t>{120, 95, 46, 139, 172, 238, 120, 95, 46})) << bits;
        // (P + (16, 49, 172)) >> 1 = (12, 32, 131); (Q + (13, 38, 145)) >> 1 = (18, 60, 200).
        EXPECT_EQ(soft.RowBytes(0, 9), (std::vector<uint8_t>{12, 32, 131, 18, 60, 200, 12, 32, 131})) << bits;
        // 2P - (16, 49, 172) = (0, -17 -> 0, 8); 2Q - (13, 38, 145) = (35, 126, 365 -> 255).
        EXPECT_EQ(sharp.RowBytes(0, 9), (std::vector<uint8_t>{0, 0, 8, 35, 126, 255, 0, 0, 8})) << bits;
    }
}

// On noise, against the tent blur the export itself makes: every byte is clamp(s + ((s - b) k >> 7),
// 0, 255), k = amount x 128 / 100, for small and large amounts of both signs (the rows past 16
// bytes a step included: 37 pixels are 111 bytes).
TEST_F(CombineTest, UnsharpWithoutThresholdOnNoise)
{
    TestDib dib(24, 37, 9);
    FillNoise(dib, 77);
    const RECT part{2, 1, 35, 8};
    ResultDib blurred(BlurFilter(dib.dib(), 3, &part, nullptr));
    ASSERT_TRUE(blurred);
    for (int amount : {100, 1, -1, 50, -100, 25599, -25599, 30000, -30000}) {
        ResultDib out(UnsharpMask(dib.dib(), 3, amount, 0, 0, &part, nullptr));
        ASSERT_TRUE(out) << amount;
        const int64_t k = int64_t(amount) * 128 / 100;
        for (int y = 0; y < 8; ++y) {
            std::vector<uint8_t> expected;
            for (int j = 0; j < 3 * 34; ++j) {
                const int64_t s = dib.row(y + 1)[3 * 2 + j], b = blurred.row(y)[j];
                const int64_t v = s + static_cast<int64_t>(std::floor(double((s - b) * k) / 128.0));
                expected.push_back(uint8_t(std::clamp<int64_t>(v, 0, 255)));
            }
            ASSERT_EQ(out.RowBytes(y, expected.size()), expected) << "amount " << amount << ", row " << y;
        }
    }
}

int g_calls = 0;
BOOL WXAPI StopAtOnce(int, int)
{
    ++g_calls;
    return FALSE;
}

TEST_F(CombineTest, CancelAndAllocationFailure)
{
    const TestDib dib = GreyRow();
    using Call = HGLOBAL (*)(const void*, ProgressCallback);
    const Call calls[] = {
        [](const void* d, ProgressCallback p) { return HighPassFilter(d, 1, nullptr, p); },
        [](const void* d, ProgressCallback p) { return CCHighPassFilter(d, 1, nullptr, p); },
        [](const void* d, ProgressCallback p) { return SoftEdgeFilter(d, 1, 0, nullptr, p); },
        [](const void* d, ProgressCallback p) { return UnsharpMask(d, 1, 100, 0, 1, nullptr, p); },
    };
    for (Call call : calls) {
        g_calls = 0;
        EXPECT_EQ(call(dib.dib(), StopAtOnce), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -5);
        EXPECT_EQ(g_calls, 1);
#if WX_HAVE_SOFTGDI
        for (int n = 1;; ++n) {
            softgdi::FailNthAlloc(n);
            if (HGLOBAL h = call(dib.dib(), nullptr)) {
                GlobalFree(h);
                break;
            }
            ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
        }
        softgdi::FailNthAlloc(0);
#endif
    }
    EXPECT_EQ(UnsharpMask(nullptr, 1, 100, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    TestDib twelve(12, 2, 2);
    EXPECT_EQ(SoftEdgeFilter(twelve.dib(), 1, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

}  // namespace
