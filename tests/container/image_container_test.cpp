// image_container_test.cpp: a container's set-up, tile grid, resident-tile budget with its
// most-recently-loaded list, write-back and seeks, re-tiling, the budget export and every failure
// code, with the swap file gone after every test.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "container/color_modes.h"
#include "container_fixture.h"
#include "frame/last_error.h"
#include "protected_pages.h"

namespace {

class ImageContainerTest : public ContainerTest {};

// ---- set-up ------------------------------------------------------------------------------------

struct GridCase {
    int width, height, tileWidth, tileHeight;
    int across, down;
    RECT last;   // the bottom-right tile
};

// ceil(size / tile) tiles each way; the last column and row are cut at the image's edge.
TEST_F(ImageContainerTest, TileGridCoversTheImageWithNarrowerLastColumnAndRow)
{
    const GridCase cases[] = {
        {10, 7, 4, 3, 3, 3, {8, 6, 9, 6}},
        {8, 6, 4, 3, 2, 2, {4, 3, 7, 5}},           // multiples: no narrow tiles
        {5, 5, 100, 100, 1, 1, {0, 0, 4, 4}},       // a tile larger than the image holds it all
        {7, 1, 1, 1, 7, 1, {6, 0, 6, 0}},
        {3, 20, 3, 7, 1, 3, {0, 14, 2, 19}},
    };
    for (const GridCase& c : cases) {
        Container container = MakeContainer(c.width, c.height, c.tileWidth, c.tileHeight, 0, wx::kModeBgr8);
        ASSERT_TRUE(container) << c.width << "x" << c.height << ", code " << GetWXErrorCode();
        const wx::CImageContainer* self = Inside(container);
        ASSERT_EQ(self->GetTileCount(), int64_t(c.across) * c.down);
        for (int j = 0; j < c.down; ++j) {
            for (int i = 0; i < c.across; ++i) {
                const RECT r = self->GetTile(i, j)->GetRect();
                const RECT expected = {i * c.tileWidth, j * c.tileHeight,
                                       i == c.across - 1 ? c.last.right : (i + 1) * c.tileWidth - 1,
                                       j == c.down - 1 ? c.last.bottom : (j + 1) * c.tileHeight - 1};
                EXPECT_TRUE(std::memcmp(&r, &expected, sizeof r) == 0)
                    << c.width << "x" << c.height << " tile (" << i << ", " << j << "): " << r.left << "," << r.top
                    << "," << r.right << "," << r.bottom;
                EXPECT_EQ(self->GetTile(i, j)->GetBuffer(), nullptr) << "no tile is resident after set-up";
            }
        }
        EXPECT_EQ(self->GetResidentCount(), 0);
    }
}

struct CreateCase {
    const char* what;
    int width, height, tileWidth, tileHeight, bufferCount, mode;
    int code;   // 0: made
};

TEST_F(ImageContainerTest, CreateAcceptsTheLargestImagesAndRefusesEachBadArgumentWithItsCode)
{
    const CreateCase cases[] = {
        {"32767 x 32767 grey 8 (2,147,352,578 bytes)", 32767, 32767, 725, 725, 8, 128, 0},
        {"32767 x 32767 grey 16", 32767, 32767, 725, 725, 8, 256, 0},
        {"32767 x 32767 in mode 0", 32767, 32767, 725, 725, 8, 0, -15},
        {"width 32768", 32768, 1, 1, 1, 8, 128, -15},
        {"negative width", -1, 5, 1, 1, 8, 0, -15},
        {"negative height", 5, -7, 1, 1, 8, 0, -15},
        {"2^31 bytes in mode 64", 16384, 16384, 64, 64, 8, 64, -15},
        {"mode 3", 4, 4, 2, 2, 8, 3, -4},
        {"mode -1", 4, 4, 2, 2, 8, -1, -4},
        {"tile width 0", 4, 4, 0, 2, 8, 0, -4},
        {"tile height 0", 4, 4, 2, 0, 8, 0, -4},
        {"negative tile side", 4, 4, -3, 2, 8, 0, -4},
        {"width 0", 0, 4, 2, 2, 8, 0, -4},
        {"height 0", 4, 0, 2, 2, 8, 0, -4},
    };
    for (const CreateCase& c : cases) {
        SetStaleCode();
        Container container = MakeContainer(c.width, c.height, c.tileWidth, c.tileHeight, c.bufferCount, c.mode);
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
        EXPECT_EQ(bool(container), c.code == 0) << c.what;
        EXPECT_EQ(SwapFilesLeft(), c.code == 0 ? 1 : 0) << c.what << ": one swap file per live container";
    }
}

// The last pixel of the largest grey 16 image lies 2,147,352,576 bytes into the file: its offset
// and every seek to it fit a signed 32-bit value.
TEST_F(ImageContainerTest, TheLastPixelOfTheLargestImageGoesToTheEndOfTheFileAndBack)
{
    Container container = MakeContainer(32767, 32767, 725, 725, 1, wx::kModeGray16);
    ASSERT_TRUE(container);
    const uint8_t word[2] = {0x34, 0x12};
    const RECT last{32766, 32766, 32766, 32766}, first{0, 0, 0, 0};
    ASSERT_TRUE(WriteTile(container.get(), word, &last));
    DeactivateImageContainer(container.get());
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(TakeLines(ReadTile(container.get(), &first), 2), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(TakeLines(ReadTile(container.get(), &last), 2), (std::vector<uint8_t>{0x34, 0x12}));
}

TEST_F(ImageContainerTest, BudgetBelowOneBecomesEight)
{
    for (int budget : {0, -1, INT_MIN}) {
        Container container = MakeContainer(4, 4, 1, 1, budget, wx::kModeGray8);
        ASSERT_TRUE(container);
        EXPECT_EQ(Inside(container)->GetBufferCount(), 8) << budget;
    }
}

TEST_F(ImageContainerTest, SwapFileLivesInTheTemporaryDirectoryAsLongAsTheContainer)
{
    Container container = MakeContainer(3, 2, 2, 2, 1, wx::kModeBgr8);
    ASSERT_TRUE(container);
    const std::string name = Inside(container)->GetSwapFile().GetName();
    EXPECT_EQ(name.substr(0, TempDir().size() + 2), TempDir() + "IC") << name;
    EXPECT_EQ(SwapFilesLeft(), 1);
    EXPECT_TRUE(SwapFileBytes(container).empty()) << "the file starts empty";

    const std::vector<uint8_t> rows = Pattern(18);
    ASSERT_TRUE(WriteLines(container.get(), rows.data(), 0, 2));
    SetStaleCode();
    DeleteImageContainer(container.release());
    EXPECT_EQ(GetWXErrorCode(), -4) << "DeleteImageContainer leaves the code alone";
    EXPECT_EQ(SwapFilesLeft(), 0);
}

TEST_F(ImageContainerTest, DeleteDiscardsUnwrittenChangesAndDeactivateKeepsThemInTheFile)
{
    Container container = MakeContainer(3, 2, 3, 1, 8, wx::kModeBgr8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> rows = Pattern(18);
    ASSERT_TRUE(WriteLines(container.get(), rows.data(), 0, 2));
    EXPECT_TRUE(SwapFileBytes(container).empty()) << "both tiles are still resident";
    SetStaleCode();
    DeactivateImageContainer(container.get());
    EXPECT_EQ(GetWXErrorCode(), -4) << "DeactivateImageContainer does not reset the code";
    EXPECT_EQ(SwapFileBytes(container), rows);
    EXPECT_EQ(Inside(container)->GetResidentCount(), 0);
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 2), 18), rows) << "reloaded on demand";
}

