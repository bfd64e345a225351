// paste_test.cpp: PasteImage: the alignment offsets, cutting, the fills of every bit count (the
// fill index by the blue byte), exact copies at the image's own size, the untouched error code,
// progress and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../channel_rows.h"
#include "effects/geometry/geometry.h"
#include "wendax_test.h"

namespace {

using namespace wx;
using PasteTest = WendaxTest;

// A 7 x 5 image on a 10 x 10 canvas.
TEST_F(PasteTest, AlignmentOffsets)
{
    struct Case {
        int align;
        int x, y;
    };
    const Case cases[] = {{0x22, 1, 2}, {0x44, 3, 5}, {0, 0, 0},    {0x11, 0, 0},
                          {0x55, 0, 0}, {0x50, 0, 0}, {0x60, 1, 0}, {0x0C, 0, 5}};
    for (const Case& c : cases) {
        const POINT at = effects::CalcPasteOffset(7, 5, SIZE{10, 10}, c.align);
        EXPECT_EQ(std::pair(int(at.x), int(at.y)), std::pair(int(c.x), int(c.y))) << std::hex << c.align;
    }
    // Halves truncate towards zero: 8 on 5 centred is (5 - 8) / 2 = -1.
    const POINT centred = effects::CalcPasteOffset(8, 8, SIZE{5, 5}, 0x22);
    EXPECT_EQ(std::pair(int(centred.x), int(centred.y)), std::pair(-1, -1));
}

// An 8-bit 7 x 5 image of index 1 + x + 10y at the bottom right (0x44) of a 10 x 10 canvas: rows 5
// to 9 and columns 3 to 9 show it, the rest is the fill index 255 (a grey table).
TEST_F(PasteTest, PlacesTheImageAndFillsAroundIt)
{
    TestDib src(8, 7, 5);
    for (int i = 0; i < 256; ++i) src.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) src.row(y)[x] = uint8_t(1 + x + 10 * y);
    const SIZE canvas{10, 10};
    ResultDib out(PasteImage(src.dib(), &canvas, 0x44, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 10, 10, 8);
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(out.dib()) + 40, src.colourTable(), 1024), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 3 && y >= 5;
            EXPECT_EQ(out.row(y)[x], inside ? 1 + (x - 3) + 10 * (y - 5) : 255) << x << ", " << y;
        }
}

// An 8 x 8 image centred on 5 x 5 sits at (-1, -1): the canvas shows its columns and rows 1 to 5.
TEST_F(PasteTest, SmallerCanvasCutsTheImage)
{
    TestDib src(24, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) std::memset(src.row(y) + 3 * x, 10 * y + x, 3);
    const SIZE canvas{5, 5};
    ResultDib out(PasteImage(src.dib(), &canvas, 0x22, nullptr));
    ASSERT_TRUE(out);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(out.row(y)[3 * x], 10 * (y + 1) + (x + 1)) << x << ", " << y;
}

