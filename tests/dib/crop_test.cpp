// crop_test.cpp: CropDib and its packed-DIB forms, called directly: no export reaches them.
#include "wendax_test.h"

#include <cstring>
#include <vector>

#include "dib/crop.h"
#include "frame/last_error.h"

namespace {

using wx::DibInfo;

// CropDib and its companions are called below the exports, so the fixture clears the error code
// itself before each test. A code left over from an earlier test can then neither satisfy nor
// spoil a check here.
class CropTest : public WendaxTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so a code that its own set-up might leave is wiped too.
        WendaxTest::SetUp();
        wx::frame::ResetCode();
    }
};

// CropDib gets at the source pixels through this record alone, so the TestDib has to stay alive
// for as long as the record is in use.
DibInfo Info(const TestDib& dib)
{
    DibInfo info;
    wx::GetDibInfo(dib.dib(), &info);
    return info;
}

std::vector<uint8_t> Row(const ResultDib& dib, int y) { return dib.RowBytes(y, size_t(dib.stride())); }

// Rows are compared over the whole stride, pad bytes included. A braced vector has to be wrapped
// in parentheses when it is passed as expected, because the preprocessor splits macro arguments at
// commas inside braces.
#define EXPECT_ROW(dib, y, expected)                                                               \
    EXPECT_EQ(Row(dib, y), expected) << "row " << (y) << "\nHave:\n"                               \
                                     << HexGrid(Row(dib, y), size_t((dib).stride())) << "Expected:\n" \
                                     << HexGrid(expected, size_t((dib).stride()))

