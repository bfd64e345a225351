// four_tap_test.cpp: the four-tap workers (StretchDibBicubic, StretchDibSmooth and the grey
// entries), called directly as the library's own callers do, and their kernels and records.
//
// Most cases keep one axis trivial so the other can be worked by hand: two identical source
// rows on a two-row output sit at phase 0 of the sharp table (0, 1024, 0, 0), so every column
// sum is 1024 * sample and a pixel is floor((sum of column tap * sample) / 1024).
#include "wendax_test.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dib/dib_info.h"
#include "frame/last_error.h"
#include "resample/four_tap_kernels.h"
#include "resample/stretch.h"
#include "resample/weight_tables.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Worker = HGLOBAL (*)(const void*, const RECT&, const RECT&, ProgressCallback);

class FourTapTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        wx::frame::ResetCode();
    }
};

int Code() { return GetWXErrorCode(); }

// One pixel row from its channel rows: pixel x is channels[0][x], channels[1][x], ... stored as
// bytes (bytesPerSample 1) or little-endian 16-bit words (2).
Bytes Interleave(const std::vector<std::vector<int>>& channels, int bytesPerSample)
{
    Bytes row;
    for (size_t x = 0; x < channels[0].size(); ++x)
        for (const std::vector<int>& channel : channels) {
            const auto value = uint32_t(channel[x]);
            row.push_back(uint8_t(value & 0xFF));
            if (bytesPerSample == 2) row.push_back(uint8_t((value >> 8) & 0xFF));
        }
    return row;
}

void PutRow(TestDib& dib, int y, const Bytes& bytes) { std::memcpy(dib.row(y), bytes.data(), bytes.size()); }

#define EXPECT_ROW(dib, y, expected)                                                                \
    EXPECT_EQ((dib).RowBytes(y, (expected).size()), expected)                                       \
        << "row " << (y) << "\nHave:\n"                                                             \
        << HexGrid((dib).RowBytes(y, (expected).size()), (expected).size()) << "Expected:\n"        \
        << HexGrid(expected, (expected).size())

// Every source byte different from its neighbours.
void FillPattern(TestDib& dib, int height, uint32_t seed)
{
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < dib.stride(); ++k) {
            seed = seed * 1103515245u + 12345u;
            dib.row(y)[k] = uint8_t(seed >> 23);
        }
}

// ---- identity and smoothing ----------------------------------------------------------------

// A 3 x 2 source of each form; at its own size every step is 16384 and every phase 0, so the
// sharp table gives back the decoded samples.
struct IdentityCase {
    const char* name;
    int bitCount;
    void (*fill)(TestDib&);
    int outBits;
    Bytes rows[2];
};

const IdentityCase kIdentity[] = {
    {"1 bit, colour table", 1,
     [](TestDib& d) {
         d.SetColour(0, 10, 20, 30), d.SetColour(1, 40, 50, 60);
         d.SetRow(0, {0xA0}), d.SetRow(1, {0x60});   // 1 0 1, then 0 1 1
     },
     24,
     {{40, 50, 60, 10, 20, 30, 40, 50, 60}, {10, 20, 30, 40, 50, 60, 40, 50, 60}}},
    {"1 bit, grey table", 1,
     [](TestDib& d) {
         d.SetColour(0, 0, 0, 0), d.SetColour(1, 200, 200, 200);
         d.SetRow(0, {0xA0}), d.SetRow(1, {0x60});
     },
     24,
     {{200, 200, 200, 0, 0, 0, 200, 200, 200}, {0, 0, 0, 200, 200, 200, 200, 200, 200}}},
    {"4 bits", 4,
     [](TestDib& d) {
         for (int i = 0; i < 16; ++i) d.SetColour(i, uint8_t(i), uint8_t(16 * i), uint8_t(255 - i));
         d.SetRow(0, {0x12, 0x30}), d.SetRow(1, {0xF0, 0x70});   // 1 2 3, then 15 0 7
     },
     24,
     {{1, 16, 254, 2, 32, 253, 3, 48, 252}, {15, 240, 240, 0, 0, 255, 7, 112, 248}}},
    {"8 bits, 4 entries: index 5 reads black", 8,
     [](TestDib& d) {
         d.SetColour(0, 1, 2, 3), d.SetColour(1, 4, 5, 6), d.SetColour(2, 7, 8, 9), d.SetColour(3, 10, 11, 12);
         d.SetRow(0, {0, 3, 5}), d.SetRow(1, {2, 1, 0});
     },
     24,
     {{1, 2, 3, 10, 11, 12, 0, 0, 0}, {7, 8, 9, 4, 5, 6, 1, 2, 3}}},
    {"16 bits: each field c becomes c * 255 / 31", 16,
     [](TestDib& d) {
         d.SetRowWords(0, {0x7FFF, 0x0001, 0x0200});   // 31 31 31; blue 1; green 16
         d.SetRowWords(1, {0x7C00, 0x0000, 0x4210});   // red 31; 0; 16 16 16
     },
     24,
     {{255, 255, 255, 8, 0, 0, 0, 131, 0}, {0, 0, 255, 0, 0, 0, 131, 131, 131}}},
    {"24 bits", 24,
     [](TestDib& d) {
         d.SetRow(0, {1, 2, 3, 4, 5, 6, 7, 8, 9}), d.SetRow(1, {250, 251, 252, 0, 128, 255, 17, 34, 51});
     },
     24,
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {250, 251, 252, 0, 128, 255, 17, 34, 51}}},
    {"32 bits, alpha kept", 32,
     [](TestDib& d) {
         d.SetRow(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), d.SetRow(1, {255, 0, 255, 0, 9, 99, 199, 255, 0, 0, 0, 77});
     },
     32,
     {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {255, 0, 255, 0, 9, 99, 199, 255, 0, 0, 0, 77}}},
    {"48 bits: words above 16383 and below 0 survive", 48,
     [](TestDib& d) {
         d.SetRowWords(0, {0, 16383, 20000, -5, 32767, -32768, 1, 2, 3});
         d.SetRowWords(1, {100, 200, 300, 400, 500, 600, 700, 800, 900});
     },
     48,
     {Interleave({{0, -5, 1}, {16383, 32767, 2}, {20000, -32768, 3}}, 2),
      Interleave({{100, 400, 700}, {200, 500, 800}, {300, 600, 900}}, 2)}},
    {"64 bits: colour words survive, alpha held to 0..16383", 64,
     [](TestDib& d) {
         d.SetRowWords(0, {20000, -5, 16383, 16383, 1, 2, 3, 20000, 4, 5, 6, -5});
         d.SetRowWords(1, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
     },
     64,
     {Interleave({{20000, 1, 4}, {-5, 2, 5}, {16383, 3, 6}, {16383, 16383, 0}}, 2),
      Interleave({{7, 11, 15}, {8, 12, 16}, {9, 13, 17}, {10, 14, 18}}, 2)}},
};

