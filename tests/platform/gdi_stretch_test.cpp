// gdi_stretch_test.cpp: StretchDIBits and SetDIBitsToDevice: where each source pixel lands, how
// the rows of a bottom-up source are counted, flips, clipping, return values, origins, and the
// colours that every source bit count gives on 24- and 32-bit DIB sections.
//
// Sampling cases tag source pixel i with the 32-bit value ~(1 << i). Destination pixels that
// enlarging makes from it show "i"; a reduced group is combined by AND (GDI's default stretch
// mode, BLACKONWHITE), so its bits show every source pixel of the group: "a-b". "." is a pixel
// left as it was.
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

constexpr uint32_t kUntouched = 0x12345678u;

uint32_t Tag(int i) { return ~(1u << i); }

// "i", "a-b", "." or "?" + hex for what a destination pixel holds.
std::string Decode(uint32_t v)
{
    if (v == kUntouched) return ".";
    const uint32_t members = ~v;
    if (members == 0) return "?" + Hex(v);
    int first = 0;
    while (!(members & (1u << first))) ++first;
    int last = first;
    while (last < 31 && (members & (1u << (last + 1)))) ++last;
    const uint64_t run = ((uint64_t(1) << (last + 1)) - 1) & ~((uint64_t(1) << first) - 1);
    if (members != run) return "?" + Hex(v);
    return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

std::string DecodeRow(const DibSection& dest, int width)
{
    std::string out;
    for (int x = 0; x < width; ++x) out += (x ? "," : "") + Decode(dest.Pixel32(x, 0));
    return out;
}

std::string DecodeColumn(const DibSection& dest, int height)
{
    std::string out;
    for (int y = 0; y < height; ++y) out += (y ? "," : "") + Decode(dest.Pixel32(0, y));
    return out;
}

// A 32-bit source of one row whose pixel i is Tag(i).
TestDib TaggedRow(int width)
{
    TestDib src(32, width, 1);
    for (int i = 0; i < width; ++i) {
        const uint32_t v = Tag(i);
        std::memcpy(src.row(0) + 4 * i, &v, 4);
    }
    return src;
}

// A bottom-up 32-bit source of one column whose picture row t (0 = top) is Tag(t).
TestDib TaggedColumn(int height)
{
    TestDib src(32, 1, height);
    for (int t = 0; t < height; ++t) {
        const uint32_t v = Tag(t);
        std::memcpy(src.row(t), &v, 4);
    }
    return src;
}

const BITMAPINFO* Info(TestDib& dib) { return reinterpret_cast<const BITMAPINFO*>(dib.header()); }

class StretchTest : public GdiTest {};

struct SamplingCase {
    int from, to;
    const char* lands;   // what each destination pixel holds
};

std::ostream& operator<<(std::ostream& out, const SamplingCase& c) { return out << c.from << " -> " << c.to; }

class StretchSamplingTest : public GdiTest, public testing::WithParamInterface<SamplingCase> {};

TEST_P(StretchSamplingTest, ColumnsLandWhereGdiPutsThem)
{
    const SamplingCase c = GetParam();
    TestDib src = TaggedRow(c.from);
    DibSection dest(32, c.to, 1);
    ASSERT_TRUE(dest.ok());
    for (int x = 0; x < c.to; ++x) dest.SetPixel32(x, 0, kUntouched);
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, c.to, 1, 0, 0, c.from, 1, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(DecodeRow(dest, c.to), c.lands);
}

TEST_P(StretchSamplingTest, RowsLandTheSameWayCountedFromTheTop)
{
    const SamplingCase c = GetParam();
    TestDib src = TaggedColumn(c.from);
    DibSection dest(32, 1, c.to);
    ASSERT_TRUE(dest.ok());
    for (int y = 0; y < c.to; ++y) dest.SetPixel32(0, y, kUntouched);
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 1, c.to, 0, 0, 1, c.from, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY),
              c.from);   // the source's height in rows
    EXPECT_EQ(DecodeColumn(dest, c.to), c.lands);
}

// Equal sizes copy; enlarging by an integer factor k repeats every pixel k times.
INSTANTIATE_TEST_SUITE_P(IdentityAndIntegerEnlargement, StretchSamplingTest, testing::Values(
    SamplingCase{1, 1, "0"}, SamplingCase{3, 3, "0,1,2"}, SamplingCase{1, 4, "0,0,0,0"},
    SamplingCase{2, 4, "0,0,1,1"}, SamplingCase{2, 6, "0,0,0,1,1,1"}, SamplingCase{3, 6, "0,0,1,1,2,2"},
    SamplingCase{3, 9, "0,0,0,1,1,1,2,2,2"}));

// Destination j takes source ((2j + 1) S - 1) / (2D): the pixel under its centre, exact halves
// to the lower one. 3 -> 5: j = 1 gives 8 / 10 = 0 and j = 3 gives 20 / 10 = 2.
INSTANTIATE_TEST_SUITE_P(NonIntegerEnlargement, StretchSamplingTest, testing::Values(
    SamplingCase{2, 3, "0,0,1"}, SamplingCase{3, 5, "0,0,1,2,2"}, SamplingCase{4, 7, "0,0,1,1,2,3,3"},
    SamplingCase{5, 8, "0,0,1,2,2,3,4,4"}, SamplingCase{3, 4, "0,1,1,2"}, SamplingCase{5, 7, "0,1,1,2,3,3,4"},
    SamplingCase{4, 10, "0,0,0,1,1,2,2,2,3,3"}));

