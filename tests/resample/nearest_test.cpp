// nearest_test.cpp: StretchDibNearest, called directly as the library's own callers do (the
// exports reach it through the method choice and TrimmingImage, tested on their own).
#include "coordinates_dib.h"
#include "wendax_test.h"

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "frame/last_error.h"
#include "resample/stretch.h"

namespace {

class NearestTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        wx::frame::ResetCode();
    }
};

HGLOBAL Nearest(const TestDib& src, const RECT& dest, const RECT& part, ProgressCallback progress = nullptr)
{
    return wx::StretchDibNearest(src.dib(), dest, part, progress);
}

// Every pixel byte different from its neighbours, for any bit count.
TestDib Pattern(int bitCount, int width, int height, int colours = -1, int headerBytes = 40)
{
    TestDib dib(bitCount, width, height, colours, headerBytes);
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < dib.stride(); ++k) dib.row(y)[k] = uint8_t(y * 37 + k * 11 + 5);
    return dib;
}

// Picture row `sourceRow` of `src` sampled at `columns`, as an output row of `stride` bytes that
// started white: whole-byte pixels copied as stored, 1- and 4-bit indices set into their bits
// (leftmost pixel in the high bits), every other bit left at 1.
std::vector<uint8_t> SampledRow(TestDib& src, int bitCount, const std::vector<int>& columns, int sourceRow,
                                int stride)
{
    std::vector<uint8_t> row(size_t(stride), 0xFF);
    const uint8_t* in = src.row(sourceRow);
    if (bitCount >= 8) {
        const size_t bytes = size_t(bitCount / 8);
        for (size_t i = 0; i < columns.size(); ++i)
            std::memcpy(&row[i * bytes], in + size_t(columns[i]) * bytes, bytes);
        return row;
    }
    const int perByte = 8 / bitCount, mask = (1 << bitCount) - 1;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        const int index = (in[c / perByte] >> ((perByte - 1 - c % perByte) * bitCount)) & mask;
        const int shift = (perByte - 1 - int(i) % perByte) * bitCount;
        uint8_t& byte = row[i / size_t(perByte)];
        byte = uint8_t((byte & ~(mask << shift)) | (index << shift));
    }
    return row;
}

// Source columns or rows min((k * step) >> 15, last) for k = first .. first + count - 1.
std::vector<int> Sampled(int first, int count, long long step, int last)
{
    std::vector<int> out;
    for (int k = first; k < first + count; ++k) out.push_back(int(std::min<long long>((k * step) >> 15, last)));
    return out;
}

#define EXPECT_ROW(dib, y, expected)                                                                \
    EXPECT_EQ((dib).RowBytes(y, (expected).size()), expected)                                       \
        << "row " << (y) << "\nHave:\n"                                                             \
        << HexGrid((dib).RowBytes(y, (expected).size()), (expected).size()) << "Expected:\n"        \
        << HexGrid(expected, (expected).size())

// The whole result against the source sampled at `columns` x `rows`, pad bytes included.
void ExpectSampled(const ResultDib& dib, TestDib& src, int bitCount, const std::vector<int>& columns,
                   const std::vector<int>& rows)
{
    ASSERT_EQ(dib.header()->biWidth, LONG(columns.size()));
    ASSERT_EQ(dib.header()->biHeight, LONG(rows.size()));
    for (size_t j = 0; j < rows.size(); ++j) {
        const std::vector<uint8_t> expected = SampledRow(src, bitCount, columns, rows[j], dib.stride());
        EXPECT_ROW(dib, int(j), expected);
    }
}