TEST_F(FourTapTest, SharpTableAtTheSourceSizeReproducesEveryForm)
{
    for (const IdentityCase& c : kIdentity) {
        SCOPED_TRACE(c.name);
        TestDib src(c.bitCount, 3, 2, c.bitCount == 8 ? 4 : -1);
        c.fill(src);
        HGLOBAL handle = wx::StretchDibBicubic(src.dib(), WholeRect(3, 2), WholeRect(3, 2), nullptr);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(GlobalFlags(handle), 0u) << "the block comes back unlocked";
        ResultDib out(handle);
        ExpectBareHeader(out, 3, 2, c.outBits);
        EXPECT_ROW(out, 0, c.rows[0]);
        EXPECT_ROW(out, 1, c.rows[1]);
    }
    EXPECT_EQ(Code(), 0) << "success sets no code";
}

TEST_F(FourTapTest, ColourTableIsReadBehindALargerHeader)
{
    TestDib src(8, 3, 2, 4, 108);
    src.SetColour(0, 1, 2, 3), src.SetColour(1, 4, 5, 6), src.SetColour(2, 7, 8, 9), src.SetColour(3, 10, 11, 12);
    src.SetRow(0, {3, 2, 1}), src.SetRow(1, {0, 0, 3});
    ResultDib out(wx::StretchDibBicubic(src.dib(), WholeRect(3, 2), WholeRect(3, 2), nullptr));
    ASSERT_TRUE(out);
    EXPECT_ROW(out, 0, (Bytes{10, 11, 12, 7, 8, 9, 4, 5, 6}));
    EXPECT_ROW(out, 1, (Bytes{1, 2, 3, 1, 2, 3, 10, 11, 12}));
}

// 3 x 3: blue 255 at (0, 0) only, green 255 at (1, 1) only, red 100 everywhere.
TestDib SmoothingSource(int bitCount)
{
    TestDib src(bitCount, 3, 3);
    const int bytes = bitCount == 48 ? 2 : 1;
    PutRow(src, 0, Interleave({{255, 0, 0}, {0, 0, 0}, {100, 100, 100}}, bytes));
    PutRow(src, 1, Interleave({{0, 0, 0}, {0, 255, 0}, {100, 100, 100}}, bytes));
    PutRow(src, 2, Interleave({{0, 0, 0}, {0, 0, 0}, {100, 100, 100}}, bytes));
    return src;
}

