// dib_exports_test.cpp: CreateDib, CloneDib, GetImageSizes, GetImageUnits, GetPixelPtr and
// GetPointColor as a host calls them.
#include "wendax_test.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kRle8 = 1;   // a compressed form: RLE, 8 bits per pixel

using DibExportsTest = WendaxTest;

// The pointer borrows the TestDib's memory. A packed DIB starts with the header and colour table
// that a BITMAPINFO describes, so no copy is needed.
const BITMAPINFO* Info(const TestDib& dib) { return static_cast<const BITMAPINFO*>(dib.dib()); }

// Every pixel byte, pad bytes included, gets a value of its own.
void FillPattern(TestDib& dib, size_t pixelBytes)
{
    // 7 is odd, so the values modulo 256 repeat only after 256 bytes: byte 36 gets 253, byte 37
    // gets 260 - 256 = 4. A copy shifted by a few bytes or rows therefore cannot compare equal.
    for (size_t i = 0; i < pixelBytes; ++i) dib.bits()[i] = uint8_t(7 * i + 1);
}

// ---- CreateDib ----------------------------------------------------------------------------------

TEST_F(DibExportsTest, CreateDibWithoutPixelsIsWhiteAndKeepsTheCallersHeader)
{
    TestDib info(24, 3, 2);
    info.header()->biSizeImage = 999;   // wrong on purpose: kept as given, never read
    info.header()->biXPelsPerMeter = 2835;
    info.header()->biClrImportant = 7;
    // Leaves an error code behind on purpose, so the 0 expected after the call shows that
    // CreateDib resets it.
    SetStaleCode();
    HGLOBAL handle = CreateDib(Info(info), nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetWXErrorCode(), 0);
    ExpectBlockBytes(handle, 40 + 24);   // stride (72 + 31) >> 3 = 12, 2 rows
    ResultDib dib(handle);
    // All 40 bytes are compared, so the odd biSizeImage and the two other fields set above have to
    // come through unchanged. The block size checked before shows that 999 played no part in it.
    EXPECT_EQ(std::memcmp(dib.header(), info.header(), 40), 0);
    const auto* pixels = static_cast<const uint8_t*>(dib.dib()) + 40;
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 24), std::vector<uint8_t>(24, 0xFF));
}

TEST_F(DibExportsTest, CreateDibCopiesTheTableAndThePixels)
{
    // A 124-byte header with a 2-entry table behind it, 1 bit per pixel, 9 x 2 (stride 4).
    TestDib info(1, 9, 2, 2, 124);
    info.SetColour(0, 10, 20, 30);
    info.SetColour(1, 40, 50, 60);
    // Nine 1-bit pixels fill 2 bytes of each 4-byte row. The other two, such as 0x11 and 0x22, are
    // pad bytes, and they are expected in the result as well.
    const uint8_t pixels[8] = {0xA5, 0x80, 0x11, 0x22, 0x5A, 0x00, 0x33, 0x44};
    HGLOBAL handle = CreateDib(Info(info), pixels);
    ASSERT_NE(handle, nullptr);
    ExpectBlockBytes(handle, 124 + 8 + 8);
    ResultDib dib(handle);
    // The pixels go into info only after the call, so CreateDib can have taken them from its
    // second argument alone. From here on info is the complete expected block, and one comparison
    // covers header, table and pixels.
    std::memcpy(info.bits(), pixels, sizeof pixels);
    EXPECT_EQ(std::memcmp(dib.dib(), info.dib(), info.size()), 0);
}