TEST_F(NearestTest, EnlargingInBothAxesRepeatsEachPixelTwice)
{
    // 100 x 50 to 200 x 100 enlarges both axes: plain steps (100 << 15) / 200 = 16384 and
    // (50 << 15) / 100 = 16384, so output column i shows source column i / 2.
    TestDib src = Coordinates24(100, 50);
    HGLOBAL handle = Nearest(src, WholeRect(200, 100), WholeRect(200, 100));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GlobalFlags(handle), 0u) << "the block comes back unlocked";
    ResultDib dib(handle);
    ExpectBareHeader(dib, 200, 100, 24);
    ExpectSampled(dib, src, 24, Sampled(0, 200, 16384, 99), Sampled(0, 100, 16384, 49));
    EXPECT_EQ(dib.RowBytes(99, 600)[597], 99) << "the last column shows source column 99";
    EXPECT_EQ(dib.RowBytes(99, 600)[598], 49) << "the last row shows source row 49";
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(NearestTest, ReductionAlignsTheCorners)
{
    // 50 x 25: ((100 << 15) - 32768) / 49 = 3244032 / 49 = 66204 and ((50 << 15) - 32768) / 24 =
    // 1605632 / 24 = 66901. Column 49: 49 * 66204 = 3243996, >> 15 = 98 (98.998); row 24:
    // 24 * 66901 = 1605624, >> 15 = 48: the truncated steps stop just short of the last pixel.
    TestDib src = Coordinates24(100, 50);
    ResultDib dib(Nearest(src, WholeRect(50, 25), WholeRect(50, 25)));
    ASSERT_TRUE(dib);
    ExpectBareHeader(dib, 50, 25, 24);
    ExpectSampled(dib, src, 24, Sampled(0, 50, 66204, 99), Sampled(0, 25, 66901, 49));
    const std::vector<uint8_t> last = dib.RowBytes(24, 150);
    EXPECT_EQ(std::vector<uint8_t>(last.end() - 3, last.end()), (std::vector<uint8_t>{98, 48, 0xA5}));
}

TEST_F(NearestTest, WiderButLowerIsCornerAlignedInBothAxes)
{
    // 200 x 25 reduces the height, so both axes align their corners: stepX = 3244032 / 199 =
    // 16301 (not the plain 16384), stepY = 66901. Column 2: 32602 >> 15 = 0 (plain: 1); column
    // 199: 199 * 16301 = 3243899, >> 15 = 98 (plain: 99).
    TestDib src = Coordinates24(100, 50);
    ResultDib dib(Nearest(src, WholeRect(200, 25), WholeRect(200, 25)));
    ASSERT_TRUE(dib);
    ExpectSampled(dib, src, 24, Sampled(0, 200, 16301, 99), Sampled(0, 25, 66901, 49));
    const std::vector<uint8_t> top = dib.RowBytes(0, 600);
    EXPECT_EQ(top[6], 0);
    EXPECT_EQ(top[597], 98);
}

TEST_F(NearestTest, OnePixelWideOrHighUsesThePlainRuleInBothAxes)
{
    // 1 x 2 from 4 x 4: the plain rule, stepY = (4 << 15) / 2 = 65536, rows 0 and 2 (aligned
    // would be 98304: rows 0 and 3). 2 x 1: stepX = 65536, columns 0 and 2.
    TestDib src = Coordinates24(4, 4);
    ResultDib column(Nearest(src, WholeRect(1, 2), WholeRect(1, 2)));
    ASSERT_TRUE(column);
    ExpectSampled(column, src, 24, {0}, {0, 2});
    ResultDib row(Nearest(src, WholeRect(2, 1), WholeRect(2, 1)));
    ASSERT_TRUE(row);
    ExpectSampled(row, src, 24, {0, 2}, {0});
}

// Every bit count: the same size (steps exactly 32768: an exact copy) and 5 x 3 to 3 x 2
// (stepX = ((5 << 15) - 32768) / 2 = 65536, stepY = ((3 << 15) - 32768) / 1 = 65536: columns
// 0, 2, 4 of rows 0 and 2).
class NearestEveryBitCount : public NearestTest, public testing::WithParamInterface<int> {};

TEST_P(NearestEveryBitCount, CopiesOrSamplesThePixelsAsStored)
{
    const int bits = GetParam();
    TestDib src = Pattern(bits, 5, 3);
    ResultDib same(Nearest(src, WholeRect(5, 3), WholeRect(5, 3)));
    ASSERT_TRUE(same);
    ExpectBareHeader(same, 5, 3, bits);
    ExpectSampled(same, src, bits, {0, 1, 2, 3, 4}, {0, 1, 2});

    ResultDib reduced(Nearest(src, WholeRect(3, 2), WholeRect(3, 2)));
    ASSERT_TRUE(reduced);
    ExpectBareHeader(reduced, 3, 2, bits);
    ExpectSampled(reduced, src, bits, {0, 2, 4}, {0, 2});
}
INSTANTIATE_TEST_SUITE_P(Bits, NearestEveryBitCount, testing::Values(1, 4, 8, 16, 24, 32, 48, 64));

TEST_F(NearestTest, WideWordsAndAlphaAreCopiedUnclamped)
{
    // Nearest neighbour copies words and alpha as stored: nothing is clamped to 0..16383.
    TestDib wide(64, 2, 1);
    wide.SetRowWords(0, {-32768, 32767, 16384, 20000, -1, 0, 1, -2});
    ResultDib dib(Nearest(wide, WholeRect(2, 2), WholeRect(2, 2)));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.RowWords(1, 8), (std::vector<int>{-32768, 32767, 16384, 20000, -1, 0, 1, -2}));
}