TEST_F(FourTapTest, SmoothingTableAtTheSourceSizeSoftensByThe3x3Sum)
{
    // Phase 0 of the smoothing table weighs the neighbours -1, 0, +1 by 210, 604, 210 in each
    // axis; the missing left and top neighbours of column and row 0 repeat them, the right and
    // bottom ones repeat column and row 2, and the sum is shifted right by 20.
    // Blue, 255 at (0, 0): at (0, 0) the pixel counts as itself and its left/top neighbour,
    //   (210 + 604)^2 * 255 = 168961980 >> 20 = 161; at (1, 0) and (0, 1) 210 * 814 * 255 =
    //   43589700 >> 20 = 41; at (1, 1) 210 * 210 * 255 = 11245500 >> 20 = 10; elsewhere 0.
    // Green, 255 at (1, 1): the centre 604 * 604 * 255 = 93028080 >> 20 = 88, the edges
    //   604 * 210 * 255 = 32344200 >> 20 = 30, the corners 10.
    // Red, 100 everywhere: 1024 * 1024 * 100 >> 20 = 100.
    const Bytes expected[3] = {
        Interleave({{161, 41, 0}, {10, 30, 10}, {100, 100, 100}}, 1),
        Interleave({{41, 10, 0}, {30, 88, 30}, {100, 100, 100}}, 1),
        Interleave({{0, 0, 0}, {10, 30, 10}, {100, 100, 100}}, 1),
    };
    for (int bitCount : {24, 48}) {
        SCOPED_TRACE(bitCount);
        TestDib src = SmoothingSource(bitCount);
        ResultDib out(wx::StretchDibSmooth(src.dib(), WholeRect(3, 3), WholeRect(3, 3), nullptr));
        ASSERT_TRUE(out);
        for (int y = 0; y < 3; ++y) {
            if (bitCount == 24) {
                EXPECT_ROW(out, y, expected[y]);
            } else {
                std::vector<int> words(expected[y].begin(), expected[y].end());
                EXPECT_EQ(out.RowWords(y, 9), words) << "row " << y;
            }
        }
    }
    // The grey entry filters the index values the same way: the blue plane as grey levels.
    TestDib grey(8, 3, 3);
    grey.SetRow(0, {255, 0, 0}), grey.SetRow(1, {0, 0, 0}), grey.SetRow(2, {0, 0, 0});
    ResultDib out(wx::StretchGrayscaleSmooth(grey.dib(), WholeRect(3, 3), WholeRect(3, 3), nullptr));
    ASSERT_TRUE(out);
    EXPECT_ROW(out, 0, (Bytes{161, 41, 0}));
    EXPECT_ROW(out, 1, (Bytes{41, 10, 0}));
    EXPECT_ROW(out, 2, (Bytes{0, 0, 0}));
}

TEST_F(FourTapTest, OneByOneOutputFiltersAroundTheFirstPixel)
{
    // Plain steps (3 << 14) / 1: the one pixel sits at position 0, phase 0, and its missing left
    // and top neighbours are pixel (0, 0) itself. Smoothing: blue 814 * 814 * 255 >> 20 = 161,
    // green (centre pixel, 210 per axis) 10, red 100. Sharp: pixel (0, 0) exactly.
    TestDib src = SmoothingSource(24);
    ResultDib smooth(wx::StretchDibSmooth(src.dib(), WholeRect(1, 1), WholeRect(1, 1), nullptr));
    ResultDib sharp(wx::StretchDibBicubic(src.dib(), WholeRect(1, 1), WholeRect(1, 1), nullptr));
    ASSERT_TRUE(smooth);
    ASSERT_TRUE(sharp);
    ExpectBareHeader(smooth, 1, 1, 24);
    EXPECT_ROW(smooth, 0, (Bytes{161, 10, 100}));
    EXPECT_ROW(sharp, 0, (Bytes{255, 0, 100}));
}

TEST_F(FourTapTest, OneWideOrOneHighOutputUsesThePlainStepsInBothAxes)
{
    // 4 x 4, pixel (x, y) = (x, y, 0x50). A 1 x 2 output: steps (4 << 14) / 1 and
    // (4 << 14) / 2 = 32768, so rows 0 and 2 at phase 0 (corner-aligned would give row 3).
    // A 2 x 1 output likewise samples columns 0 and 2.
    TestDib src(24, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = src.row(y) + 3 * x;
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 0x50;
        }
    ResultDib tall(wx::StretchDibBicubic(src.dib(), WholeRect(1, 2), WholeRect(1, 2), nullptr));
    ResultDib wide(wx::StretchDibBicubic(src.dib(), WholeRect(2, 1), WholeRect(2, 1), nullptr));
    ASSERT_TRUE(tall);
    ASSERT_TRUE(wide);
    EXPECT_ROW(tall, 0, (Bytes{0, 0, 0x50}));
    EXPECT_ROW(tall, 1, (Bytes{0, 2, 0x50}));
    EXPECT_ROW(wide, 0, (Bytes{0, 0, 0x50, 2, 0, 0x50}));
}

// ---- edges and clamps ------------------------------------------------------------------------

