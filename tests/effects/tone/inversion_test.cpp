// inversion_test.cpp: ReverseImageColor in every bit count (channels, 5-5-5 fields, inverted
// colour tables) and ReverseGrayscale by index.
#include <gtest/gtest.h>

#include <vector>

#include "tone_fixtures.h"
#include "wendax_test.h"

namespace {

using InversionTest = WendaxTest;

// Inverting twice gives back the source bytes of every format.
TEST_F(InversionTest, TwiceGivesTheSourceBack)
{
    // The loop covers palette and direct-colour forms alike, but for 1, 4 and 8 bits the bytes
    // compared at the end are indices, which the inversion leaves as they are; the change of
    // colours in those forms is checked by the palette test below.
    for (int bits : {1, 4, 8, 16, 24, 32, 48, 64}) {
        SCOPED_TRACE(bits);
        tone_test::Source s = tone_test::TwoPixels(bits);
        ResultDib once(ReverseImageColor(s.dib.dib(), nullptr, nullptr));
        ASSERT_TRUE(once);
        EXPECT_EQ(once.header()->biBitCount, bits);
        ResultDib twice(ReverseImageColor(once.dib(), nullptr, nullptr));
        ASSERT_TRUE(twice);
        // Two pixels rounded up to whole bytes, without the row's alignment padding: 1 bit gives
        // (2 + 7) / 8 = 1, 24 bits gives 55 / 8 = 6.
        const size_t rowBytes = size_t((bits * 2 + 7) / 8);
        std::vector<uint8_t> have = twice.RowBytes(0, rowBytes);
        if (bits == 1) have[0] &= 0xC0;   // the two pixels' bits; the rest of the byte is padding
        EXPECT_EQ(have, std::vector<uint8_t>(s.dib.bits(), s.dib.bits() + rowBytes));
    }
}

// 5-5-5 fields c become 31 - c (16 -> 131 -> 124 -> 15, 0 -> 31), bit 15 dropped; words 16383 - w,
// alpha copied; bytes 255 - c.
TEST_F(InversionTest, DirectColourChannelByChannel)
{
    TestDib words(16, 1, 1);
    // The shifts bind before the ORs, so this is red 16, green 0, blue 31 with the spare top bit
    // set; the result must have red 15, green 31, blue 0 and that bit clear.
    words.SetRowWords(0, {0x8000 | 16 << 10 | 0 << 5 | 31});
    ResultDib a(ReverseImageColor(words.dib(), nullptr, nullptr));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.RowWords(0, 1), (std::vector<int>{15 << 10 | 31 << 5 | 0}));

    TestDib wide(64, 1, 1);
    // Blue, green, red, alpha: 16383 - 1000 = 15383, the two ends of the scale change places, and
    // 777 must come through untouched.
    wide.SetRowWords(0, {1000, 0, 16383, 777});
    ResultDib b(ReverseImageColor(wide.dib(), nullptr, nullptr));
    ASSERT_TRUE(b);
    EXPECT_EQ(b.RowWords(0, 4), (std::vector<int>{15383, 16383, 0, 777}));

    TestDib rgba(32, 1, 1);
    rgba.SetRow(0, {0, 100, 255, 9});
    ResultDib c(ReverseImageColor(rgba.dib(), nullptr, nullptr));
    ASSERT_TRUE(c);
    EXPECT_EQ(c.RowBytes(0, 4), (std::vector<uint8_t>{255, 155, 0, 9}));
}