// Reducing by an integer factor k ANDs groups of k.
INSTANTIATE_TEST_SUITE_P(IntegerReduction, StretchSamplingTest, testing::Values(
    SamplingCase{4, 2, "0-1,2-3"}, SamplingCase{6, 2, "0-2,3-5"}, SamplingCase{6, 3, "0-1,2-3,4-5"},
    SamplingCase{9, 3, "0-2,3-5,6-8"}, SamplingCase{8, 2, "0-3,4-7"}));

// Source i goes to ((2i + 1) D - 1) / (2S), the destination pixel under its centre: 7 -> 4 puts
// 0 and 1 in 0, 2 and 3 in 1, 4 alone in 2 (9 / 14 ... 35 / 14), 5 and 6 in 3.
INSTANTIATE_TEST_SUITE_P(NonIntegerReduction, StretchSamplingTest, testing::Values(
    SamplingCase{3, 2, "0-1,2"}, SamplingCase{5, 3, "0-1,2,3-4"}, SamplingCase{7, 4, "0-1,2-3,4,5-6"},
    SamplingCase{8, 5, "0-1,2,3-4,5,6-7"}, SamplingCase{4, 3, "0,1-2,3"}, SamplingCase{7, 5, "0,1-2,3,4-5,6"},
    SamplingCase{10, 4, "0-2,3-4,5-7,8-9"}));

struct RowsCase {
    int srcY, srcHeight, destHeight;
    const char* lands;   // picture rows of the 8-row source, top first
};

std::ostream& operator<<(std::ostream& out, const RowsCase& c)
{
    return out << "srcY " << c.srcY << ", srcHeight " << c.srcHeight << " -> " << c.destHeight;
}

class BottomUpRowsTest : public GdiTest, public testing::WithParamInterface<RowsCase> {};

// srcY is the distance of the source rectangle's lower edge from the bitmap's bottom row: the
// rectangle holds picture rows 8 - srcY - srcHeight .. 7 - srcY.
TEST_P(BottomUpRowsTest, SourceRectangleIsCountedFromTheBottomRow)
{
    const RowsCase c = GetParam();
    TestDib src = TaggedColumn(8);
    DibSection dest(32, 1, 8);
    ASSERT_TRUE(dest.ok());
    for (int y = 0; y < 8; ++y) dest.SetPixel32(0, y, kUntouched);
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 1, c.destHeight, 0, c.srcY, 1, c.srcHeight, src.bits(), Info(src),
                            DIB_RGB_COLORS, SRCCOPY),
              8);
    EXPECT_EQ(DecodeColumn(dest, 8), c.lands);
}

INSTANTIATE_TEST_SUITE_P(SubRectangles, BottomUpRowsTest, testing::Values(
    RowsCase{0, 3, 3, "5,6,7,.,.,.,.,."},           // the bottom three rows
    RowsCase{2, 3, 3, "3,4,5,.,.,.,.,."},
    RowsCase{5, 3, 3, "0,1,2,.,.,.,.,."},           // the top three rows
    RowsCase{2, 3, 6, "3,3,4,4,5,5,.,."},
    RowsCase{2, 4, 7, "2,2,3,3,4,5,5,."},
    RowsCase{1, 6, 3, "1-2,3-4,5-6,.,.,.,.,."},
    RowsCase{0, 8, 8, "0,1,2,3,4,5,6,7"},
    RowsCase{6, 4, 4, ".,.,0,1,.,.,.,."},           // reaching past the top: rows -2 and -1 are skipped
    RowsCase{-2, 4, 4, "6,7,.,.,.,.,.,."},          // reaching below the bottom row
    RowsCase{2, -3, 3, "7,6,5,.,.,.,.,."}));        // a negative height: rows 5..7, upside down

TEST_F(StretchTest, TopDownSourceCountsFromTheBottomExceptAtItsOwnSizeFromRowZero)
{
    struct Case {
        int srcY, srcHeight, destHeight;
        const char* lands;
    };
    const Case cases[] = {
        {0, 3, 3, "0,1,2,.,.,.,.,."},   // own size and srcY 0: from the top
        {1, 3, 3, "4,5,6,.,.,.,.,."},   // otherwise 8 - srcY - srcHeight, as for bottom-up rows
        {2, 3, 3, "3,4,5,.,.,.,.,."},
        {5, 3, 3, "0,1,2,.,.,.,.,."},
        {0, 3, 6, "5,5,6,6,7,7,.,."},   // scaled: from the bottom again
    };
    DibHeader header = MakeHeader(32, 1, -8);
    uint32_t rows[8];
    for (int t = 0; t < 8; ++t) rows[t] = Tag(t);   // top-down: memory row t is picture row t
    for (const Case& c : cases) {
        DibSection dest(32, 1, 8);
        ASSERT_TRUE(dest.ok());
        for (int y = 0; y < 8; ++y) dest.SetPixel32(0, y, kUntouched);
        EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 1, c.destHeight, 0, c.srcY, 1, c.srcHeight, rows, header.info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  8);
        EXPECT_EQ(DecodeColumn(dest, 8), c.lands) << "srcY " << c.srcY << ", " << c.srcHeight << " -> " << c.destHeight;
    }
}

struct ColumnsCase {
    int from, srcX, srcWidth, x, width, surface;
    const char* lands;
    const char* what;
};