TEST_F(CropTest, TopLeftPixelOfA32BitImageKeepsItsAlpha)
{
    TestDib src(32, 3, 2);
    src.SetRow(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    src.SetRow(1, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
    // All four sides of the rectangle are inclusive, unlike the usual GDI rectangle: the width is
    // right - left + 1, so four zeros select one pixel and not an empty area.
    const RECT pixel{0, 0, 0, 0};
    HGLOBAL handle = wx::CropDib(Info(src), pixel);
    ASSERT_NE(handle, nullptr);
    // GlobalFlags carries the lock count, so it is asked before the handle goes to ResultDib; a
    // lock taken later would change the answer.
    EXPECT_EQ(GlobalFlags(handle), 0u) << "the block comes back unlocked";
    ResultDib dib(handle);
    ExpectBareHeader(dib, 1, 1, 32);
    EXPECT_ROW(dib, 0, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(CropTest, InnerRectangleOf24BitsLeavesThePadWhite)
{
    // 4 x 3, pixel (x, y) = bytes 0x40 y + 0x10 x + 0, 1, 2.
    TestDib src(24, 4, 3);
    src.SetRow(0, {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x21, 0x22, 0x30, 0x31, 0x32});
    src.SetRow(1, {0x40, 0x41, 0x42, 0x50, 0x51, 0x52, 0x60, 0x61, 0x62, 0x70, 0x71, 0x72});
    src.SetRow(2, {0x80, 0x81, 0x82, 0x90, 0x91, 0x92, 0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xB2});
    // Columns 1 to 2 of rows 1 to 2. Rows count from the top, so result row 0 starts with pixel
    // (1, 1) = 0x40 + 0x10 = 0x50 and row 1 with pixel (1, 2) = 0x80 + 0x10 = 0x90.
    const RECT rect{1, 1, 2, 2};
    ResultDib dib(wx::CropDib(Info(src), rect));
    ASSERT_TRUE(dib);
    ExpectBareHeader(dib, 2, 2, 24);
    // Stride 8: 6 copied bytes, then 2 pad bytes as the new white DIB had them.
    EXPECT_ROW(dib, 0, (std::vector<uint8_t>{0x50, 0x51, 0x52, 0x60, 0x61, 0x62, 0xFF, 0xFF}));
    EXPECT_ROW(dib, 1, (std::vector<uint8_t>{0x90, 0x91, 0x92, 0xA0, 0xA1, 0xA2, 0xFF, 0xFF}));
}

TEST_F(CropTest, WideFormsAreCopiedWordForWord)
{
    TestDib wide(48, 2, 2);
    wide.SetRowWords(0, {1, 2, 3, -4, 5, 6});
    wide.SetRowWords(1, {16383, -32768, 32767, 7, 8, 9});
    TestDib wideAlpha(64, 2, 2);
    wideAlpha.SetRowWords(0, {10, 11, 12, 13, 14, 15, 16, 17});
    wideAlpha.SetRowWords(1, {-1, -2, -3, -4, 16383, 0, 1, 2});

    // Column 1 of a 48-bit row begins at word 3, so row 0 gives -4, 5, 6. One such pixel takes 6
    // bytes of an 8-byte stride; RowWords is asked for 3 words to leave the pad out.
    const RECT rightColumn{1, 0, 1, 1};
    ResultDib w(wx::CropDib(Info(wide), rightColumn));
    ASSERT_TRUE(w);
    ExpectBareHeader(w, 1, 2, 48);
    EXPECT_EQ(w.RowWords(0, 3), (std::vector<int>{-4, 5, 6}));
    EXPECT_EQ(w.RowWords(1, 3), (std::vector<int>{7, 8, 9}));

    const RECT bottomLeft{0, 1, 0, 1};
    ResultDib a(wx::CropDib(Info(wideAlpha), bottomLeft));
    ASSERT_TRUE(a);
    ExpectBareHeader(a, 1, 1, 64);
    EXPECT_EQ(a.RowWords(0, 4), (std::vector<int>{-1, -2, -3, -4}));
}

TEST_F(CropTest, CropPackedDibDescribesTheDibItself)
{
    TestDib src(24, 3, 2);
    src.SetRow(0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    src.SetRow(1, {11, 12, 13, 14, 15, 16, 17, 18, 19});
    // Columns 1 to 2 of both rows: bytes 3 to 8 of each source row, then 2 pad bytes up to the
    // stride of 8.
    const RECT rect{1, 0, 2, 1};
    ResultDib dib(wx::CropPackedDib(src.dib(), rect));
    ASSERT_TRUE(dib);
    ExpectBareHeader(dib, 2, 2, 24);
    EXPECT_ROW(dib, 0, (std::vector<uint8_t>{4, 5, 6, 7, 8, 9, 0xFF, 0xFF}));
    EXPECT_ROW(dib, 1, (std::vector<uint8_t>{14, 15, 16, 17, 18, 19, 0xFF, 0xFF}));
}

TEST_F(CropTest, RefusesWhatItCouldOnlyReadOutsideTheSource)
{
    TestDib rgb(24, 4, 3);
    TestDib indexed(8, 4, 3);
    TestDib rgb555(16, 4, 3);
    TestDib topDown(24, 4, -3);
    TestDib compressed(24, 4, 3);
    // Only this field changes; bit count, size and rectangle stay acceptable, so the refusal can
    // come from nothing but the compression.
    compressed.header()->biCompression = 1;
    const struct {
        const char* name;
        const void* dib;
        RECT rect;
    } cases[] = {
        {"right = width", rgb.dib(), {0, 0, 4, 2}},
        {"bottom = height", rgb.dib(), {0, 0, 3, 3}},
        {"left -1", rgb.dib(), {-1, 0, 1, 1}},
        {"top -1", rgb.dib(), {0, -1, 1, 1}},
        {"inverted", rgb.dib(), {2, 0, 1, 1}},
        {"8 bits: its table would be lost", indexed.dib(), {0, 0, 1, 1}},
        {"16 bits", rgb555.dib(), {0, 0, 1, 1}},
        {"top-down", topDown.dib(), {0, 0, 1, 1}},
        {"compressed", compressed.dib(), {0, 0, 1, 1}},
        {"no DIB", nullptr, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the -4 has to come from this call and not from the case
        // before.
        wx::frame::ResetCode();
        EXPECT_EQ(wx::CropPackedDib(c.dib, c.rect), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
    EXPECT_EQ(wx::CropDib(DibInfo{}, RECT{0, 0, 0, 0}), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

TEST_F(CropTest, ReportsAFailedAllocationWithMinus1)
{
#if WX_HAVE_SOFTGDI
    TestDib src(32, 3, 2);
    // Armed after src is built, so the allocation that fails is the first one made inside CropDib.
    // The rectangle covers the whole 3 x 2 image and is valid, which keeps -4 out of the question.
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(wx::CropDib(Info(src), RECT{0, 0, 2, 1}), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#else
    GTEST_SKIP() << "fault injection exists only in the posix layer";
#endif
}

TEST_F(CropTest, IsValidDibRectAsksForAReadableDibAndAnOrderedRectangle)
{
    GuardPage guard, guardRect;
    TestDib dib(24, 4, 3);
    // A complete 40-byte header is readable here and nothing behind it. The check asks for more
    // than that, so this header fails in the table of bad arguments below.
    std::memcpy(guard.Edge(40), dib.dib(), 40);
    const RECT ordered{1, 1, 2, 2}, pixel{0, 0, 0, 0}, inverted{2, 1, 1, 2}, outside{10, 10, 20, 20};
    // A null rectangle means that only the DIB is checked.
    EXPECT_TRUE(wx::IsValidDibRect(dib.dib(), nullptr));
    EXPECT_TRUE(wx::IsValidDibRect(dib.dib(), &ordered));
    EXPECT_TRUE(wx::IsValidDibRect(dib.dib(), &pixel));
    EXPECT_TRUE(wx::IsValidDibRect(dib.dib(), &outside)) << "only the order is asked for";
    EXPECT_FALSE(wx::IsValidDibRect(dib.dib(), &inverted));
    EXPECT_EQ(GetWXErrorCode(), 0) << "an inverted rectangle is no error";

    // A RECT is 16 bytes; with 12 readable, left, top and right can be read but bottom cannot.
    const RECT* unreadableRect = reinterpret_cast<const RECT*>(guardRect.Edge(12));
    const struct {
        const char* name;
        const void* dib;
        const RECT* rect;
    } bad[] = {
        {"null DIB", nullptr, nullptr},
        {"40 readable bytes", guard.Edge(40), &ordered},
        {"unreadable DIB", guard.Unreadable(), nullptr},
        {"12 readable rectangle bytes", dib.dib(), unreadableRect},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        wx::frame::ResetCode();
        EXPECT_FALSE(wx::IsValidDibRect(c.dib, c.rect));
        // The code tells the two kinds of false apart: -4 for memory that cannot be read, 0 for a
        // rectangle in the wrong order.
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

}  // namespace
