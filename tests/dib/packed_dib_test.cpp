// packed_dib_test.cpp: the packed-DIB model called directly: the descriptor, the colour-table
// size and pixel address, the 5-5-5 widening and AllocPackedDib, where the exports show only
// part of what these routines decide.
#include "wendax_test.h"

#include <cstring>
#include <vector>

#include "dib/dib_info.h"
#include "frame/last_error.h"

namespace {

using wx::DibInfo;

constexpr DWORD kRle8 = 1;   // a compressed form: RLE, 8 bits per pixel

class PackedDibTest : public WendaxTest {
protected:
    // The error code outlives the call that set it, so it is cleared after the base set-up. Tests
    // that end by expecting code 0 rely on this start.
    void SetUp() override
    {
        WendaxTest::SetUp();
        wx::frame::ResetCode();
    }
};

// A field that GetDibInfo skipped would still hold 0x5A in each byte, which matches neither the
// zero record nor any value these tests expect. Zero-filling here instead would hide such a field.
DibInfo Describe(const void* dib)
{
    DibInfo info;
    std::memset(&info, 0x5A, sizeof info);   // every field must be written
    wx::GetDibInfo(dib, &info);
    return info;
}

void ExpectZeroRecord(const DibInfo& info)
{
    const DibInfo zero{};
    // The comparison is bytewise over the whole record, pointers included, so a refused header
    // must leave no partial result such as a width without a bits pointer.
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0) << "width " << info.width << " bits " << info.bitCount;
}

// ---- GetDibInfo ---------------------------------------------------------------------------------

// A 3 x 2 DIB of each bit count of the library's set, 40-byte header, default colour table.
struct InfoCase {
    // Below 8 bits several pixels share a byte, so bytesPerPixel is 0 and pixelsPerByte carries
    // the packing. From 16 bits up it is the reverse: pixelsPerByte is 0, as is the default colour
    // count.
    int bitCount;
    int32_t stride, bytesPerPixel, channels, colours;
    uint32_t bitsOffset;
    int32_t imageBytes;
    uint32_t valueMask;
    int32_t pixelsPerByte;
};
// stride = ((bits x 3 + 31) >> 3) & ~3; offset = 40 + table bytes; imageBytes = stride x 2.
constexpr InfoCase kInfoCases[] = {
    {1, 4, 0, 3, 2, 48, 8, 1, 8},          // (3 + 31) >> 3 = 4
    {4, 4, 0, 3, 16, 104, 8, 15, 2},       // (12 + 31) >> 3 = 5 -> 4
    {8, 4, 1, 3, 256, 1064, 8, 255, 1},    // (24 + 31) >> 3 = 6 -> 4
    {16, 8, 2, 3, 0, 40, 16, 255, 0},      // (48 + 31) >> 3 = 9 -> 8
    {24, 12, 3, 3, 0, 40, 24, 255, 0},     // (72 + 31) >> 3 = 12
    {32, 12, 4, 4, 0, 40, 24, 255, 0},     // (96 + 31) >> 3 = 15 -> 12
    {48, 20, 6, 3, 0, 40, 40, 255, 0},     // (144 + 31) >> 3 = 21 -> 20
    {64, 24, 8, 4, 0, 40, 48, 255, 0},     // (192 + 31) >> 3 = 27 -> 24
};

