// pixel_access_test.cpp: rows and rectangles in and out of containers, the current-tile cache and
// the pixel fetchers of the ten colour modes.
#include <climits>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "container/color_modes.h"
#include "container_fixture.h"

namespace {

// Puts known bytes into small tiled containers, through row calls or rectangle calls, and reads
// them back through those calls or through the internal object's pixel address and fetchers. Most
// containers have more tiles than one call may keep resident or tiles smaller than the image, so
// the data passes through the swap file and across tile edges. The shared state is the error code:
// a test plants a stale value or clears it before a call, then reads what the call left. Fault
// injection counts file operations from the moment it is armed, so it comes right before the call
// under test.
class PixelAccessTest : public ContainerTest {};

TEST_F(PixelAccessTest, ReadLinesOfAllRowsIsTheWholeImage)
{
    // The 5 x 4 image in 2 x 3 tiles needs 3 x 2 = 6 tiles with a budget of 2, so neither writing
    // nor reading can keep them all in memory. The last column of tiles holds one image column and
    // the last row of tiles one image row.
    Container container = MakeContainer(5, 4, 2, 3, 2, wx::kModeRgb16);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> image = Pattern(5 * 4 * 6);
    ASSERT_TRUE(WriteLines(container.get(), image.data(), 0, 4));
    // Without an old code in place, the 0 expected below would also pass if ReadLines never
    // touched the code.
    SetStaleCode();
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 4), image.size()), image);
    EXPECT_EQ(GetWXErrorCode(), 0);
    // A row takes 5 x 6 = 30 bytes, so rows 1 and 2 are bytes 30 to 89.
    const std::vector<uint8_t> rows12(image.begin() + 30, image.begin() + 90);
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 1, 2), 60), rows12);
}

TEST_F(PixelAccessTest, RowRangesOutsideTheImageAreRefused)
{
    Container container = MakeContainer(3, 4, 2, 2, 8, wx::kModeBgr8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> rows(3 * 3 * 8);
    // The image has rows 0 to 3. {3, 2} starts on the last row and runs one past it, and {4, 1}
    // starts just below it. In {1, INT_MAX} and {INT_MAX, 1} the sum of first and count does not
    // fit an int, so a range check has to compare without adding them.
    const std::tuple<int, int> ranges[] = {{3, 2}, {-1, 1}, {0, 0}, {0, -1}, {4, 1}, {1, INT_MAX}, {INT_MAX, 1}};
    for (const auto& [first, count] : ranges) {
        SetStaleCode();
        EXPECT_EQ(ReadLines(container.get(), first, count), nullptr) << first << ", " << count;
        EXPECT_EQ(GetWXErrorCode(), -4);
        SetStaleCode();
        ClearCode();
        EXPECT_FALSE(WriteLines(container.get(), rows.data(), first, count)) << first << ", " << count;
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

TEST_F(PixelAccessTest, RectanglesMustBeReadableOrderedAndInsideTheImage)
{
    Container container = MakeContainer(4, 3, 2, 2, 8, wx::kModeGray8);
    ASSERT_TRUE(container);
    GuardPage guard;
    // Right and bottom are inclusive: in a 4 x 3 image, right = 4 or bottom = 3 is already one
    // pixel outside. The first two cases have left > right and top > bottom, the next two a
    // negative corner.
    const RECT bad[] = {{1, 0, 0, 0}, {0, 2, 0, 1}, {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 3}};
    // A RECT takes 16 bytes. With 12 bytes before the guard page its last field cannot be read,
    // and the call must answer -4 instead of faulting.
    std::vector<const RECT*> rects = {nullptr, reinterpret_cast<const RECT*>(guard.Edge(12))};
    for (const RECT& r : bad) rects.push_back(&r);
    const uint8_t data[16] = {};
    for (size_t i = 0; i < rects.size(); ++i) {
        ClearCode();
        EXPECT_EQ(ReadTile(container.get(), rects[i]), nullptr) << "case " << i;
        EXPECT_EQ(GetWXErrorCode(), -4) << "case " << i;
        ClearCode();
        EXPECT_FALSE(WriteTile(container.get(), data, rects[i])) << "case " << i;
        EXPECT_EQ(GetWXErrorCode(), -4) << "case " << i;
    }
}

// A rectangle across tile boundaries lands in each tile at its place; reading back any part gives
// what was written there, and around it the zeros of what was never written.
TEST_F(PixelAccessTest, WriteTileAndReadTileAcrossTiles)
{
    // The 3 x 3 rectangle at (1, 1) touches four 2 x 2 tiles, one more than the budget of 3, so a
    // tile has to leave memory before the call ends.
    Container container = MakeContainer(5, 5, 2, 2, 3, wx::kModeBgr8);
    ASSERT_TRUE(container);
    const RECT middle{1, 1, 3, 3};
    const std::vector<uint8_t> block = Pattern(27);
    ASSERT_TRUE(WriteTile(container.get(), block.data(), &middle));
    std::vector<uint8_t> expected(75, 0);
    // An image row is 15 bytes and a block row 9. Block row y belongs to image row 1 + y and
    // starts at column 1, byte 3: block row 0 goes to byte 18.
    for (int y = 0; y < 3; ++y) std::memcpy(&expected[size_t(1 + y) * 15 + 3], &block[size_t(y) * 9], 9);
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 5), 75), expected);
    // Image pixel (3, 2) is column 2, row 1 of the block: (1 x 3 + 2) x 3 = byte 15.
    const RECT one{3, 2, 3, 2};
    EXPECT_EQ(TakeLines(ReadTile(container.get(), &one), 3), (std::vector<uint8_t>{block[15], block[16], block[17]}));
    SetStaleCode();
    DeleteTile(nullptr);
    EXPECT_EQ(GetWXErrorCode(), 0) << "DeleteTile of null only resets the code";
    SetStaleCode();
    DeleteLines(nullptr);
    EXPECT_EQ(GetWXErrorCode(), 0);
}

