// area_average_test.cpp: the area-average workers, their kernels and the weight precision,
// called directly (the exports reach them through the method choice, tested on their own).
//
// Q7 steps (W << 7) / w; an output pixel covers [p0, p0 + step) per axis. Weights keep b bits of
// each fraction: the first pixel weighs F - frac(p0), the last frac(p1) (or F when frac(p1) is 0,
// one pixel earlier), the ones between F = max(2^b - 1, 1); a channel is
// sum(v * wx * wy) / sum(wx * wy), truncated.
#include "wendax_test.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "dib/dib_info.h"
#include "frame/last_error.h"
#include "resample/area_average.h"
#include "resample/stretch.h"

namespace {

using Bytes = std::vector<uint8_t>;

class AreaAverageTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        wx::frame::ResetCode();
    }
};

HGLOBAL Area(const TestDib& src, const RECT& dest, const RECT& part, ProgressCallback progress = nullptr)
{
    return wx::StretchDibAreaAverage(src.dib(), dest, part, progress);
}
HGLOBAL AreaGrey(const TestDib& src, const RECT& dest, const RECT& part, ProgressCallback progress = nullptr)
{
    return wx::StretchGrayscaleAreaAverage(src.dib(), dest, part, progress);
}

Bytes Row(const ResultDib& dib, int y) { return dib.RowBytes(y, size_t(dib.stride())); }

#define EXPECT_BYTES(have, expected, what)                                                                  \
    EXPECT_EQ(have, expected) << what << "\nHave:\n"                                                          \
                              << HexGrid(have, std::max<size_t>(1, (expected).size())) << "Expected:\n"       \
                              << HexGrid(expected, std::max<size_t>(1, (expected).size()))

