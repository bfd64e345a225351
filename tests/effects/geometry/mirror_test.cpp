// mirror_test.cpp: MirroringDib and MirroringDib2: bit, nibble and whole-pixel mirrors, the row
// swap upside down with its progress, cancel in place, the rectangle of the mirrored image, and
// the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protected_pages.h"
#include "wendax_test.h"

namespace {

using MirrorTest = WendaxTest;

std::vector<uint8_t> Row(TestDib& dib, int y) { return std::vector<uint8_t>(dib.row(y), dib.row(y) + dib.stride()); }

// Width 10, pixels 1100000001: bytes 0xC0 0x40, the six padding bits of byte 1 set to 010101 and the
// two padding bytes 0xAB. Left to right it reads 1000000011: 0x80 0xC0, the padding unchanged.
TEST_F(MirrorTest, OneBitRowsMirrorBitByBit)
{
    TestDib dib(1, 10, 1);
    dib.SetRow(0, {0xC0, 0x40 | 0x15, 0xAB, 0xAB});
    SetStaleCode();
    EXPECT_EQ(MirroringDib(dib.dib(), 1, nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(Row(dib, 0), (std::vector<uint8_t>{0x80, 0xC0 | 0x15, 0xAB, 0xAB}));
}

// Width 3: 0x12 0x30 becomes 0x32 0x10 (the padding nibble stays 0).
TEST_F(MirrorTest, FourBitRowsMirrorNibbleByNibble)
{
    TestDib dib(4, 3, 1);
    dib.SetRow(0, {0x12, 0x30});
    EXPECT_EQ(MirroringDib(dib.dib(), -7, nullptr), TRUE);
    EXPECT_EQ(Row(dib, 0), (std::vector<uint8_t>{0x32, 0x10, 0, 0}));
}

class WholePixelMirrorTest : public WendaxTest, public testing::WithParamInterface<int> {};

// Three pixels p0 p1 p2 of bytes 1.., 11.., 21.. read p2 p1 p0 left to right; three rows upside down.
TEST_P(WholePixelMirrorTest, MovesWholePixelsAndRows)
{
    const int bits = GetParam(), bytes = bits / 8;
    TestDib row(bits, 3, 1);
    TestDib column(bits, 1, 3);
    for (int p = 0; p < 3; ++p)
        for (int b = 0; b < bytes; ++b) row.row(0)[p * bytes + b] = column.row(p)[b] = uint8_t(1 + 10 * p + b);
    EXPECT_EQ(MirroringDib(row.dib(), 1, nullptr), TRUE);
    EXPECT_EQ(MirroringDib(column.dib(), 0, nullptr), TRUE);
    for (int p = 0; p < 3; ++p)
        for (int b = 0; b < bytes; ++b) {
            EXPECT_EQ(row.row(0)[p * bytes + b], 1 + 10 * (2 - p) + b) << bits;
            EXPECT_EQ(column.row(p)[b], 1 + 10 * (2 - p) + b) << bits;
        }
}

INSTANTIATE_TEST_SUITE_P(EveryByteAlignedBitCount, WholePixelMirrorTest, testing::Values(8, 16, 24, 32, 48, 64));

std::vector<std::pair<int, int>> g_reports;
int g_stopAt = 0;
BOOL WXAPI Record(int done, int total)
{
    g_reports.emplace_back(done, total);
    return done != g_stopAt;
}

// Upside down reports each pair of rows: (2, 5) and (4, 5) on 5 rows, nothing on 1 row; left to
// right reports each row.
TEST_F(MirrorTest, ProgressByPairsOrRows)
{
    TestDib five(24, 1, 5), one(24, 1, 1), three(1, 9, 3);
    g_stopAt = 0;
    g_reports.clear();
    EXPECT_EQ(MirroringDib(five.dib(), 0, Record), TRUE);
    EXPECT_EQ(g_reports, (std::vector<std::pair<int, int>>{{2, 5}, {4, 5}}));
    g_reports.clear();
    EXPECT_EQ(MirroringDib(one.dib(), 0, Record), TRUE);
    EXPECT_TRUE(g_reports.empty());
    EXPECT_EQ(MirroringDib(three.dib(), 1, Record), TRUE);
    EXPECT_EQ(g_reports, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

// A cancel at (2, 4) upside down leaves rows 0 and 3 swapped and rows 1 and 2 as they were.
TEST_F(MirrorTest, CancelKeepsThePairsDone)
{
    TestDib dib(8, 1, 4);
    for (int y = 0; y < 4; ++y) dib.row(y)[0] = uint8_t(y);
    g_stopAt = 2;
    g_reports.clear();
    EXPECT_EQ(MirroringDib(dib.dib(), 0, Record), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -5);
    const uint8_t expected[] = {3, 1, 2, 0};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(dib.row(y)[0], expected[y]) << y;
    g_stopAt = 0;
}

// A 100 x 50 image whose pixel (x, y) is (x, y, x ^ y).
TestDib Picture()
{
    TestDib dib(24, 100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = dib.row(y) + 3 * x;
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y);
        }
    return dib;
}

void ExpectPixel(const ResultDib& out, int x, int y, int sx, int sy)
{
    const uint8_t* p = out.row(y) + 3 * x;
    EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{sx, sy, sx ^ sy})) << x << ", " << y;
}

// The rectangle of the mirrored image: (0, 0, 9, 9) left to right is source (99 - x, y); null is
// the whole image; (90, 40, 120, 60) is cut to (90, 40, 99, 49), source (9 - x, 40 + y); upside
// down (0, 0, 9, 9) is source (x, 49 - y).
TEST_F(MirrorTest, RectangleOfTheMirroredImage)
{
    const TestDib src = Picture();
    const RECT corner{0, 0, 9, 9}, beyond{90, 40, 120, 60};
    struct Case {
        const RECT* rect;
        int direction, width, height;
        int (*sx)(int, int), (*sy)(int, int);
    };
    const Case cases[] = {
        {&corner, 1, 10, 10, [](int x, int) { return 99 - x; }, [](int, int y) { return y; }},
        {nullptr, 1, 100, 50, [](int x, int) { return 99 - x; }, [](int, int y) { return y; }},
        {&beyond, 1, 10, 10, [](int x, int) { return 9 - x; }, [](int, int y) { return 40 + y; }},
        {&corner, 0, 10, 10, [](int x, int) { return x; }, [](int, int y) { return 49 - y; }},
    };
    for (const Case& c : cases) {
        SetStaleCode();
        ResultDib out(MirroringDib2(src.dib(), c.direction, c.rect, nullptr));
        ASSERT_TRUE(out);
        EXPECT_EQ(GetWXErrorCode(), 0);
        EXPECT_EQ(out.header()->biWidth, c.width);
        EXPECT_EQ(out.header()->biHeight, c.height);
        EXPECT_EQ(out.header()->biBitCount, 24);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) ExpectPixel(out, x, y, c.sx(x, y), c.sy(x, y));
    }
}

// An 8-bit source keeps 8 bits and its table and is not changed; upside down on 6 rows the copy
// reports (2, 6), (4, 6) and (6, 6).
TEST_F(MirrorTest, CopyKeepsTheFormatAndLeavesTheSource)
{
    TestDib src(8, 3, 6);
    src.SetColour(4, 1, 2, 3);
    for (int y = 0; y < 6; ++y) src.SetRow(y, {uint8_t(y), 4, uint8_t(10 + y)});
    const std::vector<uint8_t> before(static_cast<const uint8_t*>(src.dib()),
                                      static_cast<const uint8_t*>(src.dib()) + src.size());
    g_reports.clear();
    g_stopAt = 0;
    ResultDib out(MirroringDib2(src.dib(), 0, nullptr, Record));
    ASSERT_TRUE(out);
    EXPECT_EQ(g_reports, (std::vector<std::pair<int, int>>{{2, 6}, {4, 6}, {6, 6}}));
    EXPECT_EQ(out.header()->biBitCount, 8);
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(out.dib()) + 40 + 16, &src.colourTable()[4], 4), 0);
    for (int y = 0; y < 6; ++y) EXPECT_EQ(out.RowBytes(y, 3), (std::vector<uint8_t>{uint8_t(5 - y), 4, uint8_t(15 - y)}));
    EXPECT_EQ(std::memcmp(src.dib(), before.data(), before.size()), 0);
    g_stopAt = 2;
    EXPECT_EQ(MirroringDib2(src.dib(), 0, nullptr, Record), nullptr);   // the copy is freed
    EXPECT_EQ(GetWXErrorCode(), -5);
    g_stopAt = 0;
}