TEST_F(StretchTest, FlipsAndClippingKeepEveryPixelWhereTheWholeRectanglesPutIt)
{
    const ColumnsCase cases[] = {
        {2, 0, 2, 3, -3, 6, ".,1,0,0,.,.", "negative width: columns 1..3, walked from the right"},
        {2, 1, -2, 0, 3, 6, "1,1,0,.,.,.", "negative source width: source 0..1 read from 1"},
        {4, 0, 4, 7, -7, 8, ".,3,3,2,1,1,0,0", "4 -> 7 from the right"},
        {4, 3, -4, 0, 7, 8, "3,3,2,2,1,0,0,.", "4 -> 7 read from the right"},
        {4, 3, -4, 7, -7, 8, ".,0,0,1,2,2,3,3", "both flipped: 4 -> 7 mirrored"},
        {7, 0, 7, 3, -4, 8, "5-6,4,2-3,0-1,.,.,.,.", "7 -> 4 from the right"},
        {3, 0, 3, -2, 6, 6, "1,1,2,2,.,.", "destination starts left of the surface"},
        {3, 0, 3, 3, 6, 6, ".,.,.,0,0,1", "destination runs past the surface"},
        {4, 1, 4, 0, 7, 8, "1,1,2,2,3,.,.,.", "source column 4 is past the bitmap"},
        {4, -1, 4, 0, 7, 8, ".,.,0,0,1,2,2,.", "source column -1 is before the bitmap"},
        {5, -1, 7, 0, 4, 8, "0,1-2,3,4,.,.,.,.", "reduced groups lose the columns outside"},
        {5, 0, 7, 0, 4, 8, "0-1,2-3,4,.,.,.,.,.", "a group wholly outside leaves its pixel"},
    };
    for (const ColumnsCase& c : cases) {
        TestDib src = TaggedRow(c.from);
        DibSection dest(32, c.surface, 1);
        ASSERT_TRUE(dest.ok());
        for (int x = 0; x < c.surface; ++x) dest.SetPixel32(x, 0, kUntouched);
        EXPECT_EQ(StretchDIBits(dest.dc(), c.x, 0, c.width, 1, c.srcX, 0, c.srcWidth, 1, src.bits(), Info(src),
                                DIB_RGB_COLORS, SRCCOPY),
                  1)
            << c.what;
        EXPECT_EQ(DecodeRow(dest, c.surface), c.lands) << c.what;
    }
}

TEST_F(StretchTest, NegativeDestinationHeightTurnsRowsUpsideDown)
{
    TestDib src = TaggedColumn(4);
    DibSection dest(32, 1, 8);
    ASSERT_TRUE(dest.ok());
    for (int y = 0; y < 8; ++y) dest.SetPixel32(0, y, kUntouched);
    // From row 6 up 7 rows: rows 0..6, the map 0,0,1,1,2,3,3 walked from the bottom.
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, 6, 1, -7, 0, 0, 1, 4, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 4);
    EXPECT_EQ(DecodeColumn(dest, 8), "3,3,2,1,1,0,0,.");
}

TEST_F(StretchTest, ReturnsTheSourceHeightOrZero)
{
    TestDib src(24, 2, 2);
    DibSection dest(24, 2, 2);
    ASSERT_TRUE(dest.ok());
    const auto call = [&](HDC dc, int x, int width, int srcX, int srcWidth, const void* bits, const BITMAPINFO* info,
                          UINT usage = DIB_RGB_COLORS) {
        return StretchDIBits(dc, x, 0, width, 2, srcX, 0, srcWidth, 2, bits, info, usage, SRCCOPY);
    };
    EXPECT_EQ(call(dest.dc(), 0, 2, 0, 2, src.bits(), Info(src)), 2);
    EXPECT_EQ(call(dest.dc(), 10, 2, 0, 2, src.bits(), Info(src)), 2) << "destination wholly outside";
    EXPECT_EQ(call(dest.dc(), 0, 0, 0, 2, src.bits(), Info(src)), 2) << "destination width 0";
    EXPECT_EQ(call(dest.dc(), 0, 2, 0, 0, src.bits(), Info(src)), 0) << "source width 0";
    EXPECT_EQ(call(dest.dc(), 0, 2, 5, 2, src.bits(), Info(src)), 0) << "source wholly outside";
    EXPECT_EQ(call(dest.dc(), 0, 2, 0, 2, nullptr, Info(src)), 0) << "no bits";
    EXPECT_EQ(call(nullptr, 0, 2, 0, 2, src.bits(), Info(src)), 0) << "no DC";
    EXPECT_EQ(call(dest.dc(), 0, 2, 0, 2, src.bits(), Info(src), 7), 0) << "unknown colour use";
    DibHeader bad = MakeHeader(3, 2, 2);
    EXPECT_EQ(call(dest.dc(), 0, 2, 0, 2, src.bits(), bad.info()), 0) << "3 bits per pixel";
    bad = MakeHeader(24, 2, 2);
    bad.h.biSize = 39;
    EXPECT_EQ(call(dest.dc(), 0, 2, 0, 2, src.bits(), bad.info()), 0) << "header under 40 bytes";
    bad = MakeHeader(24, 2, 2);
    bad.h.biCompression = BI_RLE8;
    EXPECT_EQ(call(dest.dc(), 0, 2, 0, 2, src.bits(), bad.info()), 0) << "compressed";
    bad = MakeHeader(24, 0, 2);
    EXPECT_EQ(call(dest.dc(), 0, 2, 0, 2, src.bits(), bad.info()), 0) << "width 0";
    bad = MakeHeader(24, 2, 0);
    EXPECT_EQ(call(dest.dc(), 0, 2, 0, 2, src.bits(), bad.info()), 0) << "height 0";
}