TEST_F(DibExportsTest, CreateDibRefusesBadArguments)
{
    GuardPage guard, guard2;
    TestDib info(24, 3, 2);
    std::memcpy(guard.Edge(39), info.dib(), 39);   // biSize 40, 39 bytes readable
    std::memcpy(guard2.Edge(2), info.dib(), 2);    // biSize itself unreadable
    TestDib shortHeader(24, 3, 2);
    shortHeader.header()->biSize = 36;
    // The same header appears twice below with different codes. With pixels given it is refused as
    // a bad argument, -4; without them it gets as far as the allocation routine and comes back as
    // -1.
    TestDib topDown(24, 3, -2);
    // Exactly the 24 bytes that a 3 x 2 image at 24 bits needs (stride 12, 2 rows), so the
    // top-down case cannot fail for want of readable pixels.
    const uint8_t pixels[24] = {};

    const struct {
        const char* name;
        const void* info;
        const void* bits;
        int code;
    } cases[] = {
        {"null BITMAPINFO", nullptr, nullptr, -4},
        {"biSize unreadable", guard2.Edge(2), nullptr, -4},
        {"39 of 40 header bytes readable", guard.Edge(39), nullptr, -4},
        {"biSize 36", shortHeader.dib(), nullptr, -4},
        {"23 of 24 pixel bytes readable", info.dib(), guard.Edge(23), -4},
        {"pixels unreadable", info.dib(), guard.Unreadable(), -4},
        {"top-down with pixels", topDown.dib(), pixels, -4},
        // Every failure of the allocation routine comes back as -1.
        {"top-down without pixels", topDown.dib(), nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateDib(static_cast<const BITMAPINFO*>(c.info), c.bits), nullptr);
        EXPECT_EQ(GetWXErrorCode(), c.code);
    }
}

