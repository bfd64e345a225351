// rotate_test.cpp: RotateImage: the angle fold, the result's size and corner, the exact copies,
// the three resampling kernels worked by hand, the source's tile size on every exit, progress,
// cancel and a source tile that cannot be read.
#include <climits>
#include <utility>
#include <vector>

#include "container/color_modes.h"
#include "container_fixture.h"

namespace {

using namespace wx;

class RotateTest : public ContainerTest {};

Container Turned(const Container& source, int angle, int method, ProgressCallback progress = nullptr,
                 const SIZE* tile = nullptr, int budget = 0)
{
    return Container(RotateImage(source.get(), angle, method, tile, budget, progress));
}

// A 3 x 2 image turned by 9000 is 2 x 3 with output (i, j) = source (j, 1 - i): the top-left pixel
// ends at the top-right. 18000 reverses both axes; 27000 takes source (2 - j, i). Any method.
TEST_F(RotateTest, QuarterTurnsCopyPixelsExactly)
{
    Container source = FilledContainer(3, 2, 2, 1, 1, kModeGray8, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(source);
    struct Case {
        int angle;
        SIZE size;
        std::vector<uint8_t> pixels;
    };
    const Case cases[] = {{9000, {2, 3}, {4, 1, 5, 2, 6, 3}},
                          {18000, {3, 2}, {6, 5, 4, 3, 2, 1}},
                          {27000, {2, 3}, {3, 6, 2, 5, 1, 4}},
                          {-9000, {2, 3}, {3, 6, 2, 5, 1, 4}}};
    for (const Case& c : cases) {
        for (int method : {0, 1, 2, 7}) {
            Container out = Turned(source, c.angle, method);
            ASSERT_TRUE(out) << c.angle << ": " << GetWXErrorCode();
            EXPECT_EQ(GetColorMode(out.get()), kModeGray8);
            EXPECT_EQ(ImageSizeOf(out).cx, c.size.cx);
            EXPECT_EQ(ImageSizeOf(out).cy, c.size.cy);
            EXPECT_EQ(AllPixels(out), c.pixels) << c.angle << " method " << method;
        }
    }
}

// 0 (and 72000) is a copy in the source's mode, with the caller's tiles and budget.
TEST_F(RotateTest, AngleZeroIsACopy)
{
    const std::vector<uint8_t> pixels = Pattern(5 * 4 * 8);
    Container source = FilledContainer(5, 4, 2, 2, 2, kModeRgba16, pixels);
    ASSERT_TRUE(source);
    const SIZE tile{3, 3};
    for (int angle : {0, 72000}) {
        Container copy = Turned(source, angle, 9, nullptr, &tile, 5);
        ASSERT_TRUE(copy);
        EXPECT_EQ(GetColorMode(copy.get()), kModeRgba16);
        EXPECT_EQ(AllPixels(copy), pixels);
        EXPECT_EQ(Inside(copy)->GetTileSize().cx, 3);
        EXPECT_EQ(Inside(copy)->GetBufferCount(), 5);
    }
}

// 36000 is resampled, not copied: sine 0 and cosine 16384 put every sample on a whole pixel, so it
// is the same image in mode 2 (B, G, R, A bytes; alpha 0 where the source has none) or mode 32.
TEST_F(RotateTest, AFullTurnConvertsToAnAlphaMode)
{
    struct Case {
        int mode;
        std::vector<uint8_t> pixels, expected;
        int resultMode;
    };
    const Case cases[] = {
        {kModeRgb8, {10, 20, 30, 255, 128, 0}, {30, 20, 10, 0, 0, 128, 255, 0}, kModeBgra8},
        {kModeGray8, {7, 255}, {7, 7, 7, 0, 255, 255, 255, 0}, kModeBgra8},
        {kModeRgba8, {1, 2, 3, 4, 250, 251, 252, 255}, {3, 2, 1, 4, 252, 251, 250, 255}, kModeBgra8},
        {kModeGray16, {0x34, 0x12, 0xFF, 0xFF}, {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0, 0,   //
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, kModeBgra16},
    };
    for (const Case& c : cases) {
        // Two rows of the same pixels: a 2 x 2 image.
        std::vector<uint8_t> image = c.pixels;
        image.insert(image.end(), c.pixels.begin(), c.pixels.end());
        Container source = FilledContainer(2, 2, 1, 2, 1, c.mode, image);
        ASSERT_TRUE(source);
        std::vector<uint8_t> expected = c.expected;
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        for (int method : {0, 1, 2}) {
            Container out = Turned(source, 36000, method);
            ASSERT_TRUE(out) << c.mode;
            EXPECT_EQ(GetColorMode(out.get()), c.resultMode);
            EXPECT_EQ(AllPixels(out), expected) << "mode " << c.mode << " method " << method;
        }
    }
}

// A 2 x 1 image turned by 4500 (sine = cosine = 11585): corners x {0, 11585, 0, 11585} and y the
// same give a 2 x 2 box with its corner at (0, 0). Output (i, j) samples (i c + j s, -i s + j c):
// (0, 0) -> (0, 0); (1, 0) -> (11585, -11585), row -1: outside; (0, 1) -> (11585, 11585), pixel
// (0, 0); (1, 1) -> (23170, 0), pixel (1, 0).
TEST_F(RotateTest, NearestAndBilinearAtFortyFiveDegrees)
{
    Container source = FilledContainer(2, 1, 2, 1, 1, kModeBgr8, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(source);
    Container nearest = Turned(source, 4500, 0);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(ImageSizeOf(nearest).cx, 2);
    EXPECT_EQ(ImageSizeOf(nearest).cy, 2);
    EXPECT_EQ(AllPixels(nearest), (std::vector<uint8_t>{1, 2, 3, 0, 255, 255, 255, 255, 1, 2, 3, 0, 4, 5, 6, 0}));
    // Bilinear at (1, 0): x0 = 0, fx = 11585 >> 7 = 90; y0 = -1, fy = (16384 - 11585) >> 7 = 37.
    // Weights 38 x 91 = 3458 and 90 x 91 = 8190 on the fill (row -1), 38 x 37 = 1406 on (0, 0) and
    // 90 x 37 = 3330 on (1, 0); samples widened v x 256. Blue: (65535 x 11648 + 256 x 1406 + 1024
    // x 3330) >> 22 = 182; green 183; red 183; alpha (65535 x 11648) >> 22 = 181.
    Container bilinear = Turned(source, 4500, 1);
    ASSERT_TRUE(bilinear);
    const std::vector<uint8_t> out = AllPixels(bilinear);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.begin() + 8), (std::vector<uint8_t>{182, 183, 183, 181}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 0}));
}

// A 100 x 50 image turned by 4500 is 107 x 106 in mode 2: its corners are the white transparent
// fill, its centre the opaque image, by every method. A tiny angle grows it to 101 x 51.
TEST_F(RotateTest, TheBoundingBoxOfATurn)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 100 * 50; ++i) pixels.insert(pixels.end(), {10, 20, 30});
    Container source = FilledContainer(100, 50, 32, 16, 2, kModeBgr8, pixels);
    ASSERT_TRUE(source);
    for (int method : {0, 1, 2}) {
        Container out = Turned(source, 4500, method);
        ASSERT_TRUE(out) << method;
        ASSERT_EQ(ImageSizeOf(out).cx, 107);
        ASSERT_EQ(ImageSizeOf(out).cy, 106);
        EXPECT_EQ(GetColorMode(out.get()), kModeBgra8);
        const std::vector<uint8_t> all = AllPixels(out);
        const auto at = [&](int x, int y) {
            const size_t i = (size_t(y) * 107 + size_t(x)) * 4;
            return std::vector<uint8_t>(all.begin() + ptrdiff_t(i), all.begin() + ptrdiff_t(i) + 4);
        };
        const std::vector<uint8_t> fill{255, 255, 255, 255}, inside{10, 20, 30, 0};
        EXPECT_EQ(at(0, 0), fill);
        EXPECT_EQ(at(106, 0), fill);
        EXPECT_EQ(at(0, 105), fill);
        EXPECT_EQ(at(106, 105), fill);
        EXPECT_EQ(at(53, 53), inside) << method;
    }
    Container tiny = Turned(source, 1, 0);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(ImageSizeOf(tiny).cx, 101);
    EXPECT_EQ(ImageSizeOf(tiny).cy, 51);
    Container folded = Turned(source, 36001, 0);
    ASSERT_TRUE(folded);
    EXPECT_EQ(AllPixels(folded), AllPixels(tiny));
}

