// resize_test.cpp: ResizeImage and GetOutputImage: the four kernels worked by hand on small
// containers in several modes and tile sizes, the step rules, the refusals, progress, cancel and
// a source tile that cannot be read.
#include <climits>
#include <vector>

#include "container/color_modes.h"
#include "container_fixture.h"

namespace {

using namespace wx;

class ResizeTest : public ContainerTest {};

Container Resized(const Container& source, int width, int height, int method, const SIZE* tile = nullptr,
                  int bufferCount = 0, ProgressCallback progress = nullptr)
{
    const SIZE size{width, height};
    return Container(ResizeImage(source.get(), &size, method, tile, bufferCount, progress));
}

// Any method at the image's own size copies the image exactly: step 16384 with fraction 0 (four-
// tap phase 0 is (0, 1024, 0, 0)), and area average covers one whole pixel per output pixel.
TEST_F(ResizeTest, EveryMethodAtTheSameSizeCopiesTheImage)
{
    struct Case {
        int mode, tileWidth, tileHeight, budget;
    };
    for (const Case c : {Case{kModeBgr8, 3, 2, 1}, Case{kModeRgba16, 7, 5, 8}, Case{kModeGray8, 2, 7, 1},
                         Case{kModeGray16, 4, 1, 2}}) {
        const std::vector<uint8_t> pixels = Pattern(7 * 5 * size_t(BytesPerPixelOfMode(c.mode)));
        Container source = FilledContainer(7, 5, c.tileWidth, c.tileHeight, c.budget, c.mode, pixels);
        ASSERT_TRUE(source);
        for (int method : {0, 1, 2, 3, 4, 8, -1}) {
            Container copy = Resized(source, 7, 5, method);
            ASSERT_TRUE(copy) << "mode " << c.mode << " method " << method << ": " << GetWXErrorCode();
            EXPECT_EQ(GetColorMode(copy.get()), c.mode);
            EXPECT_EQ(AllPixels(copy), pixels) << "mode " << c.mode << " method " << method;
        }
    }
}

// Nearest from 100 to 200 columns: step ((100 << 14) - 16384) / 199 = 8150, so output column 199
// lies at 199 x 8150 = 1621850, source column 1621850 >> 14 = 98, not 99.
TEST_F(ResizeTest, NearestEnlargementSamplesColumn98AtColumn199)
{
    std::vector<uint8_t> pixels(100 * 2);
    for (int x = 0; x < 100; ++x) pixels[x] = pixels[100 + x] = uint8_t(x);
    Container source = FilledContainer(100, 2, 30, 1, 1, kModeGray8, pixels);
    ASSERT_TRUE(source);
    Container wide = Resized(source, 200, 2, 0);
    ASSERT_TRUE(wide);
    const std::vector<uint8_t> out = AllPixels(wide);
    ASSERT_EQ(out.size(), 400u);
    EXPECT_EQ(out[199], 98);
    EXPECT_EQ(out[198], 98);   // 198 x 8150 >> 14 = 98
    EXPECT_EQ(out[1], 0);      // 8150 >> 14 = 0
    EXPECT_EQ(out[2], 0);      // 16300 >> 14 = 0
    EXPECT_EQ(out[3], 1);      // 24450 >> 14 = 1
}

// An extent of 1 x N takes (S << 14) / E on both axes: 4 rows onto 2 step by 32768, so the rows
// sampled are 0 and 2 (the corner-aligned step would reach row 3).
TEST_F(ResizeTest, AnExtentOneWideTakesThePlainStep)
{
    Container source = FilledContainer(3, 4, 3, 4, 1, kModeGray8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_TRUE(source);
    Container thin = Resized(source, 1, 2, 0);
    ASSERT_TRUE(thin);
    // x: (3 << 14) / 1 = 49152 per column, column 0 only; y: (4 << 14) / 2 = 32768: rows 0 and 2.
    EXPECT_EQ(AllPixels(thin), (std::vector<uint8_t>{1, 7}));
}

// Area average: enlargement by 2 gives steps of 64 (b = 7, F = 127); box [128k, 128k + 64) lies in
// pixel k, and so does [128k + 64, 128k + 128): every pixel twice. A reduction by 2 gives steps of
// 256 and two whole pixels per axis, each weighing 127 x 127: the truncated mean of each block.
TEST_F(ResizeTest, AreaAverageRepeatsOnEnlargingAndAveragesOnReducing)
{
    Container source = FilledContainer(4, 2, 3, 1, 1, kModeGray8, {10, 20, 30, 41, 50, 61, 70, 83});
    ASSERT_TRUE(source);
    Container large = Resized(source, 8, 4, 4);
    ASSERT_TRUE(large);
    EXPECT_EQ(AllPixels(large), (std::vector<uint8_t>{10, 10, 20, 20, 30, 30, 41, 41, 10, 10, 20, 20, 30, 30, 41, 41,
                                                      50, 50, 61, 61, 70, 70, 83, 83, 50, 50, 61, 61, 70, 70, 83, 83}));
    Container small = Resized(source, 2, 1, 4);
    ASSERT_TRUE(small);
    // (10 + 20 + 50 + 61) / 4 = 35.25 -> 35; (30 + 41 + 70 + 83) / 4 = 56
    EXPECT_EQ(AllPixels(small), (std::vector<uint8_t>{35, 56}));
}

// 16-bit words keep all 16 bits: a flat 40000 stays 40000 under the bilinear weights (sum 16384)
// and under the area average.
TEST_F(ResizeTest, WordModesKeepSixteenBits)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 5 * 3; ++i) pixels.insert(pixels.end(), {0x40, 0x9C});   // 40000 = 0x9C40
    Container source = FilledContainer(5, 3, 2, 2, 2, kModeGray16, pixels);
    ASSERT_TRUE(source);
    for (int method : {1, 2, 4}) {
        Container out = Resized(source, 9, 4, method);
        ASSERT_TRUE(out);
        std::vector<uint8_t> expected;
        for (int i = 0; i < 9 * 4; ++i) expected.insert(expected.end(), {0x40, 0x9C});
        EXPECT_EQ(AllPixels(out), expected) << "method " << method;
    }
}