TEST_F(FourTapTest, EdgeNeighboursRepeatTheFirstAndLastColumnAndRow)
{
    // Samples 200, 40, 10 onto 5 pixels: step ((3 << 14) - 16384) / 4 = 8192, so positions
    // 0, 0.5, 1, 1.5, 2: phases 0, 64, 0, 64, 0. Phase 64 is (-124, 636, 636, -124).
    // At 0.5 the columns are -1 -> 0, 0, 1, 2: -124*200 + 636*200 + 636*40 - 124*10 = 126600,
    //   / 1024 = 123 (a zero left neighbour would give 147).
    // At 1.5 they are 0, 1, 2, 3 -> 2: -124*200 + 636*40 + 636*10 - 124*10 = 5760, / 1024 = 5.
    const Bytes along{200, 123, 40, 5, 10};

    // Across the columns: two identical rows of 3, to 5 x 2.
    TestDib greyRow(8, 3, 2);
    greyRow.SetRow(0, {200, 40, 10}), greyRow.SetRow(1, {200, 40, 10});
    // Down the rows: 2 x 3, to 2 x 5.
    TestDib greyColumn(8, 2, 3);
    greyColumn.SetRow(0, {200, 200}), greyColumn.SetRow(1, {40, 40}), greyColumn.SetRow(2, {10, 10});
    {
        ResultDib out(wx::StretchGrayscaleBicubic(greyRow.dib(), WholeRect(5, 2), WholeRect(5, 2), nullptr));
        ASSERT_TRUE(out);
        EXPECT_ROW(out, 0, along);
        EXPECT_ROW(out, 1, along);
    }
    {
        ResultDib out(wx::StretchGrayscaleBicubic(greyColumn.dib(), WholeRect(2, 5), WholeRect(2, 5), nullptr));
        ASSERT_TRUE(out);
        for (int y = 0; y < 5; ++y) EXPECT_ROW(out, y, (Bytes{along[size_t(y)], along[size_t(y)]}));
    }
    // The same through the colour-table kernel (8 bits, entry i = (i, i, i)), 24-bit output.
    for (TestDib* src : {&greyRow, &greyColumn})
        for (int i = 0; i < 256; ++i) src->SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    {
        ResultDib out(wx::StretchDibBicubic(greyRow.dib(), WholeRect(5, 2), WholeRect(5, 2), nullptr));
        ASSERT_TRUE(out);
        const Bytes expected = Interleave({{200, 123, 40, 5, 10}, {200, 123, 40, 5, 10}, {200, 123, 40, 5, 10}}, 1);
        EXPECT_ROW(out, 0, expected);
        EXPECT_ROW(out, 1, expected);
    }
    {
        ResultDib out(wx::StretchDibBicubic(greyColumn.dib(), WholeRect(2, 5), WholeRect(2, 5), nullptr));
        ASSERT_TRUE(out);
        for (int y = 0; y < 5; ++y) {
            const uint8_t v = along[size_t(y)];
            EXPECT_ROW(out, y, (Bytes{v, v, v, v, v, v}));
        }
    }
}

// A 4 x 2 source (two identical rows) onto 7 x 2: step ((4 << 14) - 16384) / 6 = 8192, so the
// positions are 0, 0.5, 1, ..., 3 with phases 0 and 64 alternating. For samples s0..s3:
//   at 0.5 (columns 0, 0, 1, 2): (512 s0 + 636 s1 - 124 s2) / 1024
//   at 1.5 (columns 0, 1, 2, 3): (-124 s0 + 636 s1 + 636 s2 - 124 s3) / 1024
//   at 2.5 (columns 1, 2, 3, 3): (-124 s1 + 636 s2 + 512 s3) / 1024, floored.
// [255, 0, 0, 255]:  255, 127, 0, -62 -> 0, 0, 127, 255
// [0, 255, 255, 0]:  0, 127, 255, 316 -> 255, 255, 127, 0
// [0, 16383, 16383, 0]:  0, 8191, 16383, 20350, 16383, 8191, 0
// [16383, 0, 0, 16383]:  16383, 8191, 0, -3968, 0, 8191, 16383
// [0, 30000, 30000, 0]:  0, 15000, 30000, 37265 -> 32767, 30000, 15000, 0
// [30000, -30000, -30000, 30000]:  30000, 0, -30000, -44531 -> -32768, -30000, 0, 30000
struct ClampCase {
    const char* name;
    int bitCount;
    Worker worker;
    std::vector<std::vector<int>> channels;   // source channel rows
    std::vector<std::vector<int>> expected;   // output channel rows
};

const std::vector<int> kDip{255, 0, 0, 255}, kBump{0, 255, 255, 0}, kZero{0, 0, 0, 0};
const std::vector<int> kDipOut{255, 127, 0, 0, 0, 127, 255}, kBumpOut{0, 127, 255, 255, 255, 127, 0};
const std::vector<int> kBump14{0, 16383, 16383, 0}, kDip14{16383, 0, 0, 16383};
const std::vector<int> kBump14Out{0, 8191, 16383, 20350, 16383, 8191, 0};
const std::vector<int> kDip14Out{16383, 8191, 0, -3968, 0, 8191, 16383};
const std::vector<int> kHigh{0, 30000, 30000, 0}, kHighOut{0, 15000, 30000, 32767, 30000, 15000, 0};
const std::vector<int> kLow{30000, -30000, -30000, 30000}, kLowOut{30000, 0, -30000, -32768, -30000, 0, 30000};