// ---- budget and the most-recently-loaded list --------------------------------------------------

// Eight 1 x 1 grey tiles written in order, pixel i set to i + 1: the tiles beyond the budget were
// written back in loading order, oldest first; the list holds the newest, most recent first.
TEST_F(ImageContainerTest, FullBudgetEvictsTheTileLoadedLongestAgo)
{
    for (int budget : {1, 2, 8}) {
        Container container = MakeContainer(8, 1, 1, 1, budget, wx::kModeGray8);
        ASSERT_TRUE(container);
        for (int x = 0; x < 8; ++x) {
            const uint8_t value = uint8_t(x + 1);
            const RECT pixel{x, 0, x, 0};
            ASSERT_TRUE(WriteTile(container.get(), &value, &pixel)) << x;
        }
        std::vector<uint8_t> expected;
        for (int x = 0; x < 8 - budget; ++x) expected.push_back(uint8_t(x + 1));
        EXPECT_EQ(SwapFileBytes(container), expected) << "budget " << budget;
        ASSERT_EQ(Inside(container)->GetResidentCount(), budget);
        for (int place = 0; place < budget; ++place)
            EXPECT_EQ(ResidentTileIndex(container, place), 7 - place) << "budget " << budget;

        // Touching the first tile again reloads it from the file (or finds it resident).
        const RECT first{0, 0, 0, 0};
        EXPECT_EQ(TakeLines(ReadTile(container.get(), &first), 1), std::vector<uint8_t>{1}) << "budget " << budget;
        EXPECT_EQ(ResidentTileIndex(container, 0), 0);
        if (budget < 8) {
            expected.resize(size_t(8 - budget + 1));
            expected.back() = uint8_t(8 - budget + 1);   // the oldest of the newest went back to make room
            EXPECT_EQ(SwapFileBytes(container), expected) << "budget " << budget;
        }
    }
}

