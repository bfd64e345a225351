// bilinear_test.cpp: StretchDibBilinear and StretchGrayscaleBilinear, called as workers, and the
// bilinear kernels called directly where a worker cannot show them (the 1- and 4-bit dispatcher;
// the SSE2 and AVX2 kernels are held to the portable ones in fast_kernels_test.cpp).
//
// Arithmetic used throughout: steps are Q15; corner-aligned ((W << 15) - 32768) / (w - 1) when
// the output is at least 2 x 2, else (W << 15) / w. fx = (position & 0x7FFF) >> 5, likewise fy;
// a channel is (w00 p00 + w10 p10 + w01 p01 + w11 p11) >> 20 with w00 = (1024 - fx)(1024 - fy),
// w10 = fx (1024 - fy), w01 = (1024 - fx) fy, w11 = fx fy.
#include "wendax_test.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame/last_error.h"
#include "resample/bilinear_kernels.h"
#include "resample/stretch.h"

namespace {

using wx::DibInfo;

class BilinearTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        wx::frame::ResetCode();
    }
};

HGLOBAL Bilinear(const void* dib, int width, int height)
{
    const RECT dest = WholeRect(width, height);
    return wx::StretchDibBilinear(dib, dest, dest, nullptr);
}

DibInfo Info(const void* dib)
{
    DibInfo info;
    wx::GetDibInfo(dib, &info);
    return info;
}

// Pixel bytes of row y as ints (bytes, or signed words for 48- and 64-bit outputs).
std::vector<int> Values(const ResultDib& dib, int y)
{
    const BITMAPINFOHEADER* h = dib.header();
    const size_t bytes = size_t(h->biWidth) * (h->biBitCount / 8);
    if (h->biBitCount >= 48) return dib.RowWords(y, bytes / 2);
    const std::vector<uint8_t> row = dib.RowBytes(y, bytes);
    return std::vector<int>(row.begin(), row.end());
}

std::string Text(const std::vector<int>& values)
{
    std::string text;
    for (int v : values) text += std::to_string(v) + ' ';
    return text;
}

#define EXPECT_VALUES(dib, y, expected)                                                     \
    EXPECT_EQ(Values(dib, y), (expected)) << "row " << (y) << "\nHave:     " << Text(Values(dib, y)) \
                                          << "\nExpected: " << Text(expected)

// ---- the 2 x 2 to 3 x 2 example ----------------------------------------------------------------

TEST_F(BilinearTest, TwoByTwoToThreeByTwoPutsTheMeanInTheMiddle)
{
    TestDib src(24, 2, 2);
    src.SetRow(0, {0, 0, 0, 255, 255, 255});
    src.SetRow(1, {0, 0, 0, 255, 255, 255});
    // stepX = ((2 << 15) - 32768) / 2 = 16384, stepY = ((2 << 15) - 32768) / 1 = 32768.
    // Column 1: position 16384, x0 = 0, fx = 16384 >> 5 = 512, fy = 0:
    //   ((1024 - 512) * 1024 * 0 + 512 * 1024 * 255) >> 20 = 133693440 >> 20 = 127.
    // Column 2: position 32768, x0 = 1 (x1 = x0 at the last column), fx = 0: 255.
    HGLOBAL handle = Bilinear(src.dib(), 3, 2);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GlobalFlags(handle), 0u) << "the block comes back unlocked";
    ResultDib dib(handle);
    ExpectBareHeader(dib, 3, 2, 24);
    const std::vector<int> row{0, 0, 0, 127, 127, 127, 255, 255, 255};
    EXPECT_VALUES(dib, 0, row);
    EXPECT_VALUES(dib, 1, row);
    EXPECT_EQ(wx::frame::Code(), 0);
}

// ---- every bit count: a 2 x 2 source to 3 x 3 -------------------------------------------------
//
// Both steps are ((2 << 15) - 32768) / 2 = 16384: column and row 1 sit at fx = fy = 512, the
// others on source pixels. So with P00, P10 (top) and P01, P11 (bottom), per channel:
//   (1, 0) = (512 * 1024 (P00 + P10)) >> 20 = floor((P00 + P10) / 2), (0, 1) = floor((P00 + P01) / 2),
//   (2, 1) = floor((P10 + P11) / 2), (1, 2) = floor((P01 + P11) / 2),
//   (1, 1) = (512 * 512 (P00 + P10 + P01 + P11)) >> 20 = floor(sum / 4); floor also below 0.

// The colours of the 24-bit-output cases, blue, green, red:
//   P00 (10, 20, 30), P10 (50, 60, 71), P01 (100, 0, 255), P11 (0, 201, 255).
//   (1, 0) = (60/2, 80/2, 101/2) = (30, 40, 50);       (0, 1) = (110/2, 20/2, 285/2) = (55, 10, 142)
//   (2, 1) = (50/2, 261/2, 326/2) = (25, 130, 163);    (1, 2) = (100/2, 201/2, 510/2) = (50, 100, 255)
//   (1, 1) = (160/4, 281/4, 611/4) = (40, 70, 152)
const std::vector<int> kFour24[3] = {
    {10, 20, 30, 30, 40, 50, 50, 60, 71},
    {55, 10, 142, 40, 70, 152, 25, 130, 163},
    {100, 0, 255, 50, 100, 255, 0, 201, 255},
};
void SetFourColours(TestDib& dib)
{
    dib.SetColour(0, 10, 20, 30);
    dib.SetColour(1, 50, 60, 71);
    dib.SetColour(2, 100, 0, 255);
    dib.SetColour(3, 0, 201, 255);
}

