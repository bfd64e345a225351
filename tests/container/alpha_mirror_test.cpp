// alpha_mirror_test.cpp: CreateAlphaPlane and SetAlphaChannel, and Mirroring in place, in several
// modes and tile sizes, with the tile size given back on every exit.
#include <climits>
#include <utility>
#include <vector>

#include "container/color_modes.h"
#include "container_fixture.h"

namespace {

using namespace wx;

class AlphaPlaneTest : public ContainerTest {};
class MirrorTest : public ContainerTest {};

TEST_F(AlphaPlaneTest, CreateAlphaPlaneReordersAndKeepsAlpha)
{
    struct Case {
        int mode;
        std::vector<uint8_t> pixel, expected;
        int planeMode;
    };
    const Case cases[] = {
        {kModeRgb8, {10, 20, 30}, {30, 20, 10, 0}, kModeBgra8},
        {kModeRgba8, {1, 2, 3, 255}, {3, 2, 1, 255}, kModeBgra8},
        {kModeGray8, {9}, {9, 9, 9, 0}, kModeBgra8},
        {kModeGray16, {0x34, 0x12}, {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0, 0}, kModeBgra16},
        {kModeRgba16, {1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 3, 4, 1, 2, 7, 8}, kModeBgra16},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image, expected;
        for (int i = 0; i < 3 * 3; ++i) {
            image.insert(image.end(), c.pixel.begin(), c.pixel.end());
            expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        }
        Container source = FilledContainer(3, 3, 2, 2, 1, c.mode, image);
        ASSERT_TRUE(source);
        const SIZE tile{1, 2};
        Container plane(CreateAlphaPlane(source.get(), &tile, 2, nullptr));
        ASSERT_TRUE(plane) << c.mode;
        EXPECT_EQ(GetColorMode(plane.get()), c.planeMode);
        EXPECT_EQ(Inside(plane)->GetTileSize().cy, 2);
        EXPECT_EQ(AllPixels(plane), expected) << "mode " << c.mode;
    }
}

std::vector<std::pair<int, int>> progressSeen;
int stopAfter = INT_MAX;
BOOL WXAPI Record(int done, int total)
{
    progressSeen.emplace_back(done, total);
    return int(progressSeen.size()) < stopAfter;
}

TEST_F(AlphaPlaneTest, CreateAlphaPlaneProgressAndCancel)
{
    Container source = FilledContainer(2, 3, 2, 3, 1, kModeBgr8, Pattern(18));
    ASSERT_TRUE(source);
    progressSeen.clear();
    stopAfter = 2;
    EXPECT_EQ(CreateAlphaPlane(source.get(), nullptr, 0, Record), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(progressSeen, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    EXPECT_EQ(SwapFilesLeft(), 1);
    stopAfter = INT_MAX;
}

// Grey 255 becomes alpha 65535 in words and 128 becomes 32768; a byte target takes the grey byte,
// or a grey word's high byte. A target whose tiles are narrower than the image gets every column
// and its tile size back.
TEST_F(AlphaPlaneTest, SetAlphaChannelFromGrey)
{
    Container target = FilledContainer(3, 2, 2, 1, 1, kModeBgra16, std::vector<uint8_t>(3 * 2 * 8, 0x11));
    Container grey = FilledContainer(3, 2, 1, 1, 2, kModeGray8, {255, 128, 0, 1, 2, 254});
    ASSERT_TRUE(target && grey);
    ASSERT_TRUE(SetAlphaChannel(target.get(), grey.get(), nullptr)) << GetWXErrorCode();
    const std::vector<uint8_t> out = AllPixels(target);
    const uint16_t alphas[] = {65535, 32768, 0, 256, 512, 65024};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out[size_t(i) * 8 + 6] | out[size_t(i) * 8 + 7] << 8, alphas[i]) << i;
        EXPECT_EQ(out[size_t(i) * 8], 0x11);
    }
    EXPECT_EQ(Inside(target)->GetTileSize().cx, 2);
    EXPECT_EQ(Inside(grey)->GetTileSize().cx, 1);

    Container bytes = FilledContainer(2, 1, 1, 1, 1, kModeRgba8, {1, 2, 3, 4, 5, 6, 7, 8});
    Container words = FilledContainer(2, 1, 2, 1, 1, kModeGray16, {0x00, 0xAB, 0xFF, 0x01});
    ASSERT_TRUE(bytes && words);
    ASSERT_TRUE(SetAlphaChannel(bytes.get(), words.get(), nullptr));
    EXPECT_EQ(AllPixels(bytes), (std::vector<uint8_t>{1, 2, 3, 0xAB, 5, 6, 7, 0x01}));
}

TEST_F(AlphaPlaneTest, SetAlphaChannelRefusals)
{
    const std::vector<uint8_t> pixels = Pattern(3 * 2 * 3);
    Container noAlpha = FilledContainer(3, 2, 2, 1, 1, kModeBgr8, pixels);
    Container grey = FilledContainer(3, 2, 1, 2, 1, kModeGray8, Pattern(6));
    Container small = FilledContainer(2, 2, 2, 2, 1, kModeGray8, Pattern(4));
    Container colour = FilledContainer(3, 2, 3, 2, 1, kModeBgra8, Pattern(24));
    ASSERT_TRUE(noAlpha && grey && small && colour);
    EXPECT_FALSE(SetAlphaChannel(noAlpha.get(), grey.get(), nullptr));
    EXPECT_EQ(GetWXErrorCode(), -7);
    EXPECT_FALSE(SetAlphaChannel(colour.get(), small.get(), nullptr));
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_FALSE(SetAlphaChannel(colour.get(), noAlpha.get(), nullptr));
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_FALSE(SetAlphaChannel(colour.get(), nullptr, nullptr));
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(AllPixels(noAlpha), pixels);
    EXPECT_EQ(AllPixels(colour), Pattern(24));
    EXPECT_EQ(Inside(noAlpha)->GetTileSize().cx, 2);
    EXPECT_EQ(Inside(grey)->GetTileSize().cx, 1);
    // A cancel keeps the rows done and gives the tiles back.
    progressSeen.clear();
    stopAfter = 1;
    EXPECT_FALSE(SetAlphaChannel(colour.get(), grey.get(), Record));
    EXPECT_EQ(GetWXErrorCode(), -5);
    stopAfter = INT_MAX;
    const std::vector<uint8_t> after = AllPixels(colour), greyBytes = Pattern(6);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(after[size_t(x) * 4 + 3], greyBytes[size_t(x)]) << "row 0 done";
        EXPECT_EQ(after[12 + size_t(x) * 4 + 3], Pattern(24)[12 + size_t(x) * 4 + 3]) << "row 1 untouched";
    }
    EXPECT_EQ(Inside(grey)->GetTileSize().cy, 2);
}