TEST_F(DibExportsTest, CreateDibNeverMakesAShortBlockForAHugeHeader)
{
    // Width 2^30 at 32 bits is a 2^32-byte row: 0 in 32-bit arithmetic.
    TestDib info(32, 1, 1);
    // The width is changed after the block was made for one pixel, so the header now claims far
    // more than the memory behind it holds.
    info.header()->biWidth = 1 << 30;
    // With a row size cut to 32 bits the block would come out as 40 + 0 bytes and the call would
    // succeed, leaving a header that promises 2^30 pixels with none behind it.
    EXPECT_EQ(CreateDib(Info(info), nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
    EXPECT_EQ(CreateDib(Info(info), info.bits()), nullptr);   // the pixels cannot be that large
    EXPECT_EQ(GetWXErrorCode(), -4);
}

// ---- CloneDib -----------------------------------------------------------------------------------

TEST_F(DibExportsTest, CloneDibIsByteEqualToTheSource)
{
    // A colour count of -1 gives the form its usual table: 2, 16 or 256 entries up to 8 bits, none
    // above. The explicit counts add a shortened 8-bit table and a table in front of 24-bit
    // pixels; the longer headers move everything behind them.
    const struct {
        int bitCount, width, height, colours, headerBytes;
    } cases[] = {
        {1, 1, 3, -1, 40}, {4, 5, 2, -1, 40}, {8, 3, 2, 16, 40}, {8, 2, 2, -1, 124},
        {16, 3, 1, -1, 40}, {24, 1, 2, 2, 40}, {32, 2, 2, -1, 56}, {48, 3, 1, -1, 40}, {64, 1, 2, -1, 108},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, header " << c.headerBytes);
        TestDib src(c.bitCount, c.width, c.height, c.colours, c.headerBytes);
        // Fills the longer part of the header, if there is one, and the colour table. The first 40
        // bytes are left alone, because they hold the fields from which CloneDib works out the
        // size.
        for (size_t i = 40; i < src.bitsOffset(); ++i) static_cast<uint8_t*>(src.dib())[i] = uint8_t(i);
        FillPattern(src, src.size() - src.bitsOffset());
        SetStaleCode();
        HGLOBAL handle = CloneDib(src.dib());
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(GetWXErrorCode(), 0);
        ExpectBlockBytes(handle, src.size());
        ResultDib copy(handle);
        EXPECT_EQ(std::memcmp(copy.dib(), src.dib(), src.size()), 0);
    }
}

TEST_F(DibExportsTest, CloneDibRefusesBadArguments)
{
    GuardPage guard;
    TestDib dib(24, 3, 2);
    std::memcpy(guard.Edge(40), dib.dib(), 40);   // the 44-byte probe fails
    TestDib shortHeader(24, 3, 2);
    shortHeader.header()->biSize = 36;
    TestDib topDown(24, 3, -2);
    TestDib hugeDib(32, 1, 1);
    // A readable header whose size cannot be allocated, so the code is -1, as for the top-down
    // one. The -4 cases are sources that cannot be read or whose header is too short.
    hugeDib.header()->biWidth = 1 << 30;
    // Headers with nothing readable behind their 44 bytes: the pixels of a 24-bit DIB, the colour
    // table of an 8-bit one. A copy that cannot read them is refused, not short of memory.
    GuardPage pixelGuard, tableGuard;
    std::memcpy(pixelGuard.Edge(44), dib.dib(), 44);
    TestDib palette(8, 3, 2);
    // The table of an 8-bit DIB starts at byte 40, so 44 readable bytes get past the first probe
    // and hold just entry 0 of 256.
    std::memcpy(tableGuard.Edge(44), palette.dib(), 44);

    const struct {
        const char* name;
        const void* dib;
        int code;
    } cases[] = {
        {"null", nullptr, -4},
        {"40 readable bytes", guard.Edge(40), -4},
        {"unreadable", guard.Unreadable(), -4},
        {"biSize 36", shortHeader.dib(), -4},
        {"pixels that cannot be read", pixelGuard.Edge(44), -4},
        {"colour table that cannot be read", tableGuard.Edge(44), -4},
        {"top-down", topDown.dib(), -1},
        {"2^32-byte rows", hugeDib.dib(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CloneDib(c.dib), nullptr);
        EXPECT_EQ(GetWXErrorCode(), c.code);
    }
}

TEST_F(DibExportsTest, CreateAndCloneReportAFailedAllocationWithMinus1)
{
#if WX_HAVE_SOFTGDI
    TestDib dib(8, 3, 2);
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(CreateDib(Info(dib), nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
    // Armed again because the fault set above was meant for CreateDib; CloneDib has to fail at its
    // own first allocation.
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(CloneDib(dib.dib()), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#else
    GTEST_SKIP() << "fault injection exists only in the posix layer";
#endif
}

// ---- GetImageSizes and GetImageUnits ---------------------------------------------------------------

TEST_F(DibExportsTest, ImageSizesAndUnitsOfEachForm)
{
    // The total is header + table + stride x height. The stride is (width x bits + 31) >> 3 with
    // the two low bits cleared: one 48-bit pixel gives 79 >> 3 = 9, hence 8. Forms below 8 bits
    // have no whole number of bytes per pixel and report 0.
    const struct {
        int bitCount, width, height, colours, headerBytes;
        DWORD totalBytes, bytesPerPixel, stride;
    } cases[] = {
        {1, 1, 2, -1, 40, 40 + 8 + 8, 0, 4},           // 1 pixel: stride 4
        {4, 9, 1, -1, 40, 40 + 64 + 8, 0, 8},          // (36 + 31) >> 3 = 8
        {8, 5, 3, 16, 124, 124 + 64 + 24, 1, 8},       // (40 + 31) >> 3 = 8
        {16, 3, 2, -1, 40, 40 + 16, 2, 8},
        {24, 1, 3, 2, 40, 40 + 8 + 12, 3, 4},          // a 2-entry table before 24-bit pixels
        {24, 3, 2, -1, 40, 40 + 24, 3, 12},
        {32, 1, 1, -1, 40, 44, 4, 4},
        {48, 1, 1, -1, 40, 48, 6, 8},
        {64, 3, 1, -1, 40, 64, 8, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, " << c.width << " x " << c.height);
        TestDib dib(c.bitCount, c.width, c.height, c.colours, c.headerBytes);
        // The outputs start with values that no case expects, so one that is left unwritten shows
        // up as a mismatch.
        SIZE size{-7, -7};
        DWORD total = 7, perPixel = 7, stride = 7;
        EXPECT_EQ(GetImageSizes(dib.dib(), &size, &total), TRUE);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
        EXPECT_EQ(total, c.totalBytes);
        EXPECT_EQ(GetImageUnits(dib.dib(), &perPixel, &stride), TRUE);
        EXPECT_EQ(perPixel, c.bytesPerPixel);
        EXPECT_EQ(stride, c.stride);
        EXPECT_EQ(GetWXErrorCode(), 0);
    }
}

TEST_F(DibExportsTest, ImageSizesSkipNullOutputs)
{
    TestDib dib(24, 3, 2);
    EXPECT_EQ(GetImageSizes(dib.dib(), nullptr, nullptr), TRUE);
    EXPECT_EQ(GetImageUnits(dib.dib(), nullptr, nullptr), TRUE);
    DWORD stride = 0;
    // Each output is handled by itself: the null one is skipped and the other is still written.
    EXPECT_EQ(GetImageUnits(dib.dib(), nullptr, &stride), TRUE);
    EXPECT_EQ(stride, 12u);
}

TEST_F(DibExportsTest, ImageSizesOfATopDownDibCountItsRows)
{
    TestDib dib(24, 3, -2);
    SIZE size{};
    DWORD total = 0;
    EXPECT_EQ(GetImageSizes(dib.dib(), &size, &total), TRUE);
    // The height comes back with its sign, so a caller can still tell the row order, while the
    // byte total is taken from the number of rows.
    EXPECT_EQ(size.cy, -2);
    EXPECT_EQ(total, 40u + 24u);   // not 40 - 24
}

TEST_F(DibExportsTest, ImageSizesOfAnUnreadableDibReturn0AndLeaveTheCode0)
{
    GuardPage guard, guard44;
    TestDib dib(24, 3, 2);
    std::memcpy(guard.Edge(40), dib.dib(), 40);
    TestDib longHeader(24, 3, 2);
    // This header gets past a probe of 44 bytes and fails only when the 124 bytes it claims are
    // asked for, so checking the fixed part alone would not be enough.
    longHeader.header()->biSize = 124;   // only 44 bytes of it are readable
    std::memcpy(guard44.Edge(44), longHeader.dib(), 44);
    SIZE size{};
    DWORD a = 0, b = 0;
    const void* dibs[] = {nullptr, guard.Edge(40), guard.Unreadable(), guard44.Edge(44)};
    for (const void* bad : dibs) {
        // The stale code shows that both calls reset it even when they fail. An unreadable DIB is
        // the failure that leaves 0; refused headers and outputs give -4.
        SetStaleCode();
        EXPECT_EQ(GetImageSizes(bad, &size, &a), FALSE);
        EXPECT_EQ(GetWXErrorCode(), 0);
        SetStaleCode();
        EXPECT_EQ(GetImageUnits(bad, &a, &b), FALSE);
        EXPECT_EQ(GetWXErrorCode(), 0);
    }
    // The DIB is checked before the outputs.
    EXPECT_EQ(GetImageSizes(nullptr, reinterpret_cast<SIZE*>(guard.Unreadable()), nullptr), FALSE);
    // With the outputs checked first, the unwritable SIZE would have left -4 here.
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(DibExportsTest, ImageSizesRefuseOutputsThatCannotTakeTheirBytes)
{
    GuardPage guard;
    TestDib dib(24, 3, 2);
    // A SIZE takes 8 bytes. With 4 writable there is room for cx but not for cy, so testing the
    // first field alone would let the write run into the guard page.
    auto* sizeAt4 = reinterpret_cast<SIZE*>(guard.Edge(4));
    auto* dwordAt3 = reinterpret_cast<DWORD*>(guard.Edge(3));
    auto* dwordAt4 = reinterpret_cast<DWORD*>(guard.Edge(4));
    auto* none = reinterpret_cast<DWORD*>(guard.Unreadable());
    DWORD ok = 0;

    EXPECT_EQ(GetImageSizes(dib.dib(), sizeAt4, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(GetImageSizes(dib.dib(), nullptr, dwordAt3), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(GetImageUnits(dib.dib(), none, &ok), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(GetImageUnits(dib.dib(), &ok, dwordAt3), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    // Four writable bytes are enough for a DWORD.
    EXPECT_EQ(GetImageSizes(dib.dib(), nullptr, dwordAt4), TRUE);
    // The DWORD ends exactly where the writable memory ends: 40 header bytes + 2 rows of 12 = 64.
    EXPECT_EQ(*dwordAt4, 64u);
}

TEST_F(DibExportsTest, ImageSizesOfAHeaderDescribingNoImageAre0)
{
    // A readable header that describes no image is a success with zeros, not an error. This
    // differs from an unreadable DIB, which returns FALSE, and from the compressed, short and huge
    // headers, which return FALSE with -4.
    const struct {
        const char* name;
        int32_t width, height;
        int bitCount;
    } cases[] = {
        {"width 0", 0, 2, 24},
        {"negative width", -5, 2, 24},
        {"height 0", 3, 0, 24},
        {"bit count 0", 3, 2, 0},
        {"bit count 300", 3, 2, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDib dib(24, 3, 2);
        dib.header()->biWidth = c.width, dib.header()->biHeight = c.height, dib.header()->biBitCount = WORD(c.bitCount);
        // Starting from 9 makes sure that the zeros are really written.
        SIZE size{9, 9};
        DWORD total = 9, perPixel = 9, stride = 9;
        EXPECT_EQ(GetImageSizes(dib.dib(), &size, &total), TRUE);
        EXPECT_EQ(size.cx, 0);
        EXPECT_EQ(size.cy, 0);
        EXPECT_EQ(total, 0u);
        EXPECT_EQ(GetImageUnits(dib.dib(), &perPixel, &stride), TRUE);
        EXPECT_EQ(perPixel, 0u);
        EXPECT_EQ(stride, 0u);
        EXPECT_EQ(GetWXErrorCode(), 0);
    }
}

TEST_F(DibExportsTest, ImageSizesRefuseCompressedShortAndHugeHeaders)
{
    TestDib compressed(8, 4, 2);
    compressed.header()->biCompression = kRle8;
    TestDib shortHeader(24, 3, 2);
    shortHeader.header()->biSize = 36;
    TestDib hugeDib(32, 1, 1);
    hugeDib.header()->biWidth = 1 << 30;   // 2^32 bytes a row: no DWORD holds the total
    // The huge one has to be refused rather than cut to 32 bits: 2^32 + 40 would read as a total
    // of 40 bytes, which looks like a plausible small block.
    for (const TestDib* dib : {&compressed, &shortHeader, &hugeDib}) {
        SIZE size{};
        DWORD a = 0, b = 0;
        EXPECT_EQ(GetImageSizes(dib->dib(), &size, &a), FALSE);
        EXPECT_EQ(GetWXErrorCode(), -4);
        EXPECT_EQ(GetImageUnits(dib->dib(), &a, &b), FALSE);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

// ---- GetPixelPtr --------------------------------------------------------------------------------

TEST_F(DibExportsTest, GetPixelPtrAddressesRowsFromTheTop)
{
    TestDib four(4, 8, 3);     // stride 4; row 0 is stored last, at 2 x 4
    TestDib rgb(24, 3, 2);     // stride 12
    TestDib indexed(8, 2, 2, -1, 124);   // pixels at 124 + 1024, stride 4
    auto* fourBits = four.bits();
    auto* rgbBits = rgb.bits();
    // Worked out by hand from the 124-byte header and 256 table entries of 4 bytes, so the
    // expected address does not depend on the helper's own idea of where the pixels start.
    auto* indexedBits = static_cast<uint8_t*>(indexed.dib()) + 124 + 1024;
    // The address is the pixel start + (height - 1 - y) x stride + x x bytes per pixel. For (1, 0)
    // of the 24-bit image this is 1 x 12 + 3 = 15. At 4 bits the bytes per pixel are 0, so x does
    // not move the pointer.
    const struct {
        const char* name;
        const void* dib;
        int x, y;
        const uint8_t* expected;
    } cases[] = {
        {"4 bits, x 5: the row's start", four.dib(), 5, 0, fourBits + 8},
        {"4 bits, x 0", four.dib(), 0, 0, fourBits + 8},
        {"4 bits, bottom row", four.dib(), 7, 2, fourBits},
        {"24 bits (2, 1)", rgb.dib(), 2, 1, rgbBits + 6},
        {"24 bits (1, 0)", rgb.dib(), 1, 0, rgbBits + 12 + 3},
        {"124-byte header (1, 0)", indexed.dib(), 1, 0, indexedBits + 4 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetPixelPtr(c.dib, c.x, c.y), c.expected);
    }
}

TEST_F(DibExportsTest, GetPixelPtrLeavesTheCodeOfTheCallBefore)
{
    TestDib dib(24, 3, 2);
    SetStaleCode();
    EXPECT_NE(GetPixelPtr(dib.dib(), 0, 0), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4) << "GetPixelPtr does not reset the code";

    // A successful CloneDib sets the code to 0, so the -4 checked afterwards can only come from
    // the failing GetPixelPtr.
    ResultDib copy(CloneDib(dib.dib()));
    ASSERT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(GetPixelPtr(nullptr, 0, 0), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

TEST_F(DibExportsTest, GetPixelPtrRefusesWhatItCannotAddress)
{
    GuardPage guard;
    TestDib dib(24, 3, 2);
    std::memcpy(guard.Edge(40), dib.dib(), 40);
    TestDib shortHeader(24, 3, 2);
    shortHeader.header()->biSize = 36;
    TestDib topDown(24, 3, -2);   // its rows would lie outside the block
    const void* bad[] = {nullptr, guard.Edge(40), guard.Unreadable(), shortHeader.dib(), topDown.dib()};
    for (const void* header : bad) {
        // GetPixelPtr does not clear the code, so without this clone the -4 of one case would also
        // satisfy the next. The copy itself is not used.
        ResultDib copy(CloneDib(dib.dib()));   // code 0
        EXPECT_EQ(GetPixelPtr(header, 0, 0), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

// ---- GetPointColor ------------------------------------------------------------------------------

struct Colour {
    // The first three follow the order in memory: blue, green, red. They are full DWORDs because
    // the words of the wide forms arrive sign-extended, so a stored -2 reads as 0xFFFFFFFE.
    DWORD c0, c1, c2, alpha;
    // The defaulted comparison covers all four members, so each check of a Colour checks its alpha
    // too.
    bool operator==(const Colour&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Colour& c)
{
    // googletest prints a mismatch through this operator. In hex a sign-extended word stays
    // recognisable: ffff8000 instead of 4294934528.
    return out << std::hex << "(" << c.c0 << ", " << c.c1 << ", " << c.c2 << ", alpha " << c.alpha << ")";
}

// The colour of (x, y), or all 0xEEEEEEEE when the call fails.
Colour PointColor(const void* dib, int x, int y)
{
    Colour c{0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE};
    Colour out = c;
    // On failure the untouched c is returned and not out, so the result is the same whether or not
    // the failing call wrote some of its outputs.
    if (!GetPointColor(dib, x, y, &out.c0, &out.c1, &out.c2, &out.alpha)) return c;
    return out;
}

// Entry i of a 16-colour table: blue i, green 16 i, red 255 - i.
void FillRampTable(TestDib& dib, int entries)
{
    // Green is 16 i cut to a byte, so it stays distinct only for the first 16 entries. Entry 10 is
    // (10, 160, 245).
    for (int i = 0; i < entries; ++i) dib.SetColour(i, uint8_t(i), uint8_t(16 * i), uint8_t(255 - i));
}

TEST_F(DibExportsTest, GetPointColorSplitsSubBytePixelsFromTheHighBits)
{
    TestDib four(4, 4, 1);
    FillRampTable(four, 16);
    four.SetRow(0, {0x3A, 0x0F});
    TestDib one(1, 16, 1);
    one.SetColour(0, 10, 20, 30);
    one.SetColour(1, 40, 50, 60);
    one.SetRow(0, {0x80, 0x81});   // pixels 0, 8 and 15 set

    // At 1 bit, pixel x is bit 7 - x % 8 of byte x / 8: x 8 is the top bit of 0x81 and x 15 its
    // lowest. At 4 bits an even x takes the high half of the byte, so 0x3A gives entry 3 and then
    // entry 10.
    const struct {
        const char* name;
        const void* dib;
        int x;
        Colour expected;
    } cases[] = {
        {"4 bits 0x3A, x 0: entry 3", four.dib(), 0, {3, 48, 252, 255}},
        {"4 bits 0x3A, x 1: entry 10", four.dib(), 1, {10, 160, 245, 255}},
        {"4 bits 0x0F, x 2: entry 0", four.dib(), 2, {0, 0, 255, 255}},
        {"4 bits 0x0F, x 3: entry 15", four.dib(), 3, {15, 240, 240, 255}},
        {"1 bit 0x80, x 0: entry 1", one.dib(), 0, {40, 50, 60, 255}},
        {"1 bit 0x80, x 1: entry 0", one.dib(), 1, {10, 20, 30, 255}},
        {"1 bit 0x80, x 7: entry 0", one.dib(), 7, {10, 20, 30, 255}},
        {"1 bit 0x81, x 8: entry 1", one.dib(), 8, {40, 50, 60, 255}},
        {"1 bit 0x81, x 14: entry 0", one.dib(), 14, {10, 20, 30, 255}},
        {"1 bit 0x81, x 15: entry 1", one.dib(), 15, {40, 50, 60, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointColor(c.dib, c.x, 0), c.expected);
    }
}

TEST_F(DibExportsTest, GetPointColorOfABytePixelForm)
{
    TestDib indexed(8, 2, 1);
    FillRampTable(indexed, 16);
    indexed.SetRow(0, {0x0C, 0x01});
    TestDib rgb555(16, 3, 1);
    // Each 5-bit field widens as c x 255 / 31, rounded down: 16 gives 4080 / 31 = 131, and 31
    // gives 255.
    rgb555.SetRowWords(0, {0x7FFF, 0x0010, 0x7C00});
    TestDib rgb(24, 2, 1);
    rgb.SetRow(0, {1, 2, 3, 4, 5, 6});
    TestDib rgba(32, 2, 1);
    rgba.SetRow(0, {1, 2, 3, 4, 5, 6, 7, 8});
    TestDib wide(48, 2, 1);
    wide.SetRowWords(0, {0xFFFF, 16383, 0x1234, 0, -32768, 32767});
    TestDib wideAlpha(64, 1, 1);
    wideAlpha.SetRowWords(0, {100, -2, 300, -32768});

    // Forms without an alpha report the opaque value of their range, 255 up to 24 bits and 16383
    // at 48 bits. The 32-bit and 64-bit forms return what is stored, even a negative word.
    const struct {
        const char* name;
        const void* dib;
        int x;
        Colour expected;
    } cases[] = {
        {"8 bits: entry 12", indexed.dib(), 0, {12, 192, 243, 255}},
        {"8 bits: entry 1", indexed.dib(), 1, {1, 16, 254, 255}},
        {"5-5-5 0x7FFF", rgb555.dib(), 0, {255, 255, 255, 255}},
        {"5-5-5 0x0010", rgb555.dib(), 1, {131, 0, 0, 255}},
        {"5-5-5 0x7C00", rgb555.dib(), 2, {0, 0, 255, 255}},
        {"24 bits", rgb.dib(), 1, {4, 5, 6, 255}},
        {"32 bits: alpha as stored", rgba.dib(), 1, {5, 6, 7, 8}},
        {"48 bits: 0xFFFF is -1", wide.dib(), 0, {0xFFFFFFFF, 16383, 0x1234, 16383}},
        {"48 bits: words sign-extended", wide.dib(), 1, {0, 0xFFFF8000, 32767, 16383}},
        {"64 bits", wideAlpha.dib(), 0, {100, 0xFFFFFFFE, 300, 0xFFFF8000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetStaleCode();
        EXPECT_EQ(PointColor(c.dib, c.x, 0), c.expected);
        EXPECT_EQ(GetWXErrorCode(), 0);
    }
}

TEST_F(DibExportsTest, GetPointColorCountsRowsFromTheTop)
{
    TestDib dib(24, 1, 3);   // stride 4
    dib.bits()[0] = 7;       // the first stored row is the bottom one, y = 2
    dib.bits()[8] = 9;       // the last stored row is the top one, y = 0
    EXPECT_EQ(PointColor(dib.dib(), 0, 2), (Colour{7, 0, 0, 255}));
    EXPECT_EQ(PointColor(dib.dib(), 0, 0), (Colour{9, 0, 0, 255}));
    // Row y starts at byte (2 - y) x 4. The middle row was never written, so its 0 shows that
    // neither neighbour is picked up by mistake.
    EXPECT_EQ(PointColor(dib.dib(), 0, 1), (Colour{0, 0, 0, 255}));
}

TEST_F(DibExportsTest, GetPointColorReadsTheTableBehindALargerHeader)
{
    // A 124-byte header: entry 5 lies at 124 + 20. A reader looking at 40 + 20 would find the decoy.
    TestDib dib(8, 2, 1, -1, 124);
    auto* first = static_cast<uint8_t*>(dib.dib());
    // Bytes 60 to 62 still lie inside the 124-byte header, so the decoy does not touch the real
    // table.
    first[40 + 20] = 99, first[40 + 21] = 98, first[40 + 22] = 97;
    dib.SetColour(5, 1, 2, 3);
    dib.SetRow(0, {5, 0});
    EXPECT_EQ(PointColor(dib.dib(), 0, 0), (Colour{1, 2, 3, 255}));
}

TEST_F(DibExportsTest, GetPointColorReadsIndicesPastTheTableAsBlack)
{
    // 4 entries; the pixel bytes right behind them would be "entry 4".
    TestDib indexed(8, 4, 1, 4);
    FillRampTable(indexed, 4);
    // With 4 entries the table ends at 40 + 16 = 56, where these pixels begin. Reading on for
    // index 4 would give (4, 0x77, 200) instead of black; index 3 is the last one with an entry.
    indexed.SetRow(0, {4, 0x77, 200, 3});
    TestDib one(1, 2, 1, 1);   // a single entry: index 1 is past it
    one.SetColour(0, 10, 20, 30);
    // 0x40 is 0100 0000 in binary: pixel 0 is index 0, pixel 1 is index 1.
    one.SetRow(0, {0x40});
    EXPECT_EQ(PointColor(indexed.dib(), 0, 0), (Colour{0, 0, 0, 255}));
    EXPECT_EQ(PointColor(indexed.dib(), 2, 0), (Colour{0, 0, 0, 255}));
    EXPECT_EQ(PointColor(indexed.dib(), 3, 0), (Colour{3, 48, 252, 255}));
    EXPECT_EQ(PointColor(one.dib(), 0, 0), (Colour{10, 20, 30, 255}));
    EXPECT_EQ(PointColor(one.dib(), 1, 0), (Colour{0, 0, 0, 255}));
}

TEST_F(DibExportsTest, GetPointColorRefusesBadArgumentsWithMinus4)
{
    GuardPage guard;
    TestDib dib(24, 3, 2);
    std::memcpy(guard.Edge(40), dib.dib(), 40);
    TestDib topDown(24, 3, -2);
    TestDib compressed(8, 4, 2);
    compressed.header()->biCompression = kRle8;
    TestDib shortHeader(24, 3, 2);
    shortHeader.header()->biSize = 36;
    // The counts 2, 7 and 12 have no pixel form here. The first two would pass a check that only
    // asks for fewer than 8 bits, so they show that 1 and 4 are picked out by value.
    TestDib twoBits(2, 4, 1, 0);
    TestDib sevenBits(7, 4, 1, 0);
    TestDib twelveBits(12, 4, 1);

    const struct {
        const char* name;
        const void* dib;
        int x, y;
    } cases[] = {
        {"null", nullptr, 0, 0},
        {"40 readable bytes", guard.Edge(40), 0, 0},
        {"unreadable", guard.Unreadable(), 0, 0},
        {"x = width", dib.dib(), 3, 0},
        {"x = -1", dib.dib(), -1, 0},
        {"y = height", dib.dib(), 0, 2},
        {"y = -1", dib.dib(), 0, -1},
        {"top-down", topDown.dib(), 0, 0},
        {"compressed", compressed.dib(), 0, 0},
        {"biSize 36", shortHeader.dib(), 0, 0},
        {"2 bits", twoBits.dib(), 0, 0},
        {"7 bits", sevenBits.dib(), 0, 0},
        {"12 bits", twelveBits.dib(), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultDib copy(CloneDib(dib.dib()));   // code 0
        // The filler colour stands for a failed call; no successful case in these tests expects
        // it.
        EXPECT_EQ(PointColor(c.dib, c.x, c.y), (Colour{0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE}));
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

TEST_F(DibExportsTest, AHeaderAtAFileOffsetNeedNotBeAligned)
{
    // A packed DIB as it lies in a .bmp file image, 14 bytes in: 2-byte aligned.
    TestDib dib(8, 2, 1, 2);
    dib.SetColour(1, 7, 8, 9);
    dib.SetRow(0, {0, 1});
    std::vector<uint8_t> file(14 + dib.size());
    std::memcpy(file.data() + 14, dib.dib(), dib.size());
    // The 32-bit header fields now sit at addresses that are not multiples of 4. Some processors
    // let a direct DWORD read there pass and others fault, so the exports must not rely on
    // alignment.
    const void* inFile = file.data() + 14;

    SIZE size{};
    DWORD total = 0;
    EXPECT_EQ(GetImageSizes(inFile, &size, &total), TRUE);
    EXPECT_EQ(total, 40u + 8u + 4u);
    EXPECT_EQ(PointColor(inFile, 1, 0), (Colour{7, 8, 9, 255}));
    // 14 bytes of file header, 40 of DIB header and 8 of table, then x = 1 in the only row.
    EXPECT_EQ(GetPixelPtr(inFile, 1, 0), file.data() + 14 + 48 + 1);
    ResultDib copy(CloneDib(inFile));
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::memcmp(copy.dib(), dib.dib(), dib.size()), 0);
    ResultDib made(CreateDib(static_cast<const BITMAPINFO*>(inFile), nullptr));
    ASSERT_TRUE(made);
    // Only header and table are compared, 40 + 2 x 4 bytes. No pixels were passed, so the new ones
    // are white, while the source row holds 0 and 1.
    EXPECT_EQ(std::memcmp(made.dib(), dib.dib(), 48), 0);
}

}  // namespace