// Touching a resident tile makes it the most recent without any file access, so the other one
// becomes the victim; a tile that was only read goes without being written.
TEST_F(ImageContainerTest, ATouchedResidentTileMovesToTheFrontAndOnlyChangedTilesAreWritten)
{
    Container container = MakeContainer(3, 1, 1, 1, 2, wx::kModeGray8);
    ASSERT_TRUE(container);
    const uint8_t one = 1, two = 2;
    const RECT p0{0, 0, 0, 0}, p1{1, 0, 1, 0}, p2{2, 0, 2, 0};
    ASSERT_TRUE(WriteTile(container.get(), &one, &p0));
    ASSERT_TRUE(WriteTile(container.get(), &two, &p1));
    const long seeks = SeekCount();
    EXPECT_EQ(TakeLines(ReadTile(container.get(), &p0), 1), std::vector<uint8_t>{1});
    if (kCountsSeeks) {
        EXPECT_EQ(SeekCount(), seeks);
    }
    EXPECT_EQ(ResidentTileIndex(container, 0), 0);
    EXPECT_EQ(ResidentTileIndex(container, 1), 1);

    EXPECT_EQ(TakeLines(ReadTile(container.get(), &p2), 1), std::vector<uint8_t>{0}) << "never written: zero";
    EXPECT_EQ(SwapFileBytes(container), (std::vector<uint8_t>{0, 2})) << "tile 1 went back, at offset 1";
    EXPECT_EQ(TakeLines(ReadTile(container.get(), &p1), 1), std::vector<uint8_t>{2});
    EXPECT_EQ(SwapFileBytes(container), (std::vector<uint8_t>{1, 2})) << "then tile 0";
    // Tile 2 was only read: evicting it writes nothing, so the file keeps its two bytes.
    EXPECT_EQ(TakeLines(ReadTile(container.get(), &p0), 1), std::vector<uint8_t>{1});
    EXPECT_EQ(SwapFileBytes(container).size(), 2u);
}

TEST_F(ImageContainerTest, NeverWrittenAreasReadAsZerosAlsoAfterTheFileGrewPastThem)
{
    // 4 x 4 BGR in 2 x 2 tiles, budget 1: the bottom-right tile is written and evicted, so the file
    // reaches its full 48 bytes with the other three tiles' areas never written.
    Container container = MakeContainer(4, 4, 2, 2, 1, wx::kModeBgr8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> corner = Pattern(12);
    const RECT bottomRight{2, 2, 3, 3}, topLeft{0, 0, 1, 1};
    ASSERT_TRUE(WriteTile(container.get(), corner.data(), &bottomRight));
    EXPECT_EQ(TakeLines(ReadTile(container.get(), &topLeft), 12), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(SwapFileBytes(container).size(), 48u);
    std::vector<uint8_t> expected(48, 0);
    for (int y = 0; y < 2; ++y) std::memcpy(&expected[size_t(2 + y) * 12 + 6], &corner[size_t(y) * 6], 6);
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 4), 48), expected);
}

// ---- file traffic ------------------------------------------------------------------------------