// Budget 1: a rectangle over two tiles whose second load fails. The first tile was written and,
// to make room, written back to the file; the call returns 0 with the load's code.
TEST_F(PixelAccessTest, AWriteStoppedByAFailingLoadKeepsTheTilesWrittenBefore)
{
#if WX_HAVE_SOFTGDI
    Container container = MakeContainer(2, 1, 1, 1, 1, wx::kModeGray8);
    ASSERT_TRUE(container);
    const uint8_t pixels[2] = {7, 8};
    const RECT row{0, 0, 1, 0};
    softgdi::FailNthFileIo(3);   // read tile 0, write it back, read tile 1
    EXPECT_FALSE(WriteTile(container.get(), pixels, &row));
    EXPECT_EQ(GetWXErrorCode(), -11);
    // The file ends after tile 0, since the 8 meant for tile 1 never reached a buffer.
    EXPECT_EQ(SwapFileBytes(container), std::vector<uint8_t>{7});
    // The fault strikes once, so this read succeeds; tile 1 comes back as 0.
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 1), 2), (std::vector<uint8_t>{7, 0}));
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// The cache finds a resident tile without moving it in the list: after a pixel of the older tile
// is located, that tile is still the one evicted next.
TEST_F(PixelAccessTest, LocatingAPixelOfAResidentTileKeepsItsPlaceInTheList)
{
    Container container = MakeContainer(3, 1, 1, 1, 2, wx::kModeGray8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> image = {10, 20, 30};
    const RECT first2{0, 0, 1, 0};
    ASSERT_TRUE(WriteTile(container.get(), image.data(), &first2));   // list: 1, 0
    wx::CImageContainer* self = Inside(container);
    const long seeks = SeekCount();
    // Tile 0 is at the tail of the list here. A lookup that moved it to the front would make tile
    // 1 the next to go and fail the checks below.
    uint8_t* address = self->GetPixelAddress(0, 0);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(*address, 10);
    if (kCountsSeeks) {
        EXPECT_EQ(SeekCount(), seeks);
    }
    EXPECT_EQ(ResidentTileIndex(container, 0), 1);
    EXPECT_EQ(ResidentTileIndex(container, 1), 0);
    ASSERT_NE(self->GetPixelAddress(2, 0), nullptr);   // a load: tile 0 goes
    // The tile object is asked directly because GetPixelAddress(0, 0) would load the tile again.
    // An evicted tile keeps its object and loses its buffer.
    EXPECT_EQ(self->GetTile(0, 0)->GetBuffer(), nullptr);
    EXPECT_EQ(ResidentTileIndex(container, 0), 2);
    EXPECT_EQ(ResidentTileIndex(container, 1), 1);
    EXPECT_EQ(*self->GetPixelAddress(0, 0), 10) << "reloaded from the file";
}

// One pixel as its mode stores it, with the channels expected from the 8-bit and the 16-bit
// fetcher.
struct FetchCase {
    int mode;
    std::vector<uint8_t> pixel;
    uint8_t r8, g8, b8, a8;
    uint16_t r16, g16, b16, a16;
};

// Each mode's pixel read by its fetchers. Bytes widen to words as v x 256 (255: 65535), words
// narrow to their high byte; modes without alpha report 0.
TEST_F(PixelAccessTest, FetchersReadEachModesChannels)
{
    // Words are stored low byte first: 0x01, 0x10 is 0x1001. Narrowing truncates and does not
    // round, so 0x30FF gives 0x30 and the alpha word 0x00FF gives 0.
    const FetchCase cases[] = {
        {0, {1, 2, 255}, 255, 2, 1, 0, 65535, 512, 256, 0},
        {1, {1, 2, 255}, 1, 2, 255, 0, 256, 512, 65535, 0},
        {2, {1, 2, 3, 128}, 3, 2, 1, 128, 768, 512, 256, 32768},
        {4, {1, 2, 3, 255}, 1, 2, 3, 255, 256, 512, 768, 65535},
        {8, {0x01, 0x10, 0x02, 0x20, 0xFF, 0xFF}, 255, 0x20, 0x10, 0, 0xFFFF, 0x2002, 0x1001, 0},
        {16, {0x01, 0x10, 0x02, 0x20, 0xFF, 0x30}, 0x10, 0x20, 0x30, 0, 0x1001, 0x2002, 0x30FF, 0},
        {32, {0x01, 0x10, 0x02, 0x20, 0x03, 0x30, 0xFF, 0x00}, 0x30, 0x20, 0x10, 0, 0x3003, 0x2002, 0x1001, 0x00FF},
        {64, {0x01, 0x10, 0x02, 0x20, 0x03, 0x30, 0x00, 0x80}, 0x10, 0x20, 0x30, 0x80, 0x1001, 0x2002, 0x3003, 0x8000},
        {128, {200}, 200, 200, 200, 0, 51200, 51200, 51200, 0},
        {256, {0x34, 0xAB}, 0xAB, 0xAB, 0xAB, 0, 0xAB34, 0xAB34, 0xAB34, 0},
    };
    for (const FetchCase& c : cases) {
        Container container = MakeContainer(3, 2, 2, 1, 8, c.mode);
        ASSERT_TRUE(container) << c.mode;
        ASSERT_EQ(int(c.pixel.size()), wx::BytesPerPixelOfMode(c.mode));
        // Pixel (2, 1) lies in the last of the 2 x 2 tiles, so a fetcher that mixed up x and y or
        // ignored the tile would read a zero.
        const RECT at{2, 1, 2, 1};
        ASSERT_TRUE(WriteTile(container.get(), c.pixel.data(), &at));
        wx::CImageContainer* self = Inside(container);
        // The lookup yields a pointer to a member function, hence the self->* calls, and null for
        // a number that is no mode.
        const auto fetch8 = wx::CImageContainer::Pixel8FetcherFor(c.mode);
        const auto fetch16 = wx::CImageContainer::Pixel16FetcherFor(c.mode);
        ASSERT_TRUE(fetch8 && fetch16) << c.mode;
        // No expected value is 9, so a channel the fetcher leaves unset shows up.
        uint8_t r8 = 9, g8 = 9, b8 = 9, a8 = 9;
        uint16_t r16 = 9, g16 = 9, b16 = 9, a16 = 9;
        EXPECT_EQ((self->*fetch8)(2, 1, r8, g8, b8, a8), 1);
        EXPECT_EQ((self->*fetch16)(2, 1, r16, g16, b16, a16), 1);
        EXPECT_EQ(std::tuple(r8, g8, b8, a8), std::tuple(c.r8, c.g8, c.b8, c.a8)) << "mode " << c.mode;
        EXPECT_EQ(std::tuple(r16, g16, b16, a16), std::tuple(c.r16, c.g16, c.b16, c.a16)) << "mode " << c.mode;
        EXPECT_EQ((self->*fetch8)(0, 0, r8, g8, b8, a8), 1);
        EXPECT_EQ(std::tuple(r8, g8, b8, a8), std::tuple(0, 0, 0, 0)) << "mode " << c.mode << ": never written";
    }
    // Mode numbers are 0 and the powers of two up to 256: 3 falls between two modes and 512 lies
    // past the last.
    EXPECT_EQ(wx::CImageContainer::Pixel8FetcherFor(3), nullptr);
    EXPECT_EQ(wx::CImageContainer::Pixel16FetcherFor(512), nullptr);
}

// 255, 254, 128, 1 and 0 widen to 65535, 65024, 32768, 256 and 0; the word 65535 narrows to 255
// and 255 to 0.
TEST_F(PixelAccessTest, WideningAndNarrowingAtTheEnds)
{
    Container bytes = MakeContainer(5, 1, 5, 1, 8, wx::kModeBgr8);
    Container words = MakeContainer(2, 1, 2, 1, 8, wx::kModeBgr16);
    ASSERT_TRUE(bytes && words);
    const uint8_t values[5] = {255, 254, 128, 1, 0};
    // Only 255 departs from v x 256, which would give 65280; 254 x 256 = 65024 follows the rule.
    const uint16_t widened[5] = {65535, 65024, 32768, 256, 0};
    std::vector<uint8_t> row;
    // Three equal channels per pixel keep the channel order out of this test.
    for (uint8_t v : values) row.insert(row.end(), {v, v, v});
    ASSERT_TRUE(WriteLines(bytes.get(), row.data(), 0, 1));
    for (int x = 0; x < 5; ++x) {
        uint16_t r, g, b, a;
        ASSERT_EQ(Inside(bytes)->GetPixel16Bgr8(x, 0, r, g, b, a), 1);
        EXPECT_EQ(std::tuple(r, g, b, a), std::tuple(widened[x], widened[x], widened[x], uint16_t(0))) << values[x];
    }
    // Two pixels of three words each: 0xFFFF three times, then 0x00FF three times, whose high byte
    // is 0.
    const uint8_t wordRow[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
    ASSERT_TRUE(WriteLines(words.get(), wordRow, 0, 1));
    uint8_t r, g, b, a;
    ASSERT_EQ(Inside(words)->GetPixel8Bgr16(0, 0, r, g, b, a), 1);
    EXPECT_EQ(std::tuple(r, g, b, a), std::tuple(255, 255, 255, 0));
    ASSERT_EQ(Inside(words)->GetPixel8Bgr16(1, 0, r, g, b, a), 1);
    EXPECT_EQ(std::tuple(r, g, b, a), std::tuple(0, 0, 0, 0));
}

TEST_F(PixelAccessTest, AFetchWhoseTileCannotBeLoadedFailsAndEmptiesTheCache)
{
#if WX_HAVE_SOFTGDI
    Container container = MakeContainer(2, 1, 1, 1, 1, wx::kModeGray8);
    ASSERT_TRUE(container);
    wx::CImageContainer* self = Inside(container);
    uint8_t r, g, b, a;
    ASSERT_EQ(self->GetPixel8Gray8(0, 0, r, g, b, a), 1);
    softgdi::FailNthFileIo(1);
    EXPECT_EQ(self->GetPixel8Gray8(1, 0, r, g, b, a), 0);
    EXPECT_EQ(GetWXErrorCode(), -11);
    // With a budget of 1, tile 0 gave up its place before the load of tile 1 failed, so nothing is
    // resident.
    EXPECT_EQ(self->GetResidentCount(), 0);
    // Asking for the same pixel again shows that the failed tile was not remembered as the current
    // one.
    EXPECT_EQ(self->GetPixelAddress(1, 0) != nullptr, true) << "the next try loads it";
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
