// gamma_test.cpp: GammaCorrect and GammaCorrectDirect: the gamma tables of 8-bit channels and of
// the 14-bit form, one or three gammas, in a new DIB and in place.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tone_fixtures.h"
#include "wendax_test.h"

namespace {

using GammaTest = WendaxTest;

// 8-bit entries: pow(i / 255, 1 / gamma) x 255 + 0.5, truncated. Gamma 2: 1 -> 16, 64 -> 128,
// 128 -> 181, 200 -> 226; gamma 0.5: 64 -> 16, 128 -> 64, 200 -> 157; 0 and 255 stay.
TEST_F(GammaTest, GammaCorrectTablesOf8BitChannels)
{
    struct Case {
        const char* what;
        std::vector<double> gammas;
        std::vector<uint8_t> expected;   // of the row 1, 64, 128, 0, 255, 200
    };
    const Case cases[] = {
        {"gamma 2", {2.0}, {16, 128, 181, 0, 255, 226}},
        {"gamma 0.5", {0.5}, {0, 16, 64, 0, 255, 157}},
        {"gamma 1", {1.0}, {1, 64, 128, 0, 255, 200}},
        {"gamma 0: every channel 0", {0.0}, {0, 0, 0, 0, 0, 0}},
        // 1 / gamma < 0: the powers are at least 1 (pow(0, -1) is infinite) and clamp to 255.
        {"negative gamma", {-1.0}, {255, 255, 255, 0, 255, 255}},
        {"count 3: red only", {1.0, 1.0, 2.0}, {1, 64, 181, 0, 255, 226}},
        {"count 3: blue only", {2.0, 1.0, 1.0}, {16, 64, 128, 0, 255, 200}},
    };
    for (const Case& c : cases) {
        TestDib dib(24, 2, 1);
        dib.SetRow(0, {1, 64, 128, 0, 255, 200});
        ResultDib out(GammaCorrect(dib.dib(), c.gammas.data(), int(c.gammas.size()), nullptr, nullptr));
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(out.RowBytes(0, 6), c.expected) << c.what;
    }
}

// A count of 1 or 2 takes the first gamma for all three channels.
TEST_F(GammaTest, CountsOtherThanThreeUseTheFirstGamma)
{
    const double gammas[] = {2.0, 1.0, 1.0};
    for (int count : {1, 2, 0, 4}) {
        TestDib dib(24, 1, 1);
        dib.SetRow(0, {64, 64, 64});
        ResultDib out(GammaCorrect(dib.dib(), gammas, count, nullptr, nullptr));
        ASSERT_TRUE(out) << count;
        EXPECT_EQ(out.RowBytes(0, 3), (std::vector<uint8_t>{128, 128, 128})) << count;
    }
}

// Palette and 5-5-5 sources go through their shown colours into 24 bits; alpha is copied.
TEST_F(GammaTest, GammaCorrectAtEveryByteBitCount)
{
    const double two = 2.0;
    // The sources show (10, 20, 30) and (200, 100, 0): gamma 2 gives (50, 71, 87) and (226, 160, 0);
    // the 5-5-5 one shows (8, 16, 24) and (255, 98, 0): (45, 64, 78) and (255, 158, 0).
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        const tone_test::Source s = tone_test::TwoPixels(bits);
        ResultDib out(GammaCorrect(s.dib.dib(), &two, 1, nullptr, nullptr));
        ASSERT_TRUE(out) << bits;
        std::vector<uint8_t> expected;
        if (bits == 16) expected = {45, 64, 78, 255, 158, 0};
        else if (bits == 32) expected = {50, 71, 87, 77, 226, 160, 0, 0};
        else expected = {50, 71, 87, 226, 160, 0};
        EXPECT_EQ(out.RowBytes(0, expected.size()), expected) << bits;
    }
}