// A 5 x 3 BGR image in 2 x 3 tiles: columns of 2, 2 and 1 pixels. Every tile is narrower than the
// image, so it moves row by row, each row at its own place in the row-major file.
TEST_F(ImageContainerTest, NarrowTilesMoveRowByRowIntoTheRowMajorFile)
{
    Container container = MakeContainer(5, 3, 2, 3, 8, wx::kModeBgr8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> image = Pattern(45);
    ASSERT_TRUE(WriteLines(container.get(), image.data(), 0, 3));
    DeactivateImageContainer(container.get());
    EXPECT_EQ(SwapFileBytes(container), image);
    const RECT lastColumn{4, 0, 4, 2};
    const std::vector<uint8_t> column = {image[12], image[13], image[14], image[27], image[28],
                                         image[29], image[42], image[43], image[44]};
    EXPECT_EQ(TakeLines(ReadTile(container.get(), &lastColumn), 9), column);
    const RECT across{1, 1, 4, 2};   // through all three columns of tiles
    std::vector<uint8_t> part;
    for (int y = 1; y <= 2; ++y) part.insert(part.end(), &image[size_t(y) * 15 + 3], &image[size_t(y) * 15 + 15]);
    EXPECT_EQ(TakeLines(ReadTile(container.get(), &across), 24), part);
}

struct SeekCase {
    const char* what;
    int width, height, tileWidth, tileHeight;
    long writeSeeks, flushSeeks, readSeeks;
};

// A seek is issued only where a transfer does not start where the last one ended. Writing loads
// each tile from the still empty file first; those reads transfer nothing, so the position stays
// where the last seek left it.
//  - 4 x 4 grey in full-width strips of 1 row: the loads read at 0 (no seek), 4, 8 and 12 (three);
//    the flush seeks back to 0 once and the strips follow one another; reading back seeks to 0
//    from 16, once.
//  - 4 x 2 grey in 2 x 2 tiles, two rows each: the loads read at 0 (no seek), 4, 2 and 6; the flush
//    writes at 0, 4, 2 and 6 from 6, 2, 6 and 4 (four seeks); reading back likewise from 8: four.
//  - 6 x 1 grey in 2 x 1 tiles: the loads read at 0, 2 and 4 (two seeks); the flush and the read
//    back each seek to 0 once and then follow on.
TEST_F(ImageContainerTest, SeeksOnlyWhereATransferDoesNotFollowTheLast)
{
    const SeekCase cases[] = {
        {"full-width strips", 4, 4, 4, 1, 3, 1, 1},
        {"two narrow tiles", 4, 2, 2, 2, 3, 4, 4},
        {"one row of narrow tiles", 6, 1, 2, 1, 2, 1, 1},
    };
    for (const SeekCase& c : cases) {
        Container container = MakeContainer(c.width, c.height, c.tileWidth, c.tileHeight, 8, wx::kModeGray8);
        ASSERT_TRUE(container) << c.what;
        const std::vector<uint8_t> image = Pattern(size_t(c.width) * c.height);
        long seeks = SeekCount();
        ASSERT_TRUE(WriteLines(container.get(), image.data(), 0, c.height)) << c.what;
        if (kCountsSeeks) {
        EXPECT_EQ(SeekCount() - seeks, c.writeSeeks) << c.what << ": loads";
    }
        seeks = SeekCount();
        DeactivateImageContainer(container.get());
        if (kCountsSeeks) {
        EXPECT_EQ(SeekCount() - seeks, c.flushSeeks) << c.what << ": flush";
    }
        seeks = SeekCount();
        EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, c.height), image.size()), image) << c.what;
        if (kCountsSeeks) {
        EXPECT_EQ(SeekCount() - seeks, c.readSeeks) << c.what << ": read back";
    }
        EXPECT_EQ(SwapFileBytes(container), image) << c.what;
    }
}

// ---- re-tiling ---------------------------------------------------------------------------------

TEST_F(ImageContainerTest, ChangeTileSizeKeepsEveryPixel)
{
    Container container = MakeContainer(7, 5, 3, 2, 2, wx::kModeBgra8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> image = Pattern(7 * 5 * 4);
    ASSERT_TRUE(WriteLines(container.get(), image.data(), 0, 5));
    ASSERT_EQ(Inside(container)->GetResidentCount(), 2);

    const SIZE same{3, 2};
    EXPECT_TRUE(ChangeTileSize(container.get(), &same));
    EXPECT_EQ(Inside(container)->GetResidentCount(), 2) << "the same size flushes nothing";

    for (SIZE tile : {SIZE{2, 3}, SIZE{7, 1}, SIZE{1, 1}, SIZE{100, 100}}) {
        EXPECT_TRUE(ChangeTileSize(container.get(), &tile)) << tile.cx << "x" << tile.cy;
        EXPECT_EQ(Inside(container)->GetResidentCount(), 0);
        const SIZE now = Inside(container)->GetTileSize();
        EXPECT_EQ(now.cx, tile.cx);
        EXPECT_EQ(now.cy, tile.cy);
        EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 5), image.size()), image) << tile.cx << "x" << tile.cy;
    }
}

