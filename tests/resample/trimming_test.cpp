// trimming_test.cpp: TrimmingImage, the cut of an image placed on a rectangle, as a host calls it.
#include "coordinates_dib.h"
#include "wendax_test.h"

#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "frame/last_error.h"

namespace {

// Calls TrimmingImage with small DIBs and compares the block it returns with source pixels worked
// out beforehand. A pixel of Coordinates24 is expected to hold its column in blue, its row in
// green and 0xA5 in red, so a wrong sample shows where it came from. Sampled and Span list the
// source columns or rows, and ExpectCoordinates builds the expected rows from those lists. The
// remaining tests look at refusals, the progress callback and failing allocations through the
// returned handle and GetWXErrorCode.
class TrimmingTest : public WendaxTest {};

// Source columns or rows min((k * step) >> 15, last) for k = first .. first + count - 1.
std::vector<int> Sampled(int first, int count, long long step, int last)
{
    std::vector<int> out;
    // The step counts in 1/32768 of a source pixel, and being 64 bits wide it keeps the product
    // from overflowing an int. The shift rounds down: with step 66901, k = 24 gives 1605624 >> 15
    // = 48, although the last row is 49.
    for (int k = first; k < first + count; ++k) out.push_back(int(std::min<long long>((k * step) >> 15, last)));
    return out;
}
// Columns or rows first .. first + count - 1, one for one.
std::vector<int> Span(int first, int count) { return Sampled(first, count, 32768, INT_MAX); }

// The rows of a 24-bit result showing source pixels columns x rows of Coordinates24, pads white.
void ExpectCoordinates(const ResultDib& dib, const std::vector<int>& columns, const std::vector<int>& rows)
{
    // An ASSERT here leaves this helper and not the test that called it. The null check comes
    // first because the lines below read the header.
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib.header()->biBitCount, 24);
    ASSERT_EQ(dib.header()->biWidth, LONG(columns.size()));
    ASSERT_EQ(dib.header()->biHeight, LONG(rows.size()));
    for (size_t j = 0; j < rows.size(); ++j) {
        // Starting from 0xFF makes the pad bytes part of the comparison: ten pixels fill 30 bytes
        // of a 32-byte row, and the last two must be white.
        std::vector<uint8_t> expected(size_t(dib.stride()), 0xFF);
        for (size_t i = 0; i < columns.size(); ++i) {
            expected[3 * i] = uint8_t(columns[i]);
            expected[3 * i + 1] = uint8_t(rows[j]);
            expected[3 * i + 2] = 0xA5;
        }
        const std::vector<uint8_t> have = dib.RowBytes(int(j), expected.size());
        EXPECT_EQ(have, expected) << "row " << j << "\nHave:\n"
                                  << HexGrid(have, expected.size()) << "Expected:\n"
                                  << HexGrid(expected, expected.size());
    }
}

