// gdi_drawing_test.cpp: SetPixel, GetPixel, solid brushes, FillRect and PatBlt on DIB sections
// of every depth, through the window and viewport origins.
#include <vector>

#include "gdi_fixture.h"

namespace {

class DrawingTest : public GdiTest {};

struct PixelCase {
    int bitCount;
    COLORREF asked;
    COLORREF set;          // what SetPixel returns and GetPixel reads back
    uint32_t stored;       // the pixel's bits
    const char* what;
};

// Entries of the indexed sections: black, red 200, red 100, grey 100.
DibHeader TableHeader(int bitCount, int width)
{
    DibHeader header = MakeHeader(bitCount, width, 1, bitCount == 1 ? 2 : 4);
    header.colours[1] = RGBQUAD{0, 0, 200, 0};
    if (bitCount > 1) {
        header.colours[2] = RGBQUAD{0, 0, 100, 0};
        header.colours[3] = RGBQUAD{100, 100, 100, 0};
    }
    return header;
}

uint32_t StoredPixel(const DibSection& s, int bitCount)
{
    const uint8_t* row = s.Row(0);
    switch (bitCount) {
    case 1: return row[0] >> 7;
    case 4: return row[0] >> 4;
    case 8: return row[0];
    case 16: return uint32_t(row[0]) | (uint32_t(row[1]) << 8);
    case 24: return s.Pixel24(0, 0);
    default: return s.Pixel32(0, 0);
    }
}

class SetPixelTest : public GdiTest, public testing::WithParamInterface<PixelCase> {};

std::ostream& operator<<(std::ostream& out, const PixelCase& c) { return out << c.bitCount << " bits, " << c.what; }

TEST_P(SetPixelTest, StoresTheNearestColourAndReturnsIt)
{
    const PixelCase c = GetParam();
    DibSection s(c.bitCount <= 8 ? TableHeader(c.bitCount, 1) : MakeHeader(c.bitCount, 1, 1));
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(Hex(SetPixel(s.dc(), 0, 0, c.asked)), Hex(c.set));
    EXPECT_EQ(Hex(GetPixel(s.dc(), 0, 0)), Hex(c.set));
    EXPECT_EQ(Hex(StoredPixel(s, c.bitCount)), Hex(c.stored));
}

// A solid colour takes the nearest table entry by its exact colour, the lower index on a tie:
// red 150 is as near red 200 (index 1) as red 100 (index 2). 5-5-5 keeps the top 5 bits and
// reads them back widened.
INSTANTIATE_TEST_SUITE_P(EveryDepth, SetPixelTest, testing::Values(
    PixelCase{1, RGB(150, 0, 0), RGB(200, 0, 0), 1, "red 150: red 200 is nearer than black"},
    PixelCase{1, RGB(90, 90, 90), RGB(0, 0, 0), 0, "grey 90: black is nearer"},
    PixelCase{4, RGB(150, 0, 0), RGB(200, 0, 0), 1, "a tie goes to the lower index"},
    PixelCase{8, RGB(151, 0, 0), RGB(200, 0, 0), 1, "red 151"},
    PixelCase{8, RGB(149, 0, 0), RGB(100, 0, 0), 2, "red 149"},
    PixelCase{8, RGB(50, 0, 0), RGB(0, 0, 0), 0, "red 50: tie between 0 and 2"},
    PixelCase{8, RGB(90, 95, 99), RGB(100, 100, 100), 3, "near grey"},
    PixelCase{16, RGB(0x84, 0x0F, 0xFF), RGB(0x84, 0x08, 0xFF), 0x403F, "5-5-5"},
    PixelCase{24, RGB(1, 2, 3), RGB(1, 2, 3), 0x010203, "24 bits"},
    PixelCase{32, RGB(9, 8, 7), RGB(9, 8, 7), 0x00090807, "32 bits, fourth byte 0"}));

TEST_F(DrawingTest, SetPixelOutsideTheSurfaceChangesNothing)
{
    DibSection s(24, 2, 2);
    ASSERT_TRUE(s.ok());
    const COLORREF result = SetPixel(s.dc(), 2, 0, RGB(1, 2, 3));
#if WX_HAVE_SOFTGDI
    EXPECT_EQ(result, CLR_INVALID) << "documented: -1 outside the clipping region";
#else
    (void)result;   // Wine returns the colour it would have set
#endif
    EXPECT_EQ(SetPixel(nullptr, 0, 0, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_EQ(std::vector<uint8_t>(s.bits(), s.bits() + 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(GetPixel(s.dc(), -1, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(s.dc(), 0, 2), CLR_INVALID);
}

TEST_F(DrawingTest, SetPixelAndGetPixelGoThroughTheOrigins)
{
    DibSection s(24, 4, 3);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(SetWindowOrgEx(s.dc(), 1, 1, nullptr));
    ASSERT_TRUE(SetViewportOrgEx(s.dc(), 2, 0, nullptr));
    // Logical (1, 1) is device (2, 0).
    EXPECT_EQ(SetPixel(s.dc(), 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(Hex(s.Pixel24(2, 0)), Hex(0x010203));
    EXPECT_EQ(GetPixel(s.dc(), 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(s.dc(), 0, 0), CLR_INVALID) << "device (1, -1)";
    EXPECT_EQ(GetPixel(s.dc(), -1, 1), RGB(0, 0, 0)) << "device (0, 0)";
}

TEST_F(DrawingTest, FillRectFillsLeftAndTopButNotRightAndBottom)
{
    DibSection s(24, 4, 3);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(SetWindowOrgEx(s.dc(), 1, 1, nullptr));
    ASSERT_TRUE(SetViewportOrgEx(s.dc(), 2, 0, nullptr));
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    ASSERT_NE(brush, nullptr);
    const RECT rect{1, 2, 3, 3};   // device x 2..3, y 1
    EXPECT_NE(FillRect(s.dc(), &rect, brush), 0);
    const std::vector<uint8_t> empty(12, 0);
    EXPECT_EQ(std::vector<uint8_t>(s.Row(0), s.Row(0) + 12), empty);
    EXPECT_EQ(std::vector<uint8_t>(s.Row(1), s.Row(1) + 12), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(std::vector<uint8_t>(s.Row(2), s.Row(2) + 12), empty);
#if WX_HAVE_SOFTGDI
    EXPECT_EQ(FillRect(s.dc(), nullptr, brush), 0) << "GDI itself would fault on a null rectangle";
    // Documented as a failure; Wine paints with the DC's own brush instead and returns 1.
    EXPECT_EQ(FillRect(s.dc(), &rect, reinterpret_cast<HBRUSH>(uintptr_t(0x1234))), 0);
#endif
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(DrawingTest, FillRectOnATableTakesTheNearestEntry)
{
    DibSection s(TableHeader(8, 6));
    ASSERT_TRUE(s.ok());
    HBRUSH brush = CreateSolidBrush(RGB(151, 0, 0));   // exactly nearer red 200 (1) than red 100 (2)
    const RECT rect{0, 0, 3, 1};
    EXPECT_NE(FillRect(s.dc(), &rect, brush), 0);
    EXPECT_EQ(std::vector<int>(s.Row(0), s.Row(0) + 6), (std::vector<int>{1, 1, 1, 0, 0, 0}));
    // An inverted rectangle fills right + 1 .. left, as a negative extent does.
    std::memset(s.Row(0), 0, 6);
    const RECT inverted{3, 0, 1, 1};
    EXPECT_NE(FillRect(s.dc(), &inverted, brush), 0);
    EXPECT_EQ(std::vector<int>(s.Row(0), s.Row(0) + 6), (std::vector<int>{0, 0, 1, 1, 0, 0}));
    DeleteObject(brush);
}

TEST_F(DrawingTest, PatBltPaintsTheSelectedBrushBlacknessAndWhiteness)
{
    DibSection s(TableHeader(8, 6));
    ASSERT_TRUE(s.ok());
    // The stock white brush of a new DC: grey 100 is the entry nearest white.
    EXPECT_TRUE(PatBlt(s.dc(), 0, 0, 2, 1, PATCOPY));
    EXPECT_EQ(std::vector<int>(s.Row(0), s.Row(0) + 6), (std::vector<int>{3, 3, 0, 0, 0, 0}));
    HBRUSH brush = CreateSolidBrush(RGB(151, 0, 0));
    const HGDIOBJ stock = SelectObject(s.dc(), brush);
    EXPECT_TRUE(PatBlt(s.dc(), 3, 0, -2, 1, PATCOPY)) << "x 3, width -2 covers 2..3";
    EXPECT_EQ(std::vector<int>(s.Row(0), s.Row(0) + 6), (std::vector<int>{3, 3, 1, 1, 0, 0}));
    // WHITENESS sets every bit, whatever the table holds there; BLACKNESS clears them.
    EXPECT_TRUE(PatBlt(s.dc(), 0, 0, 6, 1, WHITENESS));
    EXPECT_EQ(std::vector<int>(s.Row(0), s.Row(0) + 6), std::vector<int>(6, 255));
    EXPECT_TRUE(PatBlt(s.dc(), 4, 0, 9, 1, BLACKNESS)) << "cut to the surface";
    EXPECT_EQ(std::vector<int>(s.Row(0), s.Row(0) + 6), (std::vector<int>{255, 255, 255, 255, 0, 0}));
    EXPECT_TRUE(PatBlt(s.dc(), 0, 0, 0, 1, BLACKNESS)) << "an empty extent";
    SelectObject(s.dc(), stock);
    DeleteObject(brush);
    EXPECT_FALSE(PatBlt(nullptr, 0, 0, 1, 1, PATCOPY));
}

TEST_F(DrawingTest, WhitenessAndBlacknessAtEveryDepth)
{
    struct Case {
        int bitCount;
        std::vector<uint8_t> white;   // the first bytes of a 3-pixel row after WHITENESS on all of it
    };
    const Case cases[] = {
        {1, {0xE0}},                              // three bits; the padding stays 0
        {4, {0xFF, 0xF0}},
        {16, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {24, std::vector<uint8_t>(9, 0xFF)},
        {32, std::vector<uint8_t>(12, 0xFF)},      // the fourth byte too
    };
    for (const Case& c : cases) {
        DibSection s(c.bitCount <= 8 ? TableHeader(c.bitCount, 3) : MakeHeader(c.bitCount, 3, 1));
        ASSERT_TRUE(s.ok());
        EXPECT_TRUE(PatBlt(s.dc(), 0, 0, 3, 1, WHITENESS));
        EXPECT_EQ(std::vector<uint8_t>(s.Row(0), s.Row(0) + c.white.size()), c.white) << c.bitCount << " bits";
        EXPECT_TRUE(PatBlt(s.dc(), 0, 0, 3, 1, BLACKNESS));
        EXPECT_EQ(std::vector<uint8_t>(s.Row(0), s.Row(0) + c.white.size()), std::vector<uint8_t>(c.white.size(), 0))
            << c.bitCount << " bits";
    }
}

TEST_F(DrawingTest, BrushesOnThirtyTwoBitsLeaveTheFourthByteZero)
{
    DibSection s(32, 2, 1);
    ASSERT_TRUE(s.ok());
    s.Fill(0x55);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const RECT rect{0, 0, 1, 1};
    EXPECT_NE(FillRect(s.dc(), &rect, brush), 0);
    EXPECT_EQ(Hex(s.Pixel32(0, 0)), Hex(0x00010203));
    EXPECT_EQ(Hex(s.Pixel32(1, 0)), Hex(0x55555555));
    DeleteObject(brush);
}

TEST_F(DrawingTest, BitBltPaintsPatternsWithoutASource)
{
    DibSection s(24, 2, 1);
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(BitBlt(s.dc(), 0, 0, 2, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(std::vector<uint8_t>(s.Row(0), s.Row(0) + 6), std::vector<uint8_t>(6, 0xFF));
    EXPECT_TRUE(BitBlt(s.dc(), 1, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(std::vector<uint8_t>(s.Row(0), s.Row(0) + 6), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0, 0, 0}));
    EXPECT_FALSE(BitBlt(s.dc(), 0, 0, 2, 1, nullptr, 0, 0, SRCCOPY)) << "SRCCOPY needs a source";
}

}  // namespace