TEST_F(ImageContainerTest, ChangeTileSizeRefusesBadArguments)
{
    Container container = MakeContainer(4, 4, 2, 2, 8, wx::kModeBgr8);
    ASSERT_TRUE(container);
    const SIZE zero{0, 2}, negative{2, -1}, good{1, 1};
    struct {
        HIMAGECONTAINER handle;
        const SIZE* tile;
    } cases[] = {{container.get(), nullptr}, {container.get(), &zero}, {container.get(), &negative},
                 {nullptr, &good}, {reinterpret_cast<HIMAGECONTAINER>(~uintptr_t(0)), &good}};
    for (const auto& c : cases) {
        SetStaleCode();
        ClearCode();
        EXPECT_FALSE(ChangeTileSize(c.handle, c.tile));
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
    EXPECT_EQ(Inside(container)->GetTileSize().cx, 2);
}

// ---- ChangeBufferSize --------------------------------------------------------------------------

struct BudgetCase {
    DWORD bytes;
    DWORD granted;
    int count;
};

// 10 x 10 BGR in 4 x 4 tiles: 48-byte tiles, 9 of them.
TEST_F(ImageContainerTest, ChangeBufferSizeGrantsWholeTilesFromOneToAll)
{
    Container container = MakeContainer(10, 10, 4, 4, 8, wx::kModeBgr8);
    ASSERT_TRUE(container);
    const BudgetCase cases[] = {
        {0, 48, 1}, {47, 48, 1}, {48, 48, 1}, {100, 96, 2}, {48 * 9, 432, 9}, {0xFFFFFFFFu, 432, 9}, {200, 192, 4},
    };
    for (const BudgetCase& c : cases) {
        SetStaleCode();
        EXPECT_EQ(ChangeBufferSize(container.get(), c.bytes), c.granted) << c.bytes;
        EXPECT_EQ(GetWXErrorCode(), 0);
        EXPECT_EQ(Inside(container)->GetBufferCount(), c.count) << c.bytes;
    }
    EXPECT_EQ(ChangeBufferSize(nullptr, 100), 0u);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

// A nominal tile beyond the image holds only the image's part: 3 x 2 BGR is 18 bytes whatever the
// tile size, even one whose nominal bytes wrap any 32- or 64-bit product.
TEST_F(ImageContainerTest, ChangeBufferSizeCountsTheBytesATileReallyHolds)
{
    for (SIZE tile : {SIZE{1000, 1000}, SIZE{65536, 65536}, SIZE{INT_MAX, INT_MAX}}) {
        Container container = MakeContainer(3, 2, tile.cx, tile.cy, 8, wx::kModeBgr16);
        ASSERT_TRUE(container) << tile.cx;
        EXPECT_EQ(ChangeBufferSize(container.get(), 1000), 36u) << tile.cx;
        EXPECT_EQ(GetWXErrorCode(), 0);
        EXPECT_EQ(Inside(container)->GetBufferCount(), 1);
        const std::vector<uint8_t> image = Pattern(36);
        EXPECT_TRUE(WriteLines(container.get(), image.data(), 0, 2));
        EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 2), 36), image);
    }
}

// Lowering the budget writes back and drops the tiles loaded longest ago.
TEST_F(ImageContainerTest, LoweringTheBudgetReleasesTheOldestTiles)
{
    Container container = MakeContainer(4, 1, 1, 1, 4, wx::kModeGray8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> image = {1, 2, 3, 4};
    ASSERT_TRUE(WriteLines(container.get(), image.data(), 0, 1));   // loads 0, 1, 2, 3
    EXPECT_EQ(ChangeBufferSize(container.get(), 2), 2u);
    ASSERT_EQ(Inside(container)->GetResidentCount(), 2);
    EXPECT_EQ(ResidentTileIndex(container, 0), 3);
    EXPECT_EQ(ResidentTileIndex(container, 1), 2);
    EXPECT_EQ(SwapFileBytes(container), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(ChangeBufferSize(container.get(), 3), 3u) << "raising keeps the resident tiles";
    EXPECT_EQ(Inside(container)->GetResidentCount(), 2);
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 1), 4), image);
}

