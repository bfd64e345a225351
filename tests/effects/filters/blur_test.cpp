// blur_test.cpp: BlurFilter, BlurGrayscale and SquareBlurFilter: hand-worked pixels, every bit
// count, the radius rules, the sliding sums against a direct sum of every window, refusals,
// cancel and allocation failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "filter_test_support.h"
#include "../effect_checks.h"
#include "wendax_test.h"

namespace {

using namespace filters_test;
using BlurTest = WendaxTest;

// A 3 x 3 24-bit image: blue 10 20 30 / 40 50 60 / 70 80 90 by rows, green 100, red 255 - blue.
TestDib Grid3x3()
{
    TestDib dib(24, 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = dib.row(y) + 3 * x;
            const int blue = 10 * (3 * y + x + 1);
            p[0] = uint8_t(blue), p[1] = 100, p[2] = uint8_t(255 - blue);
        }
    return dib;
}

std::vector<uint8_t> Pixel(const ResultDib& out, int x, int y, int bytes)
{
    return std::vector<uint8_t>(out.row(y) + x * bytes, out.row(y) + (x + 1) * bytes);
}

// Tent weights of radius 1: 4 at the centre, 2 beside it, 1 diagonally; the corner (0, 0) sees
// (4 p00 + 2 p10 + 2 p01 + p11) / 9: blue (40 + 40 + 80 + 50) / 9 = 23, red (980 + 470 + 430 +
// 205) / 9 = 231. The top edge's middle (1, 0): blue (2 (10 + 40 + 30) + (40 + 100 + 60)) / 12 = 30.
// The centre: blue 800 / 16 = 50. The corner (2, 2): blue 690 / 9 = 76, red 1605 / 9 = 178.
TEST_F(BlurTest, TentWeightsCutAtTheEdges)
{
    const TestDib dib = Grid3x3();
    ResultDib out(BlurFilter(dib.dib(), 1, nullptr, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 3, 3, 24);
    EXPECT_EQ(Pixel(out, 0, 0, 3), (std::vector<uint8_t>{23, 100, 231}));
    EXPECT_EQ(Pixel(out, 1, 0, 3), (std::vector<uint8_t>{30, 100, 225}));
    EXPECT_EQ(Pixel(out, 2, 0, 3), (std::vector<uint8_t>{36, 100, 218}));   // 330 / 9, 1965 / 9
    EXPECT_EQ(Pixel(out, 1, 1, 3), (std::vector<uint8_t>{50, 100, 205}));
    EXPECT_EQ(Pixel(out, 2, 2, 3), (std::vector<uint8_t>{76, 100, 178}));
}

// The box of radius 1: the corner is the mean of 4 ((10 + 20 + 40 + 50) / 4 = 30), an edge pixel
// of 6 (210 / 6 = 35), the centre of 9 (50); radius 3 covers the image: every pixel is 450 / 9.
TEST_F(BlurTest, BoxMeansCutAtTheEdges)
{
    const TestDib dib = Grid3x3();
    ResultDib out(SquareBlurFilter(dib.dib(), 1, nullptr, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 3, 3, 24);
    EXPECT_EQ(Pixel(out, 0, 0, 3), (std::vector<uint8_t>{30, 100, 225}));
    EXPECT_EQ(Pixel(out, 1, 0, 3), (std::vector<uint8_t>{35, 100, 220}));
    EXPECT_EQ(Pixel(out, 1, 1, 3), (std::vector<uint8_t>{50, 100, 205}));
    ResultDib wide(SquareBlurFilter(dib.dib(), 3, nullptr, nullptr));
    ASSERT_TRUE(wide);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(wide, x, y, 3), (std::vector<uint8_t>{50, 100, 205}));
}

// P, Q, P in every form. Tent, radius 1: the ends are (2P + Q) / 3 = (13, 38, 145), the middle
// (2P + 2Q) / 4 = (16, 49, 172). Box: the ends (P + Q) / 2 = (16, 49, 172), the middle
// (2P + Q) / 3; the 64-bit box rounds, so its red 172.5 becomes 173.
struct FormCase {
    int bits;
    std::vector<int> tent, box;   // one row, each channel as stored (bytes or words)
};
class BlurFormTest : public WendaxTest, public testing::WithParamInterface<FormCase> {};

std::vector<int> Channels(const ResultDib& out, int y)
{
    const BITMAPINFOHEADER* h = out.header();
    const size_t count = size_t(h->biWidth) * (h->biBitCount / (h->biBitCount >= 48 ? 16 : 8));
    if (h->biBitCount >= 48) return out.RowWords(y, count);
    const std::vector<uint8_t> bytes = out.RowBytes(y, count);
    return std::vector<int>(bytes.begin(), bytes.end());
}

TEST_P(BlurFormTest, EveryBitCount)
{
    const FormCase& c = GetParam();
    const TestDib dib = PqpSource(c.bits);
    const int outBits = std::max(24, c.bits);
    ResultDib tent(BlurFilter(dib.dib(), 1, nullptr, nullptr));
    ResultDib box(SquareBlurFilter(dib.dib(), 1, nullptr, nullptr));
    ASSERT_TRUE(tent && box);
    ExpectBareHeader(tent, 3, 2, outBits);
    ExpectBareHeader(box, 3, 2, outBits);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(Channels(tent, y), c.tent) << "row " << y;
        EXPECT_EQ(Channels(box, y), c.box) << "row " << y;
    }
}

const std::vector<int> kTent3{13, 38, 145, 16, 49, 172, 13, 38, 145};
const std::vector<int> kBox3{16, 49, 172, 13, 38, 145, 16, 49, 172};
INSTANTIATE_TEST_SUITE_P(Forms, BlurFormTest,
                         testing::Values(FormCase{1, kTent3, kBox3}, FormCase{4, kTent3, kBox3},
                                         FormCase{8, kTent3, kBox3}, FormCase{16, kTent3, kBox3},
                                         FormCase{24, kTent3, kBox3}, FormCase{48, kTent3, kBox3},
                                         FormCase{32,
                                                  {13, 38, 145, 255, 16, 49, 172, 255, 13, 38, 145, 255},
                                                  {16, 49, 172, 255, 13, 38, 145, 255, 16, 49, 172, 255}},
                                         FormCase{64,
                                                  {13, 38, 145, 16383, 16, 49, 172, 16383, 13, 38, 145, 16383},
                                                  {16, 49, 173, 16383, 13, 38, 145, 16383, 16, 49, 173, 16383}}));

// Exact sums: a uniform image stays uniform at every radius, for every form (32 bits opaque, so
// that the premultiplied colour is the colour; 64 bits at any alpha).
TEST_F(BlurTest, UniformStaysUniform)
{
    struct Case {
        int bits;
        std::vector<int> pixel;   // one source pixel, as stored
        std::vector<int> shown;   // one output pixel
    };
    const Case cases[] = {
        {24, {200, 7, 99}, {200, 7, 99}},
        {32, {200, 7, 99, 255}, {200, 7, 99, 255}},
        {48, {16000, -100, 3}, {16000, -100, 3}},
        {64, {12000, 5, 300, 5000}, {12000, 5, 300, 5000}},
        {16, {0x7C00}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        TestDib dib(c.bits, 23, 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 23; ++x)
                for (size_t k = 0; k < c.pixel.size(); ++k) {
                    uint8_t* p = dib.row(y) + x * (c.bits / 8) + k * (c.bits >= 48 ? 2 : 1);
                    if (c.bits == 16) p[0] = uint8_t(c.pixel[k]), p[1] = uint8_t(c.pixel[k] >> 8);
                    else if (c.bits >= 48) p[0] = uint8_t(c.pixel[k]), p[1] = uint8_t(c.pixel[k] >> 8);
                    else p[0] = uint8_t(c.pixel[k]);
                }
        const RECT part{2, 1, 20, 9};
        for (int radius : {1, 4, 200}) {
            for (bool tentKind : {true, false}) {
                SCOPED_TRACE(testing::Message() << c.bits << " bits, radius " << radius << (tentKind ? " tent" : " box"));
                ResultDib out(tentKind ? BlurFilter(dib.dib(), radius, &part, nullptr)
                                       : SquareBlurFilter(dib.dib(), radius, &part, nullptr));
                ASSERT_TRUE(out);
                std::vector<int> expected;
                for (int x = 0; x < 19; ++x) expected.insert(expected.end(), c.shown.begin(), c.shown.end());
                for (int y = 0; y < 9; ++y) ASSERT_EQ(Channels(out, y), expected) << "row " << y;
            }
        }
    }
}

// Direct sums over every window, from the formulas: the reference for the sliding sums.
// Tent weight (r + 1 - |dx|)(r + 1 - |dy|), box weight 1; only pixels inside the image count.
std::vector<uint8_t> DirectBlur24(const TestDib& dibIn, int r, const RECT& rect, bool tent)
{
    TestDib& dib = const_cast<TestDib&>(dibIn);
    const int width = dib.header()->biWidth, height = dib.header()->biHeight;
    std::vector<uint8_t> out;
    for (int y = rect.top; y <= rect.bottom; ++y)
        for (int x = rect.left; x <= rect.right; ++x) {
            int64_t sum[3] = {}, weights = 0;
            for (int yy = std::max(0, y - r); yy <= std::min(height - 1, y + r); ++yy)
                for (int xx = std::max(0, x - r); xx <= std::min(width - 1, x + r); ++xx) {
                    const int64_t w = tent ? int64_t(r + 1 - std::abs(xx - x)) * (r + 1 - std::abs(yy - y)) : 1;
                    for (int c = 0; c < 3; ++c) sum[c] += w * dib.row(yy)[3 * xx + c];
                    weights += w;
                }
            for (int c = 0; c < 3; ++c) out.push_back(uint8_t(sum[c] / weights));
        }
    return out;
}

// 32 bits, colour weighted by a' = A + (A >> 7): premultiplied (c a') >> 8 summed with the
// weights, over (sum w a') >> 8; alpha sum w A / sum w; a window of mean alpha 0 (or divisor 0)
// keeps the pixel's own colour.
std::vector<uint8_t> DirectBlur32(const TestDib& dibIn, int r, const RECT& rect, bool tent)
{
    TestDib& dib = const_cast<TestDib&>(dibIn);
    const int width = dib.header()->biWidth, height = dib.header()->biHeight;
    std::vector<uint8_t> out;
    for (int y = rect.top; y <= rect.bottom; ++y)
        for (int x = rect.left; x <= rect.right; ++x) {
            int64_t pre[3] = {}, alpha = 0, aPrime = 0, weights = 0;
            for (int yy = std::max(0, y - r); yy <= std::min(height - 1, y + r); ++yy)
                for (int xx = std::max(0, x - r); xx <= std::min(width - 1, x + r); ++xx) {
                    const int64_t w = tent ? int64_t(r + 1 - std::abs(xx - x)) * (r + 1 - std::abs(yy - y)) : 1;
                    const uint8_t* p = dib.row(yy) + 4 * xx;
                    const int a = p[3] + (p[3] >> 7);
                    for (int c = 0; c < 3; ++c) pre[c] += w * ((p[c] * a) >> 8);
                    alpha += w * p[3], aPrime += w * a, weights += w;
                }
            const uint8_t* own = dib.row(y) + 4 * x;
            const int64_t a = alpha / weights;
            const int64_t d = a != 0 ? aPrime >> 8 : 0;
            for (int c = 0; c < 3; ++c) out.push_back(d != 0 ? uint8_t(std::min<int64_t>(pre[c] / d, 255)) : own[c]);
            out.push_back(uint8_t(a));
        }
    return out;
}

TEST_F(BlurTest, SlidingSumsEqualDirectSums)
{
    TestDib colour(24, 29, 17), alpha(32, 29, 17);
    FillNoise(colour, 11);
    FillNoise(alpha, 12);
    for (int y = 0; y < 17; y += 3)   // some wholly transparent and some opaque runs
        for (int x = 0; x < 29; ++x) alpha.row(y)[4 * x + 3] = uint8_t(x < 10 ? 0 : x < 20 ? 255 : alpha.row(y)[4 * x + 3]);
    const RECT rects[] = {{0, 0, 28, 16}, {3, 2, 20, 11}, {0, 0, 0, 16}, {25, 5, 28, 16}, {14, 8, 14, 8}};
    for (int r : {1, 2, 5, 13, 40}) {
        for (const RECT& rect : rects) {
            for (bool tent : {true, false}) {
                SCOPED_TRACE(testing::Message() << "radius " << r << (tent ? " tent" : " box") << " rect " << rect.left
                                                << "," << rect.top << "," << rect.right << "," << rect.bottom);
                ResultDib c(tent ? BlurFilter(colour.dib(), r, &rect, nullptr) : SquareBlurFilter(colour.dib(), r, &rect, nullptr));
                ResultDib a(tent ? BlurFilter(alpha.dib(), r, &rect, nullptr) : SquareBlurFilter(alpha.dib(), r, &rect, nullptr));
                ASSERT_TRUE(c && a);
                EXPECT_EQ(PixelBytes(c), DirectBlur24(colour, r, rect, tent));
                EXPECT_EQ(PixelBytes(a), DirectBlur32(alpha, r, rect, tent));
            }
        }
    }
}

// A rectangle of one column blurs with the columns beside it: blue 10, 20, 90 gives
// (10 + 2 x 20 + 90) / 4 = 35 at the middle.
TEST_F(BlurTest, OneColumnSeesItsNeighbours)
{
    TestDib dib(24, 3, 1);
    dib.SetRow(0, {10, 0, 0, 20, 0, 0, 90, 0, 0});
    const RECT middle{1, 0, 1, 0};
    ResultDib out(BlurFilter(dib.dib(), 1, &middle, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 1, 1, 24);
    EXPECT_EQ(out.RowBytes(0, 3), (std::vector<uint8_t>{35, 0, 0}));
}

// Wholly transparent windows keep each pixel's own colour with alpha 0, in both blurs and both
// alpha forms; 48-bit words outside 0..16383 are averaged unclamped, 64-bit tent means clamped.
TEST_F(BlurTest, TransparentWindowsAndWordRanges)
{
    TestDib clear32(32, 2, 1), clear64(64, 2, 1);
    clear32.SetRow(0, {1, 2, 3, 0, 200, 150, 100, 0});
    clear64.SetRowWords(0, {10, 20, 30, 0, 9000, 8000, 7000, 0});
    for (int kind = 0; kind < 2; ++kind) {
        ResultDib a(kind ? SquareBlurFilter(clear32.dib(), 1, nullptr, nullptr) : BlurFilter(clear32.dib(), 1, nullptr, nullptr));
        ResultDib b(kind ? SquareBlurFilter(clear64.dib(), 1, nullptr, nullptr) : BlurFilter(clear64.dib(), 1, nullptr, nullptr));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a.RowBytes(0, 8), (std::vector<uint8_t>{1, 2, 3, 0, 200, 150, 100, 0})) << kind;
        EXPECT_EQ(b.RowWords(0, 8), (std::vector<int>{10, 20, 30, 0, 9000, 8000, 7000, 0})) << kind;
    }

    // 48 bits: words -300 and 30000: tent (2 x -300 + 30000) / 3 = 9800, (-300 + 60000) / 3 = 19900.
    TestDib words(48, 2, 1);
    words.SetRowWords(0, {-300, 30000, 0, 30000, -300, 0});
    ResultDib w(BlurFilter(words.dib(), 1, nullptr, nullptr));
    ASSERT_TRUE(w);
    EXPECT_EQ(w.RowWords(0, 6), (std::vector<int>{9800, 19900, 0, 19900, 9800, 0}));

    // 64 bits, opaque: the same means clamped to 0..16383; -300 alone stays below 0 and is raised.
    TestDib wide(64, 2, 1);
    wide.SetRowWords(0, {-300, 30000, -300, 16383, 30000, -300, -300, 16383});
    ResultDib v(BlurFilter(wide.dib(), 1, nullptr, nullptr));
    ASSERT_TRUE(v);
    EXPECT_EQ(v.RowWords(0, 8), (std::vector<int>{9800, 16383, 0, 16383, 16383, 9800, 0, 16383}));
}

// Box means in the 14-bit forms: 2 and 3 average to 2.5, which the 48-bit kernel truncates and
// the 64-bit kernel rounds. One opaque and one half-transparent white average to white.
TEST_F(BlurTest, BoxRoundingAndAlphaWeighting)
{
    TestDib words(48, 2, 1), wide(64, 2, 1), white(32, 2, 1);
    words.SetRowWords(0, {2, 2, 2, 3, 3, 3});
    wide.SetRowWords(0, {2, 2, 2, 16383, 3, 3, 3, 16383});
    white.SetRow(0, {255, 255, 255, 255, 255, 255, 255, 128});
    ResultDib a(SquareBlurFilter(words.dib(), 1, nullptr, nullptr));
    ResultDib b(SquareBlurFilter(wide.dib(), 1, nullptr, nullptr));
    ResultDib c(SquareBlurFilter(white.dib(), 1, nullptr, nullptr));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a.RowWords(0, 3), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(b.RowWords(0, 4), (std::vector<int>{3, 3, 3, 16383}));
    // Premultiplied 255 + 128 over (256 + 129) >> 8 = 1 is 383, held to 255; alpha 383 / 2 = 191.
    EXPECT_EQ(c.RowBytes(0, 4), (std::vector<uint8_t>{255, 255, 255, 191}));
}

// Radius 0 is the plain crop in the source's own format (SquareBlurFilter: 0 and below);
// BlurFilter takes a negative radius as 1 and a radius over 200 as 200.
TEST_F(BlurTest, RadiusRules)
{
    TestDib eight(8, 4, 2);
    eight.SetColour(9, 1, 2, 3);
    eight.SetRow(0, {9, 0, 9, 0});
    eight.SetRow(1, {0, 9, 0, 9});
    const RECT part{1, 0, 2, 1};
    for (HGLOBAL h : {BlurFilter(eight.dib(), 0, &part, nullptr), SquareBlurFilter(eight.dib(), 0, &part, nullptr),
                      SquareBlurFilter(eight.dib(), -3, &part, nullptr), BlurGrayscale(eight.dib(), 0, &part, nullptr)}) {
        ResultDib crop(h);
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop.header()->biBitCount, 8);
        EXPECT_EQ(crop.header()->biWidth, 2);
        EXPECT_EQ(crop.RowBytes(0, 2), (std::vector<uint8_t>{0, 9}));
        EXPECT_EQ(crop.RowBytes(1, 2), (std::vector<uint8_t>{9, 0}));
    }
    TestDib dib(24, 450, 3);
    FillNoise(dib, 5);
    const auto same = [&](int a, int b) {
        ResultDib x(BlurFilter(dib.dib(), a, nullptr, nullptr)), y(BlurFilter(dib.dib(), b, nullptr, nullptr));
        return x && y && PixelBytes(x) == PixelBytes(y);
    };
    EXPECT_TRUE(same(-5, 1));
    EXPECT_TRUE(same(1000, 200));
    EXPECT_FALSE(same(200, 150));
}

// Grey indices: 0, 30, 90 blur to (2 x 0 + 30) / 3 = 10, (0 + 60 + 90) / 4 = 37, (30 + 180) / 3 =
// 70, into an 8-bit DIB with the source's header and colour table. Other bit counts are -7.
TEST_F(BlurTest, GrayscaleKeepsIndicesAndTable)
{
    TestDib grey(8, 3, 1);
    for (int i = 0; i < 256; ++i) grey.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(255 - i));
    grey.header()->biXPelsPerMeter = 2835;
    grey.SetRow(0, {0, 30, 90});
    ResultDib out(BlurGrayscale(grey.dib(), 1, nullptr, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out.header()->biBitCount, 8);
    EXPECT_EQ(out.header()->biXPelsPerMeter, 2835);
    EXPECT_EQ(out.RowBytes(0, 3), (std::vector<uint8_t>{10, 37, 70}));
    const auto* table = reinterpret_cast<const RGBQUAD*>(static_cast<const uint8_t*>(out.dib()) + 40);
    EXPECT_EQ(table[200].rgbRed, 55);

    TestDib colour(24, 3, 1);
    EXPECT_EQ(BlurGrayscale(colour.dib(), 3, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -7);
}

TEST_F(BlurTest, Refusals)
{
    using Blur = HGLOBAL(WXAPI*)(const void*, int, const RECT*, ProgressCallback);
    for (Blur blur : {Blur(BlurFilter), Blur(SquareBlurFilter)})
        effecttest::ExpectRefusals([blur](const void* d, const RECT* r, ProgressCallback p) { return blur(d, 1, r, p); });
    // The grey blur takes 8-bit sources only: every other bit count is -7.
    TestDib dib(24, 3, 3), compressed(24, 3, 3), topDown(24, 3, -3);
    compressed.header()->biCompression = 1;
    const RECT outside{5, 5, 6, 6};
    SetStaleCode();
    EXPECT_EQ(BlurGrayscale(nullptr, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(BlurGrayscale(dib.dib(), 1, &outside, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(BlurGrayscale(topDown.dib(), 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(BlurGrayscale(compressed.dib(), 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -7);
}

int g_rows = 0;
BOOL WXAPI StopAfterFirstRow(int done, int total)
{
    EXPECT_EQ(done, ++g_rows);
    EXPECT_EQ(total, 3);
    return FALSE;
}

TEST_F(BlurTest, CancelFreesEverything)
{
    const TestDib dib = Grid3x3();
    using Blur = HGLOBAL(WXAPI*)(const void*, int, const RECT*, ProgressCallback);
    for (Blur blur : {Blur(BlurFilter), Blur(SquareBlurFilter)}) {
        g_rows = 0;
        EXPECT_EQ(blur(dib.dib(), 2, nullptr, StopAfterFirstRow), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -5);
        EXPECT_EQ(g_rows, 1);
    }
}

TEST_F(BlurTest, EveryAllocationFailsCleanly)
{
#if WX_HAVE_SOFTGDI
    TestDib grey(8, 5, 4);
    FillNoise(grey, 3);
    for (int bits : {8, 24, 32, 64}) {
        TestDib dib(bits, 5, 4);
        FillNoise(dib, 4);
        using Call = HGLOBAL (*)(const void*);
        const Call calls[] = {[](const void* d) { return BlurFilter(d, 2, nullptr, nullptr); },
                              [](const void* d) { return SquareBlurFilter(d, 2, nullptr, nullptr); }};
        for (Call call : calls) {
            for (int n = 1;; ++n) {
                softgdi::FailNthAlloc(n);
                if (HGLOBAL h = call(dib.dib())) {
                    GlobalFree(h);
                    break;
                }
                ASSERT_EQ(GetWXErrorCode(), -1) << bits << " bits, allocation " << n;
            }
        }
    }
    for (int n = 1;; ++n) {
        softgdi::FailNthAlloc(n);
        if (HGLOBAL h = BlurGrayscale(grey.dib(), 2, nullptr, nullptr)) {
            GlobalFree(h);
            break;
        }
        ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
    }
    softgdi::FailNthAlloc(0);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
