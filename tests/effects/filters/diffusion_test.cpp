// diffusion_test.cpp: Diffusion: the reduced extent, the two resampling passes at every bit count,
// the work rectangle, progress, refusals, cancel and allocation failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "../effect_checks.h"
#include "wendax_test.h"

namespace {

using DiffusionTest = WendaxTest;

// Every stored byte of a width x height picture of `bits` bits from one formula, so that no two
// neighbours are alike; palette sources get a table of distinct colours.
TestDib Pattern(int bits, int width, int height)
{
    TestDib dib(bits, width, height);
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i)
            dib.SetColour(i, uint8_t(37 * i + 5), uint8_t(255 - 11 * i), uint8_t(90 + 3 * i));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = dib.row(y);
        const int rowBytes = (bits * width + 7) / 8;
        for (int b = 0; b < rowBytes; ++b) row[b] = uint8_t(7 * b + 13 * y + (b * y) % 17);
        if (bits >= 48)   // words in the 14-bit form: the high byte's top two bits clear
            for (int b = 1; b < rowBytes; b += 2) row[b] &= 0x3F;
    }
    return dib;
}

// The bytes of every row of a DIB the library made.
std::vector<uint8_t> AllRows(const ResultDib& dib)
{
    const int width = dib.header()->biWidth, height = dib.header()->biHeight;
    const size_t rowBytes = size_t(width) * dib.header()->biBitCount / 8;
    std::vector<uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
        const std::vector<uint8_t> row = dib.RowBytes(y, rowBytes);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

// The two passes through the stretch export: the whole image reduced by area averaging (method 4)
// to `reduced`, then enlarged back with the smooth four-tap filter (method 8), `rect` of it made.
HGLOBAL TwoPasses(const TestDib& dib, SIZE reduced, SIZE full, const RECT* rect)
{
    ResultDib small(StretchDib(dib.dib(), &reduced, nullptr, 4, nullptr));
    if (!small) return nullptr;
    return StretchDib(small.dib(), &full, rect, 8, nullptr);
}

// Level 1 on 100 x 80: the reduced image is 100 / 2 + 1 = 51 by 80 / 2 + 1 = 41 pixels. Level 3
// on 9 x 7: 9 / 4 + 1 = 3 by 7 / 4 + 1 = 2. Each bit count gives the bytes of the two passes, the
// whole image and a rectangle of it alike, at max(24, source) bits.
TEST_F(DiffusionTest, TwoPassesThroughTheReducedExtentAtEveryBitCount)
{
    struct Extent {
        int width, height, level;
        SIZE reduced;
        RECT rect;
    };
    const Extent extents[] = {{100, 80, 1, {51, 41}, {13, 7, 70, 60}}, {9, 7, 3, {3, 2}, {2, 1, 6, 5}}};
    for (const Extent& e : extents)
        for (int bits : {1, 4, 8, 16, 24, 32, 48, 64}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << e.width << " x " << e.height);
            const TestDib dib = Pattern(bits, e.width, e.height);
            const SIZE full{e.width, e.height};
            const int outBits = bits < 24 ? 24 : bits;
            for (const RECT* rect : {static_cast<const RECT*>(nullptr), &e.rect}) {
                ResultDib have(Diffusion(dib.dib(), e.level, rect, nullptr));
                ASSERT_TRUE(have) << GetWXErrorCode();
                EXPECT_EQ(GetWXErrorCode(), 0);
                ResultDib expected(TwoPasses(dib, e.reduced, full, rect));
                ASSERT_TRUE(expected);
                const int width = rect ? rect->right - rect->left + 1 : e.width;
                const int height = rect ? rect->bottom - rect->top + 1 : e.height;
                ExpectBareHeader(have, width, height, outBits);
                EXPECT_EQ(AllRows(have), AllRows(expected));
            }
        }
}

// The work rectangle only chooses which pixels of the enlargement are made: its output equals
// the same piece of the whole image's.
TEST_F(DiffusionTest, RectangleIsAPieceOfTheWholeResult)
{
    const TestDib dib = Pattern(24, 31, 23);
    ResultDib whole(Diffusion(dib.dib(), 2, nullptr, nullptr));
    ASSERT_TRUE(whole);
    const RECT rect{5, 4, 20, 17};
    ResultDib piece(Diffusion(dib.dib(), 2, &rect, nullptr));
    ASSERT_TRUE(piece);
    ExpectBareHeader(piece, 16, 14, 24);
    for (int i = 0; i < 14; ++i) {
        const std::vector<uint8_t> row = whole.RowBytes(rect.top + i, 3 * 21);
        const std::vector<uint8_t> expected(row.begin() + 3 * rect.left, row.end());
        EXPECT_EQ(piece.RowBytes(i, 3 * 16), expected) << "row " << i;
    }
}