TEST_F(NearestTest, SubBytePixelsLandInTheirOwnBits)
{
    // 1 bit, 8 x 1, 0xB2 = 1 0 1 1 0 0 1 0, to 5 x 1 (plain): stepX = (8 << 15) / 5 = 52428,
    // columns 0, 1, 3 (104856 >> 15), 4 (157284), 6 (209712): bits 1 0 1 0 1, then the three
    // pad bits stay white: 1010 1111 = 0xAF.
    TestDib mono(1, 8, 1);
    mono.SetRow(0, {0xB2});
    ResultDib m(Nearest(mono, WholeRect(5, 1), WholeRect(5, 1)));
    ASSERT_TRUE(m);
    EXPECT_ROW(m, 0, (std::vector<uint8_t>{0xAF, 0xFF, 0xFF, 0xFF}));

    // 4 bits, indices 1 2 3 4, to 3 x 1: stepX = (4 << 15) / 3 = 43690, columns 0, 1, 2: indices
    // 1 2 3, the low nibble of the second byte white: 0x12 0x3F.
    TestDib nibbles(4, 4, 1);
    nibbles.SetRow(0, {0x12, 0x34});
    ResultDib n(Nearest(nibbles, WholeRect(3, 1), WholeRect(3, 1)));
    ASSERT_TRUE(n);
    EXPECT_ROW(n, 0, (std::vector<uint8_t>{0x12, 0x3F, 0xFF, 0xFF}));
}

TEST_F(NearestTest, FourBitsKeepTheirTableAndAOnePixelColumnUsesTheHighNibble)
{
    TestDib src(4, 4, 4);
    for (int i = 0; i < 16; ++i) src.SetColour(i, uint8_t(i), uint8_t(16 * i), uint8_t(255 - i));
    src.SetRow(0, {0x9A, 0xBC});
    src.SetRow(2, {0x5E, 0x00});
    // 1 x 2, plain steps: column 0 of rows 0 and 2; index in the high four bits, the low four and
    // the rest of the 4-byte row white.
    ResultDib dib(Nearest(src, WholeRect(1, 2), WholeRect(1, 2)));
    ASSERT_TRUE(dib);
    ExpectBareHeader(dib, 1, 2, 4);
    EXPECT_ROW(dib, 0, (std::vector<uint8_t>{0x9F, 0xFF, 0xFF, 0xFF}));
    EXPECT_ROW(dib, 1, (std::vector<uint8_t>{0x5F, 0xFF, 0xFF, 0xFF}));
    const auto* table = reinterpret_cast<const RGBQUAD*>(static_cast<const uint8_t*>(dib.dib()) + 40);
    EXPECT_EQ(std::memcmp(table, src.colourTable(), 16 * sizeof(RGBQUAD)), 0);
}

TEST_F(NearestTest, OneBitRowsOfEveryWidthLeaveTheOtherBitsWhite)
{
    // 33 x 2 to w x 2 for w = 1 .. 33. w = 1: plain, column 0, stepY (2 << 15) / 2 = 32768. Else
    // aligned: stepX = ((33 << 15) - 32768) / (w - 1) = 1048576 / (w - 1), stepY = 32768.
    TestDib src = Pattern(1, 33, 2);
    for (int w = 1; w <= 33; ++w) {
        SCOPED_TRACE(testing::Message() << "width " << w);
        ResultDib dib(Nearest(src, WholeRect(w, 2), WholeRect(w, 2)));
        ASSERT_TRUE(dib);
        const long long step = w == 1 ? 33 << 15 : 1048576 / (w - 1);
        ExpectSampled(dib, src, 1, Sampled(0, w, step, 32), {0, 1});
    }
}