TEST_F(TrimmingTest, WithoutAPlaceCopiesThePixelsInsideTheTrim)
{
    TestDib src = Coordinates24(100, 100);
    const RECT trim{10, 10, 19, 19};
    // RECT edges are inclusive, so 10 to 19 is ten pixels. The raw handle is kept until its lock
    // count has been read, before ResultDib takes it.
    HGLOBAL handle = TrimmingImage(src.dib(), &trim, nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GlobalFlags(handle), 0u) << "the block comes back unlocked";
    ResultDib dib(handle);
    ExpectCoordinates(dib, Span(10, 10), Span(10, 10));
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(TrimmingTest, APlaceBesideTheTrimLeavesNothing)
{
    TestDib src = Coordinates24(100, 100);
    // The trim ends at 19 and the place starts at 100, so they share no pixel.
    const RECT trim{10, 10, 19, 19}, place{100, 100, 199, 199};
    EXPECT_EQ(TrimmingImage(src.dib(), &trim, &place, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

TEST_F(TrimmingTest, ASmallerPlaceShrinksTheImageFirst)
{
    // (0, 0, 49, 49) halves 100 x 100 with aligned steps ((100 << 15) - 32768) / 49 = 66204; trim
    // (10, 10, 19, 19) takes columns and rows k * 66204 >> 15 for k = 10 .. 19: 20 (662040 >> 15),
    // 22, 24, 26, 28, 30, 32, 34, 36, 38 (1257876 >> 15).
    TestDib src = Coordinates24(100, 100);
    const RECT trim{10, 10, 19, 19}, place{0, 0, 49, 49};
    ResultDib dib(TrimmingImage(src.dib(), &trim, &place, nullptr));
    const std::vector<int> halved{20, 22, 24, 26, 28, 30, 32, 34, 36, 38};
    // Ties the handwritten list to the formula, so a slip in either one stops the test before the
    // image is judged.
    ASSERT_EQ(Sampled(10, 10, 66204, 99), halved);
    ExpectCoordinates(dib, halved, halved);
}

TEST_F(TrimmingTest, ALargerPlaceIsCappedAtTheImagesExtent)
{
    TestDib src = Coordinates24(100, 50);
    // Trim and place share one coordinate system. The capped place keeps its top-left corner and
    // is then cut by the trim: (100, 50, 110, 60) meets (5, 7, 104, 56) in (100, 50, 104, 56),
    // which less (5, 7) is columns 95 to 99 and rows 43 to 49.
    const struct {
        const char* name;
        RECT place, trim;
        std::vector<int> columns, rows;
    } cases[] = {
        // Capped to (5, 7, 104, 56): the image as it is, shifted by (5, 7).
        {"both axes, all of it", {5, 7, 500, 300}, {0, 0, 1000, 1000}, Span(0, 100), Span(0, 50)},
        {"both axes, its bottom-right corner", {5, 7, 500, 300}, {100, 50, 110, 60}, Span(95, 5), Span(43, 7)},
        // Width capped to 100, height 25 kept: only the height shrinks. Aligned steps:
        // ((100 << 15) - 32768) / 99 = 32768 and ((50 << 15) - 32768) / 24 = 66901.
        {"one axis capped, one shrunk", {0, 0, 199, 24}, {0, 0, 199, 24}, Span(0, 100), Sampled(0, 25, 66901, 49)},
        // Extents of 2^32 - 1: capped to (INT_MIN, INT_MIN, INT_MIN + 99, INT_MIN + 49).
        {"the widest place", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN + 98, INT_MIN, INT_MAX, INT_MIN + 1},
         Span(98, 2), Span(0, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultDib dib(TrimmingImage(src.dib(), &c.trim, &c.place, nullptr));
        ExpectCoordinates(dib, c.columns, c.rows);
    }
}

TEST_F(TrimmingTest, KeepsTheBitCountAndTheColourTable)
{
    TestDib src(4, 5, 2);
    for (int i = 0; i < 16; ++i) src.SetColour(i, uint8_t(i), 0x40, uint8_t(255 - i));
    // Five pixels take two and a half bytes. A trim from column 1 starts in the middle of a byte,
    // so the nibbles have to move: 01 23 40 becomes 12 3F.
    src.SetRow(0, {0x01, 0x23, 0x40});
    src.SetRow(1, {0x56, 0x78, 0x90});
    // Columns 1 to 3 of both rows: indices 1 2 3 and 6 7 8, the last nibble white.
    const RECT trim{1, 0, 3, 1};
    ResultDib dib(TrimmingImage(src.dib(), &trim, nullptr, nullptr));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.header()->biBitCount, 4);
    EXPECT_EQ(dib.RowBytes(0, 4), (std::vector<uint8_t>{0x12, 0x3F, 0xFF, 0xFF}));
    EXPECT_EQ(dib.RowBytes(1, 4), (std::vector<uint8_t>{0x67, 0x8F, 0xFF, 0xFF}));
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(dib.dib()) + 40, src.colourTable(), 64), 0);
}

// The callback gets no context argument, so it reports through these globals; the test clears them
// before each call it measures.
std::vector<std::pair<int, int>> progressCalls;
bool cancelFirst = false;

BOOL WXAPI RecordProgress(int done, int total)
{
    // Recorded before the answer is given, so a call that cancels is counted too.
    progressCalls.emplace_back(done, total);
    return !cancelFirst;
}

TEST_F(TrimmingTest, PassesTheProgressCallbackOn)
{
    TestDib src = Coordinates24(8, 8);
    const RECT trim{2, 4, 5, 6};
    progressCalls.clear();
    cancelFirst = false;
    ResultDib dib(TrimmingImage(src.dib(), &trim, nullptr, RecordProgress));
    ASSERT_TRUE(dib);
    EXPECT_EQ(progressCalls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    progressCalls.clear();
    // After the first FALSE no further progress call may come, and the result is null with -5.
    cancelFirst = true;
    EXPECT_EQ(TrimmingImage(src.dib(), &trim, nullptr, RecordProgress), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(progressCalls.size(), 1u);
}

TEST_F(TrimmingTest, RefusesWhatItCannotRead)
{
    GuardPage dibGuard, placeGuard, trimGuard;
    TestDib src = Coordinates24(4, 4);
    std::memcpy(dibGuard.Edge(43), src.dib(), 43);
    // Twelve readable bytes hold left, top and right of a 16-byte RECT but not bottom, so a look
    // at the first field alone would not find it out.
    const RECT* unreadablePlace = reinterpret_cast<const RECT*>(placeGuard.Edge(12));
    const RECT* unreadableTrim = reinterpret_cast<const RECT*>(trimGuard.Edge(12));
    const RECT trim{0, 0, 1, 1};
    // Heap memory is readable but not code.
    auto notCode = std::make_unique<uint8_t[]>(64);
    const auto heapCallback = reinterpret_cast<ProgressCallback>(notCode.get());

    const struct {
        const char* name;
        const void* dib;
        const RECT *trim, *place;
        ProgressCallback progress;
    } cases[] = {
        {"null DIB", nullptr, &trim, nullptr, nullptr},
        {"43 readable DIB bytes", dibGuard.Edge(43), &trim, nullptr, nullptr},
        {"unreadable place", src.dib(), &trim, unreadablePlace, nullptr},
        {"null trim", src.dib(), nullptr, nullptr, nullptr},
        {"unreadable trim", src.dib(), unreadableTrim, nullptr, nullptr},
        {"callback that is not code", src.dib(), &trim, nullptr, heapCallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wx::frame::SetCode(wx::Err::Cancelled);   // the call under test sets its own code
        EXPECT_EQ(TrimmingImage(c.dib, c.trim, c.place, c.progress), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

TEST_F(TrimmingTest, ResetsTheCodeAndLeavesTheSourceFormToTheWorker)
{
    TestDib compressed = Coordinates24(4, 4);
    compressed.header()->biCompression = 1;
    const RECT trim{0, 0, 1, 1}, outside{10, 10, 12, 12};
    EXPECT_EQ(TrimmingImage(compressed.dib(), &trim, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -7);
    EXPECT_EQ(TrimmingImage(compressed.dib(), &outside, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4) << "an empty part is refused before the source is looked at";

    // A good call after two refusals must put the code back to 0.
    TestDib src = Coordinates24(4, 4);
    ResultDib dib(TrimmingImage(src.dib(), &trim, nullptr, nullptr));
    ASSERT_TRUE(dib);
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(TrimmingTest, FailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    TestDib src = Coordinates24(20, 20);
    const RECT trim{3, 4, 15, 9}, place{0, 0, 9, 9};
    // Fails allocation 1, then 2, and so on, until n exceeds the number the call makes and it
    // succeeds. Up to there each call must return null with -1.
    for (int n = 1;; ++n) {
        softgdi::FailNthAlloc(n);
        if (HGLOBAL dib = TrimmingImage(src.dib(), &trim, &place, nullptr)) {
            GlobalFree(dib);
            break;
        }
        ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
    }
#else
    GTEST_SKIP() << "fault injection exists only in the posix layer";
#endif
}

}  // namespace