struct FourCase {
    const char* name;
    int bitCount;
    std::function<void(TestDib&)> fill;   // pixels (and table) of a 2 x 2 source
    int outBits;
    std::vector<int> expected[3];
};

const FourCase kFourCases[] = {
    {"1-bit black and white: grey levels", 1,
     [](TestDib& d) {
         d.SetColour(0, 0, 0, 0);
         d.SetColour(1, 255, 255, 255);
         d.SetRow(0, {0x40});   // indices 0 1
         d.SetRow(1, {0x80});   // indices 1 0
     },
     24,
     // Every mean of the four is 255 / 2 = 127 (the centre 510 / 4 = 127).
     {{0, 0, 0, 127, 127, 127, 255, 255, 255},
      {127, 127, 127, 127, 127, 127, 127, 127, 127},
      {255, 255, 255, 127, 127, 127, 0, 0, 0}}},
    {"1-bit with a red entry: colour", 1,
     [](TestDib& d) {
         d.SetColour(0, 0, 0, 0);
         d.SetColour(1, 0, 0, 255);
         d.SetRow(0, {0x40});
         d.SetRow(1, {0x80});
     },
     24,
     // Red alone carries 255; blue and green stay 0: a grey path would copy blue into red.
     {{0, 0, 0, 0, 0, 127, 0, 0, 255}, {0, 0, 127, 0, 0, 127, 0, 0, 127}, {0, 0, 255, 0, 0, 127, 0, 0, 0}}},
    {"1-bit colour entries", 1,
     [](TestDib& d) {
         d.SetColour(0, 10, 20, 30);
         d.SetColour(1, 50, 60, 71);
         d.SetRow(0, {0x40});
         d.SetRow(1, {0x80});
     },
     24,
     // Each mean pairs entry 0 with entry 1: (60/2, 80/2, 101/2) = (30, 40, 50); centre (120/4,
     // 160/4, 202/4) = (30, 40, 50).
     {{10, 20, 30, 30, 40, 50, 50, 60, 71}, {30, 40, 50, 30, 40, 50, 30, 40, 50}, {50, 60, 71, 30, 40, 50, 10, 20, 30}}},
    {"4 bits", 4,
     [](TestDib& d) {
         SetFourColours(d);
         d.SetRow(0, {0x01});
         d.SetRow(1, {0x23});
     },
     24, {kFour24[0], kFour24[1], kFour24[2]}},
    {"8 bits", 8,
     [](TestDib& d) {
         SetFourColours(d);
         d.SetRow(0, {0, 1});
         d.SetRow(1, {2, 3});
     },
     24, {kFour24[0], kFour24[1], kFour24[2]}},
    {"5-5-5", 16,
     [](TestDib& d) {
         // Fields (blue, green, red) widened by c * 255 / 31: P00 (1, 2, 3) -> (8, 16, 24),
         // P10 (31, 16, 0) -> (255, 131, 0), P01 (10, 20, 30) -> (82, 164, 246),
         // P11 (0, 31, 31) -> (0, 255, 255). Words b | g << 5 | r << 10.
         d.SetRowWords(0, {0x0C41, 0x021F});
         d.SetRowWords(1, {0x7A8A, 0x7FE0});
     },
     24,
     // (1, 0) = (263/2, 147/2, 24/2) = (131, 73, 12); (0, 1) = (90/2, 180/2, 270/2) = (45, 90, 135):
     // the row below is mixed in; (2, 1) = (255/2, 386/2, 255/2) = (127, 193, 127);
     // (1, 2) = (82/2, 419/2, 501/2) = (41, 209, 250); (1, 1) = (345/4, 566/4, 525/4) = (86, 141, 131).
     {{8, 16, 24, 131, 73, 12, 255, 131, 0}, {45, 90, 135, 86, 141, 131, 127, 193, 127}, {82, 164, 246, 41, 209, 250, 0, 255, 255}}},
    {"24 bits", 24,
     [](TestDib& d) {
         d.SetRow(0, {10, 20, 30, 50, 60, 71});
         d.SetRow(1, {100, 0, 255, 0, 201, 255});
     },
     24, {kFour24[0], kFour24[1], kFour24[2]}},
    {"32 bits: alpha interpolated", 32,
     [](TestDib& d) {
         d.SetRow(0, {10, 20, 30, 0, 50, 60, 71, 255});
         d.SetRow(1, {100, 0, 255, 100, 0, 201, 255, 7});
     },
     32,
     // Alpha 0, 255 / 100, 7: (1, 0) 255/2 = 127, (0, 1) 100/2 = 50, (2, 1) 262/2 = 131,
     // (1, 2) 107/2 = 53, (1, 1) 362/4 = 90.
     {{10, 20, 30, 0, 30, 40, 50, 127, 50, 60, 71, 255},
      {55, 10, 142, 50, 40, 70, 152, 90, 25, 130, 163, 131},
      {100, 0, 255, 100, 50, 100, 255, 53, 0, 201, 255, 7}}},
    {"48 bits: signed words", 48,
     [](TestDib& d) {
         d.SetRowWords(0, {100, -200, 16383, 301, 0, 16383});
         d.SetRowWords(1, {20000, 32767, 0, -32768, 32767, 1});
     },
     48,
     // (1, 0) = (401/2, -200/2, 32766/2) = (200, -100, 16383); (0, 1) = (20100/2, 32567/2, 16383/2)
     // = (10050, 16283, 8191); (2, 1) = (-32467/2, 32767/2, 16384/2) = (-16234, 16383, 8192), the
     // shift flooring -16233.5; (1, 2) = (-12768/2, 65534/2, 1/2) = (-6384, 32767, 0);
     // (1, 1) = (-12367/4, 65334/4, 32767/4) = (-3092, 16333, 8191).
     {{100, -200, 16383, 200, -100, 16383, 301, 0, 16383},
      {10050, 16283, 8191, -3092, 16333, 8191, -16234, 16383, 8192},
      {20000, 32767, 0, -6384, 32767, 0, -32768, 32767, 1}}},
    {"64 bits: alpha 16383 kept", 64,
     [](TestDib& d) {
         d.SetRowWords(0, {100, -200, 16383, 16383, 301, 0, 16383, 16383});
         d.SetRowWords(1, {20000, 32767, 0, 16383, -32768, 32767, 1, 16383});
     },
     64,
     {{100, -200, 16383, 16383, 200, -100, 16383, 16383, 301, 0, 16383, 16383},
      {10050, 16283, 8191, 16383, -3092, 16333, 8191, 16383, -16234, 16383, 8192, 16383},
      {20000, 32767, 0, 16383, -6384, 32767, 0, 16383, -32768, 32767, 1, 16383}}},
};