// A uniform image stays uniform through both passes.
TEST_F(DiffusionTest, UniformImageStaysUniform)
{
    TestDib dib(24, 100, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) std::memcpy(dib.row(y) + 3 * x, "\x25\x96\xDC", 3);
    ResultDib out(Diffusion(dib.dib(), 1, nullptr, nullptr));
    ASSERT_TRUE(out);
    for (int y = 0; y < 80; ++y) {
        std::vector<uint8_t> expected;
        for (int x = 0; x < 100; ++x) expected.insert(expected.end(), {0x25, 0x96, 0xDC});
        ASSERT_EQ(out.RowBytes(y, 300), expected) << "row " << y;
    }
}

// A level past the image's size leaves W / (level + 1) = H / (level + 1) = 0: the reduced image
// is 1 x 1, the image's mean (4 x 3 in whole pixels of weight 127: the truncated mean), and every
// output pixel is its colour. Blue x + 4y sums to 66 (66 / 12 = 5), green is 100, red 10x sums to
// 180 (15). The largest level is among them: level + 1 does not fit 32 bits.
TEST_F(DiffusionTest, LargeLevelsReduceToOnePixel)
{
    TestDib dib(24, 4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = dib.row(y) + 3 * x;
            p[0] = uint8_t(x + 4 * y), p[1] = 100, p[2] = uint8_t(10 * x);
        }
    const RECT rect{1, 1, 3, 2};
    for (int level : {4, 1000, INT32_MAX})
        for (const RECT* r : {static_cast<const RECT*>(nullptr), &rect}) {
            SCOPED_TRACE(testing::Message() << "level " << level << (r ? ", rectangle" : ""));
            ResultDib out(Diffusion(dib.dib(), level, r, nullptr));
            ASSERT_TRUE(out) << GetWXErrorCode();
            const int width = r ? 3 : 4, height = r ? 2 : 3;
            ExpectBareHeader(out, width, height, 24);
            for (int i = 0; i < height; ++i) {
                std::vector<uint8_t> expected;
                for (int j = 0; j < width; ++j) expected.insert(expected.end(), {5, 100, 15});
                EXPECT_EQ(out.RowBytes(i, expected.size()), expected) << "row " << i;
            }
        }
}

TEST_F(DiffusionTest, Refusals)
{
    effecttest::ExpectRefusals([](const void* d, const RECT* r, ProgressCallback p) { return Diffusion(d, 1, r, p); });
    const TestDib dib = Pattern(24, 6, 6);
    const TestDib narrow = Pattern(24, 2, 6);   // level 1: a reduced width of 2 is not below 2
    const TestDib low = Pattern(24, 6, 3);      // level 1: a reduced height of 2 is below 3: works
    struct Case {
        const char* what;
        const void* dib;
        int level;
    };
    const Case cases[] = {
        {"level 0", dib.dib(), 0},
        {"negative level", dib.dib(), -1},
        {"level INT32_MIN", dib.dib(), INT32_MIN},
        {"2 pixels wide", narrow.dib(), 1},
    };
    for (const Case& c : cases) {
        SetStaleCode();
        EXPECT_EQ(Diffusion(c.dib, c.level, nullptr, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), -4) << c.what;
    }
    ResultDib works(Diffusion(low.dib(), 1, nullptr, nullptr));
    EXPECT_TRUE(works) << GetWXErrorCode();
}

using effecttest::g_calls;
using effecttest::g_seen;
using effecttest::g_stopAt;
using effecttest::Record;

// The callback counts the rectangle's rows during the enlargement, nothing of the reduction; a 0
// cancels with -5 and leaves nothing behind.
TEST_F(DiffusionTest, ProgressCountsTheRectangleRowsAndCancel)
{
    const TestDib dib = Pattern(24, 20, 16);
    const RECT rect{3, 4, 12, 8};
    g_seen.clear();
    g_calls = 0, g_stopAt = 0;
    ResultDib out(Diffusion(dib.dib(), 1, &rect, Record));
    ASSERT_TRUE(out);
    EXPECT_EQ(g_seen, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));

    g_seen.clear();
    g_calls = 0, g_stopAt = 2;
    EXPECT_EQ(Diffusion(dib.dib(), 1, &rect, Record), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(g_seen.size(), 2u);
}

// Every allocation of the call failing in turn gives 0 and -1 with nothing left behind.
TEST_F(DiffusionTest, FailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    for (int bits : {8, 32}) {
        const TestDib dib = Pattern(bits, 12, 10);
        const RECT rect{1, 2, 9, 8};
        int n = 1;
        for (;; ++n) {
            softgdi::FailNthAlloc(n);
            if (HGLOBAL h = Diffusion(dib.dib(), 2, &rect, nullptr)) {
                GlobalFree(h);
                break;
            }
            ASSERT_EQ(GetWXErrorCode(), -1) << bits << " bits, allocation " << n;
        }
        softgdi::FailNthAlloc(0);
        EXPECT_GT(n, 2) << "both passes allocate";
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