// ---- colours from every source bit count -----------------------------------------------------

struct DepthCase {
    int bitCount;
    const char* what;
    // The source's four pixels, top-left, top-right, bottom-left, bottom-right, as B | G << 8 |
    // R << 16 | A << 24 on a 32-bit surface (A only from a 32-bit source).
    uint32_t expected[4];
};

// A 2 x 2 source of the given bit count (colour tables and pixels as the expected values say).
TestDib DepthSource(int bitCount)
{
    switch (bitCount) {
    case 1: {
        TestDib d(1, 2, 2);
        d.SetColour(0, 0x10, 0x20, 0x30);
        d.SetColour(1, 0x40, 0x50, 0x60);
        d.SetRow(0, {0x80});   // 1, 0
        d.SetRow(1, {0x40});   // 0, 1
        return d;
    }
    case 4: {
        TestDib d(4, 2, 2, 3);   // three colours: index 5 is past the table
        d.SetColour(0, 1, 2, 3);
        d.SetColour(1, 4, 5, 6);
        d.SetColour(2, 7, 8, 9);
        d.SetRow(0, {0x25});   // 2, 5
        d.SetRow(1, {0x10});   // 1, 0
        return d;
    }
    case 8: {
        TestDib d(8, 2, 2, 4);
        d.SetColour(0, 0x11, 0x12, 0x13);
        d.SetColour(1, 0x21, 0x22, 0x23);
        d.SetColour(3, 0x41, 0x42, 0x43);
        d.SetRow(0, {3, 200});   // 200 is past the table
        d.SetRow(1, {0, 1});
        return d;
    }
    case 16: {
        TestDib d(16, 2, 2);
        d.SetRowWords(0, {0x7C00, 0x0021});   // red 31; green 1 and blue 1
        d.SetRowWords(1, {0x4210, 0x801F});   // 16 in each field; blue 31 with the top bit set
        return d;
    }
    case 24: {
        TestDib d(24, 2, 2);
        d.SetRow(0, {1, 2, 3, 4, 5, 6});
        d.SetRow(1, {7, 8, 9, 10, 11, 12});
        return d;
    }
    default: {
        TestDib d(32, 2, 2);
        d.SetRow(0, {0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0x00});
        d.SetRow(1, {0x99, 0x88, 0x77, 0xFF, 0xCC, 0xBB, 0xAA, 0x01});
        return d;
    }
    }
}

class DepthTest : public GdiTest, public testing::WithParamInterface<DepthCase> {};

std::ostream& operator<<(std::ostream& out, const DepthCase& c) { return out << c.bitCount << " bits"; }

// Enlarged twice, each source pixel fills a 2 x 2 block of the 4 x 4 destination.
TEST_P(DepthTest, EnlargedOntoA24BitSection)
{
    const DepthCase c = GetParam();
    TestDib src = DepthSource(c.bitCount);
    DibSection dest(24, 4, 4);
    ASSERT_TRUE(dest.ok());
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 4, 4, 0, 0, 2, 2, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 2);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Hex(dest.Pixel24(x, y)), Hex(c.expected[(y / 2) * 2 + x / 2] & 0xFFFFFF))
                << c.what << " at (" << x << ", " << y << ")";
        }
    }
}

TEST_P(DepthTest, EnlargedOntoA32BitSection)
{
    const DepthCase c = GetParam();
    TestDib src = DepthSource(c.bitCount);
    DibSection dest(32, 4, 4);
    ASSERT_TRUE(dest.ok());
    dest.Fill(0x5A);
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 4, 4, 0, 0, 2, 2, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 2);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Hex(dest.Pixel32(x, y)), Hex(c.expected[(y / 2) * 2 + x / 2]))
                << c.what << " at (" << x << ", " << y << ")";
        }
    }
}