// A rectangle from column 10 inverts columns 10 on, not the first ones.
TEST_F(InversionTest, RectangleFromColumnTen)
{
    TestDib dib(24, 12, 1);
    // Blue holds the column number, so the output shows which columns were read.
    for (int x = 0; x < 12; ++x) dib.row(0)[3 * x] = uint8_t(x), dib.row(0)[3 * x + 1] = 7, dib.row(0)[3 * x + 2] = 200;
    // Edges are inclusive and the right one lies past the last column, 11, so the cut is clipped
    // to columns 10 and 11. Their blues become 245 and 244; columns 0 and 1 would have given 255
    // and 254.
    const RECT rect{10, 0, 20, 0};
    ResultDib out(ReverseImageColor(dib.dib(), &rect, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 2, 1, 24);
    EXPECT_EQ(out.RowBytes(0, 6), (std::vector<uint8_t>{245, 248, 55, 244, 248, 55}));
}

// Palette images keep their bit count and indices; the table is 255 minus the source's, the
// reserved bytes 0, the unused entries 0.
TEST_F(InversionTest, PaletteImagesGetAnInvertedTable)
{
    TestDib dib(4, 3, 1, 16);
    dib.SetColour(2, 10, 20, 30);
    // A value other than 0, so that a reserved byte copied (99) or inverted (156) would fail the
    // check for 0.
    dib.colourTable()[2].rgbReserved = 99;
    // Indices 2, 15, 2; the last nibble is padding, which is why the second output byte is masked
    // with 0xF0.
    dib.SetRow(0, {0x2F, 0x20});
    ResultDib out(ReverseImageColor(dib.dib(), nullptr, nullptr));
    ASSERT_TRUE(out);
    // The colour table follows the 40-byte BITMAPINFOHEADER.
    const auto* table = reinterpret_cast<const RGBQUAD*>(static_cast<const uint8_t*>(out.dib()) + 40);
    EXPECT_EQ(std::vector<int>({table[2].rgbBlue, table[2].rgbGreen, table[2].rgbRed, table[2].rgbReserved}),
              (std::vector<int>{245, 235, 225, 0}));
    EXPECT_EQ(std::vector<int>({table[0].rgbBlue, table[15].rgbRed}), (std::vector<int>{255, 255}));
    EXPECT_EQ(out.RowBytes(0, 2)[0], 0x2F);
    EXPECT_EQ(out.RowBytes(0, 2)[1] & 0xF0, 0x20);

    // A 1-bit rectangle that starts mid-byte: the indices move to the output's first bits.
    TestDib bitsDib(1, 10, 1);
    bitsDib.SetRow(0, {0x00, 0xC0});   // pixels 8 and 9 are 1
    // Columns 7 to 9 hold indices 0, 1, 1, which packed from the top bit give 011, or 0x60 under
    // the three-pixel mask 0xE0.
    const RECT tail{7, 0, 9, 0};
    ResultDib part(ReverseImageColor(bitsDib.dib(), &tail, nullptr));
    ASSERT_TRUE(part);
    EXPECT_EQ(part.RowBytes(0, 1)[0] & 0xE0, 0x60);
}

// Here the indices change to 255 - i and the table is copied, the reverse of how ReverseImageColor
// treats palette images; inverting both would cancel out on a grey ramp.
TEST_F(InversionTest, ReverseGrayscaleByIndex)
{
    TestDib dib(8, 3, 1);
    for (int i = 0; i < 256; ++i) dib.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    dib.SetRow(0, {0, 200, 255});
    ResultDib out(ReverseGrayscale(dib.dib(), nullptr, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out.header()->biBitCount, 8);
    EXPECT_EQ(out.RowBytes(0, 3), (std::vector<uint8_t>{255, 55, 0}));
    const auto* table = reinterpret_cast<const RGBQUAD*>(static_cast<const uint8_t*>(out.dib()) + 40);
    EXPECT_EQ(std::vector<int>({table[7].rgbBlue, table[200].rgbRed}), (std::vector<int>{7, 200}));

    // 16 entries: indices 0..15 go to 255..240, beyond the copied entries (zero, black).
    TestDib small(8, 2, 1, 16);
    small.SetColour(0, 50, 50, 50);
    small.SetRow(0, {0, 15});
    ResultDib s(ReverseGrayscale(small.dib(), nullptr, nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(s.RowBytes(0, 2), (std::vector<uint8_t>{255, 240}));
    const auto* smallTable = reinterpret_cast<const RGBQUAD*>(static_cast<const uint8_t*>(s.dib()) + 40);
    // Entry 255 can be read because the output has a full 256-entry table even though the source
    // has 16.
    EXPECT_EQ(std::vector<int>({smallTable[0].rgbBlue, smallTable[255].rgbBlue}), (std::vector<int>{50, 0}));
}

TEST_F(InversionTest, RefusalsAndCancel)
{
    TestDib rgb(24, 2, 2), twelve(12, 2, 2), compressed(8, 2, 2);
    // 1 is BI_RLE8: both functions refuse run-length data with -7, while an unsupported bit count
    // gives -4 in ReverseImageColor.
    compressed.header()->biCompression = 1;
    EXPECT_EQ(ReverseGrayscale(rgb.dib(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -7);
    EXPECT_EQ(ReverseGrayscale(compressed.dib(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -7);
    EXPECT_EQ(ReverseImageColor(twelve.dib(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(ReverseImageColor(compressed.dib(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -7);
    // Returning FALSE from the progress callback cancels the work: the caller gets null and -5,
    // not a partly inverted image.
    const auto stop = [](int, int) -> BOOL { return FALSE; };
    EXPECT_EQ(ReverseImageColor(rgb.dib(), nullptr, stop), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    TestDib grey(8, 2, 2);
    EXPECT_EQ(ReverseGrayscale(grey.dib(), nullptr, stop), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
}

TEST_F(InversionTest, FailedOutputIsMinusOne)
{
#if WX_HAVE_SOFTGDI
    TestDib rgb(24, 2, 2), grey(8, 2, 2);
    // Set anew before each call, so that both functions meet a failed first allocation and must
    // report -1 with a null result.
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(ReverseImageColor(rgb.dib(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(ReverseGrayscale(grey.dib(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
