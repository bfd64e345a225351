// rotate_test.cpp: RotateDib, RotateGrayscale and GetRotateDibSize: the angle's fold, the sizes and
// Q14 cosines of the worked examples, the exact quarter turns of every bit count, the sampled
// paths worked out pixel by pixel on a 2 x 1 image, the part, progress, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../channel_rows.h"
#include "effects/geometry/rotate.h"
#include "wendax_test.h"

namespace {

using namespace wx;
using RotateTest = WendaxTest;

std::vector<uint8_t> AllBytes(const ResultDib& dib, size_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(dib.dib());
    return std::vector<uint8_t>(p, p + bytes);
}

TEST_F(RotateTest, AnglesFoldIntoOneTurn)
{
    struct Case {
        int angle, folded;
    };
    const Case cases[] = {{0, 0},         {36000, 36000}, {72000, 36000},     {36001, 1},
                          {-36000, 0},    {-4500, 31500}, {-1, 35999},        {4500, 4500},
                          {INT32_MIN, 24352}};   // -2^31 = -59652 x 36000 - 11648
    for (const Case& c : cases) EXPECT_EQ(effects::NormalizeAngle(c.angle), c.folded) << c.angle;
}

// A 100 x 50 image: 4500 gives c = s = 11585 and 107 x 107; 3000 c = 14189, s = 8192, 112 x 94;
// 1: 16384, 3, 101 x 51; 100: 16382, 286, 101 x 52; 36000: 16384, 0, 100 x 50.
TEST_F(RotateTest, SizesAndQ14CosinesOfTheWorkedExamples)
{
    struct Case {
        int angle, cosQ14, sinQ14, cx, cy;
    };
    const Case cases[] = {{4500, 11585, 11585, 107, 107}, {3000, 14189, 8192, 112, 94}, {1, 16384, 3, 101, 51},
                          {100, 16382, 286, 101, 52},     {36000, 16384, 0, 100, 50},   {-4500, 11585, -11585, 107, 107},
                          {0, 0, 0, 100, 50},             {9000, 0, 0, 50, 100},        {27000, 0, 0, 50, 100}};
    TestDib dib(24, 100, 50);
    for (const Case& c : cases) {
        DibInfo info;
        GetDibInfo(dib.dib(), &info);
        effects::RotateParams params{1, 2, 3, 4, 5};
        const SIZE size = effects::CalcRotatedSize(info, c.angle, &params);
        EXPECT_EQ(params.cosQ14, c.cosQ14) << c.angle;
        EXPECT_EQ(params.sinQ14, c.sinQ14) << c.angle;
        EXPECT_EQ(params.background, 0u);
        SIZE reported{-1, -1};
        EXPECT_EQ(GetRotateDibSize(dib.dib(), c.angle, &reported), TRUE) << c.angle;
        EXPECT_EQ(std::pair(int(reported.cx), int(reported.cy)), std::pair(int(size.cx), int(size.cy)));
        EXPECT_EQ(std::pair(int(size.cx), int(size.cy)), std::pair(int(c.cx), int(c.cy))) << c.angle;
    }
}

TEST_F(RotateTest, SizeRefusals)
{
    const TestDib dib(24, 4, 2);
    GuardPage guard;
    SIZE size;
    EXPECT_EQ(GetRotateDibSize(nullptr, 4500, &size), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(GetRotateDibSize(dib.dib(), 4500, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(GetRotateDibSize(dib.dib(), 4500, reinterpret_cast<SIZE*>(guard.Edge(4))), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    // A side above 65535 would take the Q14 products past 32 bits: refused where they are made.
    TestDib wide(1, 65536, 1);
    EXPECT_EQ(GetRotateDibSize(wide.dib(), 4500, &size), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(std::pair(int(size.cx), int(size.cy)), std::pair(0, 0));
    EXPECT_EQ(RotateDib(wide.dib(), 4500, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(GetRotateDibSize(wide.dib(), 9000, &size), TRUE);
    EXPECT_EQ(std::pair(int(size.cx), int(size.cy)), std::pair(1, 65536));
}

// The value of pixel (x, y) of a 4 x 3 test image, distinct per pixel within the form's range.
int PixelValue(int bits, int x, int y) { return bits == 1 ? (x + y) % 2 : bits == 4 ? (x + 4 * y) % 16 : 1 + x + 4 * y; }

// A 4 x 3 image of `bits` whose pixel (x, y) holds PixelValue in every stored value of it.
TestDib QuarterSource(int bits)
{
    TestDib dib(bits, 4, 3);
    for (int i = 0; bits <= 8 && i < (1 << bits); ++i) dib.SetColour(i, uint8_t(i), uint8_t(2 * i), uint8_t(255 - i));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const int v = PixelValue(bits, x, y);
            uint8_t* row = dib.row(y);
            if (bits == 1) row[0] |= uint8_t(v << (7 - x));
            else if (bits == 4) row[x / 2] |= uint8_t(v << (x % 2 ? 0 : 4));
            else std::memset(row + x * bits / 8, v, size_t(bits / 8));
        }
    return dib;
}

// Pixel (x, y) of a result as QuarterSource stored it.
int ResultValue(const ResultDib& out, int bits, int x, int y)
{
    const uint8_t* row = out.row(y);
    if (bits == 1) return (row[0] >> (7 - x)) & 1;
    if (bits == 4) return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    return row[x * bits / 8];
}

class QuarterTurnTest : public WendaxTest, public testing::WithParamInterface<int> {};

// 9000: output (X, Y) is source (Y, 2 - X), 3 x 4; 18000: (3 - X, 2 - Y), 4 x 3; 27000:
// (3 - Y, X), 3 x 4. Bit count and colour table stay.
TEST_P(QuarterTurnTest, ExactCopiesInTheSourceFormat)
{
    const int bits = GetParam();
    const TestDib src = QuarterSource(bits);
    struct Turn {
        int angle, cx, cy;
        int (*sx)(int, int), (*sy)(int, int);
    };
    const Turn turns[] = {
        {9000, 3, 4, [](int, int y) { return y; }, [](int x, int) { return 2 - x; }},
        {18000, 4, 3, [](int x, int) { return 3 - x; }, [](int, int y) { return 2 - y; }},
        {27000, 3, 4, [](int, int y) { return 3 - y; }, [](int x, int) { return x; }},
        {-9000, 3, 4, [](int, int y) { return 3 - y; }, [](int x, int) { return x; }},
    };
    for (const Turn& t : turns) {
        for (int method : {0, 1, 2}) {
            ResultDib out(RotateDib(src.dib(), t.angle, method, nullptr, nullptr));
            ASSERT_TRUE(out) << t.angle;
            ExpectBareHeader(out, t.cx, t.cy, bits);
            for (int y = 0; y < t.cy; ++y)
                for (int x = 0; x < t.cx; ++x)
                    EXPECT_EQ(ResultValue(out, bits, x, y), PixelValue(bits, t.sx(x, y), t.sy(x, y)))
                        << t.angle << " at " << x << ", " << y;
            if (bits <= 8) {
                EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(out.dib()) + 40,
                                      const_cast<TestDib&>(src).colourTable(), size_t(4) << bits),
                          0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBitCount, QuarterTurnTest, testing::Values(1, 4, 8, 16, 24, 32, 48, 64));

// A part of a quarter turn: (1, 1, 2, 5) of the 3 x 4 output at 9000 is cut to (1, 1, 2, 3).
TEST_F(RotateTest, QuarterTurnOfAPart)
{
    const TestDib src = QuarterSource(24);
    const RECT rect{1, 1, 2, 5};
    ResultDib out(RotateDib(src.dib(), 9000, 0, &rect, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 2, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(ResultValue(out, 24, x, y), PixelValue(24, 1 + y, 2 - (1 + x)));
}

// 0 copies in the source's format; 36000 samples into 32 bits with alpha 255, whatever the method
// (all fractions 0: bilinear and four-tap reproduce the samples).
TEST_F(RotateTest, ZeroCopiesAndFullTurnResamples)
{
    TestDib src(24, 2, 2);
    src.SetRow(0, {1, 2, 3, 4, 5, 6});
    src.SetRow(1, {7, 8, 9, 10, 11, 12});
    ResultDib same(RotateDib(src.dib(), 0, 1, nullptr, nullptr));
    ASSERT_TRUE(same);
    ExpectBareHeader(same, 2, 2, 24);
    EXPECT_EQ(same.RowBytes(1, 6), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12}));
    for (int method : {0, 1, 2, 99}) {
        ResultDib full(RotateDib(src.dib(), 36000, method, nullptr, nullptr));
        ASSERT_TRUE(full);
        ExpectBareHeader(full, 2, 2, 32);
        EXPECT_EQ(full.RowBytes(0, 8), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255})) << method;
        EXPECT_EQ(full.RowBytes(1, 8), (std::vector<uint8_t>{7, 8, 9, 255, 10, 11, 12, 255})) << method;
    }
}

// A 2 x 1 image of p0 = (0, 0, 0) and p1 = (100, 200, 40) at 4500: c = s = 11585, a 3 x 3 output,
// the bounding box from startX = -11585; its first pixel turned back is (MulDiv(11585, -11585,
// 16384), -MulDiv(11585, -11585, 16384)) = (-8192, 8192). Output (1, 1) sits at (14978, 8192):
// sample (0, 0), fx = 117, fy = 64; (0, 0) at (-8192, 8192): sample (-1, 0), fx = fy = 64.
// Bilinear at (1, 1): weights 704 p0, 7488 p1 and 704 + 7488 of the fill (255, 255, 255, alpha 0):
//   blue (748800 + 255 x 8192) >> 14 = 173, green 218, red 145, alpha (255 x 8192) >> 14 = 127.
// Bilinear at (0, 0): 4096 on p0, 3 x 4096 on the fill: 191 in each colour, alpha 63.
TEST_F(RotateTest, SampledPathsWorkedOutOnATwoPixelImage)
{
    TestDib src(24, 2, 1);
    src.SetRow(0, {0, 0, 0, 100, 200, 40});
    const std::vector<uint8_t> fill{255, 255, 255, 0};
    struct Case {
        int method;
        std::vector<uint8_t> centre, corner;
    };
    // Four-tap at (1, 1): column taps of phase 117 (-26, 94, 1002, -46), row taps of phase 64
    // (-124, 636, 636, -124), only (0, 0) and (1, 0) inside: (146, 207, 109, alpha 169).
    const Case cases[] = {{0, {0, 0, 0, 255}, fill},
                          {1, {173, 218, 145, 127}, {191, 191, 191, 63}},
                          {2, {146, 207, 109, 169}, {}}};
    for (const Case& c : cases) {
        ResultDib out(RotateDib(src.dib(), 4500, c.method, nullptr, nullptr));
        ASSERT_TRUE(out);
        ExpectBareHeader(out, 3, 3, 32);
        EXPECT_EQ(std::vector<uint8_t>(out.row(1) + 4, out.row(1) + 8), c.centre) << c.method;
        if (c.method == 2) continue;   // the four-tap window reaches further: only its centre is worked out
        EXPECT_EQ(out.RowBytes(0, 4), c.corner) << c.method;
        // The bottom row lies wholly outside the turned image and beyond the reach of two samples.
        EXPECT_EQ(out.RowBytes(2, 12), (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0}));
    }
}

// Nearest neighbour at 4500 of 16-bit and palette images: alpha 255 where covered, 0 in the corners.
TEST_F(RotateTest, NearestCoversWithOpaquePixels)
{
    TestDib word(16, 100, 50);
    for (int y = 0; y < 50; ++y) std::memset(word.row(y), 0, size_t(word.stride()));
    TestDib indexed(4, 100, 50);
    indexed.SetColour(0, 1, 2, 3);
    for (const TestDib* src : {&word, &indexed}) {
        ResultDib out(RotateDib(src->dib(), 4500, 0, nullptr, nullptr));
        ASSERT_TRUE(out);
        ExpectBareHeader(out, 107, 107, 32);
        const std::vector<uint8_t> colour = src == &word ? std::vector<uint8_t>{0, 0, 0, 255} : std::vector<uint8_t>{1, 2, 3, 255};
        EXPECT_EQ(std::vector<uint8_t>(out.row(53) + 4 * 53, out.row(53) + 4 * 54), colour);
        for (int corner : {0, 106})
            EXPECT_EQ(std::vector<uint8_t>(out.row(corner) + 4 * corner, out.row(corner) + 4 * corner + 4),
                      (std::vector<uint8_t>{255, 255, 255, 0}));
    }
}

// 48-bit words sampled at 36000 bilinear: a negative sum keeps its sign (clamped to the signed
// 16-bit range), alpha 16383.
TEST_F(RotateTest, NegativeWordsKeepTheirSign)
{
    TestDib src(48, 1, 1);
    src.SetRowWords(0, {-1000, -32768, 5});
    for (int method : {1, 2}) {
        ResultDib out(RotateDib(src.dib(), 36000, method, nullptr, nullptr));
        ASSERT_TRUE(out);
        ExpectBareHeader(out, 1, 1, 64);
        EXPECT_EQ(out.RowWords(0, 4), (std::vector<int>{-1000, -32768, 5, 16383})) << method;
    }
}

// Angles that fold alike give the same DIB.
TEST_F(RotateTest, FoldedAnglesGiveTheSameImage)
{
    TestDib src(24, 5, 3);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 15; ++i) src.row(y)[i] = uint8_t(17 * i + 40 * y);
    const int pairs[][2] = {{-4500, 31500}, {36001, 1}, {-30000, 6000}};
    for (const auto& pair : pairs) {
        ResultDib a(RotateDib(src.dib(), pair[0], 1, nullptr, nullptr));
        ResultDib b(RotateDib(src.dib(), pair[1], 1, nullptr, nullptr));
        ASSERT_TRUE(a && b);
        const size_t bytes = 40 + size_t(a.stride()) * a.header()->biHeight;
        EXPECT_EQ(AllBytes(a, bytes), AllBytes(b, bytes)) << pair[0];
    }
}

// Parts of the 107 x 107 output at 4500: the top-left 10 x 10 lies outside the turned image (its
// edge runs from about (35.4, 0) to (0, 35.4)); (100, 100, 200, 200) is cut to 7 x 7; a part
// wholly outside is -4.
TEST_F(RotateTest, PartsOfTheTurnedImage)
{
    TestDib src(24, 100, 50);
    const RECT corner{0, 0, 9, 9}, cut{100, 100, 200, 200}, outside{200, 200, 300, 300};
    ResultDib top(RotateDib(src.dib(), 4500, 1, &corner, nullptr));
    ASSERT_TRUE(top);
    ExpectBareHeader(top, 10, 10, 32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(std::vector<uint8_t>(top.row(y) + 4 * x, top.row(y) + 4 * x + 4),
                      (std::vector<uint8_t>{255, 255, 255, 0}));
    ResultDib seven(RotateDib(src.dib(), 4500, 1, &cut, nullptr));
    ASSERT_TRUE(seven);
    ExpectBareHeader(seven, 7, 7, 32);
    EXPECT_EQ(RotateDib(src.dib(), 4500, 1, &outside, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

// The grey rotation samples the indices of a 2 x 1 grey image (10, 20) at 4500; uncovered pixels
// take the first entry equal to the background: white is index 255 of a grey ramp, a colour no
// entry has gives 0. Bilinear at (1, 1): (704 x 10 + 7488 x 20 + 8192 x 255) >> 14 = 137.
TEST_F(RotateTest, GrayscaleSamplesIndices)
{
    TestDib src(8, 2, 1);
    for (int i = 0; i < 256; ++i) src.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    src.SetRow(0, {10, 20});
    struct Case {
        int method;
        COLORREF background;
        uint8_t centre, fill;
    };
    const Case cases[] = {{0, 0xFFFFFF, 10, 255}, {0, 0x123456, 10, 0}, {1, 0xFFFFFF, 137, 255}};
    for (const Case& c : cases) {
        ResultDib out(RotateGrayscale(src.dib(), 4500, c.method, c.background, nullptr, nullptr));
        ASSERT_TRUE(out);
        ExpectBareHeader(out, 3, 3, 8);
        EXPECT_EQ(out.row(1)[1], c.centre) << c.method;
        EXPECT_EQ(out.RowBytes(2, 3), (std::vector<uint8_t>(3, c.fill))) << c.method;
        EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(out.dib()) + 40, src.colourTable(), 1024), 0);
    }
}

// At multiples of 9000 the grey rotation turns any bit count as RotateDib does.
TEST_F(RotateTest, GrayscaleAtQuarterTurnsTakesAnyBitCount)
{
    const TestDib src = QuarterSource(24);
    EXPECT_EQ(RotateGrayscale(src.dib(), 4500, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -7);
    ResultDib turned(RotateGrayscale(src.dib(), 9000, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(turned);
    ExpectBareHeader(turned, 3, 4, 24);
    ResultDib full(RotateGrayscale(src.dib(), 36000, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(full);
    ExpectBareHeader(full, 4, 3, 32);
}

TEST_F(RotateTest, Refusals)
{
    const TestDib dib(24, 4, 2);
    GuardPage guard;
    TestDib compressed(8, 2, 2);
    compressed.header()->biCompression = 1;
    const TestDib twoBits(2, 4, 2, 4);
    const TestDib topDown(24, 2, -2);
    const auto notCode = reinterpret_cast<ProgressCallback>(guard.Unreadable());
    struct Case {
        const char* what;
        const void* dib;
        int angle;
        const RECT* rect;
        ProgressCallback progress;
        int code;
    };
    const Case cases[] = {
        {"null DIB", nullptr, 4500, nullptr, nullptr, -4},
        {"43 readable bytes", guard.Edge(43), 4500, nullptr, nullptr, -4},
        {"unreadable rectangle", dib.dib(), 4500, reinterpret_cast<const RECT*>(guard.Edge(15)), nullptr, -4},
        {"callback that is no code", dib.dib(), 4500, nullptr, notCode, -4},
        {"compressed", compressed.dib(), 4500, nullptr, nullptr, -7},
        {"2 bits, sampled", twoBits.dib(), 4500, nullptr, nullptr, -4},
        {"2 bits, quarter turn", twoBits.dib(), 9000, nullptr, nullptr, -4},
        {"top-down, quarter turn", topDown.dib(), 27000, nullptr, nullptr, -4},
        {"top-down, copy", topDown.dib(), 0, nullptr, nullptr, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RotateDib(c.dib, c.angle, 1, c.rect, c.progress), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
        EXPECT_EQ(RotateGrayscale(c.dib, c.angle, 1, 0, c.rect, c.progress), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code == -4 && c.dib == twoBits.dib() && c.angle == 4500 ? -7 : c.code) << c.what;
    }
}

// A top-down DIB has no sample inside at a sampled angle: all fill.
TEST_F(RotateTest, TopDownAtASampledAngleIsAllFill)
{
    TestDib src(24, 2, -2);
    ResultDib out(RotateDib(src.dib(), 36000, 0, nullptr, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out.RowBytes(0, 8), (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 0}));
}

int g_calls = 0;
BOOL WXAPI StopAfterFirstRow(int done, int total)
{
    ++g_calls;
    EXPECT_EQ(done, 1);
    EXPECT_GT(total, 1);
    return FALSE;
}

// A cancel after the first row is 0 with -5 on every path; nothing is left behind.
TEST_F(RotateTest, CancelOnEveryPath)
{
    const TestDib src = QuarterSource(8);
    for (int angle : {0, 9000, 18000, 27000, 4500, 36000}) {
        g_calls = 0;
        EXPECT_EQ(RotateDib(src.dib(), angle, 1, nullptr, StopAfterFirstRow), nullptr) << angle;
        EXPECT_EQ(GetWXErrorCode(), -5) << angle;
        EXPECT_EQ(g_calls, 1) << angle;
    }
    g_calls = 0;
    EXPECT_EQ(RotateGrayscale(src.dib(), 4500, 2, 0, nullptr, StopAfterFirstRow), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(g_calls, 1);
}

TEST_F(RotateTest, OutputThatCannotBeMadeIsMinusOne)
{
#if WX_HAVE_SOFTGDI
    const TestDib src = QuarterSource(8);
    for (int angle : {9000, 4500}) {
        softgdi::FailNthAlloc(1);
        EXPECT_EQ(RotateDib(src.dib(), angle, 0, nullptr, nullptr), nullptr) << angle;
        EXPECT_EQ(GetWXErrorCode(), -1) << angle;
    }
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(RotateGrayscale(src.dib(), 4500, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