TEST_F(MirrorTest, Refusals)
{
    TestDib twoBits(2, 4, 2, 4);
    TestDib topDown(24, 2, -2);
    TestDib compressed(8, 2, 2);
    compressed.header()->biCompression = 1;
    TestDib noImage(24, 0, 2);
    GuardPage guard;
    const auto notCode = reinterpret_cast<ProgressCallback>(guard.Unreadable());
    TestDib fine(24, 2, 2);
    struct Case {
        const char* what;
        void* dib;
        ProgressCallback progress;
        int inPlace, copy;   // codes of MirroringDib and MirroringDib2
    };
    const Case cases[] = {
        {"null", nullptr, nullptr, -4, -4},
        {"2 bits", twoBits.dib(), nullptr, -4, -4},
        {"top-down", topDown.dib(), nullptr, -4, -4},
        {"compressed", compressed.dib(), nullptr, -7, -7},
        {"no image", noImage.dib(), nullptr, -4, -4},
        {"callback that is no code", fine.dib(), notCode, -4, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MirroringDib(c.dib, 1, c.progress), FALSE) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.inPlace) << c.what;
        EXPECT_EQ(MirroringDib2(c.dib, 1, nullptr, c.progress), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.copy) << c.what;
    }
    // A DIB that can be read but not written is refused in place and copied by MirroringDib2.
    ProtectedPages pages(1);
    ASSERT_TRUE(pages);
    std::memcpy(pages.base(), fine.dib(), fine.size());
    ASSERT_TRUE(pages.Protect(0, ProtectedPages::Mode::ReadOnly));
    EXPECT_EQ(MirroringDib(pages.base(), 1, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    ResultDib copy(MirroringDib2(pages.base(), 1, nullptr, nullptr));
    EXPECT_TRUE(copy);
    const RECT outside{5, 5, 6, 6};
    EXPECT_EQ(MirroringDib2(fine.dib(), 1, &outside, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

TEST_F(MirrorTest, AllocationFailures)
{
#if WX_HAVE_SOFTGDI
    TestDib dib(24, 2, 2);
    dib.SetRow(0, {1, 2, 3, 4, 5, 6});
    softgdi::FailNthAlloc(1);   // the temporary row
    EXPECT_EQ(MirroringDib(dib.dib(), 0, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -1);
    EXPECT_EQ(dib.row(0)[0], 1);
    for (int n = 1;; ++n) {
        softgdi::FailNthAlloc(n);
        if (HGLOBAL h = MirroringDib2(dib.dib(), 0, nullptr, nullptr)) {
            GlobalFree(h);
            break;
        }
        ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