// Bilinear, 2 x 2 onto 3 x 2: step x ((2 << 14) - 16384) / 2 = 8192, so column 1 lies halfway,
// fx = 64; rows step 16384 (fy 0). Value = (64 x 128 x a + 64 x 128 x b) >> 14 = (a + b) / 2,
// truncated.
TEST_F(ResizeTest, BilinearHalfwayIsTheTruncatedMean)
{
    Container source = FilledContainer(2, 2, 1, 1, 1, kModeBgr8, {0, 10, 255, 9, 21, 0, 100, 100, 100, 200, 201, 3});
    ASSERT_TRUE(source);
    Container out = Resized(source, 3, 2, 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(AllPixels(out), (std::vector<uint8_t>{0, 10, 255, 4, 15, 127, 9, 21, 0,   //
                                                    100, 100, 100, 150, 150, 51, 200, 201, 3}));
}

// Four-tap across a hard edge 0 | 255 enlarged from 4 to 7 columns: step ((4 << 14) - 16384) / 6 =
// 8192, so odd output columns lie halfway between two source columns (phase 64, taps -124, 636,
// 636, -124); rows sit on whole pixels (phase 0, tap 1024).
TEST_F(ResizeTest, FourTapClampsTheOvershootOfAnEdge)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 2; ++y) pixels.insert(pixels.end(), {0, 0, 255, 255});
    Container source = FilledContainer(4, 2, 4, 2, 1, kModeGray8, pixels);
    ASSERT_TRUE(source);
    Container out = Resized(source, 7, 2, 2);
    ASSERT_TRUE(out);
    const std::vector<uint8_t> all = AllPixels(out);
    ASSERT_EQ(all.size(), 14u);
    const std::vector<uint8_t> row(all.begin(), all.begin() + 7);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[2], 0);     // on source column 1, phase 0: (0, 1024, 0, 0)
    EXPECT_EQ(row[4], 255);   // on source column 2
    EXPECT_EQ(row[6], 255);
    // Column 3, source columns 0, 1, 2, 3 = 0, 0, 255, 255: 255 x (636 - 124) x 1024 >> 20 = 127.5 -> 127.
    EXPECT_EQ(row[3], 127);
    // Column 1, columns 0, 0, 1, 2 = 0, 0, 0, 255: 255 x -124 < 0, clamped to 0. Column 5, columns
    // 1, 2, 3, 3 = 0, 255, 255, 255: 255 x 1148 x 1024 >> 20 = 285.9, clamped to 255.
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(row[5], 255);
}

TEST_F(ResizeTest, GetOutputImageMakesOnlyThePart)
{
    const std::vector<uint8_t> pixels = Pattern(100 * 100 * 3);
    Container source = FilledContainer(100, 100, 40, 30, 2, kModeRgb8, pixels);
    ASSERT_TRUE(source);
    Container whole = Resized(source, 200, 200, 1);
    ASSERT_TRUE(whole);
    const RECT extent{0, 0, 199, 199}, part{150, 150, 300, 300};
    Container piece(GetOutputImage(source.get(), &extent, &part, 1, nullptr, 0, nullptr));
    ASSERT_TRUE(piece) << GetWXErrorCode();
    EXPECT_EQ(ImageSizeOf(piece).cx, 50);
    EXPECT_EQ(ImageSizeOf(piece).cy, 50);
    const RECT corner{150, 150, 199, 199};
    EXPECT_EQ(AllPixels(piece), TakeLines(ReadTile(whole.get(), &corner), 50 * 50 * 3));
    // An extent offset from (0, 0) shifts the part with it.
    const RECT moved{10, 20, 209, 219}, movedPart{160, 170, 310, 320};
    Container same(GetOutputImage(source.get(), &moved, &movedPart, 1, nullptr, 0, nullptr));
    ASSERT_TRUE(same);
    EXPECT_EQ(AllPixels(same), AllPixels(piece));
}