// At its own size, the 2 x 2 source's bottom-right pixel alone (srcX 1, srcY 0: the bottom row)
// lands at (0, 0); srcY 1 is the top row.
TEST_P(DepthTest, OnePixelSubRectangles)
{
    const DepthCase c = GetParam();
    TestDib src = DepthSource(c.bitCount);
    DibSection dest32(32, 1, 1);
    DibSection dest24(24, 1, 1);
    ASSERT_TRUE(dest32.ok() && dest24.ok());
    EXPECT_EQ(StretchDIBits(dest32.dc(), 0, 0, 1, 1, 1, 0, 1, 1, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(Hex(dest32.Pixel32(0, 0)), Hex(c.expected[3])) << c.what;
    EXPECT_EQ(StretchDIBits(dest24.dc(), 0, 0, 1, 1, 0, 1, 1, 1, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(Hex(dest24.Pixel24(0, 0)), Hex(c.expected[0] & 0xFFFFFF)) << c.what;
}

// Reduced to one pixel, the four become the AND of their destination-format values.
TEST_P(DepthTest, ReducedToOnePixelOnBothDepths)
{
    const DepthCase c = GetParam();
    TestDib src = DepthSource(c.bitCount);
    const uint32_t all = c.expected[0] & c.expected[1] & c.expected[2] & c.expected[3];
    DibSection dest32(32, 1, 1);
    DibSection dest24(24, 1, 1);
    ASSERT_TRUE(dest32.ok() && dest24.ok());
    EXPECT_EQ(StretchDIBits(dest32.dc(), 0, 0, 1, 1, 0, 0, 2, 2, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(Hex(dest32.Pixel32(0, 0)), Hex(all)) << c.what;
    EXPECT_EQ(StretchDIBits(dest24.dc(), 0, 0, 1, 1, 0, 0, 2, 2, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(Hex(dest24.Pixel24(0, 0)), Hex(all & 0xFFFFFF)) << c.what;
}

// 5-bit fields widen as (c << 3) | (c >> 2): 1 -> 0x08, 16 -> 0x84, 31 -> 0xFF. The fourth byte
// of a 32-bit destination is 0 unless the source has one of its own.
INSTANTIATE_TEST_SUITE_P(EveryBitCount, DepthTest, testing::Values(
    DepthCase{1, "table entries 1, 0 / 0, 1", {0x605040, 0x302010, 0x302010, 0x605040}},
    DepthCase{4, "entries 2 and 5 (past the table: black) / 1, 0", {0x090807, 0x000000, 0x060504, 0x030201}},
    DepthCase{8, "entries 3 and 200 (past the table) / 0, 1", {0x434241, 0x000000, 0x131211, 0x232221}},
    DepthCase{16, "5-5-5 fields, the top bit ignored", {0xFF0000, 0x000808, 0x848484, 0x0000FF}},
    DepthCase{24, "blue, green, red bytes", {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
    DepthCase{32, "with their fourth byte", {0x80112233, 0x00445566, 0xFF778899, 0x01AABBCC}}));

TEST_F(StretchTest, ReductionAndsTheGroupInTheDestinationFormat)
{
    // 2 x 2 -> 1 x 1: the four 24-bit pixels ANDed byte by byte.
    TestDib rgb(24, 2, 2);
    rgb.SetRow(0, {0xBF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFE});
    rgb.SetRow(1, {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF});
    DibSection dest24(24, 1, 1);
    ASSERT_TRUE(dest24.ok());
    EXPECT_EQ(StretchDIBits(dest24.dc(), 0, 0, 1, 1, 0, 0, 2, 2, rgb.bits(), Info(rgb), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(Hex(dest24.Pixel24(0, 0)), Hex(0xDA6DB6));   // B: BF & FF & FE & F7, G: 7F & FF & FD & EF, R: ...

    // Indices become colours first: 0x0F0F0F AND 0xF0F0F0 is black, not entry 1 & 2 = 0.
    TestDib indexed(8, 2, 1, 3);
    indexed.SetColour(0, 0x55, 0x55, 0x55);
    indexed.SetColour(1, 0x0F, 0x0F, 0x0F);
    indexed.SetColour(2, 0xF0, 0xF0, 0xF0);
    indexed.SetRow(0, {1, 2});
    EXPECT_EQ(StretchDIBits(dest24.dc(), 0, 0, 1, 1, 0, 0, 2, 1, indexed.bits(), Info(indexed), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(Hex(dest24.Pixel24(0, 0)), Hex(0x000000));

    // Onto a colour table the indices are ANDed: red 200 -> 1, grey 100 -> 3, 1 & 3 = 1.
    DibHeader table = MakeHeader(8, 1, 1, 4);
    table.colours[1] = RGBQUAD{0, 0, 200, 0};
    table.colours[2] = RGBQUAD{0, 0, 100, 0};
    table.colours[3] = RGBQUAD{100, 100, 100, 0};
    DibSection dest8(table);
    ASSERT_TRUE(dest8.ok());
    TestDib two(24, 2, 1);
    two.SetRow(0, {0, 0, 200, 100, 100, 100});
    EXPECT_EQ(StretchDIBits(dest8.dc(), 0, 0, 1, 1, 0, 0, 2, 1, two.bits(), Info(two), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(dest8.Row(0)[0], 1);

    // 32 to 32 bits ANDs the fourth byte too.
    TestDib wide(32, 2, 1);
    wide.SetRow(0, {0xFE, 0xFF, 0xFF, 0xF1, 0xFF, 0xFF, 0xFD, 0x7F});
    DibSection dest32(32, 1, 1);
    ASSERT_TRUE(dest32.ok());
    EXPECT_EQ(StretchDIBits(dest32.dc(), 0, 0, 1, 1, 0, 0, 2, 1, wide.bits(), Info(wide), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(Hex(dest32.Pixel32(0, 0)), Hex(0x71FDFFFE));
}

TEST_F(StretchTest, ColoursOntoAColourTable)
{
    // Entries black, red 200, red 100, grey 100. A colour is cut to 5 bits a channel plus 4
    // before the nearest entry is looked up: red 151 -> 148 is nearer 100, red 49 -> 52 too;
    // grey 60 -> 60 is nearest grey 100.
    DibHeader table = MakeHeader(8, 5, 1, 4);
    table.colours[1] = RGBQUAD{0, 0, 200, 0};
    table.colours[2] = RGBQUAD{0, 0, 100, 0};
    table.colours[3] = RGBQUAD{100, 100, 100, 0};
    DibSection dest(table);
    ASSERT_TRUE(dest.ok());
    TestDib rgb(24, 5, 1);
    rgb.SetRow(0, {0, 0, 151, 0, 0, 49, 60, 60, 60, 0, 0, 255, 0, 0, 0});
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 5, 1, 0, 0, 5, 1, rgb.bits(), Info(rgb), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(std::vector<int>(dest.Row(0), dest.Row(0) + 5), (std::vector<int>{2, 2, 3, 1, 0}));

    // A source with the same table keeps its indices, even a duplicate black at 3 ...
    DibHeader dup = MakeHeader(8, 4, 1, 4);
    dup.colours[1] = RGBQUAD{0, 0, 200, 0};
    dup.colours[2] = RGBQUAD{0, 0, 100, 0};
    DibSection same(dup);
    ASSERT_TRUE(same.ok());
    const uint8_t indices[4] = {3, 1, 2, 0};
    EXPECT_EQ(StretchDIBits(same.dc(), 0, 0, 4, 1, 0, 0, 4, 1, indices, dup.info(), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(std::vector<int>(same.Row(0), same.Row(0) + 4), (std::vector<int>{3, 1, 2, 0}));
    // ... while another table goes by colour, exactly: entry 3 black -> 0; red 151 -> 200 (49 < 51).
    DibHeader other = MakeHeader(8, 4, 1, 5);
    std::memcpy(other.colours, dup.colours, sizeof(RGBQUAD) * 4);
    other.colours[4] = RGBQUAD{0, 0, 151, 0};
    const uint8_t more[4] = {3, 1, 4, 0};
    EXPECT_EQ(StretchDIBits(same.dc(), 0, 0, 4, 1, 0, 0, 4, 1, more, other.info(), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(std::vector<int>(same.Row(0), same.Row(0) + 4), (std::vector<int>{0, 1, 1, 0}));
}

TEST_F(StretchTest, ColoursOntoOneAndSixteenBitSections)
{
    // Black and white: grey 127 (-> 124) is nearer black, 128 (-> 132) nearer white.
    DibHeader mono = MakeHeader(1, 4, 1, 2);
    mono.colours[1] = RGBQUAD{255, 255, 255, 0};
    DibSection dest1(mono);
    ASSERT_TRUE(dest1.ok());
    TestDib rgb(24, 4, 1);
    rgb.SetRow(0, {127, 127, 127, 128, 128, 128, 255, 255, 255, 0, 0, 255});
    EXPECT_EQ(StretchDIBits(dest1.dc(), 0, 0, 4, 1, 0, 0, 4, 1, rgb.bits(), Info(rgb), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(dest1.Row(0)[0] & 0xF0, 0x60);   // 0, 1, 1, 0 (pure red is nearer black)

    // 5-5-5 keeps the top 5 bits of each channel.
    DibSection dest16(16, 2, 1);
    ASSERT_TRUE(dest16.ok());
    TestDib two(24, 2, 1);
    two.SetRow(0, {0x07, 0x08, 0xFF, 0x84, 0x0F, 0x10});
    EXPECT_EQ(StretchDIBits(dest16.dc(), 0, 0, 2, 1, 0, 0, 2, 1, two.bits(), Info(two), DIB_RGB_COLORS, SRCCOPY), 1);
    const uint8_t* row = dest16.Row(0);
    EXPECT_EQ(row[0] | (row[1] << 8), 0x7C20);   // red 31, green 1, blue 0
    EXPECT_EQ(row[2] | (row[3] << 8), 0x0830);   // red 2, green 1, blue 16
}

TEST_F(StretchTest, TopDownDestinationSectionIsAddressedByPictureRows)
{
    DibSection dest(MakeHeader(32, 1, -4));
    ASSERT_TRUE(dest.ok());
    TestDib src = TaggedColumn(2);
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 1, 3, 0, 0, 1, 2, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 2);
    uint32_t first;
    std::memcpy(&first, dest.bits(), 4);   // memory row 0 is the top row
    EXPECT_EQ(Decode(first), "0");
    EXPECT_EQ(DecodeColumn(dest, 3), "0,0,1");
}

TEST_F(StretchTest, LogicalDestinationGoesThroughTheOrigins)
{
    DibSection dest(24, 4, 3);
    ASSERT_TRUE(dest.ok());
    POINT previous{9, 9};
    ASSERT_TRUE(SetWindowOrgEx(dest.dc(), 1, 1, &previous));
    ASSERT_TRUE(SetViewportOrgEx(dest.dc(), 2, 0, &previous));
    TestDib src(24, 2, 1);
    src.SetRow(0, {1, 1, 1, 2, 2, 2});
    // Logical (1, 1) is device (1 - 1 + 2, 1 - 1 + 0) = (2, 0).
    EXPECT_EQ(StretchDIBits(dest.dc(), 1, 1, 2, 1, 0, 0, 2, 1, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(Hex(dest.Pixel24(2, 0)), Hex(0x010101));
    EXPECT_EQ(Hex(dest.Pixel24(3, 0)), Hex(0x020202));
    EXPECT_EQ(Hex(dest.Pixel24(1, 0)), Hex(0));
    EXPECT_EQ(Hex(dest.Pixel24(2, 1)), Hex(0));
    // An origin that pushes the rectangle off the surface draws nothing and still succeeds.
    ASSERT_TRUE(SetViewportOrgEx(dest.dc(), 100, 0, nullptr));
    dest.Fill(0);
    EXPECT_EQ(StretchDIBits(dest.dc(), 1, 1, 2, 1, 0, 0, 2, 1, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(std::vector<uint8_t>(dest.Row(0), dest.Row(0) + 12), std::vector<uint8_t>(12, 0));
}

// ---- SetDIBitsToDevice -------------------------------------------------------------------------

struct ScansCase {
    int srcY, height;
    UINT startScan, scanLines;
    int result;
    const char* lands;   // the scan (0 = the bitmap's bottom row) in each destination row
};

// Scans are counted from the bottom row of the 8-row DIB; the rectangle is scans srcY ..
// srcY + height - 1, its top scan at the destination's top. `bits` holds scanLines scans from
// startScan on. For a bottom-up DIB GDI returns the scans from startScan up to the rectangle's
// top or the last scan given.
TEST_F(StretchTest, SetDIBitsToDeviceCountsScansFromTheBottom)
{
    const ScansCase cases[] = {
        {0, 3, 0, 8, 3, "2,1,0,.,.,.,.,."},
        {2, 3, 0, 8, 5, "4,3,2,.,.,.,.,."},
        {0, 8, 0, 8, 8, "7,6,5,4,3,2,1,0"},
        {0, 8, 2, 3, 3, ".,.,.,4,3,2,.,."},     // only scans 2..4 are given
        {0, 8, 3, 9, 5, "7,6,5,4,3,.,.,."},     // scan lines past the bitmap are cut to 5
        {2, 3, 3, 2, 2, "4,3,.,.,.,.,.,."},     // scan 2 of the rectangle is not given
        {0, 8, 10, 2, 0, ".,.,.,.,.,.,.,."},    // starting past the bitmap
    };
    DibHeader header = MakeHeader(32, 1, 8);
    for (const ScansCase& c : cases) {
        // Buffer row k (bottom-up) is scan startScan + k, tagged with its scan number.
        std::vector<uint32_t> given;
        for (UINT s = c.startScan; s < c.startScan + c.scanLines && s < 8; ++s) given.push_back(Tag(int(s)));
        given.push_back(0);
        DibSection dest(32, 1, 8);
        ASSERT_TRUE(dest.ok());
        for (int y = 0; y < 8; ++y) dest.SetPixel32(0, y, kUntouched);
        EXPECT_EQ(SetDIBitsToDevice(dest.dc(), 0, 0, 1, DWORD(c.height), 0, c.srcY, c.startScan, c.scanLines, given.data(),
                                    header.info(), DIB_RGB_COLORS),
                  c.result)
            << "srcY " << c.srcY << ", height " << c.height << ", scans " << c.startScan << " + " << c.scanLines;
        EXPECT_EQ(DecodeColumn(dest, 8), c.lands)
            << "srcY " << c.srcY << ", height " << c.height << ", scans " << c.startScan << " + " << c.scanLines;
    }
}

// A top-down buffer holds its scans top row first (row m is scan startScan + lines - 1 - m); GDI
// returns the scans given.
TEST_F(StretchTest, SetDIBitsToDeviceWithTopDownRows)
{
    DibHeader header = MakeHeader(32, 1, -8);
    uint32_t rows[8];
    for (int m = 0; m < 8; ++m) rows[m] = Tag(7 - m);
    DibSection dest(32, 1, 8);
    ASSERT_TRUE(dest.ok());
    for (int y = 0; y < 8; ++y) dest.SetPixel32(0, y, kUntouched);
    EXPECT_EQ(SetDIBitsToDevice(dest.dc(), 0, 0, 1, 3, 0, 0, 0, 8, rows, header.info(), DIB_RGB_COLORS), 8);
    EXPECT_EQ(DecodeColumn(dest, 8), "2,1,0,.,.,.,.,.");

    // Five scan lines: memory rows 0..4 are scans 4..0.
    for (int m = 0; m < 5; ++m) rows[m] = Tag(4 - m);
    for (int y = 0; y < 8; ++y) dest.SetPixel32(0, y, kUntouched);
    EXPECT_EQ(SetDIBitsToDevice(dest.dc(), 0, 0, 1, 8, 0, 0, 0, 5, rows, header.info(), DIB_RGB_COLORS), 5);
    EXPECT_EQ(DecodeColumn(dest, 8), ".,.,.,4,3,2,1,0");
}

TEST_F(StretchTest, SetDIBitsToDeviceDrawsAtTheLogicalPointAndConverts)
{
    DibSection dest(32, 4, 3);
    ASSERT_TRUE(dest.ok());
    ASSERT_TRUE(SetWindowOrgEx(dest.dc(), 1, 1, nullptr));
    ASSERT_TRUE(SetViewportOrgEx(dest.dc(), 2, 0, nullptr));
    TestDib src(24, 2, 1);
    src.SetRow(0, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(SetDIBitsToDevice(dest.dc(), 1, 1, 2, 1, 0, 0, 0, 1, src.bits(), Info(src), DIB_RGB_COLORS), 1);
    EXPECT_EQ(Hex(dest.Pixel32(2, 0)), Hex(0x00030201));
    EXPECT_EQ(Hex(dest.Pixel32(3, 0)), Hex(0x00060504));
    EXPECT_EQ(Hex(dest.Pixel32(1, 0)), Hex(0));
    EXPECT_EQ(SetDIBitsToDevice(nullptr, 1, 1, 2, 1, 0, 0, 0, 1, src.bits(), Info(src), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(dest.dc(), 1, 1, 2, 1, 0, 0, 0, 1, nullptr, Info(src), DIB_RGB_COLORS), 0);
}

// ---- 8-bit sources at equal widths ---------------------------------------------------------------
//
// A 256 x 3 source whose row t holds index (x + 85t) & 255 at column x, so every row shows every
// index; entry i is blue i, green 255 - i, red 7i & 255.

uint8_t IndexAt(int x, int t) { return uint8_t((x + 85 * t) & 255); }

TestDib EveryIndexSource()
{
    TestDib src(8, 256, 3);
    for (int i = 0; i < 256; ++i) src.SetColour(i, uint8_t(i), uint8_t(255 - i), uint8_t((7 * i) & 255));
    for (int t = 0; t < 3; ++t)
        for (int x = 0; x < 256; ++x) src.row(t)[x] = IndexAt(x, t);
    return src;
}

// Destinations of 8 (a table of 16 greys, or the source's own), 16, 24 and 32 bits.
DibHeader IndexSendDestination(int kind, int width, int height, const TestDib& src)
{
    if (kind == 0) {
        DibHeader h = MakeHeader(8, width, height, 16);
        for (int k = 0; k < 16; ++k) h.colours[k] = RGBQUAD{uint8_t(17 * k), uint8_t(17 * k), uint8_t(17 * k), 0};
        return h;
    }
    if (kind == 1) {
        DibHeader h = MakeHeader(8, width, height, 256);
        std::memcpy(h.colours, const_cast<TestDib&>(src).colourTable(), sizeof(RGBQUAD) * 256);
        return h;
    }
    return MakeHeader(kind == 2 ? 16 : kind == 3 ? 24 : 32, width, height);
}

TEST_F(StretchTest, EightBitSourceAtItsOwnSizeWritesEachEntrysColour)
{
    TestDib src = EveryIndexSource();
    for (int kind = 2; kind <= 4; ++kind) {
        DibSection dest(IndexSendDestination(kind, 256, 3, src));
        ASSERT_TRUE(dest.ok());
        dest.Fill(0x5A);
        EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 256, 3, 0, 0, 256, 3, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY), 3);
        for (int t = 0; t < 3; ++t) {
            for (int x = 0; x < 256; ++x) {
                const uint32_t i = IndexAt(x, t), blue = i, green = 255 - i, red = (7 * i) & 255;
                const uint8_t* p = dest.Row(t);
                uint32_t have = 0, want = blue | (green << 8) | (red << 16);   // the fourth byte 0
                if (kind == 2) {
                    have = uint32_t(p[2 * x]) | (uint32_t(p[2 * x + 1]) << 8);
                    want = ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
                } else {
                    have = kind == 3 ? dest.Pixel24(x, t) : dest.Pixel32(x, t);
                }
                ASSERT_EQ(Hex(have), Hex(want)) << "index " << i << " at (" << x << ", " << t << "), kind " << kind;
            }
        }
    }
}

struct IndexSendCase {
    int surfaceWidth, surfaceHeight;
    int x, y, width, height, srcX, srcY, srcHeight;   // the source is as wide as the destination
    const char* what;
};

// Equal widths from 8-bit indices take their own row path; both sides flipped, the same pixels
// go through the general sampling. Every byte of the two surfaces must agree.
TEST_F(StretchTest, EightBitSourceAtEqualWidthsMatchesTheGeneralSampling)
{
    const IndexSendCase cases[] = {
        {256, 3, 0, 0, 256, 3, 0, 0, 3, "every index at its own place"},
        {256, 2, 0, 0, 256, 2, 0, 0, 3, "three rows reduced to two: a group's values ANDed"},
        {256, 7, 0, 0, 256, 7, 0, 0, 3, "three rows enlarged to seven"},
        {256, 3, 0, 2, 256, -3, 0, 0, 3, "rows upside down"},
        {120, 4, 10, 1, 100, 3, 40, 1, 2, "two rows of a sub-rectangle onto three at an offset"},
        {100, 3, -5, 0, 256, 3, 0, 0, 3, "cut by the surface on both sides"},
        {256, 3, 0, 0, 20, 3, -4, 0, 3, "source columns before the bitmap are skipped"},
        {256, 3, 0, 0, 20, 3, 250, 0, 3, "source columns past the bitmap are skipped"},
        {1, 1, 0, 0, 1, 1, 255, 2, 1, "one pixel"},
    };
    TestDib src = EveryIndexSource();
    for (const IndexSendCase& c : cases) {
        for (int kind = 0; kind <= 4; ++kind) {
            const DibHeader header = IndexSendDestination(kind, c.surfaceWidth, c.surfaceHeight, src);
            DibSection rows(header), general(header);
            ASSERT_TRUE(rows.ok() && general.ok());
            rows.Fill(0x5A);
            general.Fill(0x5A);
            EXPECT_EQ(StretchDIBits(rows.dc(), c.x, c.y, c.width, c.height, c.srcX, c.srcY, c.width, c.srcHeight,
                                    src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY),
                      3)
                << c.what;
            EXPECT_EQ(StretchDIBits(general.dc(), c.x + c.width - 1, c.y, -c.width, c.height, c.srcX + c.width - 1,
                                    c.srcY, -c.width, c.srcHeight, src.bits(), Info(src), DIB_RGB_COLORS, SRCCOPY),
                      3)
                << c.what;
            GdiFlush();
            const size_t bytes = size_t(rows.stride()) * size_t(c.surfaceHeight);
            EXPECT_EQ(std::vector<uint8_t>(rows.bits(), rows.bits() + bytes),
                      std::vector<uint8_t>(general.bits(), general.bits() + bytes))
                << c.what << ", destination kind " << kind;
        }
    }
}

}  // namespace
