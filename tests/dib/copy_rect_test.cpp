// copy_rect_test.cpp: the rectangle copies called directly, where the exports cannot show the
// destination (a 32-bit destination of a widening copy, bytes around the copied pixels).
#include "wendax_test.h"

#include <cstring>
#include <vector>

#include "dib/copy_rect.h"

namespace {

using wx::DibInfo;

constexpr uint8_t kSentinel = 0xEE;   // destination bytes before the copy, pad bytes included

// A destination whose every pixel byte, pad bytes included, holds the sentinel.
TestDib SentinelDib(int bitCount, int width, int height)
{
    TestDib dib(bitCount, width, height);
    std::memset(dib.bits(), kSentinel, size_t(dib.stride()) * size_t(height));
    return dib;
}

DibInfo Info(TestDib& dib)
{
    DibInfo info;
    wx::GetDibInfo(dib.dib(), &info);
    return info;
}

std::vector<uint8_t> Row(TestDib& dib, int y) { return std::vector<uint8_t>(dib.row(y), dib.row(y) + dib.stride()); }

// Expected row: the given pixel bytes, then sentinels up to the stride.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, int stride)
{
    bytes.resize(size_t(stride), kSentinel);
    return bytes;
}

#define EXPECT_ROW(dib, y, expected)                                                               \
    EXPECT_EQ(Row(dib, y), expected) << "row " << (y) << "\nHave:\n"                               \
                                     << HexGrid(Row(dib, y), size_t((dib).stride())) << "Expected:\n" \
                                     << HexGrid(expected, size_t((dib).stride()))

class CopyRectTest : public WendaxTest {};

// Entry i of a 16-colour table: blue i, green 16 i, red 255 - i.
void FillRampTable(TestDib& dib)
{
    for (int i = 0; i < 16; ++i) dib.SetColour(i, uint8_t(i), uint8_t(16 * i), uint8_t(255 - i));
}

TEST_F(CopyRectTest, FourBitRectTakesIndicesFromItsLeftColumn)
{
    TestDib src(4, 8, 4);
    FillRampTable(src);
    src.SetRow(1, {0x12, 0x34, 0x56, 0x78});   // indices 1 2 3 4 5 6 7 8
    src.SetRow(2, {0x9A, 0xBC, 0xDE, 0xF0});   // indices 9 A B C D E F 0
    src.SetRow(3, {0x0F, 0x1E, 0x2D, 0x3C});   // indices 0 F 1 E 2 D 3 C
    const RECT rect{2, 1, 4, 3};
    // Columns 2..4: indices 3 4 5, then B C D, then 1 E 2.
    const std::vector<uint8_t> expected[3] = {
        Padded({3, 48, 252, 4, 64, 251, 5, 80, 250}, 12),
        Padded({11, 176, 244, 12, 192, 243, 13, 208, 242}, 12),
        Padded({1, 16, 254, 14, 224, 241, 2, 32, 253}, 12),
    };

    using Routine = void (*)(TestDib&, TestDib&, const RECT&);
    const struct {
        const char* name;
        Routine run;
    } routines[] = {
        {"CopyDibRect4To24", [](TestDib& s, TestDib& d, const RECT& r) { wx::CopyDibRect4To24(s.dib(), d.dib(), r); }},
        {"CopyRect4To24", [](TestDib& s, TestDib& d, const RECT& r) { wx::CopyRect4To24(Info(s), Info(d), r); }},
        {"CopyRectSubByteTo24",
         [](TestDib& s, TestDib& d, const RECT& r) { wx::CopyRectSubByteTo24(Info(s), Info(d), r); }},
    };
    for (const auto& routine : routines) {
        SCOPED_TRACE(routine.name);
        TestDib dst = SentinelDib(24, 3, 3);
        routine.run(src, dst, rect);
        for (int y = 0; y < 3; ++y) EXPECT_ROW(dst, y, expected[y]);
    }
}

TEST_F(CopyRectTest, OneBitRectReadsFromTheMostSignificantBit)
{
    TestDib src(1, 16, 1);
    src.SetColour(0, 10, 20, 30);
    src.SetColour(1, 200, 150, 100);
    src.SetRow(0, {0x02, 0x80});   // columns 6..9: 1 0 1 0
    const std::vector<uint8_t> expected = Padded({200, 150, 100, 10, 20, 30, 200, 150, 100, 10, 20, 30}, 12);

    TestDib packed = SentinelDib(24, 4, 1);
    wx::CopyDibRect1To24(src.dib(), packed.dib(), RECT{6, 0, 9, 0});
    EXPECT_ROW(packed, 0, expected);

    TestDib records = SentinelDib(24, 4, 1);
    wx::CopyRect1To24(Info(src), Info(records), RECT{6, 0, 9, 0});
    EXPECT_ROW(records, 0, expected);
}

TEST_F(CopyRectTest, FiveFiveFiveFieldsWidenByTruncation)
{
    TestDib src(16, 8, 1);
    // Column 0 lies left of the rectangle. Fields widen as c * 255 / 31: 1 -> 8, 16 -> 131, 20 -> 164, 31 -> 255.
    src.SetRowWords(0, {0x1234, 0x7C00, 0x0010, 0x03E0, 0x7FFF, 0x8000, 0x0421, 0x5294});
    const std::vector<uint8_t> expected = Padded({
        0, 0, 255,       // 0x7C00: red 31
        131, 0, 0,       // 0x0010: blue 16
        0, 255, 0,       // 0x03E0: green 31
        255, 255, 255,   // 0x7FFF
        0, 0, 0,         // 0x8000: bit 15 is ignored
        8, 8, 8,         // 0x0421: every field 1
        164, 164, 164,   // 0x5294: every field 20
    }, 24);

    TestDib packed = SentinelDib(24, 7, 1);
    wx::CopyDibRect555To24(src.dib(), packed.dib(), RECT{1, 0, 7, 0});
    EXPECT_ROW(packed, 0, expected);

    TestDib records = SentinelDib(24, 7, 1);
    wx::CopyRect555To24(Info(src), Info(records), RECT{1, 0, 7, 0});
    EXPECT_ROW(records, 0, expected);
}

TEST_F(CopyRectTest, EightBitRectLooksUpEachByte)
{
    TestDib src(8, 4, 2);
    src.SetColour(1, 1, 2, 3);
    src.SetColour(2, 4, 5, 6);
    src.SetColour(255, 7, 8, 9);
    src.SetRow(0, {9, 9, 9, 9});
    src.SetRow(1, {0, 255, 1, 2});
    TestDib dst = SentinelDib(24, 3, 1);
    wx::CopyDibRect8To24(src.dib(), dst.dib(), RECT{1, 1, 3, 1});
    EXPECT_ROW(dst, 0, Padded({7, 8, 9, 1, 2, 3, 4, 5, 6}, 12));
}

// Widening copies write three bytes and step by the destination's pixel size: a 32-bit
// destination keeps its fourth byte.
TEST_F(CopyRectTest, ThirtyTwoBitDestinationKeepsItsFourthByte)
{
    TestDib indexed(8, 2, 1);
    indexed.SetColour(1, 1, 2, 3);
    indexed.SetColour(2, 4, 5, 6);
    indexed.SetRow(0, {1, 2});
    TestDib fromIndexed = SentinelDib(32, 2, 1);
    wx::CopyRect8To24(Info(indexed), Info(fromIndexed), RECT{0, 0, 1, 0});
    EXPECT_ROW(fromIndexed, 0, Padded({1, 2, 3, kSentinel, 4, 5, 6, kSentinel}, 8));

    TestDib packed555(16, 2, 1);
    packed555.SetRowWords(0, {0x7C00, 0x0010});
    TestDib from555 = SentinelDib(32, 2, 1);
    wx::CopyRect555To24(Info(packed555), Info(from555), RECT{0, 0, 1, 0});
    EXPECT_ROW(from555, 0, Padded({0, 0, 255, kSentinel, 131, 0, 0, kSentinel}, 8));

    TestDib nibbles(4, 3, 1);
    FillRampTable(nibbles);
    nibbles.SetRow(0, {0x5A, 0x30});   // indices 5 A 3
    TestDib fromNibbles = SentinelDib(32, 2, 1);
    wx::CopyRectSubByteTo24(Info(nibbles), Info(fromNibbles), RECT{1, 0, 2, 0});
    EXPECT_ROW(fromNibbles, 0, Padded({10, 160, 245, kSentinel, 3, 48, 252, kSentinel}, 8));
}

TEST_F(CopyRectTest, IndicesPastTheTableReadBlack)
{
    TestDib indexed(8, 4, 1, /*colours=*/2);
    indexed.SetColour(0, 1, 2, 3);
    indexed.SetColour(1, 4, 5, 6);
    indexed.SetRow(0, {1, 2, 255, 0});
    TestDib fromIndexed = SentinelDib(24, 4, 1);
    wx::CopyRect8To24(Info(indexed), Info(fromIndexed), RECT{0, 0, 3, 0});
    EXPECT_ROW(fromIndexed, 0, Padded({4, 5, 6, 0, 0, 0, 0, 0, 0, 1, 2, 3}, 12));

    TestDib nibbles(4, 4, 1, /*colours=*/3);
    nibbles.SetColour(2, 7, 8, 9);
    nibbles.SetRow(0, {0x23, 0xF2});   // indices 2 3 F 2
    TestDib fromNibbles = SentinelDib(24, 4, 1);
    wx::CopyRect4To24(Info(nibbles), Info(fromNibbles), RECT{0, 0, 3, 0});
    EXPECT_ROW(fromNibbles, 0, Padded({7, 8, 9, 0, 0, 0, 0, 0, 0, 7, 8, 9}, 12));
}

// The colour table sits right behind the header's biSize bytes, not at 40 bytes.
TEST_F(CopyRectTest, ColourTableFollowsALargerHeader)
{
    for (int headerBytes : {56, 108, 124}) {
        SCOPED_TRACE(headerBytes);
        TestDib src(8, 2, 1, -1, headerBytes);
        std::memset(reinterpret_cast<uint8_t*>(src.dib()) + 40, 0x77, size_t(headerBytes - 40));
        src.SetColour(0, 1, 2, 3);
        src.SetColour(1, 9, 8, 7);
        src.SetRow(0, {1, 0});
        TestDib dst = SentinelDib(24, 2, 1);
        wx::CopyDibRect8To24(src.dib(), dst.dib(), RECT{0, 0, 1, 0});
        EXPECT_ROW(dst, 0, Padded({9, 8, 7, 1, 2, 3}, 8));
    }
}

// Byte k of source row y holds 16 y + k; the rectangle (1, 1, 3, 2) is copied as it is.
TEST_F(CopyRectTest, SameDepthCopiesWholePixelsFromTheLeftColumn)
{
    for (int bits : {8, 24, 32, 48, 64}) {
        SCOPED_TRACE(bits);
        const int bytesPerPixel = bits / 8;
        TestDib src(bits, 5, 3);
        for (int y = 0; y < 3; ++y)
            for (int k = 0; k < src.stride(); ++k) src.row(y)[k] = uint8_t(16 * y + k);
        TestDib packed = SentinelDib(bits, 3, 2);
        TestDib records = SentinelDib(bits, 3, 2);
        wx::CopyDibRectSameDepth(src.dib(), packed.dib(), RECT{1, 1, 3, 2});
        wx::CopyRectSameDepth(Info(src), Info(records), RECT{1, 1, 3, 2});
        for (int y = 0; y < 2; ++y) {
            std::vector<uint8_t> pixels;
            for (int k = bytesPerPixel; k < 4 * bytesPerPixel; ++k) pixels.push_back(uint8_t(16 * (y + 1) + k));
            const std::vector<uint8_t> expected = Padded(pixels, packed.stride());
            EXPECT_ROW(packed, y, expected);
            EXPECT_ROW(records, y, expected);
        }
    }
}

}  // namespace