// The 14-bit form: the range is 0..16383 widened to the image's smallest and largest colour word.
// Gamma 2 maps 8192 to sqrt(8192 / 16383) x 16383 -> 11585 and 1000 to 4048; with 20000 in the
// image, 8192 goes to sqrt(0.4096) x 20000 -> 12800 and 20000 stays.
TEST_F(GammaTest, GammaCorrectWordsOverTheImagesRange)
{
    const double two = 2.0;
    TestDib inRange(64, 2, 1);
    inRange.SetRowWords(0, {8192, 1000, 16383, 500, 0, 0, 0, 16383});
    ResultDib a(GammaCorrect(inRange.dib(), &two, 1, nullptr, nullptr));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.RowWords(0, 8), (std::vector<int>{11585, 4048, 16383, 500, 0, 0, 0, 16383}));

    TestDib wider(48, 1, 1);
    wider.SetRowWords(0, {8192, 20000, 0});
    ResultDib b(GammaCorrect(wider.dib(), &two, 1, nullptr, nullptr));
    ASSERT_TRUE(b);
    EXPECT_EQ(b.RowWords(0, 3), (std::vector<int>{12800, 20000, 0}));
}

TEST_F(GammaTest, GammaCorrectRefusalsAndCancel)
{
    const double two = 2.0;
    TestDib compressed(48, 2, 2);
    compressed.header()->biCompression = 1;
    EXPECT_EQ(GammaCorrect(compressed.dib(), &two, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -7);
    EXPECT_EQ(GammaCorrect(nullptr, &two, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    TestDib dib(24, 2, 3);
    EXPECT_EQ(GammaCorrect(dib.dib(), &two, 1, nullptr, [](int done, int) -> BOOL { return done < 2; }), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
}

TEST_F(GammaTest, GammaCorrectFailsCleanlyAtEveryAllocation)
{
    const double gammas[] = {2.0, 0.5, 1.5};
    const tone_test::Source s = tone_test::TwoPixels(48);
    tone_test::SweepAllocationFailures([&] {
        HGLOBAL out = GammaCorrect(s.dib.dib(), gammas, 3, nullptr, nullptr);
        if (out == nullptr) return false;
        GlobalFree(out);
        return true;
    });
}

// ---- in place ----------------------------------------------------------------------------------

// An 8-bit palette image changes only its colour table: (1, 64, 128) -> (16, 128, 181).
TEST_F(GammaTest, GammaCorrectDirectChangesOnlyTheColourTable)
{
    const double two = 2.0;
    TestDib dib(8, 3, 1);
    dib.SetColour(0, 1, 64, 128);
    dib.SetColour(5, 255, 0, 200);
    dib.SetRow(0, {5, 0, 9});
    ASSERT_EQ(GammaCorrectDirect(dib.dib(), &two, 1), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    const RGBQUAD* table = dib.colourTable();
    EXPECT_EQ(std::vector<int>({table[0].rgbBlue, table[0].rgbGreen, table[0].rgbRed}), (std::vector<int>{16, 128, 181}));
    EXPECT_EQ(std::vector<int>({table[5].rgbBlue, table[5].rgbGreen, table[5].rgbRed}), (std::vector<int>{255, 0, 226}));
    EXPECT_EQ(std::vector<uint8_t>(dib.row(0), dib.row(0) + 3), (std::vector<uint8_t>{5, 0, 9}));
}

TEST_F(GammaTest, GammaCorrectDirectInPlaceOverTheWholeImage)
{
    const double one = 1.0, two = 2.0;
    // 5-5-5 through the identity: every field survives widening and the shift by 3; bit 15 drops.
    TestDib words(16, 2, 1);
    words.SetRowWords(0, {0x7FFF, 0x8000 | (16 << 10 | 1 << 5 | 30)});
    ASSERT_EQ(GammaCorrectDirect(words.dib(), &one, 1), TRUE);
    EXPECT_EQ(std::vector<uint8_t>(words.row(0), words.row(0) + 4),
              (std::vector<uint8_t>{0xFF, 0x7F, uint8_t((1 << 5 | 30) & 0xFF), uint8_t(16 << 2 | (1 << 5) >> 8)}));
    // Gamma 2: field 16 widens to 131 and maps to 183, stored as 183 >> 3 = 22; field 1 -> 8 -> 45 -> 5.
    TestDib fields(16, 1, 1);
    fields.SetRowWords(0, {16 << 10 | 1 << 5 | 31});
    ASSERT_EQ(GammaCorrectDirect(fields.dib(), &two, 1), TRUE);
    const int word = fields.row(0)[0] | fields.row(0)[1] << 8;
    EXPECT_EQ(word, 22 << 10 | 5 << 5 | 31);
    // 32 bits: colour through the table, alpha untouched; 64 bits likewise.
    TestDib rgba(32, 1, 1);
    rgba.SetRow(0, {64, 128, 1, 99});
    ASSERT_EQ(GammaCorrectDirect(rgba.dib(), &two, 1), TRUE);
    EXPECT_EQ(std::vector<uint8_t>(rgba.row(0), rgba.row(0) + 4), (std::vector<uint8_t>{128, 181, 16, 99}));
    TestDib wide(64, 1, 2);
    wide.SetRowWords(0, {8192, 0, 16383, 77});
    wide.SetRowWords(1, {8192, 8192, 8192, -1});
    ASSERT_EQ(GammaCorrectDirect(wide.dib(), &two, 1), TRUE);
    const uint8_t* row0 = wide.row(0);
    const uint8_t* row1 = wide.row(1);
    const auto at = [](const uint8_t* p, int i) { return int(int16_t(uint16_t(p[2 * i] | p[2 * i + 1] << 8))); };
    EXPECT_EQ(std::vector<int>({at(row0, 0), at(row0, 1), at(row0, 2), at(row0, 3)}), (std::vector<int>{11585, 0, 16383, 77}));
    EXPECT_EQ(std::vector<int>({at(row1, 0), at(row1, 1), at(row1, 2), at(row1, 3)}),
              (std::vector<int>{11585, 11585, 11585, -1}));
}

// The refusals leave the DIB as it was. A compressed 48-bit header that claims far more pixels
// than its block holds is refused before any pixel is read.
TEST_F(GammaTest, GammaCorrectDirectRefusals)
{
    const double two = 2.0;
    std::vector<uint8_t> shortBlock(64, 0x11);
    BITMAPINFOHEADER header{};
    header.biSize = 40, header.biWidth = 1000, header.biHeight = 1000, header.biPlanes = 1, header.biBitCount = 48;
    header.biCompression = 1;
    std::memcpy(shortBlock.data(), &header, sizeof header);
    EXPECT_EQ(GammaCorrectDirect(shortBlock.data(), &two, 1), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -7);

    TestDib twelve(12, 2, 2);
    EXPECT_EQ(GammaCorrectDirect(twelve.dib(), &two, 1), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    TestDib topDown(24, 1, -1);
    topDown.SetRow(0, {64, 64, 64});
    EXPECT_EQ(GammaCorrectDirect(topDown.dib(), &two, 1), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(topDown.row(0)[0], 64);
    EXPECT_EQ(GammaCorrectDirect(nullptr, &two, 1), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

TEST_F(GammaTest, GammaCorrectDirectFailsCleanlyAtEveryAllocation)
{
    const double gammas[] = {2.0, 0.5, 1.5};
    tone_test::SweepAllocationFailures([&] {
        TestDib dib(48, 2, 1);
        dib.SetRowWords(0, {8192, 0, 16383, 1, 2, 3});
        const bool done = GammaCorrectDirect(dib.dib(), gammas, 3) == TRUE;
        if (!done) {
            EXPECT_EQ(dib.row(0)[0] | dib.row(0)[1] << 8, 8192) << "unchanged on failure";
        }
        return done;
    });
}

}  // namespace