TEST_F(NearestTest, CopiesTheColourTableUpToTheNewTablesSize)
{
    // The table sits right behind biSize: a 108-byte header moves it and the pixels.
    TestDib large = Pattern(8, 3, 2, 256, 108);
    for (int i = 0; i < 256; ++i) large.SetColour(i, uint8_t(i), uint8_t(i ^ 0x55), 7);
    // 300 entries: the new 8-bit table holds 256 of them.
    TestDib many = Pattern(8, 3, 2, 300);
    for (int i = 0; i < 300; ++i) many.SetColour(i, uint8_t(i), uint8_t(i >> 8), 9);
    // 3 entries: the new 4-bit table has 16, entries 3 to 15 stay 0.
    TestDib few = Pattern(4, 3, 2, 3);
    for (int i = 0; i < 3; ++i) few.SetColour(i, 0x10, 0x20, uint8_t(0x30 + i));

    const struct {
        const char* name;
        TestDib* src;
        int bits, copied, tableSize;
    } cases[] = {
        {"108-byte header", &large, 8, 256, 256},
        {"300 entries", &many, 8, 256, 256},
        {"3 entries", &few, 4, 3, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultDib dib(Nearest(*c.src, WholeRect(3, 2), WholeRect(3, 2)));
        ASSERT_TRUE(dib);
        ExpectBareHeader(dib, 3, 2, c.bits);
        std::vector<RGBQUAD> expected(size_t(c.tableSize), RGBQUAD{0, 0, 0, 0});
        std::memcpy(expected.data(), c.src->colourTable(), size_t(c.copied) * sizeof(RGBQUAD));
        EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(dib.dib()) + 40, expected.data(), expected.size() * 4), 0);
        ExpectSampled(dib, *c.src, c.bits, {0, 1, 2}, {0, 1});
    }
}

TEST_F(NearestTest, APartOfTheDestinationEqualsThatRegionOfTheWhole)
{
    // The destination's origin is free: (100, 100, 299, 199) maps the source as (0, 0, 199, 99).
    TestDib src = Coordinates24(100, 50);
    ResultDib whole(Nearest(src, WholeRect(200, 100), WholeRect(200, 100)));
    ASSERT_TRUE(whole);
    const struct {
        RECT dest, part;
        int left, top;   // of the part within the whole result
    } cases[] = {
        {WholeRect(200, 100), {37, 11, 60, 30}, 37, 11},
        {{100, 100, 299, 199}, {150, 120, 160, 130}, 50, 20},
        {WholeRect(200, 100), {190, 90, 400, 400}, 190, 90},   // cut to the destination: 10 x 10
    };
    for (const auto& c : cases) {
        ResultDib part(Nearest(src, c.dest, c.part));
        ASSERT_TRUE(part);
        const int width = part.header()->biWidth, height = part.header()->biHeight;
        EXPECT_EQ(width, std::min(c.part.right, c.dest.right) - c.part.left + 1);
        EXPECT_EQ(height, std::min(c.part.bottom, c.dest.bottom) - c.part.top + 1);
        for (int y = 0; y < height; ++y) {
            const std::vector<uint8_t> row = whole.RowBytes(c.top + y, size_t(whole.stride()));
            const std::vector<uint8_t> expected(row.begin() + 3 * c.left, row.begin() + 3 * (c.left + width));
            EXPECT_ROW(part, y, expected);
        }
    }
}

TEST_F(NearestTest, SourcesWiderThan65535PixelsKeepTheirPositions)
{
    // 70000 x 2 to 7 x 2, aligned: stepX = ((70000 << 15) - 32768) / 6 = 2293727232 / 6 =
    // 382287872 = 11666.5 source pixels. Column 6 sits at 2293727232, past 2^31: columns
    // 0, 11666, 23333, 34999, 46666, 58332 and 69999.
    TestDib src(24, 70000, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 70000; ++x) {
            uint8_t* p = src.row(y) + 3 * x;
            p[0] = uint8_t(x), p[1] = uint8_t(x >> 8), p[2] = uint8_t((x >> 16) | (y << 4));
        }
    ResultDib dib(Nearest(src, WholeRect(7, 2), WholeRect(7, 2)));
    ASSERT_TRUE(dib);
    ExpectSampled(dib, src, 24, {0, 11666, 23333, 34999, 46666, 58332, 69999}, {0, 1});
}