class BilinearFourTest : public BilinearTest, public testing::WithParamInterface<int> {};

TEST_P(BilinearFourTest, EveryBitCountInterpolatesItsFourNeighbours)
{
    const int headerBytes = GetParam();   // colour tables sit right behind the header
    for (const FourCase& c : kFourCases) {
        SCOPED_TRACE(c.name);
        TestDib src(c.bitCount, 2, 2, -1, headerBytes);
        c.fill(src);
        ResultDib dib(Bilinear(src.dib(), 3, 3));
        ASSERT_TRUE(dib) << "code " << GetWXErrorCode();
        ExpectBareHeader(dib, 3, 3, c.outBits);
        for (int y = 0; y < 3; ++y) EXPECT_VALUES(dib, y, c.expected[y]);
    }
}
INSTANTIATE_TEST_SUITE_P(HeaderSizes, BilinearFourTest, testing::Values(40, 124));

// ---- identity, plain steps, edges ---------------------------------------------------------------

// A deterministic byte sequence for pixel data.
uint8_t Noise(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return uint8_t(seed >> 24);
}

void FillNoise(TestDib& dib, int height, uint32_t seed)
{
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < dib.stride(); ++k) dib.row(y)[k] = Noise(seed);
}

TEST_F(BilinearTest, OutputOfTheSourceSizeCopiesItsPixels)
{
    // Steps ((W << 15) - 32768) / (W - 1) = 32768: every fx and fy is 0, so each output pixel is
    // its source pixel; 24 bits and up keep their bytes, the grey worker its index bytes.
    for (int bits : {24, 32, 48, 64}) {
        SCOPED_TRACE(bits);
        TestDib src(bits, 5, 3);
        FillNoise(src, 3, 7u + uint32_t(bits));
        if (bits == 64)   // alpha words inside 0..16383, which the 64-bit form keeps
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) src.row(y)[8 * x + 7] &= 0x3F;
        ResultDib dib(Bilinear(src.dib(), 5, 3));
        ASSERT_TRUE(dib);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(dib.RowBytes(y, size_t(5 * bits / 8)), std::vector<uint8_t>(src.row(y), src.row(y) + 5 * bits / 8));
    }
    TestDib grey(8, 5, 3);
    FillNoise(grey, 3, 99);
    const RECT dest = WholeRect(5, 3);
    ResultDib dib(wx::StretchGrayscaleBilinear(grey.dib(), dest, dest, nullptr));
    ASSERT_TRUE(dib);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(dib.RowBytes(y, 5), std::vector<uint8_t>(grey.row(y), grey.row(y) + 5));
}

TEST_F(BilinearTest, IdentityThroughTheTableFormsGivesEachPixelsColour)
{
    // 8 bits with entries i -> (i, 2i, 255 - i); 4 bits likewise; 5-5-5 widened per field.
    TestDib src8(8, 3, 2);
    TestDib src4(4, 3, 2);
    for (int i = 0; i < 16; ++i) {
        src8.SetColour(i, uint8_t(i), uint8_t(2 * i), uint8_t(255 - i));
        src4.SetColour(i, uint8_t(i), uint8_t(2 * i), uint8_t(255 - i));
    }
    src8.SetRow(0, {1, 2, 3});
    src8.SetRow(1, {15, 0, 9});
    src4.SetRow(0, {0x12, 0x30});
    src4.SetRow(1, {0xF0, 0x90});
    const std::vector<int> rows[2] = {{1, 2, 254, 2, 4, 253, 3, 6, 252}, {15, 30, 240, 0, 0, 255, 9, 18, 246}};
    for (TestDib* src : {&src8, &src4}) {
        ResultDib dib(Bilinear(src->dib(), 3, 2));
        ASSERT_TRUE(dib);
        EXPECT_VALUES(dib, 0, rows[0]);
        EXPECT_VALUES(dib, 1, rows[1]);
    }
    TestDib src555(16, 2, 1);
    src555.SetRowWords(0, {0x7FFF, 0x4210});   // (31, 31, 31) -> 255; (16, 16, 16) -> 16 * 255 / 31 = 131
    ResultDib dib(Bilinear(src555.dib(), 2, 1));
    ASSERT_TRUE(dib);
    EXPECT_VALUES(dib, 0, (std::vector<int>{255, 255, 255, 131, 131, 131}));
}