TEST_F(PackedDibTest, GetDibInfoDescribesEveryBitCount)
{
    for (const InfoCase& c : kInfoCases) {
        SCOPED_TRACE(c.bitCount);
        // Three pixels a row leave padding at most depths, so a stride computed without rounding
        // to 4 bytes would show. At 24 bits the 9 pixel bytes become a stride of 12.
        TestDib dib(c.bitCount, 3, 2);
        const DibInfo info = Describe(dib.dib());
        EXPECT_EQ(info.width, 3);
        EXPECT_EQ(info.height, 2);
        EXPECT_EQ(info.bitCount, c.bitCount);
        EXPECT_EQ(info.stride, c.stride);
        EXPECT_EQ(info.bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.colours, c.colours);
        EXPECT_EQ(info.compression, 0u);
        EXPECT_EQ(info.bitsOffset, c.bitsOffset);
        EXPECT_EQ(info.imageBytes, c.imageBytes);
        EXPECT_EQ(info.valueMask, c.valueMask);
        EXPECT_EQ(info.pixelsPerByte, c.pixelsPerByte);
        EXPECT_EQ(info.header, static_cast<const uint8_t*>(dib.dib()));
        // The table pointer is set even when there are no colours. From 16 bits up it then equals
        // the bits pointer, so it must not be taken as a sign that a table exists; the colours
        // field tells that.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(info.colourTable), static_cast<uint8_t*>(dib.dib()) + 40);
        EXPECT_EQ(info.bits, static_cast<uint8_t*>(dib.dib()) + c.bitsOffset);
    }
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(PackedDibTest, GetDibInfoReadsTheTableBehindALargerHeader)
{
    // 8 bits, biClrUsed 16, a 124-byte header: the table at 124, the pixels at 124 + 64.
    TestDib dib(8, 5, 3, 16, 124);
    const DibInfo info = Describe(dib.dib());
    auto* first = static_cast<uint8_t*>(dib.dib());
    // biClrUsed replaces the default of 256 entries for 8 bits. At 4 bytes an entry the table
    // takes 16 x 4 = 64 bytes instead of 1024, which moves the pixels forward.
    EXPECT_EQ(info.colours, 16);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(info.colourTable), first + 124);
    EXPECT_EQ(info.bitsOffset, 188u);
    EXPECT_EQ(info.bits, first + 188);
    EXPECT_EQ(info.stride, 8);   // (40 + 31) >> 3 = 8
    EXPECT_EQ(info.imageBytes, 24);
}

TEST_F(PackedDibTest, GetDibInfoTakesTopDownAndCompressedHeadersAsTheyAre)
{
    TestDib topDown(24, 3, -2);
    const DibInfo down = Describe(topDown.dib());
    // The sign of the height is kept and carries into imageBytes. Code that uses imageBytes as a
    // length has to deal with a negative value first.
    EXPECT_EQ(down.height, -2);
    EXPECT_EQ(down.imageBytes, -24);   // stride 12 x height -2

    TestDib packed(8, 4, 2);
    packed.header()->biCompression = kRle8;
    // A compressed header is described and not refused. The compression field is the only thing
    // checked here that tells it from a plain DIB, so a caller that walks rows by stride must look
    // at it.
    const DibInfo rle = Describe(packed.dib());
    EXPECT_EQ(rle.width, 4);
    EXPECT_EQ(rle.compression, kRle8);
}

