// mosaic_test.cpp: MosaicFilter: cells on the image's grid and their means at every bit count,
// alpha-weighted means, cells cut at the rectangle, progress per row of cells, refusals, cancel
// and allocation failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../effect_checks.h"
#include "wendax_test.h"

namespace {

using MosaicTest = WendaxTest;

struct Colour {
    int index;
    uint8_t blue, green, red;
};

// Stored bytes (or 16-bit words for 48 and 64 bits) of picture row y from its first byte on.
void FillRow(TestDib& dib, int y, const std::vector<int>& values, bool words)
{
    uint8_t* out = dib.row(y);
    for (int v : values) {
        if (words) {
            *out++ = uint8_t(uint16_t(v) & 0xFF);
            *out++ = uint8_t(uint16_t(v) >> 8);
        } else {
            *out++ = uint8_t(v);
        }
    }
}

// ---- every bit count -------------------------------------------------------------------------

// A 3 x 2 picture in cells of 2: cell A is columns 0-1 of both rows (four pixels), cell B column 2
// (two pixels, the cell cut at the image's right edge).
struct BitsCase {
    const char* what;
    int bits;
    std::vector<Colour> colours;
    std::vector<int> row0, row1;                 // stored bytes, words from 48 bits on
    int outBits;
    std::vector<int> expected0, expected1;       // output rows, the same units
};

const BitsCase kBitsCases[] = {
    // Entries 0 (10, 20, 31) and 1 (50, 60, 70); rows 1 0 1 and 0 0 1. A holds one 1 and three 0s:
    // (50 + 30) / 4 = 20, (60 + 60) / 4 = 30, (70 + 93) / 4 = 40 (40.75 truncated). B: two 1s.
    {"1 bit", 1, {{0, 10, 20, 31}, {1, 50, 60, 70}}, {0xA0}, {0x20}, 24,
     {20, 30, 40, 20, 30, 40, 50, 60, 70}, {20, 30, 40, 20, 30, 40, 50, 60, 70}},
    // Entries 3 (100, 0, 255) and 12 (1, 2, 3); rows 3 12 12 and 3 3 3. A: 3, 12, 3, 3:
    // 301 / 4 = 75, 2 / 4 = 0, 768 / 4 = 192. B: 12 and 3: 101 / 2 = 50, 1, 258 / 2 = 129.
    {"4 bits", 4, {{3, 100, 0, 255}, {12, 1, 2, 3}}, {0x3C, 0xC0}, {0x33, 0x30}, 24,
     {75, 0, 192, 75, 0, 192, 50, 1, 129}, {75, 0, 192, 75, 0, 192, 50, 1, 129}},
    // Entries 1 white and 2 (7, 8, 9), 0 black; rows 1 2 0 and 1 1 2. A: 772 / 4 = 193,
    // 773 / 4 = 193, 774 / 4 = 193. B: black and (7, 8, 9): 3, 4, 4.
    {"8 bits", 8, {{0, 0, 0, 0}, {1, 255, 255, 255}, {2, 7, 8, 9}}, {1, 2, 0}, {1, 1, 2}, 24,
     {193, 193, 193, 193, 193, 193, 3, 4, 4}, {193, 193, 193, 193, 193, 193, 3, 4, 4}},
    // 5-5-5 words (little-endian bytes): white, blue 1 (8), blue 31 (255); black, red 31, green 31.
    // A: (255 + 8) / 4 = 65, 255 / 4 = 63, 510 / 4 = 127. B: pure blue and pure green: 127, 127, 0.
    {"16 bits", 16, {}, {0xFF, 0x7F, 0x01, 0x00, 0x1F, 0x00}, {0x00, 0x00, 0x00, 0x7C, 0xE0, 0x03}, 24,
     {65, 63, 127, 65, 63, 127, 127, 127, 0}, {65, 63, 127, 65, 63, 127, 127, 127, 0}},
    // A: 46 / 4 = 11, 86 / 4 = 21, 126 / 4 = 31. B: 300 / 2 = 150, 150 / 2 = 75, 1 / 2 = 0.
    {"24 bits", 24, {}, {10, 20, 30, 11, 21, 31, 200, 100, 0}, {12, 22, 32, 13, 23, 33, 100, 50, 1}, 24,
     {11, 21, 31, 11, 21, 31, 150, 75, 0}, {11, 21, 31, 11, 21, 31, 150, 75, 0}},
    // Alpha 255 weighs a' = 256, so (c x 256) >> 8 = c; alpha 0 weighs nothing. A: three opaque
    // pixels, sums 340, 180, 270 over d = 768 >> 8 = 3: 113, 60, 90; alpha 765 / 4 = 191.
    // B is wholly transparent and keeps its pixels.
    {"32 bits, opaque and transparent cells", 32, {},
     {100, 100, 100, 255, 200, 0, 50, 255, 9, 8, 7, 0}, {0, 0, 0, 0, 40, 80, 120, 255, 1, 2, 3, 0}, 32,
     {113, 60, 90, 191, 113, 60, 90, 191, 9, 8, 7, 0}, {113, 60, 90, 191, 113, 60, 90, 191, 1, 2, 3, 0}},
    // A: alpha 128 weighs 129, alpha 64 weighs 64: (200 x 129) >> 8 = 100 + (40 x 64) >> 8 = 10,
    // 50 + 63, 25 + 0; d = 193 >> 8 = 0, so the sums stand: 110, 113, 25; alpha 192 / 4 = 48.
    // B: alpha 200 weighs 201: (255 x 201) >> 8 = 200 twice over d = 402 >> 8 = 1 is 400, lowered
    // to 255; (100 x 201) >> 8 = 78 twice: 156; alpha 200.
    {"32 bits, partial alpha", 32, {},
     {200, 100, 50, 128, 40, 255, 0, 64, 255, 100, 0, 200}, {0, 0, 0, 0, 0, 0, 0, 0, 255, 100, 0, 200}, 32,
     {110, 113, 25, 48, 110, 113, 25, 48, 255, 156, 0, 200}, {110, 113, 25, 48, 110, 113, 25, 48, 255, 156, 0, 200}},
    // A: 407 / 4 + 0.5 = 102.25 -> 102; 1 / 4 + 0.5 -> 0; 65530 / 4 + 0.5 = 16383. B, signed words:
    // -7 / 2 + 0.5 = -3; 11 / 2 + 0.5 = 6; 7.5 -> 7.
    {"48 bits", 48, {}, {100, 0, 16383, 101, 0, 16383, -3, 5, 7}, {102, 0, 16382, 104, 1, 16382, -4, 6, 7}, 48,
     {102, 0, 16383, 102, 0, 16383, -3, 6, 7}, {102, 0, 16383, 102, 0, 16383, -3, 6, 7}},
    // af = A / 16383: three pixels of af 1 and one of 0 in A: 4000 / 3 + 0.5 -> 1333,
    // 2000 / 3 + 0.5 -> 667, 3000 / 3 + 0.5 -> 1000; alpha 49149 / 4 + 0.5 = 12287.75 -> 12287.
    // B is wholly transparent and keeps its pixels.
    {"64 bits, opaque and transparent cells", 64, {},
     {1000, 2000, 3000, 16383, 3000, 0, 0, 16383, 7, 8, 9, 0}, {5000, 5000, 5000, 0, 0, 0, 0, 16383, 1, 2, 3, 0}, 64,
     {1333, 667, 1000, 12287, 1333, 667, 1000, 12287, 7, 8, 9, 0},
     {1333, 667, 1000, 12287, 1333, 667, 1000, 12287, 1, 2, 3, 0}},
    // A: (100 x 8192 + 400 x 16383) / (8192 + 16383) = 7372400 / 24575 = 299.996 + 0.5 -> 300;
    // alpha 24575 / 4 + 0.5 = 6144.25 -> 6144. B: only (50, 60, 70) weighs; alpha 1 / 2 + 0.5 = 1.
    {"64 bits, partial alpha", 64, {},
     {100, 0, 0, 8192, 400, 0, 0, 16383, 50, 60, 70, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 64,
     {300, 0, 0, 6144, 300, 0, 0, 6144, 50, 60, 70, 1}, {300, 0, 0, 6144, 300, 0, 0, 6144, 50, 60, 70, 1}},
};

class MosaicBitsTest : public WendaxTest, public testing::WithParamInterface<BitsCase> {};

TEST_P(MosaicBitsTest, CellsHoldTheirMeans)
{
    const BitsCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const bool words = c.bits >= 48;
    TestDib dib(c.bits, 3, 2);
    for (const Colour& e : c.colours) dib.SetColour(e.index, e.blue, e.green, e.red);
    FillRow(dib, 0, c.row0, words);
    FillRow(dib, 1, c.row1, words);
    ResultDib out(MosaicFilter(dib.dib(), 2, nullptr, nullptr));
    ASSERT_TRUE(out) << GetWXErrorCode();
    EXPECT_EQ(GetWXErrorCode(), 0);
    ExpectBareHeader(out, 3, 2, c.outBits);
    for (int y = 0; y < 2; ++y) {
        const std::vector<int>& expected = y == 0 ? c.expected0 : c.expected1;
        std::vector<int> have;
        if (words) {
            have = out.RowWords(y, expected.size());
        } else {
            for (uint8_t b : out.RowBytes(y, expected.size())) have.push_back(b);
        }
        EXPECT_EQ(have, expected) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBitCount, MosaicBitsTest, testing::ValuesIn(kBitsCases),
                         [](const testing::TestParamInfo<BitsCase>& info) {
                             return "Case" + std::to_string(info.index) + "_" + std::to_string(info.param.bits) + "bits";
                         });

// ---- the grid ----------------------------------------------------------------------------------

// Pixel (x, y) of a 24-bit picture is (x, y, 10x + y): a cell's means are those of its columns
// and rows, 10 x mean x + mean y for red.
TestDib Grid24(int width, int height)
{
    TestDib dib(24, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = dib.row(y) + 3 * x;
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(10 * x + y);
        }
    return dib;
}

// The 24-bit output whose pixel (j, i) is `cells[row of cells][column of cells]`, the cells of
// output column j and row i given by `cellOf`.
void ExpectCells(const ResultDib& out, int width, int height, const std::vector<int>& cellOfColumn,
                 const std::vector<int>& cellOfRow, const uint8_t (*blue)[3], const uint8_t (*green)[3],
                 const uint8_t (*red)[3])
{
    for (int i = 0; i < height; ++i) {
        std::vector<uint8_t> expected;
        for (int j = 0; j < width; ++j) {
            const int cx = cellOfColumn[size_t(j)], cy = cellOfRow[size_t(i)];
            expected.insert(expected.end(), {blue[cy][cx], green[cy][cx], red[cy][cx]});
        }
        EXPECT_EQ(out.RowBytes(i, expected.size()), expected) << "row " << i << "\n"
                                                              << HexGrid(out.RowBytes(i, expected.size()), 3 * size_t(width));
    }
}

// 10 x 10 in cells of 4: columns and rows 0-3 (mean 1.5), 4-7 (5.5) and 8-9 (8.5), the last cut
// to 2. Red 10 mx + my: 16.5 -> 16, 56.5 -> 56, 86.5 -> 86 in the first row of cells, and so on.
TEST_F(MosaicTest, WholeImageInCellsOfFour)
{
    const TestDib dib = Grid24(10, 10);
    ResultDib out(MosaicFilter(dib.dib(), 4, nullptr, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 10, 10, 24);
    const std::vector<int> cellOf{0, 0, 0, 0, 1, 1, 1, 1, 2, 2};
    const uint8_t blue[3][3] = {{1, 5, 8}, {1, 5, 8}, {1, 5, 8}};
    const uint8_t green[3][3] = {{1, 1, 1}, {5, 5, 5}, {8, 8, 8}};
    const uint8_t red[3][3] = {{16, 56, 86}, {20, 60, 90}, {23, 63, 93}};
    ExpectCells(out, 10, 10, cellOf, cellOf, blue, green, red);
}

// 12 x 12 in cells of 4 over (3, 3, 10, 10): the output's pixel for image (3, 3) holds the mean
// of the whole cell (0..3, 0..3), which reaches back past the rectangle; the last cells are cut at
// the rectangle to columns and rows 8..10 (mean 9: red 10 x 9 + 9 = 99, not the 104 of 8..11).
TEST_F(MosaicTest, CellsReachBackToTheGridAndAreCutAtTheRectangle)
{
    const TestDib dib = Grid24(12, 12);
    const RECT rect{3, 3, 10, 10};
    ResultDib out(MosaicFilter(dib.dib(), 4, &rect, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 8, 8, 24);
    const std::vector<int> cellOf{0, 1, 1, 1, 1, 2, 2, 2};   // image 3, 4..7, 8..10
    const uint8_t blue[3][3] = {{1, 5, 9}, {1, 5, 9}, {1, 5, 9}};
    const uint8_t green[3][3] = {{1, 1, 1}, {5, 5, 5}, {9, 9, 9}};
    const uint8_t red[3][3] = {{16, 56, 91}, {20, 60, 95}, {24, 64, 99}};
    ExpectCells(out, 8, 8, cellOf, cellOf, blue, green, red);
}

// A cell larger than the image is the whole image from the grid line at 0: one mean. The table
// of cell rows holds the image's rows, not 2^31 - 1 entries. Means of the 24-bit case above:
// 346 / 6 = 57, 236 / 6 = 39, 127 / 6 = 21.
TEST_F(MosaicTest, CellLargerThanTheImage)
{
    TestDib dib(24, 3, 2);
    dib.SetRow(0, {10, 20, 30, 11, 21, 31, 200, 100, 0});
    dib.SetRow(1, {12, 22, 32, 13, 23, 33, 100, 50, 1});
    const RECT rect{1, 1, 2, 1};
    for (const RECT* r : {static_cast<const RECT*>(nullptr), &rect}) {
        ResultDib out(MosaicFilter(dib.dib(), INT32_MAX, r, nullptr));
        ASSERT_TRUE(out) << GetWXErrorCode();
        const int width = r ? 2 : 3, height = r ? 1 : 2;
        ExpectBareHeader(out, width, height, 24);
        for (int i = 0; i < height; ++i) {
            std::vector<uint8_t> expected;
            for (int j = 0; j < width; ++j) expected.insert(expected.end(), {57, 39, 21});
            EXPECT_EQ(out.RowBytes(i, expected.size()), expected) << "row " << i;
        }
    }
}

using effecttest::g_calls;
using effecttest::g_seen;
using effecttest::g_stopAt;
using effecttest::Record;

// Cell 1 is the rectangle copied at 24 bits (an 8-bit source's colours), without a call.
TEST_F(MosaicTest, CellOneCopiesTheRectangle)
{
    TestDib dib(8, 3, 2);
    dib.SetColour(1, 1, 2, 3);
    dib.SetColour(2, 4, 5, 6);
    dib.SetRow(0, {0, 1, 2});
    dib.SetRow(1, {2, 1, 0});
    const RECT rect{1, 0, 2, 1};
    g_seen.clear();
    g_calls = 0, g_stopAt = 0;
    ResultDib out(MosaicFilter(dib.dib(), 1, &rect, Record));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 2, 2, 24);
    EXPECT_EQ(out.RowBytes(0, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(out.RowBytes(1, 6), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0}));
    EXPECT_TRUE(g_seen.empty());
}

// Cell 8 over a copy of 20 rows (the rectangle's rows 3..19 reach back to row 0): once per row of
// cells, (1, 20), (9, 20), (17, 20). A 0 on the first call cancels with -5, the copy freed.
TEST_F(MosaicTest, ProgressOncePerRowOfCellsAndCancel)
{
    const TestDib dib = Grid24(5, 20);
    const RECT rect{0, 3, 4, 19};
    g_seen.clear();
    g_calls = 0, g_stopAt = 0;
    ResultDib out(MosaicFilter(dib.dib(), 8, &rect, Record));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 5, 17, 24);
    EXPECT_EQ(g_seen, (std::vector<std::pair<int, int>>{{1, 20}, {9, 20}, {17, 20}}));

    g_seen.clear();
    g_calls = 0, g_stopAt = 1;
    EXPECT_EQ(MosaicFilter(dib.dib(), 8, &rect, Record), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(MosaicTest, Refusals)
{
    effecttest::ExpectRefusals([](const void* d, const RECT* r, ProgressCallback p) { return MosaicFilter(d, 2, r, p); });
    const TestDib dib = Grid24(4, 4);
    for (int cell : {0, -3, INT32_MIN}) {
        SetStaleCode();
        EXPECT_EQ(MosaicFilter(dib.dib(), cell, nullptr, nullptr), nullptr) << "cell " << cell;
        EXPECT_EQ(GetWXErrorCode(), -4) << "cell " << cell;
    }
}

// Every allocation of the call (the working copy, the table of cell rows, the crop) failing in
// turn gives 0 and -1, nothing left behind; for a 1-bit source and for a 32-bit one.
TEST_F(MosaicTest, FailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    TestDib one(1, 9, 7);
    one.SetColour(1, 255, 255, 255);
    TestDib deep(32, 9, 7);
    const RECT rect{2, 3, 8, 6};   // not on the grid of 3: the result is cropped from the copy
    for (TestDib* dib : {&one, &deep}) {
        int n = 1;
        for (;; ++n) {
            softgdi::FailNthAlloc(n);
            if (HGLOBAL h = MosaicFilter(dib->dib(), 3, &rect, nullptr)) {
                GlobalFree(h);
                break;
            }
            ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
        }
        softgdi::FailNthAlloc(0);
        EXPECT_EQ(n, 4) << "three allocations fail in turn";
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