TEST_F(BilinearTest, OnePixelWideOrHighOutputsUsePlainStepsInBothAxes)
{
    // A row of greys 0, 30, 60, 90 over a row of 200s (4 x 2) to 3 x 1: stepX = (4 << 15) / 3 =
    // 43690, stepY = (2 << 15) / 1 = 65536, so row 0 only (fy = 0).
    //   column 1: 43690 -> x0 = 1, fx = 10922 >> 5 = 341: (683 * 30 + 341 * 60) * 1024 >> 20 = 39
    //   column 2: 87380 -> x0 = 2, fx = 21844 >> 5 = 682: (342 * 60 + 682 * 90) * 1024 >> 20 = 79
    // (the corner-aligned step 49152 would put column 2 on source column 3, 90).
    TestDib wide(24, 4, 2);
    wide.SetRow(0, {0, 0, 0, 30, 30, 30, 60, 60, 60, 90, 90, 90});
    wide.SetRow(1, {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200});
    ResultDib row(Bilinear(wide.dib(), 3, 1));
    ASSERT_TRUE(row);
    EXPECT_VALUES(row, 0, (std::vector<int>{0, 0, 0, 39, 39, 39, 79, 79, 79}));

    // The transpose: a 2 x 4 column of greys 0, 30, 60, 90 to 1 x 3: stepY = (4 << 15) / 3.
    TestDib high(24, 2, 4);
    for (int y = 0; y < 4; ++y) {
        const auto v = uint8_t(30 * y);
        high.SetRow(y, {v, v, v, 200, 200, 200});
    }
    ResultDib column(Bilinear(high.dib(), 1, 3));
    ASSERT_TRUE(column);
    const int expected[3] = {0, 39, 79};
    for (int y = 0; y < 3; ++y) EXPECT_VALUES(column, y, (std::vector<int>(3, expected[y])));
}

TEST_F(BilinearTest, RightAndBottomEdgesRepeatTheLastColumnAndRow)
{
    // 2 x 2 to 3 x 1 (plain steps): stepX = (2 << 15) / 3 = 21845. Column 2 at 43690 has x0 = 1,
    // the last column, with fx = 341: x1 = x0, so it is source column 1 exactly (10), not a mix
    // with the row's pad bytes (0xFF). Column 1: x0 = 0, fx = 682: (682 * 10) * 1024 >> 20 = 6.
    TestDib src(24, 2, 2);
    src.SetRow(0, {0, 0, 0, 10, 10, 10, 0xFF, 0xFF});
    src.SetRow(1, {0, 0, 0, 10, 10, 10, 0xFF, 0xFF});
    ResultDib right(Bilinear(src.dib(), 3, 1));
    ASSERT_TRUE(right);
    EXPECT_VALUES(right, 0, (std::vector<int>{0, 0, 0, 6, 6, 6, 10, 10, 10}));

    // 2 x 2 to 1 x 3: row 2 at 43690 has y0 = 1, the bottom row, fy = 341: y1 = y0. A row below
    // it would be the stride before the pixels, the header's bytes.
    TestDib column(24, 2, 2);
    column.SetRow(0, {0, 0, 0, 0, 0, 0});
    column.SetRow(1, {10, 10, 10, 10, 10, 10});
    ResultDib bottom(Bilinear(column.dib(), 1, 3));
    ASSERT_TRUE(bottom);
    const int expected[3] = {0, 6, 10};
    for (int y = 0; y < 3; ++y) EXPECT_VALUES(bottom, y, (std::vector<int>(3, expected[y])));
}

TEST_F(BilinearTest, NoSampleIsReadPastTheTopRowAtTheEndOfMemory)
{
    // A 24-bit DIB 4 pixels wide has no pad bytes (stride 12), and its top row is the last in
    // memory: placed against an unreadable page, any read past its last pixel faults.
    GuardPage guard;
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        TestDib src(bits, 4, 2);
        FillNoise(src, 2, 5);
        uint8_t* placed = guard.Edge(src.size());
        std::memcpy(placed, src.dib(), src.size());
        ResultDib same(Bilinear(placed, 4, 2));
        ASSERT_TRUE(same);
        EXPECT_EQ(same.RowBytes(0, size_t(4 * bits / 8)), std::vector<uint8_t>(src.row(0), src.row(0) + 4 * bits / 8));
        // 2 x 1 output, plain steps: stepX = (4 << 15) / 2 = 65536: columns 0 and 2, fx = 0.
        ResultDib half(Bilinear(placed, 2, 1));
        ASSERT_TRUE(half);
        const int bpp = bits / 8;
        std::vector<uint8_t> expected(src.row(0), src.row(0) + bpp);
        expected.insert(expected.end(), src.row(0) + 2 * bpp, src.row(0) + 3 * bpp);
        EXPECT_EQ(half.RowBytes(0, size_t(2 * bpp)), expected);
        // Enlarging reads the last column on every row.
        ResultDib large(Bilinear(placed, 9, 5));
        ASSERT_TRUE(large);
        EXPECT_EQ(large.RowBytes(0, size_t(9 * bpp)).back(), src.row(0)[4 * bpp - 1]);
    }
}

TEST_F(BilinearTest, IndicesPastTheTableReadBlack)
{
    // Two entries only (biClrUsed 2): index 5 reads (0, 0, 0). 4-bit row: indices 1, 5.
    TestDib src(4, 2, 1, 2);
    src.SetColour(0, 9, 9, 9);
    src.SetColour(1, 40, 80, 120);
    src.SetRow(0, {0x15});
    ResultDib dib(Bilinear(src.dib(), 3, 1));
    ASSERT_TRUE(dib);
    // 3 x 1, plain: stepX = (2 << 15) / 3 = 21845: column 1 at x0 = 0, fx = 682:
    // blue (342 * 40) >> 10 = 13, green (342 * 80) >> 10 = 26, red (342 * 120) >> 10 = 40.
    // Column 2 at 43690: x0 = 1 (last), black.
    EXPECT_VALUES(dib, 0, (std::vector<int>{40, 80, 120, 13, 26, 40, 0, 0, 0}));
}