TEST_F(PackedDibTest, GetDibInfoGivesAZeroRecordForAHeaderThatDescribesNoImage)
{
    // The last two cases fail on size alone. 2^30 pixels x 4 bytes is 2^32 bytes for a single row,
    // and a 24-bit row of one pixel has stride (24 + 31) >> 3 = 6 -> 4, so 2^31 - 1 rows need 2^33
    // - 4 bytes.
    struct Case {
        const char* name;
        int32_t width, height;
        int bitCount;
        DWORD biSize;
    } cases[] = {
        {"width 0", 0, 2, 24, 40},
        {"negative width", -3, 2, 24, 40},
        {"height 0", 3, 0, 24, 40},
        {"bit count 0", 3, 2, 0, 40},
        {"bit count 257", 3, 2, 257, 40},
        {"biSize 36", 3, 2, 24, 36},
        {"biSize 0", 3, 2, 24, 0},
        {"2^30 pixels of 32 bits: 2^32 bytes a row", 1 << 30, 1, 32, 40},
        {"2^31 - 1 rows of 4 bytes", 1, 0x7FFFFFFF, 24, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDib dib(24, 1, 1);
        BITMAPINFOHEADER* h = dib.header();
        // Each case overwrites the fields of a valid 1 x 1 DIB, so the named field is what causes
        // the refusal. biBitCount is 16 bits wide and 257 arrives intact, one above the largest
        // count that gets past the NoImage check.
        h->biWidth = c.width, h->biHeight = c.height, h->biBitCount = WORD(c.bitCount), h->biSize = c.biSize;
        ExpectZeroRecord(Describe(dib.dib()));
    }
    // A null pointer gives the same zero record and sets no code, unlike GetDibPaletteSize and
    // GetDibBitsPointer, which set -4 for it. Callers of GetDibInfo have to test the record
    // itself.
    ExpectZeroRecord(Describe(nullptr));
    EXPECT_EQ(GetWXErrorCode(), 0) << "these tests set no code";
}

TEST_F(PackedDibTest, GetDibInfoGivesAZeroRecordForAHeaderItCannotRead)
{
    GuardPage guard;
    TestDib dib(24, 3, 2);
    // A 40-byte header at the very end of readable memory: no pixel can be read behind it.
    std::memcpy(guard.Edge(40), dib.dib(), 40);
    ExpectZeroRecord(Describe(guard.Edge(40)));
    // biSize 124 with only 44 bytes readable.
    dib.header()->biSize = 124;
    // The 40 fixed bytes can be read here, so a check of those alone would let the header pass.
    // The refusal needs the readable range to cover all of biSize.
    std::memcpy(guard.Edge(44), dib.dib(), 44);
    ExpectZeroRecord(Describe(guard.Edge(44)));
    ExpectZeroRecord(Describe(guard.Unreadable()));
    EXPECT_EQ(GetWXErrorCode(), 0);
}

// One DIB is broken in one way after another. Each step repairs the previous field before it
// spoils the next, so the steps cannot be reordered without changing which reason comes back.
TEST_F(PackedDibTest, ClassifyDibHeaderNamesWhyARecordIsZero)
{
    GuardPage guard;
    TestDib dib(24, 3, 2);
    EXPECT_EQ(wx::ClassifyDibHeader(dib.dib()), wx::DibHeader::Image);
    EXPECT_EQ(wx::ClassifyDibHeader(nullptr), wx::DibHeader::Unreadable);
    // Three bytes are fewer than the 4 of biSize, so not even the header's own size can be read.
    EXPECT_EQ(wx::ClassifyDibHeader(guard.Edge(3)), wx::DibHeader::Unreadable);
    // 39 is one below the smallest header size accepted. The memory is readable, so the answer is
    // ShortHeader and not Unreadable.
    dib.header()->biSize = 39;
    EXPECT_EQ(wx::ClassifyDibHeader(dib.dib()), wx::DibHeader::ShortHeader);
    dib.header()->biSize = 40;
    dib.header()->biHeight = 0;
    EXPECT_EQ(wx::ClassifyDibHeader(dib.dib()), wx::DibHeader::NoImage);
    dib.header()->biHeight = 2;
    dib.header()->biWidth = 1 << 30;
    dib.header()->biBitCount = 32;
    EXPECT_EQ(wx::ClassifyDibHeader(dib.dib()), wx::DibHeader::TooLarge);
    // Pixels that fit, but a table that takes the whole DIB past 2^32 - 1 bytes.
    dib.header()->biWidth = 3;
    dib.header()->biBitCount = 24;
    dib.header()->biClrUsed = 0x40000000;   // 2^32 table bytes
    EXPECT_EQ(wx::ClassifyDibHeader(dib.dib()), wx::DibHeader::TooLarge);
}

TEST_F(PackedDibTest, HugeBitCountTimesHugeSizeIsRefusedWithoutOverflow)
{
    // 65535 bits x (2^31 - 1) pixels is about 2^44 bytes a row; times 2^31 - 1 rows it would pass
    // 2^63 in a plain product.
    TestDib dib(24, 1, 1);
    dib.header()->biWidth = 0x7FFFFFFF;
    dib.header()->biHeight = 0x7FFFFFFF;
    // 256 is the largest bit count let through to the size check. A row is then 2^31 x 32 = about
    // 2^36 bytes, and 2^31 rows of it make about 2^67, so the limit has to be tested without
    // forming the full product in 64 bits.
    dib.header()->biBitCount = 256;
    EXPECT_EQ(wx::ClassifyDibHeader(dib.dib()), wx::DibHeader::TooLarge);
    // This header is too large as well, but the bit count is judged first, so NoImage comes back.
    // AllocPackedDib does not pass the reason on: its caller sees a null handle and -4.
    dib.header()->biBitCount = 0xFFFF;
    EXPECT_EQ(wx::ClassifyDibHeader(dib.dib()), wx::DibHeader::NoImage);   // above 256
    EXPECT_EQ(wx::AllocPackedDib(dib.dib(), nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

// ---- colour table, pixel address, value mask, 5-5-5 ------------------------------------------------

TEST_F(PackedDibTest, PaletteSizeFollowsBiClrUsedWhateverTheBitCount)
{
    // Without a count the table has 2^bits entries up to 8 bits and none above. A count given in
    // the header is taken as it stands: 300 entries at 1 bit are not cut to 2 and take 1200 bytes,
    // and a 24-bit DIB with 2 entries has its pixels 8 bytes further on.
    struct Case {
        int bitCount;
        int colours;   // table entries written; -1 = the default count
        uint32_t bytes;
    } cases[] = {
        {1, -1, 8}, {4, -1, 64}, {8, -1, 1024}, {8, 16, 64}, {4, 3, 12},
        {1, 300, 1200}, {16, -1, 0}, {24, -1, 0}, {24, 2, 8}, {32, -1, 0}, {64, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, " << c.colours << " colours");
        TestDib dib(c.bitCount, 1, 1, c.colours);
        EXPECT_EQ(wx::GetDibPaletteSize(dib.dib()), c.bytes);
        EXPECT_EQ(wx::GetDibBitsPointer(dib.dib()), static_cast<uint8_t*>(dib.dib()) + 40 + c.bytes);
    }
    // The pixels start at biSize plus the table, not at a fixed 40, so a 124-byte header with 2
    // entries puts them at 132.
    TestDib large(8, 1, 1, 2, 124);
    EXPECT_EQ(wx::GetDibBitsPointer(large.dib()), static_cast<uint8_t*>(large.dib()) + 124 + 8);
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(PackedDibTest, PaletteSizeAndBitsPointerRefuseWhatTheyCannotRead)
{
    GuardPage guard;
    TestDib dib(8, 1, 1);
    std::memcpy(guard.Edge(40), dib.dib(), 40);
    TestDib shortHeader(8, 1, 1);
    shortHeader.header()->biSize = 36;
    // At Edge(40) the header is readable to its last byte, and the entry count could be worked out
    // from it. Both calls refuse all the same, because the table behind it is out of reach.
    const void* bad[] = {nullptr, guard.Edge(40), guard.Unreadable(), shortHeader.dib()};
    for (const void* header : bad) {
        wx::frame::ResetCode();
        EXPECT_EQ(wx::GetDibPaletteSize(header), 0u);
        EXPECT_EQ(GetWXErrorCode(), -4);
        // The code is cleared between the two calls as well. Otherwise the -4 of the first would
        // satisfy the check on the second.
        wx::frame::ResetCode();
        EXPECT_EQ(wx::GetDibBitsPointer(header), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

TEST_F(PackedDibTest, ValueMaskIsolatesOneIndex)
{
    const struct {
        int bitCount;
        uint8_t mask;
    } cases[] = {{1, 1}, {2, 3}, {4, 15}, {7, 127}, {8, 255}, {16, 255}, {64, 255}};
    for (const auto& c : cases) {
        DibInfo info{};
        // Only bitCount is filled in, so the mask may depend on no other field. It is 2^bits - 1
        // up to 8 bits, for instance 2^4 - 1 = 15, and stays at 255 above that.
        info.bitCount = c.bitCount;
        EXPECT_EQ(wx::GetDibValueMask(info), c.mask) << c.bitCount << " bits";
    }
}

TEST_F(PackedDibTest, Expand555WidensEachFieldAsC255Over31)
{
    // Blue is the low five bits, green the next five, red the five above. The quotient is cut, not
    // rounded, and 0x0010 is the row that pins the formula: copying the top bits into the low ones
    // would give 128 + 4 = 132 where 131 is expected.
    const struct {
        uint16_t word;
        uint32_t blue, green, red;
    } cases[] = {
        {0x7FFF, 255, 255, 255},
        {0x0010, 131, 0, 0},     // 16 x 255 / 31 = 131.6
        {0x7C00, 0, 0, 255},
        {0x03E0, 0, 255, 0},
        {0x0421, 8, 8, 8},       // 1 x 255 / 31 = 8.2
        {0x3DEF, 123, 123, 123}, // 15 x 255 / 31 = 123.4
        {0x8000, 0, 0, 0},       // bit 15 is ignored
        {0x801F, 255, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        EXPECT_EQ(wx::Expand555Blue(c.word), c.blue);
        EXPECT_EQ(wx::Expand555Green(c.word), c.green);
        EXPECT_EQ(wx::Expand555Red(c.word), c.red);
    }
}

// ---- AllocPackedDib -------------------------------------------------------------------------------

TEST_F(PackedDibTest, AllocPackedDibWithoutPixelsIsWhite)
{
    const struct {
        int bitCount, width, height;
        size_t pixelBytes;
    } cases[] = {
        {1, 1, 2, 8},      // stride 4
        {16, 3, 2, 16},    // stride 8: words 0xFFFF, that is -1
        {24, 1, 3, 12},    // stride 4
        {32, 2, 2, 16},    // alpha 255
        {64, 1, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitCount);
        const BITMAPINFOHEADER header = wx::TemplateHeader(c.width, c.height, c.bitCount);
        HGLOBAL handle = wx::AllocPackedDib(&header, nullptr);
        ASSERT_NE(handle, nullptr);
        const size_t table = c.bitCount == 1 ? 8 : 0;
        ExpectBlockBytes(handle, 40 + table + c.pixelBytes);
        // This is read before ResultDib is given the handle, so that nothing the wrapper does to
        // the block can affect the flags.
        EXPECT_EQ(GlobalFlags(handle), 0u) << "the block comes back unlocked";
        ResultDib dib(handle);
        EXPECT_EQ(std::memcmp(dib.header(), &header, 40), 0);
        const auto* table0 = static_cast<const uint8_t*>(dib.dib()) + 40;
        // Only the 1-bit case has a table, of 2 x 4 = 8 bytes. For the others both vectors are
        // empty and the comparison holds by itself.
        EXPECT_EQ(std::vector<uint8_t>(table0, table0 + table), std::vector<uint8_t>(table, 0)) << "table starts zero";
        const uint8_t* pixels = static_cast<const uint8_t*>(dib.dib()) + 40 + table;
        // The range covers whole strides, so the padding has to be 0xFF too: at 1 bit and width 1
        // a row has one meaningful bit out of 32.
        EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + c.pixelBytes), std::vector<uint8_t>(c.pixelBytes, 0xFF));
    }
}

TEST_F(PackedDibTest, AllocPackedDibCopiesHeaderTableAndPixels)
{
    // A 124-byte header with two table entries behind it, and a 4-bit image of 3 x 2.
    TestDib src(4, 3, 2, 2, 124);
    src.header()->biSizeImage = 1234;   // copied as the template has it, never read
    src.header()->biXPelsPerMeter = 2835;
    src.SetColour(0, 1, 2, 3);
    src.SetColour(1, 4, 5, 6);
    // Three 4-bit pixels fill a byte and a half, so the last two bytes of each row are padding.
    // They carry distinct values because the comparison below expects padding to be copied as
    // well.
    src.SetRow(0, {0x01, 0x10, 0xAA, 0xBB});
    src.SetRow(1, {0x11, 0x00, 0xCC, 0xDD});
    HGLOBAL handle = wx::AllocPackedDib(src.dib(), src.bits());
    ASSERT_NE(handle, nullptr);
    ExpectBlockBytes(handle, 124 + 8 + 8);   // stride (12 + 31) >> 3 = 5 -> 4, 2 rows
    ResultDib dib(handle);
    EXPECT_EQ(std::memcmp(dib.dib(), src.dib(), src.size()), 0);
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(PackedDibTest, ABareHeaderTemplateGetsAZeroTableWhateverLiesBehindIt)
{
    // An 8-bit template header with 1024 bytes of something else right behind it.
    struct {
        BITMAPINFOHEADER header;
        // A byte array needs no alignment, so it begins at offset 40, exactly where a packed DIB
        // has its table.
        uint8_t behind[1024];
    } memory;
    memory.header = wx::TemplateHeader(4, 1, 8);
    std::memset(memory.behind, 0xAB, sizeof memory.behind);

    ResultDib bare(wx::AllocPackedDib(&memory.header, nullptr));
    ASSERT_TRUE(bare);
    const auto* table = static_cast<const uint8_t*>(bare.dib()) + 40;
    EXPECT_EQ(std::vector<uint8_t>(table, table + 1024), std::vector<uint8_t>(1024, 0));

    // The same bytes as a packed DIB: the table is the one behind the header.
    const void* packed = &memory;
    // This is the address passed above as &memory.header; only the pointer type differs, and it
    // selects the overload. A BITMAPINFOHEADER pointer stands for a header alone, a void pointer
    // for a DIB whose table is read. Changing the type of an argument therefore changes the result
    // without a compile error.
    ResultDib copied(wx::AllocPackedDib(packed, nullptr));
    ASSERT_TRUE(copied);
    table = static_cast<const uint8_t*>(copied.dib()) + 40;
    EXPECT_EQ(std::vector<uint8_t>(table, table + 1024), std::vector<uint8_t>(1024, 0xAB));
    EXPECT_EQ(copied.RowBytes(0, 4), std::vector<uint8_t>(4, 0xFF));
}

TEST_F(PackedDibTest, AllocPackedDibOfHeightZeroHoldsTheHeadOnly)
{
    const BITMAPINFOHEADER header = wx::TemplateHeader(5, 0, 8);
    HGLOBAL handle = wx::AllocPackedDib(&header, nullptr);
    ASSERT_NE(handle, nullptr);
    // Height 0 is a valid request here, although GetDibInfo gives a zero record for such a header.
    // The block holds 40 bytes and 256 x 4 of table, and the caller has to free it.
    ExpectBlockBytes(handle, 40 + 1024);
    GlobalFree(handle);
}

TEST_F(PackedDibTest, AllocPackedDibTakesATemplateAtTheEndOfReadableMemory)
{
    // A bare 40-byte template needs 40 readable bytes, not 44.
    GuardPage guard;
    const BITMAPINFOHEADER header = wx::TemplateHeader(2, 1, 24);
    std::memcpy(guard.Edge(40), &header, 40);
    HGLOBAL handle = wx::AllocPackedDib(guard.Edge(40), nullptr);
    ASSERT_NE(handle, nullptr);
    ResultDib dib(handle);
    EXPECT_EQ(dib.RowBytes(0, 8), std::vector<uint8_t>(8, 0xFF));
}

TEST_F(PackedDibTest, AllocPackedDibRefusesBadTemplatesWithMinus4)
{
    // Two guard pages are needed because both templates end at the edge. In a single page the
    // second copy would overwrite the first.
    GuardPage guard, guard40;
    const BITMAPINFOHEADER bare = wx::TemplateHeader(2, 1, 24);
    std::memcpy(guard.Edge(39), &bare, 39);
    const BITMAPINFOHEADER indexed = wx::TemplateHeader(2, 1, 8);
    std::memcpy(guard40.Edge(40), &indexed, 40);   // its 1024-byte table lies in the unreadable page

    struct Case {
        const char* name;
        BITMAPINFOHEADER header;
    };
    auto with = [](int32_t width, int32_t height, int bitCount, DWORD biSize = 40) {
        BITMAPINFOHEADER h = wx::TemplateHeader(width, height, bitCount);
        h.biSize = biSize;
        return h;
    };
    // Limits are tighter than in GetDibInfo, which accepts a negative height. The wide rows also
    // catch 32-bit arithmetic: 2^30 pixels of 4 bytes make 2^32, which cut to 32 bits is 0 and
    // would pass for an image without pixels.
    const Case cases[] = {
        {"biSize 36", with(2, 1, 24, 36)},
        {"negative height", with(2, -1, 24)},
        {"negative height, width 0 (no pixels either way)", with(0, -3, 24)},
        {"negative stride", with(-2, 1, 24)},          // (-48 + 31) >> 3 = -3 -> -4
        {"2^30 x 32 bits: a 2^32-byte row", with(1 << 30, 1, 32)},
        {"2^31 pixel bytes", with(1, 1 << 29, 32)},    // 4 x 2^29
        {"2^31 - 1 rows of 2^30 bytes", with(1 << 28, 0x7FFFFFFF, 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wx::frame::ResetCode();
        EXPECT_EQ(wx::AllocPackedDib(&c.header, nullptr), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
    // The element type const void* selects the packed form, so the colour table counts as part of
    // the template and the 8-bit header at Edge(40) is refused.
    const void* unreadable[] = {nullptr, guard.Edge(39), guard40.Edge(40), guard.Unreadable()};
    for (const void* header : unreadable) {
        wx::frame::ResetCode();
        EXPECT_EQ(wx::AllocPackedDib(header, nullptr), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

TEST_F(PackedDibTest, AllocPackedDibRefusesPixelsItCannotRead)
{
    GuardPage guard;
    const BITMAPINFOHEADER header = wx::TemplateHeader(3, 2, 24);   // 24 pixel bytes
    // One byte short of 2 rows x 12 is enough for a refusal, so the whole pixel range is checked.
    // The same call with exactly 24 readable bytes succeeds below.
    EXPECT_EQ(wx::AllocPackedDib(&header, guard.Edge(23)), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);

    wx::frame::ResetCode();
    std::memset(guard.Edge(24), 0x42, 24);
    HGLOBAL handle = wx::AllocPackedDib(&header, guard.Edge(24));
    ASSERT_NE(handle, nullptr);
    ResultDib dib(handle);
    EXPECT_EQ(dib.RowBytes(1, 12), std::vector<uint8_t>(12, 0x42));
}

TEST_F(PackedDibTest, AllocPackedDibReportsAFailedAllocationWithMinus1)
{
#if WX_HAVE_SOFTGDI
    const BITMAPINFOHEADER header = wx::TemplateHeader(3, 2, 8);
    // The first allocation after this call is made to fail. The template itself is good, so -1
    // keeps lack of memory apart from the -4 that bad input gives.
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(wx::AllocPackedDib(&header, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#else
    GTEST_SKIP() << "fault injection exists only in the posix layer";
#endif
}

// A kernel's DIB: what the kernel does not paint (row padding, and the whole DIB below 8 bits,
// where pixels share bytes) must come out as in a white DIB.
TEST_F(PackedDibTest, AllocPackedDibForKernelWhitensWhatAKernelDoesNotPaint)
{
    const struct {
        int bitCount, width;
        size_t pixelBytes;   // of one row; the rest of the stride must be 0xFF
    } cases[] = {
        {24, 1, 3},   // stride 4
        {8, 3, 3},    // stride 4
        {16, 3, 6},   // stride 8
        {32, 2, 8},   // stride 8, no padding
        {4, 3, 0},    // 2 pixel bytes of 4: all white, nothing left for a kernel to clear
        {1, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitCount);
        const BITMAPINFOHEADER header = wx::TemplateHeader(c.width, 2, c.bitCount);
        ResultDib dib(wx::AllocPackedDibForKernel(&header));
        ASSERT_TRUE(dib);
        EXPECT_EQ(std::memcmp(dib.header(), &header, sizeof header), 0);
        for (int y = 0; y < 2; ++y) {
            const std::vector<uint8_t> row = dib.RowBytes(y, size_t(dib.stride()));
            // Bytes before pixelBytes are left unchecked, so a kernel must write each of its
            // pixels and not count on what was there. With 0 the whole row is checked; at 32 bits
            // and width 2 the 8 pixel bytes fill the stride and the loop has nothing to do.
            for (size_t i = c.pixelBytes; i < row.size(); ++i) EXPECT_EQ(row[i], 0xFF) << "row " << y << " byte " << i;
        }
    }
}

}  // namespace