// ---- failures ----------------------------------------------------------------------------------

TEST_F(ImageContainerTest, EveryAllocationFailureOfCreateIsOutOfMemoryAndLeavesNoFile)
{
#if WX_HAVE_SOFTGDI
    for (int n = 1;; ++n) {
        softgdi::FailNthAlloc(n);
        Container container = MakeContainer(5, 3, 2, 2, 2, wx::kModeRgb8);
        softgdi::FailNthAlloc(0);
        if (container) break;
        EXPECT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
        EXPECT_EQ(SwapFilesLeft(), 0) << "allocation " << n;
        ASSERT_LT(n, 10);
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(ImageContainerTest, AFailedFileCreationIsMinus13AndLeavesNoFile)
{
#if WX_HAVE_SOFTGDI
    for (int n : {1, 2}) {   // GetTempFileNameA, then CreateFileA on the name it made
        softgdi::FailNthFileCreate(n);
        Container container = MakeContainer(5, 3, 2, 2, 2, wx::kModeRgb8);
        EXPECT_FALSE(container) << n;
        EXPECT_EQ(GetWXErrorCode(), -13) << n;
        EXPECT_EQ(SwapFilesLeft(), 0) << n;
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(ImageContainerTest, LoadsThatCannotAllocateAreMinus1AndLoseNothing)
{
#if WX_HAVE_SOFTGDI
    Container container = MakeContainer(4, 2, 2, 2, 1, wx::kModeGray8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> image = Pattern(8);
    // The list, each tile buffer and the result of the read: fail each in turn.
    for (int n = 1;; ++n) {
        softgdi::FailNthAlloc(n);
        const BOOL written = WriteLines(container.get(), image.data(), 0, 2);
        softgdi::FailNthAlloc(0);
        if (written) break;
        EXPECT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
        ASSERT_LT(n, 10);
    }
    for (int n = 1;; ++n) {
        softgdi::FailNthAlloc(n);
        void* rows = ReadLines(container.get(), 0, 2);
        softgdi::FailNthAlloc(0);
        if (rows) {
            EXPECT_EQ(TakeLines(rows, 8), image);
            break;
        }
        EXPECT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
        ASSERT_LT(n, 10);
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// Budget 1 over two 2 x 2 tiles: a failed write-back leaves the victim resident and changed, so the
// next try writes it; a failed read leaves no tile behind.
TEST_F(ImageContainerTest, FailedTransfersAreMinus11AndTheVictimKeepsItsChanges)
{
#if WX_HAVE_SOFTGDI
    Container container = MakeContainer(4, 2, 2, 2, 1, wx::kModeGray8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> left = {1, 2, 3, 4}, right = {5, 6, 7, 8};
    const RECT leftTile{0, 0, 1, 1}, rightTile{2, 0, 3, 1};
    ASSERT_TRUE(WriteTile(container.get(), left.data(), &leftTile));

    softgdi::FailNthFileIo(1);   // the first row of the victim's write-back
    EXPECT_FALSE(WriteTile(container.get(), right.data(), &rightTile));
    EXPECT_EQ(GetWXErrorCode(), -11);
    ASSERT_EQ(Inside(container)->GetResidentCount(), 1);
    EXPECT_EQ(ResidentTileIndex(container, 0), 0);
    EXPECT_TRUE(Inside(container)->GetTile(0, 0)->IsModified());

    softgdi::FailNthFileIo(3);   // both rows of the victim go back, then the read of the new tile fails
    EXPECT_FALSE(WriteTile(container.get(), right.data(), &rightTile));
    EXPECT_EQ(GetWXErrorCode(), -11);
    EXPECT_EQ(Inside(container)->GetResidentCount(), 0);
    EXPECT_EQ(Inside(container)->GetTile(1, 0)->GetBuffer(), nullptr);

    ASSERT_TRUE(WriteTile(container.get(), right.data(), &rightTile));
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 2), 8), (std::vector<uint8_t>{1, 2, 5, 6, 3, 4, 7, 8}));
    softgdi::FailNthFileIo(2);   // the right tile is resident and unchanged: reloading the left one, its second row
    EXPECT_EQ(ReadTile(container.get(), &leftTile), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -11);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// A flush whose write-back fails goes on with the other tiles; the failing one stays resident and
// changed for a later flush, which finds the file position again from the start of the file.
TEST_F(ImageContainerTest, AFailedFlushKeepsTheTileForTheNextFlush)
{
#if WX_HAVE_SOFTGDI
    Container container = MakeContainer(4, 2, 2, 2, 8, wx::kModeGray8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> image = Pattern(8);
    ASSERT_TRUE(WriteLines(container.get(), image.data(), 0, 2));

    ClearCode();
    softgdi::FailNthFileIo(2);   // the second row of tile 0
    DeactivateImageContainer(container.get());
    EXPECT_EQ(GetWXErrorCode(), -11);
    ASSERT_EQ(Inside(container)->GetResidentCount(), 1);
    EXPECT_EQ(ResidentTileIndex(container, 0), 0);
    EXPECT_TRUE(Inside(container)->GetTile(0, 0)->IsModified());
    EXPECT_EQ(Inside(container)->GetTile(1, 0)->GetBuffer(), nullptr) << "tile 1 was written and freed";

    ClearCode();
    const long seeks = SeekCount();
    DeactivateImageContainer(container.get());
    EXPECT_EQ(GetWXErrorCode(), 0);
    if (kCountsSeeks) {
        EXPECT_EQ(SeekCount() - seeks, 2) << "to 0 from the start of the file, then to row 1";
    }
    EXPECT_EQ(Inside(container)->GetResidentCount(), 0);
    EXPECT_EQ(SwapFileBytes(container), image);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(ImageContainerTest, ARetilingWhoseFlushFailsKeepsTheOldTiles)
{
#if WX_HAVE_SOFTGDI
    Container container = MakeContainer(4, 2, 2, 2, 8, wx::kModeGray8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> image = Pattern(8);
    ASSERT_TRUE(WriteLines(container.get(), image.data(), 0, 2));
    const SIZE strips{4, 1};
    softgdi::FailNthFileIo(1);
    EXPECT_FALSE(ChangeTileSize(container.get(), &strips));
    EXPECT_EQ(GetWXErrorCode(), -11);
    EXPECT_EQ(Inside(container)->GetTileSize().cx, 2);
    EXPECT_EQ(Inside(container)->GetTileCount(), 2);
    EXPECT_TRUE(ChangeTileSize(container.get(), &strips));
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 2), 8), image);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// Budget 4 over four 1 x 1 tiles loaded 0, 1, 2, 3 (list 3, 2, 1, 0). Lowering to 1 releases 2,
// then 1, then 0; when tile 1 cannot be written, 1 and 0 stay behind the first entry and the
// budget stays 4.
TEST_F(ImageContainerTest, ALoweredBudgetWhoseWriteBackFailsStaysAndKeepsTheRest)
{
#if WX_HAVE_SOFTGDI
    Container container = MakeContainer(4, 1, 1, 1, 4, wx::kModeGray8);
    ASSERT_TRUE(container);
    const std::vector<uint8_t> image = {1, 2, 3, 4};
    ASSERT_TRUE(WriteLines(container.get(), image.data(), 0, 1));
    softgdi::FailNthFileIo(2);
    EXPECT_EQ(ChangeBufferSize(container.get(), 1), 0u);
    EXPECT_EQ(GetWXErrorCode(), -11);
    EXPECT_EQ(Inside(container)->GetBufferCount(), 4);
    ASSERT_EQ(Inside(container)->GetResidentCount(), 3);
    EXPECT_EQ(ResidentTileIndex(container, 0), 3);
    EXPECT_EQ(ResidentTileIndex(container, 1), 1);
    EXPECT_EQ(ResidentTileIndex(container, 2), 0);
    EXPECT_EQ(ChangeBufferSize(container.get(), 1), 1u);
    EXPECT_EQ(Inside(container)->GetResidentCount(), 1);
    EXPECT_EQ(TakeLines(ReadLines(container.get(), 0, 1), 4), image);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// The codes no export can reach: a tile without area (-8) and a container without an image (-10).
TEST_F(ImageContainerTest, EmptyTilesAndEmptyContainersAreRefusedWithTheirCodes)
{
    wx::ContainerTile tile;
    ClearCode();
    EXPECT_EQ(tile.AllocBuffer(), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -8);
    const RECT inverted{2, 0, 1, 0};
    EXPECT_EQ(tile.SetArea(&inverted, 3), 0);
    EXPECT_EQ(GetWXErrorCode(), -4);

    wx::CImageContainer empty;
    const SIZE two{2, 2};
    const std::vector<uint8_t> pixels(12);
    const struct {
        const char* what;
        std::function<bool()> fails;
    } refusals[] = {
        {"SetBufferCount", [&] { return empty.SetBufferCount(3) == 0; }},
        {"SetTileSize", [&] { return empty.SetTileSize(&two) == 0; }},
        {"ReadLines", [&] { return empty.ReadLines(0, 1) == nullptr; }},
        {"WriteLines", [&] { return empty.WriteLines(pixels.data(), 0, 1) == 0; }},
    };
    for (const auto& r : refusals) {
        ClearCode();
        EXPECT_TRUE(r.fails()) << r.what;
        EXPECT_EQ(GetWXErrorCode(), -10) << r.what;
    }

    ASSERT_EQ(empty.Init(&two, &two, 1, 0), 1);
    EXPECT_EQ(SwapFilesLeft(), 1);
    ClearCode();
    EXPECT_EQ(empty.Init(&two, &two, 1, 0), 0) << "set up twice";
    EXPECT_EQ(GetWXErrorCode(), -10);
    empty.Release();
    EXPECT_EQ(SwapFilesLeft(), 0);
}

// ---- size, mode and handles --------------------------------------------------------------------

TEST_F(ImageContainerTest, GetImageSizeAndGetColorModeReportTheContainer)
{
    Container container = MakeContainer(9, 4, 3, 3, 8, wx::kModeRgba16);
    ASSERT_TRUE(container);
    SIZE size{};
    SetStaleCode();
    EXPECT_TRUE(GetImageSize(container.get(), &size));
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(size.cx, 9);
    EXPECT_EQ(size.cy, 4);
    SetStaleCode();
    EXPECT_EQ(GetColorMode(container.get()), 64);
    EXPECT_EQ(GetWXErrorCode(), 0);

    EXPECT_FALSE(GetImageSize(container.get(), nullptr));
    EXPECT_EQ(GetWXErrorCode(), -4);
    ProtectedPages pages(1);
    ASSERT_TRUE(pages && pages.Protect(0, ProtectedPages::Mode::ReadOnly));
    EXPECT_FALSE(GetImageSize(container.get(), reinterpret_cast<SIZE*>(pages.base())))
        << "a read-only SIZE is refused rather than written";
    EXPECT_EQ(GetWXErrorCode(), -4);
}

TEST_F(ImageContainerTest, HandlesOfZeroAndAllOnesAreRefused)
{
    const HIMAGECONTAINER bad[] = {nullptr, reinterpret_cast<HIMAGECONTAINER>(~uintptr_t(0))};
    const RECT pixel{0, 0, 0, 0};
    const uint8_t data[8] = {};
    SIZE size{};
    for (HIMAGECONTAINER handle : bad) {
        ClearCode();
        DeleteImageContainer(handle);
        DeactivateImageContainer(handle);
        EXPECT_EQ(GetWXErrorCode(), 0) << "deleting and deactivating ignore it silently";
        const struct {
            const char* what;
            std::function<bool()> fails;
        } calls[] = {
            {"ChangeBufferSize", [&] { return ChangeBufferSize(handle, 100) == 0; }},
            {"GetImageSize", [&] { return GetImageSize(handle, &size) == FALSE; }},
            {"GetColorMode", [&] { return GetColorMode(handle) == -1; }},
            {"ReadLines", [&] { return ReadLines(handle, 0, 1) == nullptr; }},
            {"ReadTile", [&] { return ReadTile(handle, &pixel) == nullptr; }},
            {"WriteLines", [&] { return WriteLines(handle, data, 0, 1) == FALSE; }},
            {"WriteTile", [&] { return WriteTile(handle, data, &pixel) == FALSE; }},
        };
        for (const auto& call : calls) {
            ClearCode();
            EXPECT_TRUE(call.fails()) << call.what;
            EXPECT_EQ(GetWXErrorCode(), -4) << call.what;
        }
    }
}

}  // namespace