// A method outside 0..2 for an angle that needs resampling is refused with -4, leaving the source
// as it was, tiles included.
TEST_F(RotateTest, AnUnknownMethodIsRefused)
{
    const std::vector<uint8_t> pixels = Pattern(6 * 4 * 3);
    Container source = FilledContainer(6, 4, 4, 3, 2, kModeBgr8, pixels);
    ASSERT_TRUE(source);
    for (int method : {3, -1, INT_MAX}) {
        EXPECT_FALSE(Turned(source, 4500, method));
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
    EXPECT_EQ(AllPixels(source), pixels);
    EXPECT_EQ(Inside(source)->GetTileSize().cx, 4);
    EXPECT_EQ(Inside(source)->GetTileSize().cy, 3);
    EXPECT_EQ(SwapFilesLeft(), 1);
}

// Rows wider than one block of columns (512) and strips of several rows: 18000 reverses every row
// and the row order exactly, 36000 by bilinear weights converts every pixel in place.
TEST_F(RotateTest, WideRowsAreMadeWholeAcrossColumnBlocks)
{
    const int width = 1100, height = 5;
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 % 251);
    Container source = FilledContainer(width, height, 300, 2, 2, kModeGray8, pixels);
    ASSERT_TRUE(source);
    const SIZE tile{400, 2};
    Container half = Turned(source, 18000, 0, nullptr, &tile, 1);
    ASSERT_TRUE(half);
    const std::vector<uint8_t> reversed(pixels.rbegin(), pixels.rend());
    EXPECT_EQ(AllPixels(half), reversed);
    Container full = Turned(source, 36000, 1, nullptr, &tile, 1);
    ASSERT_TRUE(full);
    std::vector<uint8_t> expected;
    for (uint8_t v : pixels) expected.insert(expected.end(), {v, v, v, 0});
    EXPECT_EQ(AllPixels(full), expected);
}