const ClampCase kClamps[] = {
    {"24 bits: 0..255", 24, wx::StretchDibBicubic, {kDip, kBump, kZero}, {kDipOut, kBumpOut, {0, 0, 0, 0, 0, 0, 0}}},
    {"32 bits: alpha 0..255 like a colour", 32, wx::StretchDibBicubic, {kZero, kDip, kBump, kBump},
     {{0, 0, 0, 0, 0, 0, 0}, kDipOut, kBumpOut, kBumpOut}},
    {"grey levels: 0..255", 8, wx::StretchGrayscaleBicubic, {kDip}, {kDipOut}},
    {"48 bits: above 16383 and below 0 survive, -32768..32767", 48, wx::StretchDibBicubic, {kBump14, kDip14, kHigh},
     {kBump14Out, kDip14Out, kHighOut}},
    {"48 bits: down to -32768", 48, wx::StretchDibBicubic, {kLow, kBump14, kDip14}, {kLowOut, kBump14Out, kDip14Out}},
    {"64 bits: alpha held to 16383", 64, wx::StretchDibBicubic, {kLow, kHigh, kDip14, kBump14},
     {kLowOut, kHighOut, kDip14Out, {0, 8191, 16383, 16383, 16383, 8191, 0}}},
    {"64 bits: alpha held to 0", 64, wx::StretchDibBicubic, {kBump14, kDip14, kHigh, kDip14},
     {kBump14Out, kDip14Out, kHighOut, {16383, 8191, 0, 0, 0, 8191, 16383}}},
};

TEST_F(FourTapTest, SharpOvershootIsClampedToEachFormsRange)
{
    for (const ClampCase& c : kClamps) {
        SCOPED_TRACE(c.name);
        const int bytes = c.bitCount >= 48 ? 2 : 1;
        TestDib src(c.bitCount, 4, 2);
        PutRow(src, 0, Interleave(c.channels, bytes));
        PutRow(src, 1, Interleave(c.channels, bytes));
        ResultDib out(c.worker(src.dib(), WholeRect(7, 2), WholeRect(7, 2), nullptr));
        ASSERT_TRUE(out);
        const Bytes expected = Interleave(c.expected, bytes);
        EXPECT_ROW(out, 0, expected);
        EXPECT_ROW(out, 1, expected);
    }
}

// ---- 1-bit dispatch -------------------------------------------------------------------------

TEST_F(FourTapTest, OneBitGreyTableGivesGreyOutputAndAColourTableIsFilteredPerChannel)
{
    // Indices 1 0 0 1 (byte 0x90) onto 7 x 2, as in the clamp cases.
    // Grey entries (0, 0, 0), (200, 200, 200): 200, 100, 0, -49 -> 0, 0, 100, 200 in all three.
    // Entries (0, 0, 0), (200, 100, 0): blue as above; green from 100: 100, 50, 0, -25 -> 0, 0,
    // 50, 100; red 0.
    TestDib src(1, 4, 2);
    src.SetRow(0, {0x90}), src.SetRow(1, {0x90});
    src.SetColour(0, 0, 0, 0), src.SetColour(1, 200, 200, 200);
    {
        ResultDib out(wx::StretchDibBicubic(src.dib(), WholeRect(7, 2), WholeRect(7, 2), nullptr));
        ASSERT_TRUE(out);
        const std::vector<int> grey{200, 100, 0, 0, 0, 100, 200};
        EXPECT_ROW(out, 0, Interleave({grey, grey, grey}, 1));
    }
    src.SetColour(1, 200, 100, 0);
    {
        ResultDib out(wx::StretchDibBicubic(src.dib(), WholeRect(7, 2), WholeRect(7, 2), nullptr));
        ASSERT_TRUE(out);
        EXPECT_ROW(out, 0,
                   Interleave({{200, 100, 0, 0, 0, 100, 200}, {100, 50, 0, 0, 0, 50, 100}, {0, 0, 0, 0, 0, 0, 0}}, 1));
    }
}

TEST_F(FourTapTest, SubByteDispatcherRefusesOtherBitCounts)
{
    TestDib src(8, 2, 2);
    TestDib dst(24, 2, 2);
    wx::DibInfo in, out;
    wx::GetDibInfo(src.dib(), &in);
    wx::GetDibInfo(dst.dib(), &out);
    EXPECT_FALSE(wx::FourTapStretchSubByte(in, wx::CubicWeightTable, WholeRect(2, 2), WholeRect(2, 2), out, nullptr));
    EXPECT_EQ(Code(), -7);
}

// ---- parts ------------------------------------------------------------------------------------

