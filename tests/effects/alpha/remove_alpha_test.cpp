// remove_alpha_test.cpp: GetRemoveAlphaChannel and RemoveAlphaChannel: compositing over the
// background in 8-bit channels and in the 14-bit form, the rectangle, the copies of sources without
// alpha, the in-place shrink of the rows and the header, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../channel_rows.h"
#include "wendax_test.h"

namespace {

using RemoveAlphaTest = WendaxTest;

constexpr COLORREF kRed = 0x0000FF;   // red 255 in the low byte

// Three pixels (B 200, G 100, R 0) of alpha 0, 255 and 128 over red:
//   alpha 0: the background (0, 0, 255); alpha 255: the pixel (200, 100, 0);
//   alpha 128: ((127 x bg) + (c x 128)) / 255: 25600 / 255 = 100, 12800 / 255 = 50, 32385 / 255 = 127.
TestDib ThreeAlphas()
{
    TestDib dib(32, 3, 1);
    dib.SetRow(0, {200, 100, 0, 0, 200, 100, 0, 255, 200, 100, 0, 128});
    return dib;
}

TEST_F(RemoveAlphaTest, CompositesOverTheBackground)
{
    const TestDib dib = ThreeAlphas();
    SetStaleCode();
    ResultDib out(GetRemoveAlphaChannel(dib.dib(), kRed, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(GetWXErrorCode(), 0);
    ExpectBareHeader(out, 3, 1, 24);
    EXPECT_EQ(out.RowBytes(0, 9), (std::vector<uint8_t>{0, 0, 255, 200, 100, 0, 100, 50, 127}));
}

// Words against 16383 and the background scaled by MulDiv(c, 16383, 255): white 16383, red 128 -> 8224.
//   (1000, 2000, 16383) at alpha 8192 over white: (8191 x 16383 + c x 8192) / 16383 = 8691, 9191, 16383;
//   (-100, 0, 0) at alpha 8192 over red 128: -819200 / 16383 = -50 (towards zero), 8191 x 0 / 16383 = 0
//   and 8191 x 8224 / 16383 = 4111.
TEST_F(RemoveAlphaTest, CompositesWordsTowardsZero)
{
    TestDib dib(64, 1, 2);
    dib.SetRowWords(0, {1000, 2000, 16383, 8192});
    dib.SetRowWords(1, {-100, 0, 0, 8192});
    ResultDib white(GetRemoveAlphaChannel(dib.dib(), 0xFFFFFF, nullptr));
    ASSERT_TRUE(white);
    ExpectBareHeader(white, 1, 2, 48);
    EXPECT_EQ(white.RowWords(0, 3), (std::vector<int>{8691, 9191, 16383}));
    ResultDib red(GetRemoveAlphaChannel(dib.dib(), 0x000080, nullptr));
    ASSERT_TRUE(red);
    EXPECT_EQ(red.RowWords(1, 3), (std::vector<int>{-50, 0, 4111}));
}

// The rectangle is cut to the image: (1, 0, 5, 5) of a 3 x 1 image is pixels 1 and 2.
TEST_F(RemoveAlphaTest, RectangleIsCutToTheImage)
{
    const TestDib dib = ThreeAlphas();
    const RECT rect{1, 0, 5, 5};
    ResultDib out(GetRemoveAlphaChannel(dib.dib(), kRed, &rect));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 2, 1, 24);
    EXPECT_EQ(out.RowBytes(0, 6), (std::vector<uint8_t>{200, 100, 0, 100, 50, 127}));
}

// Without alpha: a copy of the rectangle in the source's own format, colour table included.
TEST_F(RemoveAlphaTest, SourcesWithoutAlphaAreCopied)
{
    TestDib rgb(24, 2, 1);
    rgb.SetRow(0, {1, 2, 3, 4, 5, 6});
    const RECT second{1, 0, 1, 0};
    ResultDib copy(GetRemoveAlphaChannel(rgb.dib(), kRed, &second));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.header()->biBitCount, 24);
    EXPECT_EQ(copy.RowBytes(0, 3), (std::vector<uint8_t>{4, 5, 6}));

    TestDib indexed(8, 2, 1);
    indexed.SetColour(7, 9, 8, 7);
    indexed.SetRow(0, {7, 0});
    ResultDib copy8(GetRemoveAlphaChannel(indexed.dib(), kRed, nullptr));
    ASSERT_TRUE(copy8);
    EXPECT_EQ(copy8.header()->biBitCount, 8);
    EXPECT_EQ(copy8.RowBytes(0, 2), (std::vector<uint8_t>{7, 0}));
    const auto* table = reinterpret_cast<const RGBQUAD*>(static_cast<const uint8_t*>(copy8.dib()) + 40);
    EXPECT_EQ(std::memcmp(&table[7], &indexed.colourTable()[7], 4), 0);
}

TEST_F(RemoveAlphaTest, RefusalsOfTheCopy)
{
    const TestDib dib = ThreeAlphas();
    TestDib bitFields = ThreeAlphas();
    bitFields.header()->biCompression = 3;
    const TestDib topDown(32, 2, -2);
    const RECT outside{5, 5, 6, 6};
    struct Case {
        const char* what;
        const void* dib;
        const RECT* rect;
        int code;
    };
    const Case cases[] = {
        {"null DIB", nullptr, nullptr, -4},
        {"rectangle outside", dib.dib(), &outside, -4},
        {"top-down", topDown.dib(), nullptr, -4},
        {"bit fields", bitFields.dib(), nullptr, -7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetRemoveAlphaChannel(c.dib, kRed, c.rect), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
    }
#if WX_HAVE_SOFTGDI
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(GetRemoveAlphaChannel(dib.dib(), kRed, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#endif
}

// A 3 x 2 32-bit DIB becomes a 24-bit one in its own block: rows of 9 bytes padded to 12, stored
// one after the other from the block's first pixel byte; biSizeImage 2 x 12.
TEST_F(RemoveAlphaTest, InPlaceShrinksRowsAndHeader)
{
    TestDib dib(32, 3, 2);
    dib.header()->biSizeImage = 24;   // the 32-bit image's 2 x 12 bytes
    dib.SetRow(0, {200, 100, 0, 0, 200, 100, 0, 255, 200, 100, 0, 128});
    dib.SetRow(1, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 0});
    SetStaleCode();
    RemoveAlphaChannel(dib.dib(), kRed);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(dib.header()->biBitCount, 24);
    EXPECT_EQ(dib.header()->biSizeImage, 24u);
    EXPECT_EQ(dib.header()->biWidth, 3);
    const uint8_t* bits = dib.bits();
    // Stored row 0 is the bottom row of the picture (row 1), stored row 1 the top one.
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 9), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(bits + 12, bits + 21), (std::vector<uint8_t>{0, 0, 255, 200, 100, 0, 100, 50, 127}));
}

// 64 bits: 8-byte pixels become 6-byte ones; a 2 x 1 row of 16 bytes becomes 12.
TEST_F(RemoveAlphaTest, InPlaceShrinksWordPixels)
{
    TestDib dib(64, 2, 1);
    dib.SetRowWords(0, {1000, 2000, 16383, 8192, 7, 8, 9, 16383});
    RemoveAlphaChannel(dib.dib(), 0xFFFFFF);
    EXPECT_EQ(dib.header()->biBitCount, 48);
    EXPECT_EQ(dib.header()->biSizeImage, 12u);
    EXPECT_EQ(ReadValues(dib.bits(), 48, 6), (std::vector<int>{8691, 9191, 16383, 7, 8, 9}));
}

// Other bit counts stay as they are, without a code; compressed and top-down DIBs are refused.
TEST_F(RemoveAlphaTest, InPlaceRefusals)
{
    struct Case {
        const char* what;
        int bits, height;
        DWORD compression;
        int code;
    };
    const Case cases[] = {
        {"24 bits", 24, 1, 0, 0},
        {"8 bits", 8, 1, 0, 0},
        {"bit fields", 32, 1, 3, -7},
        {"top-down", 32, -1, 0, -4},
    };
    for (const Case& c : cases) {
        TestDib dib(c.bits, 2, c.height);
        dib.header()->biCompression = c.compression;
        std::memset(dib.bits(), 0x5A, size_t(dib.stride()));
        std::vector<uint8_t> before(static_cast<const uint8_t*>(dib.dib()),
                                    static_cast<const uint8_t*>(dib.dib()) + dib.size());
        SetStaleCode();
        RemoveAlphaChannel(dib.dib(), kRed);
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
        EXPECT_EQ(std::memcmp(dib.dib(), before.data(), before.size()), 0) << c.what;
    }
    SetStaleCode();
    RemoveAlphaChannel(nullptr, kRed);
    EXPECT_EQ(GetWXErrorCode(), 0);
}

}  // namespace