std::vector<std::pair<int, int>> progressSeen;
int stopAfter = INT_MAX;
BOOL WXAPI Record(int done, int total)
{
    progressSeen.emplace_back(done, total);
    return int(progressSeen.size()) < stopAfter;
}

// Progress per output row, per tile for the copy of angle 0; a cancel leaves no container, and the
// source has its own tiles back every time, with its changes in its file.
TEST_F(RotateTest, ProgressCancelAndTheSourceTiles)
{
    const std::vector<uint8_t> pixels = Pattern(4 * 4 * 3);
    Container source = FilledContainer(4, 4, 2, 2, 8, kModeBgr8, pixels);
    ASSERT_TRUE(source);
    for (int angle : {0, 9000, 18000, 3000}) {
        for (int method : {0, 1, 2}) {
            progressSeen.clear();
            stopAfter = INT_MAX;
            Container out = Turned(source, angle, method, Record);
            ASSERT_TRUE(out);
            const int rows = ImageSizeOf(out).cy;
            const int steps = angle == 0 ? 4 : rows;   // four tiles, or the output rows
            ASSERT_EQ(progressSeen.size(), size_t(steps)) << angle;
            EXPECT_EQ(progressSeen.back(), std::make_pair(steps, steps));
            out.reset();
            progressSeen.clear();
            stopAfter = 1;
            EXPECT_FALSE(Turned(source, angle, method, Record));
            EXPECT_EQ(GetWXErrorCode(), -5);
            EXPECT_EQ(SwapFilesLeft(), 1) << angle;
            EXPECT_EQ(Inside(source)->GetTileSize().cx, 2) << angle;
            EXPECT_EQ(Inside(source)->GetTileSize().cy, 2) << angle;
        }
    }
    stopAfter = INT_MAX;
    EXPECT_EQ(AllPixels(source), pixels);
}

TEST_F(RotateTest, AnUnreadableSourceTileStopsWithItsCode)
{
#if WX_HAVE_SOFTGDI
    const std::vector<uint8_t> pixels = Pattern(5 * 3 * 2);
    Container source = FilledContainer(5, 3, 2, 2, 1, kModeGray16, pixels);
    ASSERT_TRUE(source);
    DeactivateImageContainer(source.get());
    for (int angle : {9000, 18000, 27000, 1000}) {
        for (int method : {0, 1, 2}) {
            softgdi::FailNthFileIo(1);
            EXPECT_FALSE(Turned(source, angle, method)) << angle;
            EXPECT_EQ(GetWXErrorCode(), -11) << angle;
            softgdi::FailNthFileIo(0);
            EXPECT_EQ(SwapFilesLeft(), 1);
            EXPECT_EQ(Inside(source)->GetTileSize().cx, 2);
        }
    }
    EXPECT_EQ(AllPixels(source), pixels);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