TEST_F(FourTapTest, PartOfALargerDestEqualsThosePixelsOfTheWhole)
{
    const struct {
        int bitCount, width, height;
        RECT dest, part;
    } cases[] = {
        {24, 7, 5, {0, 0, 12, 8}, {3, 2, 8, 6}},          // enlarged
        {24, 7, 5, {0, 0, 12, 8}, {10, 6, 20, 20}},       // part running past dest: cut to (10, 6, 12, 8)
        {8, 9, 8, {0, 0, 3, 2}, {1, 1, 2, 2}},            // reduced, colour table
        {64, 7, 5, {-5, 4, 7, 12}, {-3, 5, 2, 9}},        // dest with its own origin
        {32, 11, 3, {0, 0, 30, 7}, {29, 0, 30, 7}},       // right edge
    };
    for (Worker worker : {wx::StretchDibBicubic, wx::StretchDibSmooth})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.bitCount << " bits, part left " << c.part.left);
            TestDib src(c.bitCount, c.width, c.height);
            FillPattern(src, c.height, uint32_t(c.bitCount * 7 + c.width));
            ResultDib whole(worker(src.dib(), c.dest, c.dest, nullptr));
            ResultDib part(worker(src.dib(), c.dest, c.part, nullptr));
            ASSERT_TRUE(whole);
            ASSERT_TRUE(part);
            const RECT cut{std::max(c.dest.left, c.part.left), std::max(c.dest.top, c.part.top),
                           std::min(c.dest.right, c.part.right), std::min(c.dest.bottom, c.part.bottom)};
            const int outBits = std::max(24, c.bitCount), bytes = outBits / 8;
            const int width = cut.right - cut.left + 1, height = cut.bottom - cut.top + 1;
            ExpectBareHeader(part, width, height, outBits);
            for (int y = 0; y < height; ++y) {
                const uint8_t* from = whole.row(cut.top - c.dest.top + y) + (cut.left - c.dest.left) * bytes;
                EXPECT_ROW(part, y, Bytes(from, from + width * bytes));
            }
        }
}

// ---- progress and cancel ----------------------------------------------------------------------

std::vector<std::pair<int, int>> gCalls;
int gStopAt = 0;   // the call (1, 2, ...) that returns 0; 0 never stops

BOOL WXAPI Record(int done, int total)
{
    gCalls.emplace_back(done, total);
    return int(gCalls.size()) == gStopAt ? FALSE : TRUE;
}

const struct {
    const char* name;
    int bitCount;
    Worker worker;
} kProgressForms[] = {
    {"24 bits", 24, wx::StretchDibBicubic},
    {"64 bits", 64, wx::StretchDibSmooth},
    {"1 bit", 1, wx::StretchDibBicubic},
    {"grey levels", 8, wx::StretchGrayscaleSmooth},
};