// ---- mirroring ------------------------------------------------------------------------------

TEST_F(MirrorTest, OneRowFlipsOnlyLeftToRight)
{
    Container row = FilledContainer(4, 1, 3, 1, 1, kModeGray8, {1, 2, 3, 4});
    ASSERT_TRUE(row);
    progressSeen.clear();
    ASSERT_TRUE(Mirroring(row.get(), 0, Record));
    EXPECT_EQ(AllPixels(row), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(progressSeen, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    ASSERT_TRUE(Mirroring(row.get(), 1, nullptr));
    EXPECT_EQ(AllPixels(row), (std::vector<uint8_t>{4, 3, 2, 1}));
}

// Odd heights keep the middle row; flipping twice restores every mode exactly; the tile size reads
// back as before.
TEST_F(MirrorTest, FlipsMovePixelsWholeInEveryMode)
{
    for (int mode : {kModeBgr8, kModeRgb8, kModeBgra8, kModeRgba8, kModeBgr16, kModeRgb16, kModeBgra16, kModeRgba16,
                     kModeGray8, kModeGray16}) {
        const int bpp = BytesPerPixelOfMode(mode);
        for (int height : {3, 4}) {
            const std::vector<uint8_t> pixels = Pattern(size_t(5 * height * bpp));
            Container c = FilledContainer(5, height, 2, 2, 1, mode, pixels);
            ASSERT_TRUE(c);
            ASSERT_TRUE(Mirroring(c.get(), 0, nullptr));
            std::vector<uint8_t> expected;
            const size_t rowBytes = size_t(5 * bpp);
            for (int y = height - 1; y >= 0; --y)
                expected.insert(expected.end(), pixels.begin() + ptrdiff_t(y * rowBytes),
                                pixels.begin() + ptrdiff_t((y + 1) * rowBytes));
            EXPECT_EQ(AllPixels(c), expected) << mode;
            ASSERT_TRUE(Mirroring(c.get(), 0, nullptr));
            EXPECT_EQ(AllPixels(c), pixels);
            ASSERT_TRUE(Mirroring(c.get(), 5, nullptr));
            std::vector<uint8_t> reversed;
            for (int y = 0; y < height; ++y)
                for (int x = 4; x >= 0; --x)
                    reversed.insert(reversed.end(), pixels.begin() + ptrdiff_t(y * rowBytes + size_t(x * bpp)),
                                    pixels.begin() + ptrdiff_t(y * rowBytes + size_t((x + 1) * bpp)));
            EXPECT_EQ(AllPixels(c), reversed) << mode;
            EXPECT_EQ(Inside(c)->GetTileSize().cx, 2);
            EXPECT_EQ(Inside(c)->GetTileSize().cy, 2);
        }
    }
}

// A cancel in a left-to-right flip keeps the rows reported done reversed and the others as they
// were, and gives the tiles back.
TEST_F(MirrorTest, ACancelKeepsTheRowsDone)
{
    Container c = FilledContainer(3, 3, 2, 2, 1, kModeGray8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_TRUE(c);
    progressSeen.clear();
    stopAfter = 2;
    EXPECT_FALSE(Mirroring(c.get(), 1, Record));
    EXPECT_EQ(GetWXErrorCode(), -5);
    stopAfter = INT_MAX;
    EXPECT_EQ(AllPixels(c), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 7, 8, 9}));
    EXPECT_EQ(Inside(c)->GetTileSize().cx, 2);
    EXPECT_EQ(Inside(c)->GetTileSize().cy, 2);
}

TEST_F(MirrorTest, AnUnreadableStripStopsWithItsCode)
{
#if WX_HAVE_SOFTGDI
    Container c = FilledContainer(4, 4, 2, 2, 1, kModeBgr8, Pattern(48));
    ASSERT_TRUE(c);
    DeactivateImageContainer(c.get());
    softgdi::FailNthFileIo(1);
    EXPECT_FALSE(Mirroring(c.get(), 0, nullptr));
    EXPECT_EQ(GetWXErrorCode(), -11);
    softgdi::FailNthFileIo(0);
    EXPECT_EQ(AllPixels(c), Pattern(48));
    EXPECT_EQ(Inside(c)->GetTileSize().cx, 2);
    EXPECT_FALSE(Mirroring(nullptr, 0, nullptr));
    EXPECT_EQ(GetWXErrorCode(), -4);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