TEST_F(NearestTest, DestinationsOfAnyExtentAreMappedWithout32BitOverflow)
{
    // (INT_MIN, 0, INT_MAX, 3) is 2^32 pixels wide, 4 high, from 4 x 4: the height is not enlarged,
    // so aligned steps: stepX = 98304 / (2^32 - 1) = 0, stepY = 98304 / 3 = 32768. A part of it
    // shows source column 0 of every row.
    TestDib src = Coordinates24(4, 4);
    const RECT huge{INT_MIN, 0, INT_MAX, 3};
    ResultDib dib(Nearest(src, huge, RECT{-2, 0, 1, 3}));
    ASSERT_TRUE(dib);
    ExpectSampled(dib, src, 24, {0, 0, 0, 0}, {0, 1, 2, 3});

    // The whole of it has no DIB: 2^32 columns do not fit a width.
    EXPECT_EQ(Nearest(src, huge, huge), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

std::vector<std::pair<int, int>> progressCalls;
int cancelAtCall = 0;   // 0: never

BOOL WXAPI RecordProgress(int done, int total)
{
    progressCalls.emplace_back(done, total);
    return int(progressCalls.size()) != cancelAtCall;
}

TEST_F(NearestTest, ReportsEachRowAndCancelsOnAZero)
{
    // A 3-row part of an enlargement, whose repeated rows are reported like the others.
    TestDib src = Coordinates24(4, 2);
    const RECT dest = WholeRect(8, 4), part{0, 1, 7, 3};
    const struct {
        int cancelAt;
        bool made;
        std::vector<std::pair<int, int>> calls;
    } cases[] = {
        {0, true, {{1, 3}, {2, 3}, {3, 3}}},
        {1, false, {{1, 3}}},
        {3, false, {{1, 3}, {2, 3}, {3, 3}}},   // a 0 after the last row cancels too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cancel at " << c.cancelAt);
        progressCalls.clear();
        cancelAtCall = c.cancelAt;
        wx::frame::ResetCode();
        HGLOBAL dib = Nearest(src, dest, part, RecordProgress);
        EXPECT_EQ(dib != nullptr, c.made);
        EXPECT_EQ(GetWXErrorCode(), c.made ? 0 : -5);
        EXPECT_EQ(progressCalls, c.calls);
        if (dib) GlobalFree(dib);
    }
}

TEST_F(NearestTest, FailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    // The new DIB and the column table.
    TestDib src = Coordinates24(10, 10);
    int n = 1;
    for (;; ++n) {
        softgdi::FailNthAlloc(n);
        wx::frame::ResetCode();
        if (HGLOBAL dib = Nearest(src, WholeRect(7, 13), WholeRect(7, 13))) {
            GlobalFree(dib);
            break;
        }
        ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
    }
    EXPECT_GE(n, 3) << "both allocations were failed once";
#else
    GTEST_SKIP() << "fault injection exists only in the posix layer";
#endif
}

TEST_F(NearestTest, RefusesInTheOrderOfItsChecks)
{
    GuardPage guard;
    TestDib rgb(24, 4, 4);
    std::memcpy(guard.Edge(39), rgb.dib(), 39);
    TestDib compressed(24, 4, 4);
    compressed.header()->biCompression = 1;
    TestDib compressedTopDown(24, 4, -4);
    compressedTopDown.header()->biCompression = 1;
    TestDib topDown(24, 4, -4);
    TestDib shortHeader(24, 4, 4);
    shortHeader.header()->biSize = 12;
    TestDib twoBits(2, 1, 1);   // a 4-byte row: no room for the four table entries it implies
    TestDib compressedTwoBits(2, 4, 4);
    compressedTwoBits.header()->biCompression = 1;
    TestDib bitFields(16, 4, 4);
    bitFields.header()->biCompression = 3;

    const RECT dest = WholeRect(4, 4);
    const struct {
        const char* name;
        const void* dib;
        RECT dest, part;
        int code;
    } cases[] = {
        {"null DIB", nullptr, dest, dest, -4},
        {"39 readable bytes", guard.Edge(39), dest, dest, -4},
        {"inverted destination before the compression", compressed.dib(), {3, 0, 2, 3}, dest, -4},
        {"empty part before the compression", compressed.dib(), dest, {4, 0, 9, 3}, -4},
        {"inverted part", rgb.dib(), dest, {2, 2, 1, 1}, -4},
        {"compression before the row order", compressedTopDown.dib(), dest, dest, -7},
        {"top-down", topDown.dib(), dest, dest, -4},
        {"header under 40 bytes", shortHeader.dib(), dest, dest, -4},
        {"compression before the bit count", compressedTwoBits.dib(), dest, dest, -7},
        {"2 bits", twoBits.dib(), WholeRect(1, 1), WholeRect(1, 1), -4},
        {"5-5-5 with bit fields", bitFields.dib(), dest, dest, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wx::frame::ResetCode();
        EXPECT_EQ(wx::StretchDibNearest(c.dib, c.dest, c.part, nullptr), nullptr);
        EXPECT_EQ(GetWXErrorCode(), c.code);
    }
}

}  // namespace