TEST_F(FourTapTest, ProgressIsReportedAfterEveryRow)
{
    for (const auto& form : kProgressForms) {
        SCOPED_TRACE(form.name);
        TestDib src(form.bitCount, 5, 4);
        gCalls.clear(), gStopAt = 0;
        ResultDib out(form.worker(src.dib(), WholeRect(8, 6), RECT{0, 2, 7, 4}, Record));
        ASSERT_TRUE(out);
        EXPECT_EQ(gCalls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    }
}

TEST_F(FourTapTest, CancelAfterTheFirstOrTheLastRowFreesEverything)
{
    for (const auto& form : kProgressForms)
        for (int stopAt : {1, 3}) {
            SCOPED_TRACE(testing::Message() << form.name << ", stop at call " << stopAt);
            TestDib src(form.bitCount, 5, 4);
            gCalls.clear(), gStopAt = stopAt;
            wx::frame::ResetCode();
            EXPECT_EQ(form.worker(src.dib(), WholeRect(8, 6), RECT{0, 2, 7, 4}, Record), nullptr);
            EXPECT_EQ(Code(), -5);
            EXPECT_EQ(int(gCalls.size()), stopAt) << "no row after the cancel";
        }
    gStopAt = 0;   // the fixture checks that no block was left behind
}

// ---- allocation failures ----------------------------------------------------------------------

TEST_F(FourTapTest, EveryAllocationFailureGivesMinusOneAndLeavesNothing)
{
#if WX_HAVE_SOFTGDI
    const struct {
        int bitCount;
        Worker worker;
    } forms[] = {{24, wx::StretchDibBicubic}, {32, wx::StretchDibSmooth}, {8, wx::StretchDibBicubic},
                 {4, wx::StretchDibSmooth},   {64, wx::StretchDibBicubic}, {8, wx::StretchGrayscaleBicubic}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.bitCount);
        TestDib src(form.bitCount, 6, 5);
        FillPattern(src, 5, 3);
        int failures = 0;
        for (int n = 1;; ++n) {
            wx::frame::ResetCode();
            softgdi::FailNthAlloc(n);
            HGLOBAL handle = form.worker(src.dib(), WholeRect(9, 4), RECT{1, 1, 7, 3}, nullptr);
            softgdi::FailNthAlloc(0);
            if (handle != nullptr) {
                GlobalFree(handle);
                break;
            }
            ASSERT_EQ(Code(), -1) << "allocation " << n;
            ++failures;
            ASSERT_LT(n, 20) << "never succeeded";
        }
        EXPECT_GE(failures, 2) << "the new DIB and the column records";
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// ---- refusals -------------------------------------------------------------------------------------

TEST_F(FourTapTest, RefusalsComeInTheirOrder)
{
    GuardPage guard;
    TestDib dib24(24, 3, 2), dib8(8, 3, 2), dib4(4, 3, 2), dib2(2, 3, 2), topDown(24, 3, -2);
    TestDib shortHeader(24, 3, 2), rle8(8, 3, 2), rle24(24, 3, 2);
    shortHeader.header()->biSize = 39;
    rle8.header()->biCompression = 1;    // run-length encoded
    rle24.header()->biCompression = 1;
    const RECT ok = WholeRect(4, 4), inverted{3, 0, 0, 3}, upsideDown{0, 3, 3, 0}, outside{10, 10, 12, 12};
    const struct {
        const char* name;
        Worker worker;
        const void* dib;
        RECT dest, part;
        int code;
    } cases[] = {
        {"null DIB", wx::StretchDibBicubic, nullptr, ok, ok, -4},
        {"20 readable bytes", wx::StretchDibBicubic, guard.Edge(20), ok, ok, -4},
        {"biSize 39", wx::StretchDibSmooth, shortHeader.dib(), ok, ok, -4},
        {"compressed, before the dest", wx::StretchDibBicubic, rle24.dib(), inverted, ok, -7},
        {"top-down", wx::StretchDibBicubic, topDown.dib(), ok, ok, -4},
        {"dest left > right", wx::StretchDibBicubic, dib24.dib(), inverted, ok, -4},
        {"dest top > bottom", wx::StretchDibSmooth, dib24.dib(), upsideDown, ok, -4},
        {"part outside dest", wx::StretchDibBicubic, dib24.dib(), ok, outside, -4},
        {"bit count 2", wx::StretchDibBicubic, dib2.dib(), ok, ok, -4},
        {"grey: null DIB", wx::StretchGrayscaleBicubic, nullptr, ok, ok, -4},
        {"grey: 20 readable bytes", wx::StretchGrayscaleSmooth, guard.Edge(20), ok, ok, -4},
        {"grey: 24 bits", wx::StretchGrayscaleBicubic, dib24.dib(), ok, ok, -7},
        {"grey: 24 bits, before the dest", wx::StretchGrayscaleBicubic, dib24.dib(), inverted, ok, -7},
        {"grey: 4 bits", wx::StretchGrayscaleSmooth, dib4.dib(), ok, ok, -7},
        {"grey: compressed", wx::StretchGrayscaleBicubic, rle8.dib(), ok, ok, -7},
        {"grey: dest left > right", wx::StretchGrayscaleBicubic, dib8.dib(), inverted, ok, -4},
        {"grey: part outside dest", wx::StretchGrayscaleSmooth, dib8.dib(), ok, outside, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wx::frame::ResetCode();
        EXPECT_EQ(c.worker(c.dib, c.dest, c.part, nullptr), nullptr);
        EXPECT_EQ(Code(), c.code);
    }
#if WX_HAVE_SOFTGDI
    // The new DIB is made before the kernel is chosen: with its allocation failing, an
    // unsupported bit count reports -1.
    wx::frame::ResetCode();
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(wx::StretchDibBicubic(dib2.dib(), ok, ok, nullptr), nullptr);
    EXPECT_EQ(Code(), -1);
#endif
}

TEST_F(FourTapTest, SuccessLeavesTheCodeAsItWas)
{
    TestDib src(24, 3, 2);
    wx::frame::SetCode(wx::Err::FileIo);
    ResultDib out(wx::StretchDibSmooth(src.dib(), WholeRect(5, 5), WholeRect(5, 5), nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(Code(), -11);
}

TEST_F(FourTapTest, DestSpanningTheWholeCoordinateRangeDoesNotWrap)
{
    // A dest 2^32 pixels wide and high: its extent does not fit 32 bits. The steps are
    // ((3 << 14) - 16384) / (2^32 - 1) = 0, so every pixel of the part sits on pixel (0, 0) at
    // phase 0, which the sharp table reproduces.
    TestDib src(24, 3, 2);
    src.SetRow(0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const RECT everything{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    ResultDib out(wx::StretchDibBicubic(src.dib(), everything, RECT{0, 0, 1, 1}, nullptr));
    ASSERT_TRUE(out);
    EXPECT_ROW(out, 0, (Bytes{1, 2, 3, 1, 2, 3}));
    EXPECT_ROW(out, 1, (Bytes{1, 2, 3, 1, 2, 3}));
}

// ---- the grey entries ----------------------------------------------------------------------------

TEST_F(FourTapTest, GreyOutputFiltersIndexValuesAndCopiesTheTable)
{
    // Three entries whose colours have nothing to do with their index; reserved bytes set.
    TestDib src(8, 4, 2, 3);
    src.colourTable()[0] = RGBQUAD{9, 8, 7, 0xAA};
    src.colourTable()[1] = RGBQUAD{6, 5, 4, 0xBB};
    src.colourTable()[2] = RGBQUAD{3, 2, 1, 0xCC};
    src.SetRow(0, {255, 0, 0, 255}), src.SetRow(1, {255, 0, 0, 255});
    ResultDib out(wx::StretchGrayscaleBicubic(src.dib(), WholeRect(7, 2), WholeRect(7, 2), nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out.header()->biBitCount, 8);
    EXPECT_EQ(out.header()->biClrUsed, 0u) << "a full 256-entry table";
    EXPECT_ROW(out, 0, (Bytes{255, 127, 0, 0, 0, 127, 255}));
    const auto* table = reinterpret_cast<const uint8_t*>(out.header()) + 40;
    Bytes expected(1024, 0);
    const uint8_t entries[] = {9, 8, 7, 0, 6, 5, 4, 0, 3, 2, 1, 0};
    std::memcpy(expected.data(), entries, sizeof entries);
    EXPECT_EQ(Bytes(table, table + 1024), expected) << "blue, green, red of each entry; the rest 0";
}

// ---- records --------------------------------------------------------------------------------------

TEST_F(FourTapTest, ColumnRecordsHoldTheFourClampedOffsetsAndThePhase)
{
    // W = 3, first index 1, step 8192: positions 8192, 16384, 24576, 32768 -> x = 0, 1, 1, 2
    // with phases 64, 0, 64, 0. Offsets of columns x - 1 .. x + 2 kept in 0..2, times 3 bytes
    // at 24 bits, the columns themselves at 4 bits.
    const int expected[4][5] = {{0, 0, 1, 2, 64}, {0, 1, 2, 2, 0}, {0, 1, 2, 2, 64}, {1, 2, 2, 2, 0}};
    for (int bitCount : {24, 4}) {
        TestDib src(bitCount, 3, 2);
        wx::DibInfo info;
        wx::GetDibInfo(src.dib(), &info);
        const auto columns = wx::BuildFourTapColumnTable(info, 1, 8192, 4);
        ASSERT_NE(columns, nullptr);
        const int scale = bitCount == 24 ? 3 : 1;
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(columns[size_t(i)].offset[k], expected[i][k] * scale) << bitCount << " bits, record " << i;
            EXPECT_EQ(columns[size_t(i)].phase, expected[i][4]) << "record " << i;
        }
    }
}

// ---- wide and tall sources ------------------------------------------------------------------------

TEST_F(FourTapTest, SourcesWiderOrTallerThan131071PixelsKeepExactPositions)
{
    // 140000 pixels onto 3: step ((140000 << 14) - 16384) / 2 = 1146871808, so the middle pixel
    // sits at 69999.5 (phase 64) and the last at 2293743616, past 2^31, on pixel 139999.
    // 1500000 pixels likewise: step 1499999 * 8192, the middle at 749999.5, the last at 1499999
    // (so wide that the fast byte kernels hand over to the portable one).
    // Around the middle (pixels m - 1 .. m + 2 for m = 69999 or 749999):
    //   blue 100, 200, 50, 0: -12400 + 127200 + 31800 - 0 = 146600 / 1024 = 143
    //   green 0, 255, 255, 0: 316 (255 when clamped), red 255, 0, 0, 255: -62 (0 when clamped).
    const int ends[2][3] = {{1, 2, 3}, {7, 8, 9}};
    const int around[4][3] = {{100, 0, 255}, {200, 255, 0}, {50, 255, 0}, {0, 0, 255}};
    const struct {
        int bitCount;
        std::vector<int> middle;
    } forms[] = {{24, {143, 255, 0}}, {32, {143, 255, 0, 0}}, {48, {143, 316, -62}}};
    const struct {
        int length;
        bool wide;
    } shapes[] = {{140000, true}, {140000, false}, {1500000, true}};
    for (const auto& form : forms)
        for (const auto& shape : shapes) {
            const int kLong = shape.length;
            const bool wide = shape.wide;
            SCOPED_TRACE(testing::Message() << form.bitCount << " bits, " << kLong << (wide ? " wide" : " high"));
            const int channels = form.bitCount == 32 ? 4 : 3, bytes = form.bitCount == 48 ? 2 : 1;
            TestDib src(form.bitCount, wide ? kLong : 2, wide ? 2 : kLong);
            const auto put = [&](int along, const int* rgb) {
                for (int across = 0; across < 2; ++across) {
                    uint8_t* p = wide ? src.row(across) + size_t(along) * channels * bytes
                                      : src.row(along) + size_t(across) * channels * bytes;
                    for (int c = 0; c < 3; ++c) {
                        p[c * bytes] = uint8_t(rgb[c]);
                        if (bytes == 2) p[c * bytes + 1] = 0;
                    }
                }
            };
            put(0, ends[0]);
            put(kLong - 1, ends[1]);
            for (int k = 0; k < 4; ++k) put(kLong / 2 - 2 + k, around[k]);
            const RECT dest = wide ? WholeRect(3, 2) : WholeRect(2, 3);
            ResultDib out(wx::StretchDibBicubic(src.dib(), dest, dest, nullptr));
            ASSERT_TRUE(out);
            std::vector<std::vector<int>> pixels = {{1, 2, 3}, form.middle, {7, 8, 9}};
            if (channels == 4) pixels[0].push_back(0), pixels[2].push_back(0);
            for (int k = 0; k < 3; ++k) {
                const std::vector<int> value = pixels[size_t(k)];
                std::vector<std::vector<int>> planes;
                for (int c = 0; c < channels; ++c) planes.push_back({value[size_t(c)]});
                const Bytes pixel = Interleave(planes, bytes);
                for (int across = 0; across < 2; ++across) {
                    const uint8_t* at = wide ? out.row(across) + k * pixel.size() : out.row(k) + across * pixel.size();
                    EXPECT_EQ(Bytes(at, at + pixel.size()), pixel) << "pixel " << k << ", " << across;
                }
            }
        }
}

}  // namespace