// ---- the clamps of the word forms ---------------------------------------------------------------

TEST_F(BilinearTest, WordFormsKeepColourAbove16383AndClampAlpha)
{
    // 48 bits, 2 x 2 to 3 x 2 (fx = 512 in the middle): the means of (32767, 20000, -101) and
    // (32767, 20000, 0) are (32767, 20000, -101/2 = -51 after the arithmetic shift): colour is
    // clamped only to 32767, never to 16383.
    TestDib words(48, 2, 2);
    words.SetRowWords(0, {32767, 20000, -101, 32767, 20000, 0});
    words.SetRowWords(1, {32767, 20000, -101, 32767, 20000, 0});
    ResultDib dib48(Bilinear(words.dib(), 3, 2));
    ASSERT_TRUE(dib48);
    const std::vector<int> row48{32767, 20000, -101, 32767, 20000, -51, 32767, 20000, 0};
    EXPECT_VALUES(dib48, 0, row48);
    EXPECT_VALUES(dib48, 1, row48);

    // 64 bits: alpha is clamped to 0..16383, colour words of 20000 survive.
    TestDib alpha(64, 2, 2);
    alpha.SetRowWords(0, {20000, 0, 0, 20000, 20000, 0, 0, 20000});
    alpha.SetRowWords(1, {0, 0, 0, -50, 0, 0, 0, -50});
    ResultDib dib64(Bilinear(alpha.dib(), 3, 2));
    ASSERT_TRUE(dib64);
    EXPECT_VALUES(dib64, 0, (std::vector<int>{20000, 0, 0, 16383, 20000, 0, 0, 16383, 20000, 0, 0, 16383}));
    EXPECT_VALUES(dib64, 1, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// ---- parts -------------------------------------------------------------------------------------

TEST_F(BilinearTest, APartEqualsThoseCellsOfTheWholeResult)
{
    // The part's pixel (x, y) is destination pixel (part.left + x, part.top + y); the
    // destination's own origin does not matter.
    struct Shape {
        int bits, outWidth, outHeight;
    };
    const Shape shapes[] = {{1, 13, 11}, {4, 13, 11}, {8, 13, 11}, {16, 13, 11}, {24, 13, 11}, {24, 4, 3},
                            {32, 13, 11}, {32, 4, 3},  {48, 13, 11}, {64, 13, 11}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.bits << " bits to " << s.outWidth << " x " << s.outHeight);
        TestDib src(s.bits, 7, 5);
        FillNoise(src, 5, 11u * uint32_t(s.bits));
        for (int i = 0; i < (s.bits <= 8 ? 1 << s.bits : 0); ++i) src.SetColour(i, uint8_t(i), uint8_t(3 * i), uint8_t(7 * i));
        ResultDib whole(Bilinear(src.dib(), s.outWidth, s.outHeight));
        ASSERT_TRUE(whole);
        const RECT dest{100, -50, 100 + s.outWidth - 1, -50 + s.outHeight - 1};
        const RECT part{101, -49, 100 + s.outWidth - 2, -50 + s.outHeight - 1};   // (1, 1) to the end
        ResultDib piece(wx::StretchDibBilinear(src.dib(), dest, part, nullptr));
        ASSERT_TRUE(piece);
        const int outBpp = (s.bits < 24 ? 24 : s.bits) / 8;
        ExpectBareHeader(piece, s.outWidth - 2, s.outHeight - 1, outBpp * 8);
        for (int y = 0; y + 1 < s.outHeight; ++y) {
            const std::vector<uint8_t> full = whole.RowBytes(y + 1, size_t(s.outWidth * outBpp));
            EXPECT_EQ(piece.RowBytes(y, size_t((s.outWidth - 2) * outBpp)),
                      std::vector<uint8_t>(full.begin() + outBpp, full.end() - outBpp))
                << "row " << y;
        }
    }
}

TEST_F(BilinearTest, APartReachingPastTheDestinationIsCutToIt)
{
    TestDib src(24, 2, 2);
    src.SetRow(0, {0, 0, 0, 255, 255, 255});
    src.SetRow(1, {0, 0, 0, 255, 255, 255});
    const RECT dest = WholeRect(3, 2);
    const RECT part{1, -5, 10, 0};   // cut to (1, 0, 2, 0): the middle and right of row 0
    ResultDib dib(wx::StretchDibBilinear(src.dib(), dest, part, nullptr));
    ASSERT_TRUE(dib);
    ExpectBareHeader(dib, 2, 1, 24);
    EXPECT_VALUES(dib, 0, (std::vector<int>{127, 127, 127, 255, 255, 255}));
}

TEST_F(BilinearTest, ADestinationWiderThan32BitsIsSteppedIn64Bits)
{
    // dest from INT32_MIN to INT32_MAX is 2^32 wide: stepX = ((2 << 15) - 32768) / (2^32 - 1) = 0,
    // so every column samples source column 0. A 32-bit width would wrap to 0.
    TestDib src(24, 2, 2);
    src.SetRow(0, {1, 2, 3, 200, 200, 200});
    src.SetRow(1, {4, 5, 6, 200, 200, 200});
    const RECT dest{INT32_MIN, 0, INT32_MAX, 1};
    const RECT part{0, 0, 2, 1};
    ResultDib dib(wx::StretchDibBilinear(src.dib(), dest, part, nullptr));
    ASSERT_TRUE(dib);
    EXPECT_VALUES(dib, 0, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_VALUES(dib, 1, (std::vector<int>{4, 5, 6, 4, 5, 6, 4, 5, 6}));
    // The whole of it is a part that does not fit 32 bits: -4, nothing made.
    EXPECT_EQ(wx::StretchDibBilinear(src.dib(), dest, dest, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

// ---- the grey worker ----------------------------------------------------------------------------

TEST_F(BilinearTest, GrayscaleInterpolatesIndexValuesAndCopiesTheTable)
{
    // Three entries (biClrUsed 3), none grey: the output has all 256 entries, the first three the
    // source's blue, green and red (fourth byte 0), the rest 0. Indices 0, 255 / 100, 7 to 3 x 3:
    // (1, 0) 255/2 = 127, (0, 1) 100/2 = 50, (2, 1) 262/2 = 131, (1, 2) 107/2 = 53, (1, 1) 362/4 = 90.
    for (int headerBytes : {40, 124}) {
        SCOPED_TRACE(headerBytes);
        TestDib src(8, 2, 2, 3, headerBytes);
        src.SetColour(0, 1, 2, 3);
        src.SetColour(1, 4, 5, 6);
        src.SetColour(2, 7, 8, 9);
        src.colourTable()[0].rgbReserved = 0x7F;
        src.SetRow(0, {0, 255});
        src.SetRow(1, {100, 7});
        const RECT dest = WholeRect(3, 3);
        ResultDib dib(wx::StretchGrayscaleBilinear(src.dib(), dest, dest, nullptr));
        ASSERT_TRUE(dib);
        ExpectBareHeader(dib, 3, 3, 8);
        EXPECT_VALUES(dib, 0, (std::vector<int>{0, 127, 255}));
        EXPECT_VALUES(dib, 1, (std::vector<int>{50, 90, 131}));
        EXPECT_VALUES(dib, 2, (std::vector<int>{100, 53, 7}));
        std::vector<RGBQUAD> expected(256, RGBQUAD{0, 0, 0, 0});
        expected[0] = RGBQUAD{1, 2, 3, 0};
        expected[1] = RGBQUAD{4, 5, 6, 0};
        expected[2] = RGBQUAD{7, 8, 9, 0};
        EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(dib.dib()) + 40, expected.data(), 1024), 0);
    }
}

// ---- refusals ----------------------------------------------------------------------------------

using Worker = HGLOBAL (*)(const void*, const RECT&, const RECT&, ProgressCallback);

struct Refusal {
    const char* name;
    int bitCount;
    std::function<void(BITMAPINFOHEADER&)> edit;
    RECT dest, part;
    int code;
};

void ExpectRefusals(Worker worker, const std::vector<Refusal>& refusals)
{
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        TestDib src(r.bitCount, 2, 2);
        r.edit(*src.header());
        wx::frame::ResetCode();
        EXPECT_EQ(worker(src.dib(), r.dest, r.part, nullptr), nullptr);
        EXPECT_EQ(GetWXErrorCode(), r.code);
    }
}

const RECT kDest = WholeRect(3, 3);
const RECT kInverted{2, 0, 1, 2};
const RECT kOutside{5, 5, 6, 6};
void Keep(BITMAPINFOHEADER&) {}
void Compress(BITMAPINFOHEADER& h) { h.biCompression = 1; }
void TopDown(BITMAPINFOHEADER& h) { h.biHeight = -h.biHeight; }
void ShortHeader(BITMAPINFOHEADER& h) { h.biSize = 12; }
void TwoBits(BITMAPINFOHEADER& h) { h.biBitCount = 2; }

TEST_F(BilinearTest, StretchDibBilinearRefusesInItsOrder)
{
    wx::frame::ResetCode();
    EXPECT_EQ(wx::StretchDibBilinear(nullptr, kDest, kDest, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    GuardPage guard;
    wx::frame::ResetCode();
    EXPECT_EQ(wx::StretchDibBilinear(guard.Edge(39), kDest, kDest, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);

    ExpectRefusals(wx::StretchDibBilinear,
                   {
                       {"header under 40 bytes", 24, ShortHeader, kDest, kDest, -4},
                       {"compressed, before the rectangles", 24, Compress, kInverted, kDest, -7},
                       {"top-down rows", 24, TopDown, kDest, kDest, -4},
                       {"inverted destination", 24, Keep, kInverted, kDest, -4},
                       {"part outside the destination", 24, Keep, kDest, kOutside, -4},
                       {"2 bits, after the rectangles", 2, TwoBits, kDest, kDest, -4},
                       {"2 bits with an inverted destination", 2, TwoBits, kInverted, kDest, -4},
                   });
}

TEST_F(BilinearTest, AnUnknownBitCountIsRefusedAfterTheOutputIsMade)
{
#if WX_HAVE_SOFTGDI
    // The new DIB comes first: when it cannot be made the code is -1, not -4.
    TestDib src(24, 2, 2);
    src.header()->biBitCount = 2;
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(Bilinear(src.dib(), 3, 3), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
    softgdi::FailNthAlloc(0);
    EXPECT_EQ(Bilinear(src.dib(), 3, 3), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);   // and the fixture sees the DIB freed
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(BilinearTest, StretchGrayscaleBilinearRefusesInItsOrder)
{
    wx::frame::ResetCode();
    EXPECT_EQ(wx::StretchGrayscaleBilinear(nullptr, kDest, kDest, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);

    ExpectRefusals(wx::StretchGrayscaleBilinear,
                   {
                       {"header under 40 bytes", 8, ShortHeader, kDest, kDest, -4},
                       {"24 bits", 24, Keep, kDest, kDest, -7},
                       {"24 bits, before the rectangles", 24, Keep, kInverted, kDest, -7},
                       {"compressed 8 bits", 8, Compress, kDest, kDest, -7},
                       {"top-down rows", 8, TopDown, kDest, kDest, -4},
                       {"inverted destination", 8, Keep, kInverted, kDest, -4},
                       {"empty part", 8, Keep, kDest, kOutside, -4},
                   });
}

TEST_F(BilinearTest, TheSubByteDispatcherTakesOnly1And4Bits)
{
    TestDib src(8, 2, 2);
    TestDib out(24, 2, 2);
    const RECT dest = WholeRect(2, 2);
    wx::frame::ResetCode();
    EXPECT_FALSE(wx::BilinearStretchSubByte(Info(src.dib()), dest, dest, Info(out.dib()), nullptr));
    EXPECT_EQ(wx::frame::Code(), -7);
}

// ---- progress, cancel, allocation failure ------------------------------------------------------

std::vector<std::pair<int, int>> g_calls;
int g_stopAt = 0;   // the call that returns 0; 0 = none
BOOL WXAPI Record(int done, int total)
{
    g_calls.emplace_back(done, total);
    return int(g_calls.size()) == g_stopAt ? FALSE : TRUE;
}

struct Source {
    int bits;
    bool grey;   // through StretchGrayscaleBilinear
};
const Source kSources[] = {{1, false}, {4, false}, {8, false}, {16, false}, {24, false},
                           {32, false}, {48, false}, {64, false}, {8, true}};

HGLOBAL Stretch(const Source& s, TestDib& src, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return s.grey ? wx::StretchGrayscaleBilinear(src.dib(), dest, part, progress)
                  : wx::StretchDibBilinear(src.dib(), dest, part, progress);
}

TEST_F(BilinearTest, ProgressFollowsEachRowOfThePartAndZeroCancels)
{
    const RECT dest = WholeRect(5, 7);
    const RECT part{0, 2, 4, 4};   // three rows
    for (const Source& s : kSources) {
        SCOPED_TRACE(testing::Message() << s.bits << (s.grey ? " grey" : ""));
        TestDib src(s.bits, 4, 4);
        FillNoise(src, 4, 3);
        g_calls.clear();
        g_stopAt = 0;
        ResultDib dib(Stretch(s, src, dest, part, Record));
        EXPECT_TRUE(dib);
        EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
        for (int stop : {1, 3}) {   // the first call, and the one after the last row
            g_calls.clear();
            g_stopAt = stop;
            wx::frame::ResetCode();
            EXPECT_EQ(Stretch(s, src, dest, part, Record), nullptr);
            EXPECT_EQ(GetWXErrorCode(), -5);
            EXPECT_EQ(int(g_calls.size()), stop);
        }
    }
    g_stopAt = 0;
}

TEST_F(BilinearTest, EachAllocationFailureGivesMinusOneAndLeavesNothing)
{
#if WX_HAVE_SOFTGDI
    for (const Source& s : kSources) {
        SCOPED_TRACE(testing::Message() << s.bits << (s.grey ? " grey" : ""));
        TestDib src(s.bits, 5, 3);
        FillNoise(src, 3, 8);
        const RECT dest = WholeRect(9, 4);
        const long blocks = softgdi::LiveGlobalBlocks();
        int n = 1;
        for (;; ++n) {
            softgdi::FailNthAlloc(n);
            wx::frame::ResetCode();
            HGLOBAL handle = Stretch(s, src, dest, dest, nullptr);
            softgdi::FailNthAlloc(0);
            if (handle != nullptr) {
                GlobalFree(handle);
                break;
            }
            ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
            ASSERT_EQ(softgdi::LiveGlobalBlocks(), blocks) << "allocation " << n;
        }
        EXPECT_GE(n, 3) << "the new DIB and the column table can both fail";
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// ---- wide sources ------------------------------------------------------------------------------

TEST_F(BilinearTest, A70000PixelWideSourceIsPositionedIn64Bits)
{
    // 70000 x 2 to 5 x 2: stepX = ((70000 << 15) - 32768) / 4 = 573431808; columns 3 and 4 sit
    // past 2^31. Positions and (x0, fx):
    //   573431808 -> (17499, 24576 >> 5 = 768), 1146863616 -> (34999, 512),
    //   1720295424 -> (52499, 256), 2293727232 -> (69999, 0).
    // stepY = 32768: rows 0 and 1, fy = 0.
    // 24 bits, pixel x = (x & 255, (x >> 8) & 255, 0x40 (row 0) / 0x80 (row 1)):
    //   blue: (256 * 91 + 768 * 92) >> 10 = 91, (512 * 183 + 512 * 184) >> 10 = 183,
    //         (768 * 19 + 256 * 20) >> 10 = 19, 69999 & 255 = 111; green 68, 136, 205, 17.
    constexpr int kWidth = 70000;
    TestDib wide(24, kWidth, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = wide.row(y) + 3 * x;
            p[0] = uint8_t(x & 255), p[1] = uint8_t((x >> 8) & 255), p[2] = uint8_t(0x40 << y);
        }
    ResultDib dib(Bilinear(wide.dib(), 5, 2));
    ASSERT_TRUE(dib);
    EXPECT_VALUES(dib, 0, (std::vector<int>{0, 0, 0x40, 91, 68, 0x40, 183, 136, 0x40, 19, 205, 0x40, 111, 17, 0x40}));
    EXPECT_VALUES(dib, 1, (std::vector<int>{0, 0, 0x80, 91, 68, 0x80, 183, 136, 0x80, 19, 205, 0x80, 111, 17, 0x80}));

    // 8 bits, index x & 255, entry i = (i, 255 - i, 7): green (256 * 164 + 768 * 163) >> 10 = 163,
    // (512 * 72 + 512 * 71) >> 10 = 71, (768 * 236 + 256 * 235) >> 10 = 235, 255 - 111 = 144.
    TestDib indexed(8, kWidth, 2);
    for (int i = 0; i < 256; ++i) indexed.SetColour(i, uint8_t(i), uint8_t(255 - i), 7);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < kWidth; ++x) indexed.row(y)[x] = uint8_t(x & 255);
    ResultDib dib8(Bilinear(indexed.dib(), 5, 2));
    ASSERT_TRUE(dib8);
    const std::vector<int> row8{0, 255, 7, 91, 163, 7, 183, 71, 7, 19, 235, 7, 111, 144, 7};
    EXPECT_VALUES(dib8, 0, row8);
    EXPECT_VALUES(dib8, 1, row8);
}

// ---- against the formulas, every bit count, widths 1..33 ----------------------------------------

// The source's channels at (x, y), read the way the data model describes each form.
std::vector<int64_t> Sample(TestDib& src, int bits, int x, int y)
{
    const uint8_t* row = src.row(y);
    auto entry = [&](int index) {
        const RGBQUAD e = src.colourTable()[index];
        return std::vector<int64_t>{e.rgbBlue, e.rgbGreen, e.rgbRed};
    };
    auto word = [&](int k) { return int64_t(int16_t(uint16_t(row[2 * k] | (row[2 * k + 1] << 8)))); };
    switch (bits) {
    case 1: return entry((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return entry((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 8: return entry(row[x]);
    case 16: {
        const int w = row[2 * x] | (row[2 * x + 1] << 8);
        return {(w & 31) * 255 / 31, ((w >> 5) & 31) * 255 / 31, ((w >> 10) & 31) * 255 / 31};
    }
    case 24: return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    case 32: return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    case 48: return {word(3 * x), word(3 * x + 1), word(3 * x + 2)};
    default: return {word(4 * x), word(4 * x + 1), word(4 * x + 2), word(4 * x + 3)};
    }
}

// The expected output row y of a w x h stretch, as bytes.
std::vector<uint8_t> ExpectedRow(TestDib& src, int bits, int srcW, int srcH, int w, int h, int y)
{
    const bool aligned = w > 1 && h > 1;
    const int64_t stepX = aligned ? ((int64_t(srcW) << 15) - 32768) / (w - 1) : (int64_t(srcW) << 15) / w;
    const int64_t stepY = aligned ? ((int64_t(srcH) << 15) - 32768) / (h - 1) : (int64_t(srcH) << 15) / h;
    const int64_t py = y * stepY, fy = (py & 0x7FFF) >> 5;
    const int y0 = int(py >> 15), y1 = y0 + 1 < srcH ? y0 + 1 : y0;
    std::vector<uint8_t> out;
    for (int i = 0; i < w; ++i) {
        const int64_t px = i * stepX, fx = (px & 0x7FFF) >> 5;
        const int x0 = int(px >> 15), x1 = x0 + 1 < srcW ? x0 + 1 : x0;
        const auto p00 = Sample(src, bits, x0, y0), p10 = Sample(src, bits, x1, y0);
        const auto p01 = Sample(src, bits, x0, y1), p11 = Sample(src, bits, x1, y1);
        for (size_t c = 0; c < p00.size(); ++c) {
            int64_t v = ((1024 - fx) * (1024 - fy) * p00[c] + fx * (1024 - fy) * p10[c] + (1024 - fx) * fy * p01[c] +
                         fx * fy * p11[c]) >> 20;
            if (bits <= 32) {
                out.push_back(uint8_t(v));
            } else {
                if (c == 3) v = v < 0 ? 0 : v > 16383 ? 16383 : v;   // 64-bit alpha
                out.push_back(uint8_t(uint16_t(v) & 0xFF));
                out.push_back(uint8_t(uint16_t(v) >> 8));
            }
        }
    }
    return out;
}

TEST_F(BilinearTest, EveryBitCountAndWidthMatchesTheFormulas)
{
    for (int bits : {1, 4, 8, 16, 24, 32, 48, 64}) {
        for (int width = 1; width <= 33; ++width) {
            TestDib src(bits, width, 3);
            uint32_t seed = uint32_t(bits * 100 + width);
            FillNoise(src, 3, seed);
            if (bits <= 8)
                for (int i = 0; i < (1 << bits); ++i) src.SetColour(i, Noise(seed), Noise(seed), Noise(seed));
            const std::pair<int, int> sizes[] = {{2 * width + 1, 5}, {(width + 1) / 2, 2}, {1, 4}, {width + 3, 1}};
            for (const auto& [w, h] : sizes) {
                SCOPED_TRACE(testing::Message() << bits << " bits, " << width << " x 3 to " << w << " x " << h);
                ResultDib dib(Bilinear(src.dib(), w, h));
                ASSERT_TRUE(dib);
                const int outBytes = w * (bits < 24 ? 3 : bits / 8);
                for (int y = 0; y < h; ++y) {
                    const std::vector<uint8_t> have = dib.RowBytes(y, size_t(dib.stride()));
                    std::vector<uint8_t> expected = ExpectedRow(src, bits, width, 3, w, h, y);
                    expected.resize(size_t(dib.stride()), 0xFF);   // pad bytes stay white
                    ASSERT_EQ(have, expected) << "row " << y << " of " << outBytes << " bytes\nHave:\n"
                                              << HexGrid(have, size_t(dib.stride())) << "Expected:\n"
                                              << HexGrid(expected, size_t(dib.stride()));
                }
            }
        }
    }
}

}  // namespace