TEST_F(ResizeTest, RefusalsAndTheirCodes)
{
    Container source = FilledContainer(10, 10, 10, 10, 1, kModeBgr8, Pattern(300));
    ASSERT_TRUE(source);
    struct Case {
        int width, height, code;
    };
    for (const Case c : {Case{0, 5, 0}, Case{5, -1, 0}, Case{40000, 10, -15}, Case{32767, 32767, -15}}) {
        SetStaleCode();
        EXPECT_FALSE(Resized(source, c.width, c.height, 1)) << c.width << " x " << c.height;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.width << " x " << c.height;
    }
    EXPECT_EQ(ResizeImage(source.get(), nullptr, 1, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    const SIZE size{5, 5};
    EXPECT_EQ(ResizeImage(nullptr, &size, 1, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(ResizeImage(reinterpret_cast<HIMAGECONTAINER>(~uintptr_t(0)), &size, 1, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);

    const RECT extent{0, 0, 19, 19};
    struct RectCase {
        RECT extent, part;
        int code;
    };
    for (const RectCase c : {RectCase{{10, 10, 10, 50}, {0, 0, 5, 5}, 0}, RectCase{extent, {3, 3, 3, 9}, 0},
                             RectCase{extent, {20, 0, 30, 5}, -4},      // touching: a cut width of 0
                             RectCase{extent, {40, 0, 50, 5}, -15}}) {  // far away: negative
        SetStaleCode();
        EXPECT_EQ(GetOutputImage(source.get(), &c.extent, &c.part, 0, nullptr, 0, nullptr), nullptr);
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.part.left;
    }
    EXPECT_EQ(GetOutputImage(source.get(), nullptr, &extent, 0, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(SwapFilesLeft(), 1) << "only the source's file";
}

// Default tiles of a 1000-pixel-wide result: MulDiv(725, 725, 1000) = 525.625 -> 526 rows; a
// caller's tile and budget are taken as given.
TEST_F(ResizeTest, TilesAndBudgetOfTheResult)
{
    Container source = FilledContainer(10, 3, 10, 3, 1, kModeGray8, Pattern(30));
    ASSERT_TRUE(source);
    Container wide = Resized(source, 1000, 3, 0);
    ASSERT_TRUE(wide);
    EXPECT_EQ(Inside(wide)->GetTileSize().cx, 1000);
    EXPECT_EQ(Inside(wide)->GetTileSize().cy, 526);
    EXPECT_EQ(Inside(wide)->GetBufferCount(), 8);
    const SIZE tile{3, 2};
    Container tiled = Resized(source, 7, 5, 1, &tile, 3);
    ASSERT_TRUE(tiled);
    EXPECT_EQ(Inside(tiled)->GetTileSize().cx, 3);
    EXPECT_EQ(Inside(tiled)->GetTileSize().cy, 2);
    EXPECT_EQ(Inside(tiled)->GetBufferCount(), 3);
}

std::vector<std::pair<int, int>> progressSeen;
int stopAfter = INT_MAX;
BOOL WXAPI Record(int done, int total)
{
    progressSeen.emplace_back(done, total);
    return int(progressSeen.size()) < stopAfter;
}

TEST_F(ResizeTest, ProgressPerRowAndCancelLeaveNoContainer)
{
    Container source = FilledContainer(6, 4, 6, 4, 1, kModeBgr8, Pattern(72));
    ASSERT_TRUE(source);
    for (int method : {0, 1, 2, 4}) {
        progressSeen.clear();
        stopAfter = INT_MAX;
        Container out = Resized(source, 5, 3, method, nullptr, 0, Record);
        ASSERT_TRUE(out);
        EXPECT_EQ(progressSeen, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
        progressSeen.clear();
        stopAfter = 1;
        EXPECT_FALSE(Resized(source, 5, 3, method, nullptr, 0, Record));
        EXPECT_EQ(GetWXErrorCode(), -5);
        EXPECT_EQ(SwapFilesLeft(), 2) << "the source's and the finished result's files only";
    }
    stopAfter = INT_MAX;
}

// A source tile that cannot be read stops every kernel with the loader's code: no sample that was
// not fetched is used, and the result goes with its file.
TEST_F(ResizeTest, AnUnreadableSourceTileStopsWithItsCode)
{
#if WX_HAVE_SOFTGDI
    Container source = FilledContainer(6, 6, 2, 2, 1, kModeBgra8, Pattern(144));
    ASSERT_TRUE(source);
    DeactivateImageContainer(source.get());
    for (int method : {0, 1, 2, 4}) {
        softgdi::FailNthFileIo(1);
        EXPECT_FALSE(Resized(source, 5, 4, method)) << method;
        EXPECT_EQ(GetWXErrorCode(), -11) << method;
        softgdi::FailNthFileIo(0);
        EXPECT_EQ(SwapFilesLeft(), 1);
    }
    EXPECT_EQ(AllPixels(source), Pattern(144));
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