// Random bytes in every row (pad bytes too), for comparisons.
TestDib Noise(int bitCount, int width, int height, uint32_t seed)
{
    TestDib dib(bitCount, width, height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < dib.stride(); ++k) dib.row(y)[k] = uint8_t(rng());
    if (bitCount <= 8)
        for (int i = 0; i < (1 << bitCount); ++i) dib.SetColour(i, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
    return dib;
}

// Whole output rows of a result, pad bytes included.
std::vector<Bytes> AllRows(const ResultDib& dib)
{
    std::vector<Bytes> rows;
    for (int y = 0; y < dib.header()->biHeight; ++y) rows.push_back(Row(dib, y));
    return rows;
}

// ---- the formulas, evaluated pixel by pixel for the comparisons --------------------------------

// b by n, from the table of the 8-bit precision: 7 up to n = 32, 6 up to 64, 5 up to 128, 4 up
// to 256, 3 up to 513, 2 up to 1026, 1 up to 2052, 0 beyond (no weight fits past 4104: held at 0).
int BitsFor(long long n)
{
    const long long limits[] = {32, 64, 128, 256, 513, 1026, 2052};
    int b = 7;
    for (long long limit : limits) {
        if (n <= limit) return b;
        --b;
    }
    return 0;
}

// (source pixel, weight) along one axis for the interval [p0, p0 + step).
std::vector<std::pair<int, uint32_t>> AxisWeights(long long p0, long long step, int b)
{
    const uint32_t full = std::max((1u << b) - 1, 1u);
    const auto frac = [&](long long p) { return uint32_t((p >> (7 - b)) & ((1 << b) - 1)); };
    const long long p1 = p0 + step;
    const int first = int(p0 >> 7);
    const int last = frac(p1) != 0 ? int(p1 >> 7) : int((p1 >> 7) - 1);
    std::vector<std::pair<int, uint32_t>> out;
    for (int s = first; s <= last; ++s) {
        uint32_t w = full;
        if (s == first)
            w = full - frac(p0);
        else if (s == last && frac(p1) != 0)
            w = frac(p1);
        out.push_back({s, w});
    }
    return out;
}

// The whole result of a byte-channel source (8-bit grey levels, 24 or 32 bits) by the formulas.
std::vector<Bytes> ExpectedByteForm(TestDib& src, int width, int height, int bytes, const RECT& dest,
                                    const RECT& part)
{
    const long long w = dest.right - dest.left + 1, h = dest.bottom - dest.top + 1;
    const long long stepX = ((long long)width << 7) / w, stepY = ((long long)height << 7) / h;
    const int b = BitsFor((std::max(stepX, stepY) + 127) / 128);
    const int stride = ((bytes * 8 * (part.right - part.left + 1) + 31) >> 3) & ~3;
    std::vector<Bytes> rows;
    for (int j = part.top; j <= part.bottom; ++j) {
        Bytes row(size_t(stride), 0xFF);
        const auto ys = AxisWeights((j - dest.top) * stepY, stepY, b);
        for (int i = part.left; i <= part.right; ++i) {
            const auto xs = AxisWeights((i - dest.left) * stepX, stepX, b);
            for (int c = 0; c < bytes; ++c) {
                unsigned long long sum = 0, weights = 0;
                for (auto [y, wy] : ys)
                    for (auto [x, wx] : xs) {
                        sum += (unsigned long long)src.row(y)[x * bytes + c] * wx * wy;
                        weights += (unsigned long long)wx * wy;
                    }
                row[size_t(i - part.left) * bytes + c] = uint8_t(sum / weights);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// The portable template path into a new DIB of `bitCount` bits of the part's size.
std::vector<Bytes> Portable(const TestDib& src, const RECT& dest, const RECT& part, int bitCount)
{
    wx::DibInfo in;
    wx::GetDibInfo(src.dib(), &in);
    const BITMAPINFOHEADER header =
        wx::TemplateHeader(part.right - part.left + 1, part.bottom - part.top + 1, bitCount);
    ResultDib dib(wx::AllocPackedDib(&header, nullptr));
    if (!dib) return {};
    wx::DibInfo out;
    wx::GetDibInfo(dib.dib(), &out);
    if (!wx::ReduceByAreaAveragePortable(in, dest, part, out, nullptr)) return {};
    return AllRows(dib);
}

// ---- weight precision ----------------------------------------------------------------------

struct PrecisionCase {
    long long n;            // the largest span, ceil(max step / 128)
    uint32_t maxWeight;     // floor(sqrt((2^32 - 1) / (n * n * 255)))
    int bits;               // min(7, highest bit); -1 past n = 4104
};

// (2^32 - 1) / (n * n * 255), truncated, then the root:
//  n = 1: 16843009 -> 4104.0; n = 32: 4294967295 / 261120 = 16448 -> 128.2; n = 33: / 277695 =
//  15466 -> 124.4; n = 64: / 1044480 = 4112 -> 64.1; n = 65: / 1077375 = 3986 -> 63.1; n = 128:
//  / 4177920 = 1028 -> 32.1; n = 129: / 4243455 = 1012 -> 31.8; n = 256: / 16711680 = 257 ->
//  16.0; n = 257: / 16842495 = 255 -> 15.97; n = 513: / 67108095 = 64 -> 8; n = 514: / 67369980
//  = 63 -> 7.9; n = 1026: / 268432380 = 16 -> 4; n = 1027: / 268955895 = 15 -> 3.9; n = 2052: /
//  1073729520 = 4 -> 2; n = 2053: / 1074776295 = 3 -> 1.7; n = 4104: / 4294918080 = 1 -> 1;
//  n = 4105: 4297011375 passes 2^32 - 1 -> 0. n = 65536 and 65537: 0, where a 32-bit product
//  would wrap (to 0, a division by zero, and to 33423615, giving 128 -> 11).
const PrecisionCase kPrecision8[] = {
    {1, 4104, 7},  {32, 128, 7},  {33, 124, 6},  {64, 64, 6},    {65, 63, 5},      {128, 32, 5},
    {129, 31, 4},  {256, 16, 4},  {257, 15, 3},  {513, 8, 3},    {514, 7, 2},      {1026, 4, 2},
    {1027, 3, 1},  {2052, 2, 1},  {2053, 1, 0},  {4104, 1, 0},   {4105, 0, -1},    {65536, 0, -1},
    {65537, 0, -1},
};

TEST_F(AreaAverageTest, EightBitPrecisionFollowsTheTableOfN)
{
    for (const PrecisionCase& c : kPrecision8) {
        // The larger step decides, in either axis; a step just past (n - 1) * 128 counts as n.
        const long long step = c.n * 128, barely = (c.n - 1) * 128 + 1;
        EXPECT_EQ(wx::GetMaxAreaWeight8(step, 128), c.maxWeight) << "n = " << c.n;
        EXPECT_EQ(wx::GetMaxAreaWeight8(128, step), c.maxWeight) << "n = " << c.n;
        if (c.n > 1) {
            EXPECT_EQ(wx::GetMaxAreaWeight8(barely, 128), c.maxWeight) << "n = " << c.n;
        }
        EXPECT_EQ(std::min(7, wx::GetHighestBit(c.maxWeight)), c.bits) << "n = " << c.n;
        const wx::AreaWeights weights = wx::AreaWeights8(wx::Steps{step, 128});
        EXPECT_EQ(weights.bits, std::max(c.bits, 0)) << "n = " << c.n;
        EXPECT_EQ(weights.full, c.bits <= 0 ? 1u : (1u << c.bits) - 1) << "n = " << c.n;
        EXPECT_EQ(weights.wideSums, c.bits < 0) << "n = " << c.n;
    }
}

TEST_F(AreaAverageTest, SixteenBitPrecisionKeepsSevenBitsUpToTwoToTheSeventeen)
{
    // (2^64 - 1) / (n * n * 65535), truncated, then the root:
    //  n = 1: 2^48 + 2^32 + 2^16 + 1; (2^24 + 128)^2 = 2^48 + 2^32 + 2^14 fits, (2^24 + 129)^2 does not.
    //  n = 131072: 2^34 * 65535 = 2^50 - 2^34; 16384 times that is 2^64 - 2^48: 16384 -> 128.
    //  n = 131073: n * n * 65535 = 2^50 - 2^18 + 2^16 - 1; 16384 times that is under 2^64: 128.
    //  n = 131074: n * n * 65535 = 2^50 + 2^34 - 2^18 - 4; 16384 times that passes 2^64: 16383 -> 127.
    //  n = 16777344: n * n = 2^48 + 2^32 + 2^14, times 65535 still under 2^64: 1.
    //  n = 16777345: n * n passes (2^64 - 1) / 65535 = 2^48 + 2^32 + 2^16 + 1: 0.
    const PrecisionCase cases[] = {{1, 16777344, 7},  {131072, 128, 7}, {131073, 128, 7},
                                   {131074, 127, 6},  {16777344, 1, 0}, {16777345, 0, -1}};
    for (const PrecisionCase& c : cases) {
        EXPECT_EQ(wx::GetMaxAreaWeight16(c.n * 128, 128), c.maxWeight) << "n = " << c.n;
        EXPECT_EQ(std::min(7, wx::GetHighestBit(c.maxWeight)), c.bits) << "n = " << c.n;
        EXPECT_EQ(wx::AreaWeights16(wx::Steps{c.n * 128, 128}).bits, std::max(c.bits, 0)) << "n = " << c.n;
    }
}

TEST_F(AreaAverageTest, HighestBitCountsFromZeroAndGivesMinusOneForZero)
{
    const std::pair<uint32_t, int> cases32[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {127, 6}, {128, 7},
                                                {4104, 12}, {0x80000000u, 31}, {0xFFFFFFFFu, 31}};
    for (auto [value, bit] : cases32) EXPECT_EQ(wx::GetHighestBit(value), bit) << value;
    const std::pair<uint64_t, int> cases64[] = {{0, -1}, {1, 0}, {0xFFFFFFFFull, 31}, {0x100000000ull, 32},
                                                {0x8000000000000000ull, 63}, {~0ull, 63}};
    for (auto [value, bit] : cases64) EXPECT_EQ(wx::GetHighestBit64(value), bit) << value;
}

// ---- spans ---------------------------------------------------------------------------------

TEST_F(AreaAverageTest, SpansOfThreeToTwoSplitTheMiddlePixel)
{
    // Step (3 << 7) / 2 = 192, b = 7, F = 127. [0, 192): pixel 0 weighs 127, pixel 1 frac(192) = 64.
    // [192, 384): pixel 1 weighs 127 - 64 = 63; frac(384) = 0, so the span ends on pixel 2 at 127.
    const wx::AreaWeights weights = wx::AreaWeights8(wx::Steps{192, 192});
    ASSERT_EQ(weights.full, 127u);
    const wx::AreaSpan left = wx::MakeAreaSpan(0, 192, weights);
    EXPECT_EQ(std::tuple(left.first, left.firstWeight, left.last, left.lastWeight, left.total),
              std::tuple(0, 127u, 1, 64u, 191u));
    const wx::AreaSpan right = wx::MakeAreaSpan(192, 192, weights);
    EXPECT_EQ(std::tuple(right.first, right.firstWeight, right.last, right.lastWeight, right.total),
              std::tuple(1, 63u, 2, 127u, 190u));
    // Step 128 on a whole pixel: one pixel, F - frac(p0) = 127.
    const wx::AreaSpan single = wx::MakeAreaSpan(5 * 128, 128, weights);
    EXPECT_EQ(std::tuple(single.first, single.last, single.firstWeight, single.total), std::tuple(5, 5, 127u, 127u));
}

TEST_F(AreaAverageTest, AccumulateAddsOneRowOfTheSpanTimesTheRowWeight)
{
    // 24 bits, span pixels 1..3 weighing 63, F = 127, 64; row weight 2.
    // Blue: (63 * 10 + 127 * 20 + 64 * 30) * 2 = (630 + 2540 + 1920) * 2 = 10180; green (values
    // 1, 2, 3): (63 + 254 + 192) * 2 = 1018; red (255 each): 254 * 255 * 2 = 129540; weights 508.
    const uint8_t row[] = {99, 99, 99, 10, 1, 255, 20, 2, 255, 30, 3, 255, 99, 99, 99};
    const wx::AreaSpan span{1, 3, 63, 64, 254};
    uint32_t sums[4] = {1, 1, 1, 1};   // added to, not replaced
    wx::AccumulateAreaSpan24(row, span, 127, 2, sums);
    EXPECT_EQ(std::vector<uint32_t>(sums, sums + 4), (std::vector<uint32_t>{10181, 1019, 129541, 509}));

    // 48 bits: words clamped to 0..16383 first. Pixels 0..1 weigh 127 and 5 (F unused), row 1:
    // blue 20000 -> 16383 and -7 -> 0: 127 * 16383 = 2080641; green 100 and 16383: 12700 + 81915 =
    // 94615; red 16383 and 16384 -> 16383: 132 * 16383 = 2162556; weights 132.
    const uint16_t words[] = {20000, 100, 16383, uint16_t(-7), 16383, 16384};
    uint8_t row48[12];
    for (int k = 0; k < 6; ++k) row48[2 * k] = uint8_t(words[k] & 0xFF), row48[2 * k + 1] = uint8_t(words[k] >> 8);
    uint64_t sums48[4] = {};
    wx::AccumulateAreaSpan48(row48, wx::AreaSpan{0, 1, 127, 5, 132}, 127, 1, sums48);
    EXPECT_EQ(std::vector<uint64_t>(sums48, sums48 + 4), (std::vector<uint64_t>{2080641, 94615, 2162556, 132}));
}

// ---- edge cases --------------------------------------------------------------------------------------

TEST_F(AreaAverageTest, FourByFourToTwoByTwoGivesTruncatedBlockMeans)
{
    // Steps 256, n = 2, b = 7, F = 127: each span is two whole pixels of weight 127, so each
    // output is sum(v) * 127^2 / (4 * 127^2) = the truncated mean of a 2 x 2 block.
    TestDib src(24, 4, 4);
    src.SetRow(0, {1, 0, 255, 2, 0, 255, 10, 7, 0, 20, 7, 0});
    src.SetRow(1, {2, 0, 255, 2, 1, 254, 30, 7, 0, 41, 8, 1});
    src.SetRow(2, {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255});
    src.SetRow(3, {0, 0, 0, 0, 0, 3, 255, 255, 255, 255, 255, 254});
    HGLOBAL handle = Area(src, WholeRect(2, 2), WholeRect(2, 2));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GlobalFlags(handle), 0u) << "the block comes back unlocked";
    ResultDib dib(handle);
    ExpectBareHeader(dib, 2, 2, 24);
    // Top left: blue (1 + 2 + 2 + 2) / 4 = 1.75 -> 1, green 1 / 4 -> 0, red (255 * 3 + 254) / 4 = 254.75
    // -> 254. Top right: (10 + 20 + 30 + 41) / 4 = 25.25 -> 25, (7 * 3 + 8) / 4 = 7.25 -> 7, 1 / 4 -> 0.
    // Bottom left: 0, 0, 3 / 4 -> 0. Bottom right: 255, 255, (255 * 3 + 254) / 4 -> 254. Pad 0xFF.
    EXPECT_BYTES(Row(dib, 0), (Bytes{1, 0, 254, 25, 7, 0, 0xFF, 0xFF}), "row 0");
    EXPECT_BYTES(Row(dib, 1), (Bytes{0, 0, 0, 255, 255, 254, 0xFF, 0xFF}), "row 1");
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(AreaAverageTest, ThreeByThreeToTwoByTwoWeighsTheSharedPixelsByCoverage)
{
    // Steps 192: column and row 0 weigh (127, 64) over pixels 0, 1; column and row 1 weigh (63, 127)
    // over pixels 1, 2. Blue v(x, y) = 10 x + 100 y; green 255 only at (1, 1); red 255 everywhere.
    TestDib src(24, 3, 3);
    src.SetRow(0, {0, 0, 255, 10, 0, 255, 20, 0, 255});
    src.SetRow(1, {100, 0, 255, 110, 255, 255, 120, 0, 255});
    src.SetRow(2, {200, 0, 255, 210, 0, 255, 220, 0, 255});
    ResultDib dib(Area(src, WholeRect(2, 2), WholeRect(2, 2)));
    ASSERT_TRUE(dib);
    // (0, 0): weights 191 * 191 = 36481. Blue 127*127*0 + 64*127*10 + 127*64*100 + 64*64*110 =
    //   0 + 81280 + 812800 + 450560 = 1344640 -> 36.86 -> 36; green 64*64*255 = 1044480 -> 28.6 -> 28.
    // (1, 1): weights 190 * 190 = 36100. Blue 63*63*110 + 127*63*120 + 63*127*210 + 127*127*220 =
    //   436590 + 960120 + 1680210 + 3548380 = 6625300 -> 183.5 -> 183; green 63*63*255 = 1012095 -> 28.
    // (1, 0): weights 190 * 191 = 36290; blue 63*127*10 + 127*127*20 + 63*64*110 + 127*64*120 =
    //   1821470 -> 50.2 -> 50; green 63*64*255 = 1028160 -> 28.3 -> 28.
    // (0, 1): weights 36290; blue 127*63*100 + 64*63*110 + 127*127*200 + 64*127*210 = 6176300 ->
    //   170.2 -> 170; green 64*63*255 = 1028160 -> 28. Red: 255 * weights / weights = 255.
    EXPECT_BYTES(Row(dib, 0), (Bytes{36, 28, 255, 50, 28, 255, 0xFF, 0xFF}), "row 0");
    EXPECT_BYTES(Row(dib, 1), (Bytes{170, 28, 255, 183, 28, 255, 0xFF, 0xFF}), "row 1");
    EXPECT_EQ(Portable(src, WholeRect(2, 2), WholeRect(2, 2), 24), AllRows(dib));
}

TEST_F(AreaAverageTest, ThreeHundredOneToThreeHundredIsTheTopLeftOfTheSource)
{
    // Step (301 << 7) / 300 = 128 (128.4 truncated): every span is one whole pixel of weight 127.
    TestDib src(24, 301, 301);
    for (int y = 0; y < 301; ++y)
        for (int k = 0; k < 903; ++k) src.row(y)[k] = uint8_t(y * 13 + k * 7 + 1);
    ResultDib dib(Area(src, WholeRect(300, 300), WholeRect(300, 300)));
    ASSERT_TRUE(dib);
    ExpectBareHeader(dib, 300, 300, 24);
    for (int y = 0; y < 300; ++y) {
        const Bytes expected(src.row(y), src.row(y) + 900);
        const Bytes have = dib.RowBytes(y, 900);
        ASSERT_EQ(have, expected) << "row " << y;
    }
}

TEST_F(AreaAverageTest, ADestinationAsLargeAsTheSourceInEitherAxisIsRefused)
{
    struct Case {
        int width, height;
    };
    // The source is 4 x 4; one axis reduced is not enough.
    const Case cases[] = {{4, 2}, {2, 4}, {4, 4}, {5, 2}, {2, 9}, {1, 4}};
    TestDib src(24, 4, 4);
    TestDib grey(8, 4, 4);
    for (const Case& c : cases) {
        wx::frame::ResetCode();
        EXPECT_EQ(Area(src, WholeRect(c.width, c.height), WholeRect(c.width, c.height)), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4) << c.width << " x " << c.height;
        wx::frame::ResetCode();
        EXPECT_EQ(AreaGrey(grey, WholeRect(c.width, c.height), WholeRect(c.width, c.height)), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4) << "grey " << c.width << " x " << c.height;
    }
    // A part inside a smaller destination does not make the reduction: dest is what counts.
    EXPECT_EQ(Area(src, WholeRect(4, 2), RECT{0, 0, 0, 0}), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
#if WX_HAVE_SOFTGDI
    // The check is the kernel's: the new DIB is made first (its failure is -1) and freed on the -4;
    // the fixture finds no block left.
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(Area(src, WholeRect(4, 2), WholeRect(4, 2)), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#endif
}

TEST_F(AreaAverageTest, ThirtyTwoBitAlphaIsAveragedLikeTheColours)
{
    // 4 x 2 -> 2 x 1: truncated means of 2 x 2 blocks (steps 256, weights 127 each).
    TestDib src(32, 4, 2);
    src.SetRow(0, {10, 20, 30, 0, 1, 2, 3, 255, 255, 255, 255, 0, 255, 255, 255, 1});
    src.SetRow(1, {11, 21, 31, 255, 0, 0, 0, 100, 255, 255, 255, 2, 255, 255, 255, 3});
    ResultDib dib(Area(src, WholeRect(2, 1), WholeRect(2, 1)));
    ASSERT_TRUE(dib);
    ExpectBareHeader(dib, 2, 1, 32);
    // Left: 22 / 4 -> 5, 43 / 4 -> 10, 64 / 4 = 16, alpha (0 + 255 + 255 + 100) / 4 = 152.5 -> 152.
    // Right: 255, 255, 255, alpha 6 / 4 -> 1.
    EXPECT_BYTES(Row(dib, 0), (Bytes{5, 10, 16, 152, 255, 255, 255, 1}), "row 0");
}

TEST_F(AreaAverageTest, SixtyFourBitWordsAboveTheFourteenBitMaximumCountAs16383)
{
    // 2 x 2 -> 1 x 1, one 2 x 2 block; each word clamped to 0..16383 before the mean.
    TestDib src(64, 2, 2);
    src.SetRowWords(0, {20000, 16383, -1, 16383, 0, 16383, -32768, 16384});
    src.SetRowWords(1, {0, 16383, 8, 0, 0, 32767, 0, 1});
    ResultDib dib(Area(src, WholeRect(1, 1), WholeRect(1, 1)));
    ASSERT_TRUE(dib);
    ExpectBareHeader(dib, 1, 1, 64);
    // Blue: (16383 + 0 + 0 + 0) / 4 = 4095.75 -> 4095. Green: 32767 counts as 16383: 16383.
    // Red: -1 and -32768 count as 0: 8 / 4 = 2. Alpha: 16383 + 16383 (from 16384) + 0 + 1 = 32767 /
    // 4 = 8191.75 -> 8191.
    EXPECT_EQ(dib.RowWords(0, 4), (std::vector<int>{4095, 16383, 2, 8191}));
}

TEST_F(AreaAverageTest, AFactorOfFortyKeepsSixBitsWithFullWeight63)
{
    // 80 x 3 -> 2 x 2: stepX = 5120 (n = 40: wmax 102, b = 6, F = 63), stepY = 192.
    // frac takes the top 6 bits: frac(192) = (192 >> 1) & 63 = 32. Rows of output row 0: row 0
    // weighs 63, row 1 weighs 32; of output row 1: row 1 weighs 63 - 32 = 31, row 2 63 (frac(384)
    // = 0). Columns: 40 whole pixels each, all of weight 63, and each row constant, so only the
    // row weights show.
    TestDib grey(8, 80, 3);
    std::memset(grey.row(0), 0, 80);
    std::memset(grey.row(1), 255, 80);
    std::memset(grey.row(2), 128, 80);
    ResultDib dib(AreaGrey(grey, WholeRect(2, 2), WholeRect(2, 2)));
    ASSERT_TRUE(dib);
    // Row 0: 32 * 255 / 95 = 85.9 -> 85. Row 1: (31 * 255 + 63 * 128) / 94 = 15969 / 94 = 169.9 -> 169
    // (7 bits would give (63 * 255 + 127 * 128) / 190 = 170.1 -> 170, and F = 64 gives 170.3).
    EXPECT_BYTES(Row(dib, 0), (Bytes{85, 85, 0xFF, 0xFF}), "row 0");
    EXPECT_BYTES(Row(dib, 1), (Bytes{169, 169, 0xFF, 0xFF}), "row 1");
    const wx::AreaWeights weights = wx::AreaWeights8(wx::Steps{5120, 192});
    EXPECT_EQ(std::pair(weights.bits, weights.full), std::pair(6, 63u));
}

// ---- past n = 4104 ---------------------------------------------------------------------------

TEST_F(AreaAverageTest, NineThousandToTwoHoldsBAtZeroAndCountsEveryPixelOnce)
{
    // 9000 x 2 -> 2 x 1: stepX = 576000, n = 4500 > 4104, so no 8-bit weight fits: b is held at 0
    // (F = 1, frac always 0) with 64-bit sums. Column 0 is pixels 0..4499, column 1 4500..8999, both
    // rows; every pixel weighs 1. Blue 255 on odd columns: 2250 of 4500 -> 127.5 -> 127. Green 10 in
    // row 0 and 20 in row 1: 15. Red 30 left of 4500, 60 from it on: 30 and 60.
    TestDib src(24, 9000, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9000; ++x) {
            uint8_t* p = src.row(y) + 3 * x;
            p[0] = x % 2 ? 255 : 0, p[1] = y == 0 ? 10 : 20, p[2] = x < 4500 ? 30 : 60;
        }
    ResultDib dib(Area(src, WholeRect(2, 1), WholeRect(2, 1)));
    ASSERT_TRUE(dib);
    EXPECT_BYTES(Row(dib, 0), (Bytes{127, 15, 30, 127, 15, 60, 0xFF, 0xFF}), "row 0");
    EXPECT_EQ(Portable(src, WholeRect(2, 1), WholeRect(2, 1), 24), AllRows(dib));

    // 9001 -> 2: stepX = 576064 = 4500.5 pixels. Column 0 ends at p1 = 576064, frac 0 at b = 0, so
    // it stops at pixel 4499; column 1 starts at pixel 4500 (weight F - 0 = 1) and ends at p1 =
    // 9001 * 128, pixel 9000: 4501 pixels. Red 0 left of 4500 and 255 from it: 0 and 255 exactly.
    // Blue 255 on odd columns: 4500..9000 holds 2250 odd ones: 255 * 2250 / 4501 = 127.47 -> 127.
    TestDib odd(24, 9001, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9001; ++x) {
            uint8_t* p = odd.row(y) + 3 * x;
            p[0] = x % 2 ? 255 : 0, p[1] = 7, p[2] = x < 4500 ? 0 : 255;
        }
    ResultDib split(Area(odd, WholeRect(2, 1), WholeRect(2, 1)));
    ASSERT_TRUE(split);
    EXPECT_BYTES(split.RowBytes(0, 6), (Bytes{127, 7, 0, 127, 7, 255}), "row 0");
}

TEST_F(AreaAverageTest, SumsPastTwoToTheThirtyTwoDoNotWrap)
{
    // 1 bit, 20000 x 1000 -> 1 x 1: n = 20000, b = 0, all 2 * 10^7 pixels weigh 1. Seven bits of
    // every eight are set (byte 0xFE): index 1 = (255, 254, 253), index 0 black. Blue sums to
    // 255 * 17500000 = 4462500000, past 2^32 - 1; the means are 255 * 7 / 8 = 223.1 -> 223,
    // 254 * 7 / 8 = 222.25 -> 222 and 253 * 7 / 8 = 221.4 -> 221.
    TestDib src(1, 20000, 1000);
    src.SetColour(0, 0, 0, 0);
    src.SetColour(1, 255, 254, 253);
    for (int y = 0; y < 1000; ++y) std::memset(src.row(y), 0xFE, 2500);
    ResultDib dib(Area(src, WholeRect(1, 1), WholeRect(1, 1)));
    ASSERT_TRUE(dib);
    EXPECT_BYTES(dib.RowBytes(0, 3), (Bytes{223, 222, 221}), "pixel");
}

TEST_F(AreaAverageTest, PositionsPastTwoToTheThirtyOneStayInsideTheSource)
{
    // 1 bit, 3 * 2^23 = 25165824 wide, 2 rows -> 3 x 1: stepX = 2^30, so column 2 ends at
    // p1 = 3 * 2^30, past 2^31. Each column is 2^23 pixels (b = 0, weight 1). Index 0 = (10, 20, 30),
    // index 1 = (210, 220, 230). Third 0 all index 0, third 1 all index 1, third 2 alternating 1, 0
    // (0xAA): (10 + 210) / 2 = 110, 120, 130.
    const int third = 1 << 23, bytes = third / 8;
    TestDib src(1, 3 * third, 2);
    src.SetColour(0, 10, 20, 30);
    src.SetColour(1, 210, 220, 230);
    for (int y = 0; y < 2; ++y) {
        std::memset(src.row(y) + bytes, 0xFF, size_t(bytes));
        std::memset(src.row(y) + 2 * bytes, 0xAA, size_t(bytes));
    }
    ResultDib dib(Area(src, WholeRect(3, 1), WholeRect(3, 1)));
    ASSERT_TRUE(dib);
    EXPECT_BYTES(dib.RowBytes(0, 9), (Bytes{10, 20, 30, 210, 220, 230, 110, 120, 130}), "row 0");
}

TEST_F(AreaAverageTest, SeventyThousandWideSourceReducesByBlocks)
{
    // 70000 x 2 -> 35000 x 1 at 24 bits: steps 256, each output pixel the mean of a 2 x 2 block.
    // Pixel (x, y) = (x & 255, x >> 8 & 255, 100 y): output i has blue (2i & 255) + ((2i + 1) & 255)
    // over 2, green x >> 8 of both columns (2i and 2i + 1 share it), red (0 + 100) / 2 = 50.
    TestDib src(24, 70000, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 70000; ++x) {
            uint8_t* p = src.row(y) + 3 * x;
            p[0] = uint8_t(x & 255), p[1] = uint8_t((x >> 8) & 255), p[2] = uint8_t(100 * y);
        }
    ResultDib dib(Area(src, WholeRect(35000, 1), WholeRect(35000, 1)));
    ASSERT_TRUE(dib);
    const Bytes row = dib.RowBytes(0, 3 * 35000);
    for (int i : {0, 1, 127, 128, 34999}) {
        const int x = 2 * i;
        // Blue: (x & 255) + (x & 255) + 1, twice, over 4: (x & 255) + 0.5 -> x & 255.
        const Bytes expected{uint8_t(x & 255), uint8_t((x >> 8) & 255), 50};
        EXPECT_BYTES(Bytes(row.begin() + 3 * i, row.begin() + 3 * i + 3), expected, "pixel " << i);
    }
}

// ---- every bit count -------------------------------------------------------------------------

// 4 x 2 -> 2 x 1 (steps 256, every weight 127): each output pixel the truncated mean of a 2 x 2
// block, read through the form of the bit count.
struct FormCase {
    const char* name;
    int bitCount;
    int colours;       // table entries, -1 for the full table
    int headerBytes;   // the colour table sits right behind them
    bool grey;         // through StretchGrayscaleAreaAverage
    void (*fill)(TestDib&);
    int outBits;
    Bytes row;         // the output row, pad included
};

const FormCase kForms[] = {
    {"1 bit, grey table", 1, -1, 40, false,
     [](TestDib& d) {
         // Entries (10, 10, 10) and (250, 250, 250). Rows 1 0 1 1 and 0 0 0 1: left {1, 0, 0, 0}
         // (250 + 30) / 4 = 70; right {1, 1, 0, 1} (750 + 10) / 4 = 190.
         d.SetColour(0, 10, 10, 10), d.SetColour(1, 250, 250, 250);
         d.SetRow(0, {0xB0}), d.SetRow(1, {0x10});
     },
     24, {70, 70, 70, 190, 190, 190, 0xFF, 0xFF}},
    {"1 bit, colour table", 1, -1, 40, false,
     [](TestDib& d) {
         // Entries (10, 20, 30) and (200, 100, 50). Left {1, 0, 0, 0}: 230 / 4 -> 57, 160 / 4 = 40,
         // 140 / 4 = 35. Right {1, 1, 0, 1}: 610 / 4 -> 152, 320 / 4 = 80, 180 / 4 = 45.
         d.SetColour(0, 10, 20, 30), d.SetColour(1, 200, 100, 50);
         d.SetRow(0, {0xB0}), d.SetRow(1, {0x10});
     },
     24, {57, 40, 35, 152, 80, 45, 0xFF, 0xFF}},
    {"4 bits, 8 entries", 4, 8, 40, false,
     [](TestDib& d) {
         // Entry k = (k * k, 10 k, 255 - k), k < 8; index 9 is past the table and reads black.
         // Left {1, 2, 5, 6}: 66 / 4 -> 16, 140 / 4 = 35, 1006 / 4 -> 251. Right {3, 4, 7, 9}:
         // 74 / 4 -> 18, 140 / 4 = 35, (252 + 251 + 248 + 0) / 4 = 187.75 -> 187.
         for (int k = 0; k < 8; ++k) d.SetColour(k, uint8_t(k * k), uint8_t(10 * k), uint8_t(255 - k));
         d.SetRow(0, {0x12, 0x34}), d.SetRow(1, {0x56, 0x79});
     },
     24, {16, 35, 251, 18, 35, 187, 0xFF, 0xFF}},
    {"8 bits, 108-byte header", 8, -1, 108, false,
     [](TestDib& d) {
         // Entry k = (8k, 16k, 24k) for k <= 6, entry 255 white. Left {0, 1, 4, 5}: 80 / 4 = 20,
         // 40, 60. Right {2, 3, 6, 255}: 343 / 4 -> 85, 431 / 4 -> 107, 519 / 4 -> 129.
         for (int k = 0; k <= 6; ++k) d.SetColour(k, uint8_t(8 * k), uint8_t(16 * k), uint8_t(24 * k));
         d.SetColour(255, 255, 255, 255);
         d.SetRow(0, {0, 1, 2, 3}), d.SetRow(1, {4, 5, 6, 255});
     },
     24, {20, 40, 60, 85, 107, 129, 0xFF, 0xFF}},
    {"16 bits, 5-5-5", 16, 0, 40, false,
     [](TestDib& d) {
         // Fields widen as c * 255 / 31: 31 -> 255, 16 -> 131, 30 -> 246, 1 -> 8. Left words
         // (b, g, r) = (31, 0, 1), (16, 31, 0), (0, 1, 16), (30, 30, 30): blue (255 + 131 + 0 + 246)
         // / 4 = 158, green (0 + 255 + 8 + 246) / 4 -> 127, red (8 + 0 + 131 + 246) / 4 -> 96.
         // Right: 0x7FFF everywhere: 255.
         d.SetRowWords(0, {1055, 1008, 0x7FFF, 0x7FFF});
         d.SetRowWords(1, {16416, 31710, 0x7FFF, 0x7FFF});
     },
     24, {158, 127, 96, 255, 255, 255, 0xFF, 0xFF}},
    {"24 bits", 24, 0, 40, false,
     [](TestDib& d) {
         // Left: blue 0, 1, 2, 3 -> 6 / 4 -> 1; right: 255, 254, 255, 255 -> 1019 / 4 -> 254.
         d.SetRow(0, {0, 9, 9, 1, 9, 9, 255, 0, 0, 254, 0, 0});
         d.SetRow(1, {2, 9, 9, 3, 9, 10, 255, 0, 1, 255, 0, 2});
     },
     24, {1, 9, 9, 254, 0, 0, 0xFF, 0xFF}},
    {"48 bits", 48, 0, 40, false,
     [](TestDib& d) {
         // Left blue 20000 -> 16383, -5 -> 0, 100, 101: 16584 / 4 = 4146. Green 1, 2, 3, 4: 10 / 4
         // -> 2. Red 32767 -> 16383 four times: 16383. Right: 7 everywhere.
         d.SetRowWords(0, {20000, 1, 32767, -5, 2, 32767, 7, 7, 7, 7, 7, 7});
         d.SetRowWords(1, {100, 3, 32767, 101, 4, 32767, 7, 7, 7, 7, 7, 7});
     },
     48, {0x32, 0x10, 0x02, 0x00, 0xFF, 0x3F, 0x07, 0x00, 0x07, 0x00, 0x07, 0x00}},
    {"8-bit grey levels", 8, 3, 40, true,
     [](TestDib& d) {
         // The index values themselves: left (10 + 20 + 31 + 40) / 4 = 25.25 -> 25; right (255 + 254 +
         // 0 + 2) / 4 = 127.75 -> 127. The table does not take part.
         d.SetColour(0, 1, 2, 3), d.SetColour(1, 4, 5, 6), d.SetColour(2, 7, 8, 9);
         d.SetRow(0, {10, 20, 255, 254}), d.SetRow(1, {31, 40, 0, 2});
     },
     8, {25, 127, 0xFF, 0xFF}},
};

TEST_F(AreaAverageTest, EveryBitCountReadsItsFormAndAverages)
{
    for (const FormCase& c : kForms) {
        TestDib src(c.bitCount, 4, 2, c.colours, c.headerBytes);
        c.fill(src);
        ResultDib dib(c.grey ? AreaGrey(src, WholeRect(2, 1), WholeRect(2, 1)) : Area(src, WholeRect(2, 1), WholeRect(2, 1)));
        ASSERT_TRUE(dib) << c.name << ": code " << GetWXErrorCode();
        ExpectBareHeader(dib, 2, 1, c.outBits);
        EXPECT_BYTES(Row(dib, 0), c.row, c.name);
        EXPECT_EQ(Portable(src, WholeRect(2, 1), WholeRect(2, 1), c.outBits), AllRows(dib)) << c.name;
    }
}

TEST_F(AreaAverageTest, GreyWorkerCopiesTheSourceTableAndLeavesTheRestZero)
{
    TestDib src(8, 4, 2, 3);
    src.SetColour(0, 1, 2, 3), src.SetColour(1, 4, 5, 6), src.SetColour(2, 7, 8, 9);
    ResultDib dib(AreaGrey(src, WholeRect(2, 1), WholeRect(2, 1)));
    ASSERT_TRUE(dib);
    ExpectBareHeader(dib, 2, 1, 8);
    std::vector<RGBQUAD> table(256);
    std::memcpy(table.data(), static_cast<const uint8_t*>(dib.dib()) + 40, 256 * sizeof(RGBQUAD));
    EXPECT_EQ(std::tuple(table[0].rgbBlue, table[1].rgbGreen, table[2].rgbRed), std::tuple(1, 5, 9));
    for (int k = 3; k < 256; ++k)
        EXPECT_EQ(table[k].rgbBlue | table[k].rgbGreen | table[k].rgbRed | table[k].rgbReserved, 0) << k;
}

// ---- parts, paths and the formulas -----------------------------------------------------------

TEST_F(AreaAverageTest, APartEqualsThosePixelsOfTheWholeAtEveryBitCount)
{
    // 37 x 29 -> 11 x 7 (steps 430 and 530: fractional spans), part (3, 2)..(8, 5).
    const RECT dest = WholeRect(11, 7), part{3, 2, 8, 5};
    for (int bitCount : {1, 4, 8, 16, 24, 32, 48, 64}) {
        TestDib src = Noise(bitCount, 37, 29, uint32_t(bitCount));
        ResultDib whole(Area(src, dest, dest));
        ResultDib piece(Area(src, dest, part));
        ASSERT_TRUE(whole && piece) << bitCount << " bits";
        const int bytes = std::max(24, bitCount) / 8;
        ExpectBareHeader(piece, 6, 4, std::max(24, bitCount));
        for (int j = 0; j < 4; ++j) {
            const Bytes all = whole.RowBytes(2 + j, size_t(11 * bytes));
            const Bytes expected(all.begin() + 3 * bytes, all.begin() + 9 * bytes);
            EXPECT_BYTES(piece.RowBytes(j, size_t(6 * bytes)), expected, bitCount << " bits, row " << j);
        }
    }
    // The grey worker as well; a part reaching outside dest is cut to it.
    TestDib grey = Noise(8, 37, 29, 99);
    ResultDib whole(AreaGrey(grey, dest, dest));
    ResultDib piece(AreaGrey(grey, dest, RECT{8, 5, 20, 20}));
    ASSERT_TRUE(whole && piece);
    ExpectBareHeader(piece, 3, 2, 8);
    for (int j = 0; j < 2; ++j) {
        const Bytes all = whole.RowBytes(5 + j, 11);
        EXPECT_BYTES(piece.RowBytes(j, 3), Bytes(all.begin() + 8, all.end()), "grey row " << j);
    }
}

struct SizeCase {
    int width, height;     // source
    int outWidth, outHeight;
    RECT part;
};
// Odd sizes and fractional steps; n from 1 (just reduced) to 44 (b = 6) and 5000 (b = 0).
const SizeCase kSizes[] = {
    {37, 29, 11, 7, {0, 0, 10, 6}},       {101, 53, 50, 26, {3, 1, 48, 25}},  {203, 17, 7, 16, {0, 0, 6, 15}},
    {1003, 9, 999, 8, {0, 0, 998, 7}},    {64, 64, 2, 2, {0, 0, 1, 1}},       {130, 5, 3, 2, {1, 0, 2, 1}},
    {700, 3, 5, 1, {0, 0, 4, 0}},         {5000, 2, 1, 1, {0, 0, 0, 0}},      {19, 23, 18, 22, {5, 7, 16, 21}},
    {2, 2, 1, 1, {0, 0, 0, 0}},           {333, 77, 111, 11, {100, 3, 110, 10}},
};

TEST_F(AreaAverageTest, ByteFormsMatchTheFormulasPixelByPixel)
{
    for (const SizeCase& s : kSizes) {
        const RECT dest = WholeRect(s.outWidth, s.outHeight);
        for (int bitCount : {8, 24, 32}) {
            TestDib src = Noise(bitCount, s.width, s.height, uint32_t(s.width * 7 + bitCount));
            const bool grey = bitCount == 8;
            ResultDib dib(grey ? AreaGrey(src, dest, s.part) : Area(src, dest, s.part));
            ASSERT_TRUE(dib) << s.width << " x " << s.height << ", " << bitCount << " bits";
            const auto expected = ExpectedByteForm(src, s.width, s.height, bitCount / 8, dest, s.part);
            const auto have = AllRows(dib);
            ASSERT_EQ(have.size(), expected.size());
            for (size_t j = 0; j < have.size(); ++j)
                EXPECT_BYTES(have[j], expected[j],
                             s.width << " x " << s.height << " -> " << s.outWidth << " x " << s.outHeight << ", "
                                     << bitCount << " bits, row " << j);
        }
    }
}

TEST_F(AreaAverageTest, SumsJustUnderTwoToThe32StillGiveWhite)
{
    // Every byte 255, n = 32 (b = 7): steps 2047 * 128 / 64 = 4094 and 4096, sums up to
    // 255 * 4094 / 128 * 127 * 32 * 127, about 4.2 * 10^9, just under 2^32. The SSE2 rows are held
    // to the template path on this shape in fast_kernels_test.cpp.
    TestDib white(32, 2047, 64);
    for (int y = 0; y < 64; ++y) std::memset(white.row(y), 255, size_t(white.stride()));
    ResultDib dib(Area(white, WholeRect(64, 2), WholeRect(64, 2)));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.RowBytes(0, 256), Bytes(256, 255));
    EXPECT_EQ(dib.RowBytes(1, 256), Bytes(256, 255));
}

// ---- progress, cancel, allocation failure --------------------------------------------------

std::vector<std::pair<int, int>> gCalls;
int gStopAt = 0;   // the call (1-based) that returns 0; 0 never

BOOL WXAPI Record(int done, int total)
{
    gCalls.emplace_back(done, total);
    return int(gCalls.size()) != gStopAt;
}

// One source per path: 24 bits (SSE2 rows where built), 16 bits (template path), 8-bit grey,
// and 24 bits past n = 4104 (64-bit sums).
struct PathCase {
    const char* name;
    int bitCount;
    int width, height;
    bool grey;
};
const PathCase kPaths[] = {{"24 bits", 24, 9, 7, false},
                            {"16 bits", 16, 9, 7, false},
                            {"grey", 8, 9, 7, true},
                            {"wide sums", 24, 9000, 7, false}};

HGLOBAL RunPath(const PathCase& p, const TestDib& src, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return p.grey ? AreaGrey(src, dest, part, progress) : Area(src, dest, part, progress);
}

TEST_F(AreaAverageTest, ProgressIsCalledAfterEachRowOfThePart)
{
    for (const PathCase& p : kPaths) {
        TestDib src = Noise(p.bitCount, p.width, p.height, 5);
        gCalls.clear(), gStopAt = 0;
        ResultDib dib(RunPath(p, src, WholeRect(2, 6), RECT{0, 2, 1, 4}, Record));
        ASSERT_TRUE(dib) << p.name;
        EXPECT_EQ(gCalls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}})) << p.name;
    }
}

TEST_F(AreaAverageTest, ACallbackReturningZeroCancelsWithNoDibLeft)
{
    for (const PathCase& p : kPaths)
        for (int stopAt : {1, 3}) {   // the first row, and the last: that call cancels too
            TestDib src = Noise(p.bitCount, p.width, p.height, 6);
            gCalls.clear(), gStopAt = stopAt;
            wx::frame::ResetCode();
            EXPECT_EQ(RunPath(p, src, WholeRect(2, 6), RECT{0, 2, 1, 4}, Record), nullptr) << p.name;
            EXPECT_EQ(GetWXErrorCode(), -5) << p.name;
            EXPECT_EQ(int(gCalls.size()), stopAt) << p.name << ": no call after the cancel";
        }
    gStopAt = 0;
}

TEST_F(AreaAverageTest, EveryFailedAllocationGivesMinusOneAndLeavesNothing)
{
#if WX_HAVE_SOFTGDI
    const long blocks = softgdi::LiveGlobalBlocks();
    for (const PathCase& p : kPaths) {
        TestDib src = Noise(p.bitCount, p.width, p.height, 7);
        int n = 1;
        for (;; ++n) {
            wx::frame::ResetCode();
            softgdi::FailNthAlloc(n);
            if (HGLOBAL h = RunPath(p, src, WholeRect(2, 6), WholeRect(2, 6), nullptr)) {
                GlobalFree(h);
                break;
            }
            ASSERT_EQ(GetWXErrorCode(), -1) << p.name << ", allocation " << n;
            ASSERT_EQ(softgdi::LiveGlobalBlocks(), blocks) << p.name << ", allocation " << n;
        }
        softgdi::FailNthAlloc(0);
        // The new DIB, the column spans and at least one table of sums failed before the success.
        EXPECT_GE(n, 4) << p.name;
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// ---- refusals --------------------------------------------------------------------------------

TEST_F(AreaAverageTest, ColourWorkerRefusesInTheOrderOfItsChecks)
{
    const RECT dest = WholeRect(2, 2), inverted{1, 0, 0, 1};
    GuardPage page;
    TestDib shortHeader(24, 4, 4);
    shortHeader.header()->biSize = 12;
    TestDib compressed(8, 4, 4);
    compressed.header()->biCompression = 1;   // BI_RLE8
    TestDib topDown(24, 4, -4);
    TestDib topDownCompressed(8, 4, -4);
    topDownCompressed.header()->biCompression = 1;
    TestDib twoBits(2, 4, 4, 4);
    TestDib good(24, 4, 4);
    TestDib noImage(24, 4, 4);
    noImage.header()->biWidth = 0;

    struct Case {
        const char* name;
        const void* dib;
        RECT dest, part;
        int code;
    };
    const Case cases[] = {
        {"null DIB", nullptr, dest, dest, -4},
        {"39 readable bytes", page.Edge(39), dest, dest, -4},
        {"biSize 12", shortHeader.dib(), dest, dest, -4},
        {"width 0", noImage.dib(), dest, dest, -4},
        {"compressed, before the rectangles", compressed.dib(), inverted, inverted, -7},
        {"compressed top-down: the format first", topDownCompressed.dib(), dest, dest, -7},
        {"top-down", topDown.dib(), dest, dest, -4},
        {"inverted dest", good.dib(), inverted, dest, -4},
        {"part outside dest", good.dib(), dest, RECT{2, 0, 3, 1}, -4},
        {"2 bits per pixel", twoBits.dib(), dest, dest, -4},
        {"2 bits, not reduced", twoBits.dib(), WholeRect(4, 4), WholeRect(4, 4), -4},
        // 2^32 columns wide: a 32-bit width would wrap to 0 and the step divide by it.
        {"dest of 2^32 columns", good.dib(), RECT{INT32_MIN, 0, INT32_MAX, 1}, RECT{0, 0, 0, 0}, -4},
    };
    for (const Case& c : cases) {
        wx::frame::ResetCode();
        EXPECT_EQ(wx::StretchDibAreaAverage(c.dib, c.dest, c.part, nullptr), nullptr) << c.name;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.name;
    }
#if WX_HAVE_SOFTGDI
    // A bit count outside the set is found after the new DIB is made (a failure there is -1).
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(wx::StretchDibAreaAverage(twoBits.dib(), dest, dest, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#endif
}

TEST_F(AreaAverageTest, GreyWorkerRefusesInTheOrderOfItsChecks)
{
    const RECT dest = WholeRect(2, 2), inverted{0, 1, 1, 0};
    TestDib colour(24, 4, 4);
    TestDib shortHeader(8, 4, 4);
    shortHeader.header()->biSize = 39;
    TestDib compressed(8, 4, 4);
    compressed.header()->biCompression = 1;
    TestDib topDown(8, 4, -4);
    TestDib topDownColour(24, 4, -4);
    TestDib good(8, 4, 4);
    struct Case {
        const char* name;
        const void* dib;
        RECT dest, part;
        int code;
    };
    const Case cases[] = {
        {"null DIB", nullptr, dest, dest, -4},
        {"biSize 39", shortHeader.dib(), dest, dest, -4},
        {"24 bits, before the rectangles", colour.dib(), inverted, inverted, -7},
        {"compressed", compressed.dib(), dest, dest, -7},
        {"24-bit top-down: the format first", topDownColour.dib(), dest, dest, -7},
        {"top-down", topDown.dib(), dest, dest, -4},
        {"inverted dest", good.dib(), inverted, dest, -4},
        {"empty part", good.dib(), dest, RECT{0, 5, 1, 6}, -4},
        {"not reduced", good.dib(), WholeRect(4, 1), WholeRect(4, 1), -4},
    };
    for (const Case& c : cases) {
        wx::frame::ResetCode();
        EXPECT_EQ(wx::StretchGrayscaleAreaAverage(c.dib, c.dest, c.part, nullptr), nullptr) << c.name;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.name;
    }
}

TEST_F(AreaAverageTest, SubByteDispatcherRefusesOtherBitCountsWithMinusSeven)
{
    TestDib src(8, 4, 4);
    wx::DibInfo in;
    wx::GetDibInfo(src.dib(), &in);
    TestDib target(24, 2, 2);
    wx::DibInfo out;
    wx::GetDibInfo(target.dib(), &out);
    EXPECT_FALSE(wx::ReduceByAreaAverageSubByte(in, WholeRect(2, 2), WholeRect(2, 2), out, nullptr));
    EXPECT_EQ(GetWXErrorCode(), -7);
}

}  // namespace