// The fill index is the first entry whose blue byte is 255 (green and red not compared); without
// one 255 for 8 bits and 0 for 1 and 4 bits.
TEST_F(PasteTest, FillIndicesByTheBlueByte)
{
    struct Case {
        const char* what;
        int bits;
        int blueAt;   // the entry given blue 255 (with green and red 0), -1 for none
        int fill;
    };
    const Case cases[] = {
        {"8 bits, pure blue at 3", 8, 3, 3},
        {"8 bits, none", 8, -1, 255},
        {"4 bits, none", 4, -1, 0},
        {"4 bits, at 9", 4, 9, 9},
        {"1 bit, at 1", 1, 1, 1},
    };
    for (const Case& c : cases) {
        TestDib src(c.bits, 1, 1);
        for (int i = 0; i < (1 << c.bits); ++i) src.SetColour(i, 0, 255, 255);   // yellow: blue 0
        if (c.blueAt >= 0) src.SetColour(c.blueAt, 255, 0, 0);
        if (c.blueAt == 9) src.SetColour(12, 255, 255, 255);                        // a later white
        const SIZE canvas{2, 1};
        ResultDib out(PasteImage(src.dib(), &canvas, 0, nullptr));
        ASSERT_TRUE(out) << c.what;
        const uint8_t byte = out.row(0)[0];
        const int second = c.bits == 8 ? out.row(0)[1] : c.bits == 4 ? byte & 15 : (byte >> 6) & 1;
        EXPECT_EQ(second, c.fill) << c.what;
        // The image's pixel 0 (index 0) stays in front.
        EXPECT_EQ(c.bits == 8 ? byte : c.bits == 4 ? byte >> 4 : byte >> 7, 0) << c.what;
    }
    // A grey ramp's first entry with blue 255 is white at 255.
    TestDib ramp(8, 1, 1);
    for (int i = 0; i < 256; ++i) ramp.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    const SIZE canvas{1, 2};
    ResultDib out(PasteImage(ramp.dib(), &canvas, 0, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out.row(1)[0], 255);
}

// Direct-colour fills: every byte 255 (16 bits the word 0xFFFF, 32 bits alpha 255 too), every
// word 16383 at 48 and 64 bits.
TEST_F(PasteTest, DirectColourFills)
{
    struct Case {
        int bits;
        std::vector<int> fill;   // the second pixel's stored values
    };
    const Case cases[] = {{16, {-1}},
                          {24, {255, 255, 255}},
                          {32, {255, 255, 255, 255}},
                          {48, {16383, 16383, 16383}},
                          {64, {16383, 16383, 16383, 16383}}};
    for (const Case& c : cases) {
        TestDib src(c.bits, 1, 1);   // a zero pixel
        const SIZE canvas{2, 2};
        ResultDib out(PasteImage(src.dib(), &canvas, 0, nullptr));
        ASSERT_TRUE(out) << c.bits;
        ExpectBareHeader(out, 2, 2, c.bits);
        const size_t n = c.fill.size();
        std::vector<int> first(n, 0);   // the image's zero pixel, then the fill
        first.insert(first.end(), c.fill.begin(), c.fill.end());
        EXPECT_EQ(ReadValues(out.row(0), c.bits, 2 * n), first) << c.bits;
        EXPECT_EQ(ReadValues(out.row(1), c.bits, 2 * n), Repeat(c.fill, 2)) << c.bits;
    }
}

class PasteCopyTest : public WendaxTest, public testing::WithParamInterface<int> {};

// A canvas of the image's own size is an exact copy whatever the alignment, sub-byte rows included.
TEST_P(PasteCopyTest, OwnSizeIsAnExactCopy)
{
    const int bits = GetParam();
    TestDib src(bits, 5, 3);
    for (int i = 0; bits <= 8 && i < (1 << bits); ++i) src.SetColour(i, uint8_t(i), 1, 2);
    for (int y = 0; y < 3; ++y)
        for (int b = 0; b < src.stride(); ++b) src.row(y)[b] = uint8_t(37 * b + 11 * y + 1);
    // Only the pixels' bits are compared: a sub-byte canvas starts white, padding bits included.
    const int usedBytes = (bits * 5 + 7) / 8;
    const auto pixelBits = [&](std::vector<uint8_t> row) {
        if (bits < 8) row.back() &= uint8_t(0xFF << (8 * usedBytes - bits * 5));
        return row;
    };
    const SIZE canvas{5, 3};
    for (int align : {0, 0x22, 0x44, 0x77}) {
        ResultDib out(PasteImage(src.dib(), &canvas, align, nullptr));
        ASSERT_TRUE(out);
        ExpectBareHeader(out, 5, 3, bits);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(pixelBits(out.RowBytes(y, size_t(usedBytes))),
                      pixelBits(std::vector<uint8_t>(src.row(y), src.row(y) + usedBytes)))
                << bits << " align " << align << " row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBitCount, PasteCopyTest, testing::Values(1, 4, 8, 16, 24, 32, 48, 64));

// A 1-bit image 1 0 1 centred on a 5-pixel canvas (offset 1) between two fills of index 1.
TEST_F(PasteTest, SubBytePixelsMoveAsIndices)
{
    TestDib src(1, 3, 1);
    src.SetColour(1, 255, 255, 255);
    src.SetRow(0, {0xA0});
    const SIZE canvas{5, 1};
    ResultDib out(PasteImage(src.dib(), &canvas, 0x20, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out.row(0)[0] & 0xF8, 0xD8);   // 1 1 0 1 1
}

BOOL WXAPI StopAfterFirstRow(int done, int total)
{
    EXPECT_EQ(done, 1);
    EXPECT_EQ(total, 4);
    return FALSE;
}

// PasteImage does not reset the code: after a success the earlier failure's code still stands.
TEST_F(PasteTest, CodeOfAnEarlierCallStands)
{
    const TestDib src(24, 2, 2);
    const SIZE canvas{3, 4};
    SetStaleCode();
    ResultDib out(PasteImage(src.dib(), &canvas, 0, nullptr));
    EXPECT_TRUE(out);
    EXPECT_EQ(GetWXErrorCode(), -4);
    ClearCode();
    EXPECT_EQ(PasteImage(src.dib(), &canvas, 0, StopAfterFirstRow), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
}

TEST_F(PasteTest, Refusals)
{
    const TestDib src(24, 2, 2);
    GuardPage guard;
    TestDib compressed(8, 2, 2);
    compressed.header()->biCompression = 1;
    const TestDib twoBits(2, 4, 2, 4);
    const SIZE fine{2, 2}, noWidth{0, 2}, negative{2, -1};
    struct Case {
        const char* what;
        const void* dib;
        const SIZE* size;
        int code;
    };
    const Case cases[] = {
        {"null DIB", nullptr, &fine, -4},
        {"39 readable bytes", guard.Edge(39), &fine, -4},
        {"null size", src.dib(), nullptr, -4},
        {"unreadable size", src.dib(), reinterpret_cast<const SIZE*>(guard.Edge(7)), -4},
        {"cx 0", src.dib(), &noWidth, -4},
        {"cy below 0", src.dib(), &negative, -4},
        {"compressed", compressed.dib(), &fine, -7},
        {"2 bits", twoBits.dib(), &fine, -4},
    };
    for (const Case& c : cases) {
        ClearCode();
        EXPECT_EQ(PasteImage(c.dib, c.size, 0, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
    }
#if WX_HAVE_SOFTGDI
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(PasteImage(src.dib(), &fine, 0, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#endif
}

}  // namespace
