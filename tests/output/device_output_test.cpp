// Device output: the routine choice from the alpha of the part that will be seen, the tile grid,
// and the drawing exports over memory DCs whose pixels are read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "gdi_support.h"
#include "output/composite.h"
#include "output/device_output.h"
#include "wendax_test.h"

namespace {

using namespace wx;

constexpr uint32_t kWhite = 0xFFFFFF;

// A 24-bit canvas on a memory DC whose every pixel starts as Background(x, y).
class Canvas : public Canvas24 {
public:
    Canvas(int width, int height) : Canvas24(width, height)
    {
        if (ok()) Paint(Background);
    }
    static uint32_t Background(int x, int y) { return Bgr(uint32_t(10 * x + 5), uint32_t(20 * y + 3), 200); }

    // Every pixel against `expected(x, y)`.
    template <class Expected>
    void ExpectPixels(Expected expected) const
    {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) EXPECT_EQ(Pixel(x, y), expected(x, y)) << "pixel (" << x << ", " << y << ")";
    }
    void ExpectUntouched() const { ExpectPixels(Background); }
};

// A 32-bit DIB whose every pixel is (blue, green, red, alpha) from `pixel(x, y)`.
template <class Pixel>
TestDib Dib32(int width, int height, Pixel pixel)
{
    TestDib dib(32, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixel(x, y);
            std::memcpy(dib.row(y) + 4 * x, &v, 4);
        }
    }
    return dib;
}
constexpr uint32_t Bgra(uint32_t bgr, uint32_t alpha) { return bgr | alpha << 24; }

TestDib Dib24(int width, int height, uint32_t (*pixel)(int, int))
{
    TestDib dib(24, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixel(x, y);
            uint8_t* p = dib.row(y) + 3 * x;
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        }
    }
    return dib;
}
uint32_t Colour(int x, int y) { return Bgr(uint32_t(30 * x + 1), uint32_t(40 * y + 2), uint32_t(7 * x + 11 * y)); }

const BITMAPINFOHEADER* Header(const TestDib& dib) { return static_cast<const BITMAPINFOHEADER*>(dib.dib()); }

using DeviceOutputTest = WendaxTest;

// ---- routine choice ----------------------------------------------------------------------------

TEST_F(DeviceOutputTest, RoutineFollowsTheAlphaOfTheSeenPart)
{
    const RECT dst{0, 0, 7, 3}, part{0, 0, 7, 3};
    TestDib rgb(24, 8, 4);
    const TestDib opaque = Dib32(8, 4, [](int, int) { return Bgra(0x123456, 0); });
    const TestDib transparent = Dib32(8, 4, [](int, int) { return Bgra(0x123456, 255); });
    const TestDib mixed = Dib32(8, 4, [](int x, int) { return Bgra(0, x == 5 ? 7 : 0); });
    const TestDib ends = Dib32(8, 4, [](int x, int) { return Bgra(0, x < 4 ? 0 : 255); });
    const TestDib wideOpaque(64, 8, 4);   // every word 0: alpha 0
    TestDib wideTop(64, 8, 4);
    TestDib wideFull(64, 8, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint16_t top = 16383, full = 65535;
            std::memcpy(wideTop.row(y) + 8 * x + 6, &top, 2);
            std::memcpy(wideFull.row(y) + 8 * x + 6, &full, 2);
        }
    }
    struct Case {
        const char* what;
        const TestDib* dib;
        DWORD flags;
        DrawRoutine expected;
    };
    const Case cases[] = {
        {"24 bits, any flags", &rgb, 0x10000 | 2, DrawDibToDevice},
        {"alpha 0 everywhere: opaque", &opaque, 0, DrawDibToDevice},
        {"alpha 0 reversed: transparent", &opaque, 0x10000, nullptr},
        {"alpha 255 everywhere: transparent", &transparent, 0, nullptr},
        {"alpha 255 reversed: opaque", &transparent, 0x10000, DrawDibToDevice},
        {"one value between the ends", &mixed, 0, DrawDibComposited},
        {"both ends", &ends, 0, DrawDibComposited},
        {"64 bits, words 0", &wideOpaque, 0, DrawDibToDevice},
        {"64 bits, 16383 is not the transparent end", &wideTop, 0, DrawDibComposited},
        {"64 bits, 65535", &wideFull, 0, nullptr},
        {"64 bits, 65535 reversed", &wideFull, 0x10000, DrawDibToDevice},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseDrawRoutine(Header(*c.dib), &dst, &part, c.flags), c.expected) << c.what;
}

TEST_F(DeviceOutputTest, OnePixelDestinationIsCompositedWithoutAScan)
{
    const TestDib transparent = Dib32(8, 4, [](int, int) { return Bgra(0, 255); });
    const RECT narrow{3, 0, 3, 9}, flat{0, 5, 9, 5};
    EXPECT_EQ(ChooseDrawRoutine(Header(transparent), &narrow, &narrow, 0), DrawDibComposited);
    EXPECT_EQ(ChooseDrawRoutine(Header(transparent), &flat, &flat, 0), DrawDibComposited);
    RECT out;
    EXPECT_FALSE(MapPartToSource(Header(transparent), &narrow, &narrow, &out));
}

TEST_F(DeviceOutputTest, MapPartToSourceScalesAndAddsTheMargin)
{
    // A header is all the mapping reads.
    TestDib dib(32, 101, 51);
    const RECT dst{0, 0, 50, 50};
    const RECT part{20, 10, 30, 50};
    RECT out;
    ASSERT_TRUE(MapPartToSource(Header(dib), &dst, &part, &out));
    // left 20 x 100 / 50 = 40 - 4; right 30 x 100 / 50 = 60 + 4; top 10 x 50 / 50 = 10 - 4;
    // bottom 50 x 50 / 50 = 50 + 4, capped at H - 1 = 50.
    EXPECT_EQ(out.left, 36);
    EXPECT_EQ(out.right, 64);
    EXPECT_EQ(out.top, 6);
    EXPECT_EQ(out.bottom, 50);

    // Offsets times extents past 32 bits: 1.5e9 x 99999 / 2e9 = 74999.25.
    TestDib wide(32, 100000, 1);
    const RECT huge{0, 0, 2000000000, 2000000000};
    const RECT distant{1500000000, 0, 1500000000, 0};
    ASSERT_TRUE(MapPartToSource(Header(wide), &huge, &distant, &out));
    EXPECT_EQ(out.left, 74995);
    EXPECT_EQ(out.right, 75003);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.bottom, 0);
}

TEST_F(DeviceOutputTest, TilesReachingBothHalvesAreComposited)
{
    // Left half alpha 0, right half 255, drawn at scale 1 in tiles of 4: a tile's mapped part
    // widened by 4 reaches both halves only for columns 12..15 and 16..19.
    const TestDib dib = Dib32(32, 2, [](int x, int) { return Bgra(Colour(x, 0), x < 16 ? 0 : 255); });
    const RECT dst{0, 0, 31, 1};
    const DrawRoutine expected[] = {DrawDibToDevice, DrawDibToDevice, DrawDibToDevice, DrawDibComposited,
                                    DrawDibComposited, nullptr, nullptr, nullptr};
    for (int t = 0; t < 8; ++t) {
        const RECT tile{4 * t, 0, 4 * t + 3, 1};
        EXPECT_EQ(ChooseDrawRoutine(Header(dib), &dst, &tile, 0), expected[t]) << "tile " << t;
    }
}

TEST_F(DeviceOutputTest, CountTiles)
{
    struct Case {
        RECT visible;
        int64_t side, columns, rows, sideAfter;
    };
    const Case cases[] = {
        {{0, 0, 99, 49}, 30, 4, 2, 30},     // ceil(100 / 30), ceil(50 / 30)
        {{5, 5, 104, 54}, 0, 1, 1, 100},    // below 1: the larger extent
        {{0, 0, 9, 39}, -7, 1, 1, 40},
        {{0, 0, 0, 0}, 1, 1, 1, 1},
        {{-2147483647 - 1, 0, 2147483647, 0}, 1 << 30, 4, 1, 1 << 30},   // 2^32 columns of pixels
    };
    for (const Case& c : cases) {
        int64_t side = c.side;
        const TileGrid grid = CountTiles(&c.visible, &side);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(side, c.sideAfter);
    }
    const RECT empty{5, 0, 4, 9};
    int64_t side = 0;
    const TileGrid none = CountTiles(&empty, &side);
    EXPECT_EQ(none.columns * none.rows, 0);
}

TEST_F(DeviceOutputTest, DrawBitmapMethodFromTheScale)
{
    // A 100 x 100 image.
    struct Case {
        int64_t w, h;
        DWORD method;
    };
    const Case cases[] = {
        {200, 50, kOutputBicubic}, {101, 100, kOutputBicubic}, {40, 40, kOutputAreaAverage},
        {49, 49, kOutputAreaAverage}, {50, 40, kOutputBilinear}, {60, 60, kOutputBilinear},
        {99, 99, kOutputBilinear}, {100, 60, 0}, {100, 100, 0}, {30, 100, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseBitmapMethod(c.w, c.h, 100, 100), c.method) << c.w << " x " << c.h;
}

// ---- OutputDIB ---------------------------------------------------------------------------------

TEST_F(DeviceOutputTest, DrawsThePartInsideTheClipAtScaleOne)
{
    Canvas canvas(8, 5);
    ASSERT_TRUE(canvas.ok());
    const TestDib dib = Dib24(3, 2, Colour);
    const RECT dst{1, 1, 3, 2};
    EXPECT_EQ(OutputDIB(canvas.dc(), dib.dib(), &dst, nullptr, 0, nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    canvas.ExpectPixels([](int x, int y) {
        return x >= 1 && x <= 3 && y >= 1 && y <= 2 ? Colour(x - 1, y - 1) : Canvas::Background(x, y);
    });

    Canvas clipped(8, 5);
    const RECT clip{2, 0, 9, 1};   // columns 2..3 of row 1
    EXPECT_EQ(OutputDIB(clipped.dc(), dib.dib(), &dst, &clip, 0, nullptr), TRUE);
    clipped.ExpectPixels([](int x, int y) {
        return x >= 2 && x <= 3 && y == 1 ? Colour(x - 1, 0) : Canvas::Background(x, y);
    });
}

TEST_F(DeviceOutputTest, NothingVisibleDrawsNothing)
{
    Canvas canvas(6, 4);
    ASSERT_TRUE(canvas.ok());
    const TestDib dib = Dib24(3, 2, Colour);
    const TestDib transparent = Dib32(3, 2, [](int x, int y) { return Bgra(Colour(x, y), 255); });
    const RECT dst{0, 0, 2, 1}, apart{4, 0, 5, 3};
    EXPECT_EQ(OutputDIB(canvas.dc(), dib.dib(), &dst, &apart, 0, nullptr), TRUE);
    EXPECT_EQ(OutputDIB(canvas.dc(), transparent.dib(), &dst, nullptr, 0, nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    canvas.ExpectUntouched();
}

TEST_F(DeviceOutputTest, MixedAlphaIsBlendedOverTheDevice)
{
    // Alpha 0 shows the DIB, 255 the device, 128 weighs the device by a = 129: a source 0 over 255
    // gives (255 x 129) >> 8 = 128; reversed, the device weighs 256 - 129 = 127: 32385 >> 8 = 126.
    const TestDib dib = Dib32(4, 2, [](int x, int) {
        const uint32_t pixels[] = {Bgra(Bgr(10, 20, 30), 0), Bgra(0, 128), Bgra(Bgr(40, 50, 60), 255),
                                   Bgra(Bgr(70, 80, 90), 0)};
        return pixels[x];
    });
    const RECT dst{1, 0, 4, 1};
    Canvas canvas(6, 2);
    ASSERT_TRUE(canvas.ok());
    canvas.Fill(kWhite);
    EXPECT_EQ(OutputDIB(canvas.dc(), dib.dib(), &dst, nullptr, 0, nullptr), TRUE);
    const uint32_t blended[] = {kWhite, Bgr(10, 20, 30), Bgr(128, 128, 128), kWhite, Bgr(70, 80, 90), kWhite};
    canvas.ExpectPixels([&](int x, int) { return blended[x]; });

    canvas.Fill(kWhite);
    EXPECT_EQ(OutputDIB(canvas.dc(), dib.dib(), &dst, nullptr, 0x10000, nullptr), TRUE);
    const uint32_t reversed[] = {kWhite, kWhite, Bgr(126, 126, 126), Bgr(40, 50, 60), kWhite, kWhite};
    canvas.ExpectPixels([&](int x, int) { return reversed[x]; });
}

TEST_F(DeviceOutputTest, WideImagesAreDrawnThroughEightBitChannels)
{
    // Words >> 6: 16383 -> 255, 8192 -> 128, 0 -> 0.
    TestDib dib(48, 2, 2);
    for (int y = 0; y < 2; ++y) dib.SetRowWords(y, {16383, 0, 0, 8192, 8192, 16383});
    Canvas canvas(3, 2);
    ASSERT_TRUE(canvas.ok());
    const RECT dst{1, 0, 2, 1};
    EXPECT_EQ(OutputDIB(canvas.dc(), dib.dib(), &dst, nullptr, 0, nullptr), TRUE);
    canvas.ExpectPixels([](int x, int y) {
        return x == 1 ? Bgr(255, 0, 0) : x == 2 ? Bgr(128, 128, 255) : Canvas::Background(x, y);
    });
}

TEST_F(DeviceOutputTest, ResamplingBitsAreTestedTwoOneFourEight)
{
    // Enlarging: area average refuses (-4), so whether bit 4 wins shows in the result.
    Canvas canvas(8, 8);
    ASSERT_TRUE(canvas.ok());
    const TestDib dib = Dib24(2, 2, Colour);
    const RECT dst{0, 0, 7, 7};
    struct Case {
        DWORD flags;
        BOOL result;
        int code;
    };
    const Case cases[] = {{4, FALSE, -4}, {4 | 8, FALSE, -4}, {4 | 2, TRUE, 0}, {4 | 1, TRUE, 0}, {8, TRUE, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(OutputDIB(canvas.dc(), dib.dib(), &dst, nullptr, c.flags, nullptr), c.result) << c.flags;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.flags;
    }
}

TEST_F(DeviceOutputTest, BicubicBeforeBilinear)
{
    // Flags 3 draw what the four-tap sharp resampling makes of the image, not the bilinear one.
    const TestDib dib = Dib24(3, 3, [](int x, int y) { return (x + y) % 2 ? kWhite : 0u; });
    const SIZE size{9, 9};
    ResultDib sharp(StretchDib(dib.dib(), &size, nullptr, 2, nullptr));
    ResultDib bilinear(StretchDib(dib.dib(), &size, nullptr, 1, nullptr));
    ASSERT_TRUE(sharp && bilinear);
    Canvas canvas(9, 9);
    ASSERT_TRUE(canvas.ok());
    const RECT dst{0, 0, 8, 8};
    EXPECT_EQ(OutputDIB(canvas.dc(), dib.dib(), &dst, nullptr, 3, nullptr), TRUE);
    bool differsFromBilinear = false;
    for (int y = 0; y < 9; ++y) {
        const std::vector<uint8_t> want = sharp.RowBytes(y, 27), other = bilinear.RowBytes(y, 27);
        for (int x = 0; x < 9; ++x) {
            const uint32_t got = canvas.Pixel(x, y);
            EXPECT_EQ(got, Bgr(want[3 * x], want[3 * x + 1], want[3 * x + 2])) << x << ", " << y;
            differsFromBilinear |= got != Bgr(other[3 * x], other[3 * x + 1], other[3 * x + 2]);
        }
    }
    EXPECT_TRUE(differsFromBilinear);
}

TEST_F(DeviceOutputTest, RefusedArguments)
{
    Canvas canvas(4, 4);
    ASSERT_TRUE(canvas.ok());
    const TestDib dib = Dib24(2, 2, Colour);
    TestDib topDown(24, 2, 2);
    topDown.header()->biHeight = -2;
    GuardPage guard;
    const RECT dst{0, 0, 1, 1};
    const auto* shortDib = guard.Edge(43);
    const auto* shortClip = reinterpret_cast<const RECT*>(guard.Edge(15));
    // Headers whose own bytes are readable, with nothing readable behind them: a 24-bit picture
    // whose pixels would follow, an 8-bit one whose colour table would.
    GuardPage pixelGuard, tableGuard;
    const auto placeHeader = [](uint8_t* at, int bitCount) {
        const BITMAPINFOHEADER h{40, 2, 2, 1, WORD(bitCount), 0, 0, 0, 0, 0, 0};
        std::memcpy(at, &h, sizeof h);
        return at;
    };
    const void* noPixels = placeHeader(pixelGuard.Edge(44), 24);
    const void* noTable = placeHeader(tableGuard.Edge(44), 8);
    const auto allOnes = reinterpret_cast<HQENGINE>(~uintptr_t(0));
    struct Case {
        const char* what;
        HDC device;
        const void* dib;
        const RECT* dst;
        const RECT* clip;
        HQENGINE engine;
    };
    const Case cases[] = {
        {"null device", nullptr, dib.dib(), &dst, nullptr, nullptr},
        {"null DIB", canvas.dc(), nullptr, &dst, nullptr, nullptr},
        {"null dst", canvas.dc(), dib.dib(), nullptr, nullptr, nullptr},
        {"15 readable bytes of dst", canvas.dc(), dib.dib(), shortClip, nullptr, nullptr},
        {"43 readable bytes of DIB", canvas.dc(), shortDib, &dst, nullptr, nullptr},
        {"pixels that cannot be read", canvas.dc(), noPixels, &dst, nullptr, nullptr},
        {"colour table that cannot be read", canvas.dc(), noTable, &dst, nullptr, nullptr},
        {"15 readable bytes of clip", canvas.dc(), dib.dib(), &dst, shortClip, nullptr},
        {"top-down DIB", canvas.dc(), topDown.dib(), &dst, nullptr, nullptr},
        {"engine of all ones", canvas.dc(), dib.dib(), &dst, nullptr, allOnes},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutputDIB(c.device, c.dib, c.dst, c.clip, 0, c.engine), FALSE) << c.what;
        EXPECT_EQ(GetWXErrorCode(), -4) << c.what;
        EXPECT_EQ(OutputDIB2(c.device, c.dib, c.dst, c.clip, 0, 1, c.engine), FALSE) << c.what;
        EXPECT_EQ(GetWXErrorCode(), -4) << c.what;
        EXPECT_EQ(OutputDIB3(c.device, c.dib, c.dst, c.clip, 0, 1, nullptr, c.engine), FALSE) << c.what;
        EXPECT_EQ(GetWXErrorCode(), -4) << c.what;
    }
    // DrawBitmap reads its DIB through OutputDIB and its dst itself.
    EXPECT_EQ(DrawBitmap(canvas.dc(), noPixels, &dst), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(DrawBitmap(canvas.dc(), dib.dib(), shortClip), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    canvas.ExpectUntouched();
}

// ---- OutputDIB2 --------------------------------------------------------------------------------

TEST_F(DeviceOutputTest, TilesDrawTheSamePicture)
{
    const TestDib dib = Dib32(32, 2, [](int x, int y) { return Bgra(Colour(x, y), x < 16 ? 0 : 255); });
    const RECT dst{0, 0, 31, 1};
    for (int side : {4, 5, 0, 100}) {
        Canvas canvas(32, 2);
        ASSERT_TRUE(canvas.ok());
        EXPECT_EQ(OutputDIB2(canvas.dc(), dib.dib(), &dst, nullptr, 0, side, nullptr), TRUE) << side;
        canvas.ExpectPixels([](int x, int y) { return x < 16 ? Colour(x, y) : Canvas::Background(x, y); });
    }
}

TEST_F(DeviceOutputTest, ResultIsTheOrOfTheTilesDrawn)
{
    Canvas canvas(8, 2);
    ASSERT_TRUE(canvas.ok());
    const TestDib transparent = Dib32(8, 2, [](int, int) { return Bgra(0, 255); });
    const RECT dst{0, 0, 7, 1};
    EXPECT_EQ(OutputDIB2(canvas.dc(), transparent.dib(), &dst, nullptr, 0, 2, nullptr), FALSE);   // no tile drawn
    EXPECT_EQ(GetWXErrorCode(), 0);
    const RECT apart{20, 0, 30, 1};
    EXPECT_EQ(OutputDIB2(canvas.dc(), transparent.dib(), &dst, &apart, 0, 2, nullptr), TRUE);   // empty part
    EXPECT_EQ(OutputDIB3(canvas.dc(), transparent.dib(), &dst, &apart, 0, 2, nullptr, nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    canvas.ExpectUntouched();
}

// A destination of 2^31 - 2 pixels square on a 4 x 4 canvas: only the tiles on the canvas are
// resampled, so the call returns at once. Nearest neighbour enlarges without corner alignment, so
// every canvas pixel maps to source pixel (0, 0).
TEST_F(DeviceOutputTest, TilesOffTheDeviceAreSkipped)
{
    const TestDib dib = Dib24(2, 2, Colour);
    const RECT huge{0, 0, INT32_MAX - 2, INT32_MAX - 2};
    Canvas canvas(4, 4);
    ASSERT_TRUE(canvas.ok());
    EXPECT_EQ(OutputDIB2(canvas.dc(), dib.dib(), &huge, nullptr, 0, 256, nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    canvas.ExpectPixels([](int, int) { return Colour(0, 0); });

    // Wholly off the canvas: nothing can be seen, which counts as drawn.
    const RECT away{100, 100, 199, 199};
    Canvas other(4, 4);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(OutputDIB2(other.dc(), dib.dib(), &away, nullptr, 0, 8, nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    other.ExpectUntouched();
}

// A stale device neither gives a clip box nor takes a tile: the first failing tile ends the call
// with the GDI's code, rather than a grid of 2^46 tiles of 256 pixels each failing in turn.
TEST_F(DeviceOutputTest, AStaleDeviceEndsAtItsFirstFailingTile)
{
    const TestDib dib = Dib24(2, 2, Colour);
    const RECT huge{0, 0, INT32_MAX - 2, INT32_MAX - 2};
    HDC stale = CreateCompatibleDC(nullptr);
    ASSERT_NE(stale, nullptr);
    DeleteDC(stale);
    EXPECT_EQ(OutputDIB2(stale, dib.dib(), &huge, nullptr, 0, 256, nullptr), FALSE);
    EXPECT_NE(GetWXErrorCode(), 0);
}

// The tile grid keeps its place when tiles are skipped: a 4 x 4 canvas inside a 24 x 24
// destination shows what the same spot of a canvas holding all of it shows. With flag 8 the choice
// per tile matters (mixed tiles are composited by nearest neighbour, opaque ones drawn four-tap), so
// a shifted grid would change pixels.
TEST_F(DeviceOutputTest, SkippedTilesKeepTheGrid)
{
    const TestDib dib = Dib32(6, 6, [](int x, int y) { return Bgra(Colour(x, y), x == 5 && y == 5 ? 128 : 0); });
    constexpr uint32_t kGrey = Bgr(128, 128, 128);
    Canvas24 whole(24, 24), window(4, 4);
    ASSERT_TRUE(whole.ok() && window.ok());
    whole.Fill(kGrey);
    const RECT all{0, 0, 23, 23};
    ASSERT_EQ(OutputDIB2(whole.dc(), dib.dib(), &all, nullptr, 8, 5, nullptr), TRUE);
    const RECT shifted{-18, -18, 5, 5};   // canvas pixel (x, y) is destination pixel (x + 18, y + 18)
    for (bool withoutBox : {false, true}) {
        window.Fill(kGrey);
#if WX_HAVE_SOFTGDI
        if (withoutBox) softgdi::FailNthGdiCall("GetClipBox", 1);   // then every tile is drawn
#else
        if (withoutBox) continue;
#endif
        ASSERT_EQ(OutputDIB2(window.dc(), dib.dib(), &shifted, nullptr, 8, 5, nullptr), TRUE);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(window.Pixel(x, y), whole.Pixel(x + 18, y + 18)) << "pixel (" << x << ", " << y << ")";
    }
}

TEST_F(DeviceOutputTest, OnlyTilesOfMixedAlphaCaptureTheDevice)
{
    if (!WX_HAVE_SOFTGDI) GTEST_SKIP() << "counts captures through the software GDI's fault injection";
#if WX_HAVE_SOFTGDI
    // Tiles 3 and 4 of eight (see TilesReachingBothHalvesAreComposited) are the only captures: a
    // failing second capture is seen, a third one is never made.
    const TestDib dib = Dib32(32, 2, [](int x, int y) { return Bgra(Colour(x, y), x < 16 ? 0 : 255); });
    const RECT dst{0, 0, 31, 1};
    Canvas canvas(32, 2);
    ASSERT_TRUE(canvas.ok());
    softgdi::FailNthGdiCall("BitBlt", 2);
    EXPECT_EQ(OutputDIB2(canvas.dc(), dib.dib(), &dst, nullptr, 0, 4, nullptr), TRUE);   // the OR of the others
    EXPECT_EQ(GetWXErrorCode(), -6);
    softgdi::FailNthGdiCall("BitBlt", 3);
    EXPECT_EQ(OutputDIB2(canvas.dc(), dib.dib(), &dst, nullptr, 0, 4, nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    softgdi::FailNthGdiCall(nullptr, 0);
    canvas.ExpectPixels([](int x, int y) { return x < 16 ? Colour(x, y) : Canvas::Background(x, y); });
#endif
}

// ---- OutputDIB3 --------------------------------------------------------------------------------

TEST_F(DeviceOutputTest, PalettePiecesAreDrawnThroughTheWideForm)
{
    TestDib dib(8, 2, 2, 2);
    dib.SetColour(0, 0, 0, 255);   // red
    dib.SetColour(1, 255, 0, 0);   // blue
    dib.SetRow(0, {0, 1});
    dib.SetRow(1, {1, 0});
    Canvas canvas(4, 4);
    ASSERT_TRUE(canvas.ok());
    const RECT dst{1, 1, 2, 2};
    EXPECT_EQ(OutputDIB3(canvas.dc(), dib.dib(), &dst, nullptr, 0, 1, nullptr, nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    const uint32_t red = Bgr(0, 0, 255), blue = Bgr(255, 0, 0);
    canvas.ExpectPixels([&](int x, int y) {
        if (x < 1 || x > 2 || y < 1 || y > 2) return Canvas::Background(x, y);
        return (x + y) % 2 == 0 ? red : blue;
    });
}

TEST_F(DeviceOutputTest, ReversedAlphaDoesNotReachTheTiles)
{
    // Alpha 0 is transparent with 0x10000: OutputDIB draws nothing. OutputDIB3 keeps only the low
    // byte for the per-tile drawing, where alpha 0 is opaque.
    const TestDib dib = Dib32(2, 2, [](int x, int y) { return Bgra(Colour(x, y), 0); });
    const RECT dst{0, 0, 1, 1};
    Canvas canvas(3, 2);
    ASSERT_TRUE(canvas.ok());
    EXPECT_EQ(OutputDIB(canvas.dc(), dib.dib(), &dst, nullptr, 0x10000, nullptr), TRUE);
    canvas.ExpectUntouched();
    EXPECT_EQ(OutputDIB3(canvas.dc(), dib.dib(), &dst, nullptr, 0x10000, 0, nullptr, nullptr), TRUE);
    canvas.ExpectPixels([](int x, int y) { return x < 2 ? Colour(x, y) : Canvas::Background(x, y); });
}

TEST_F(DeviceOutputTest, AreaAverageDrawsNoTile)
{
    // The piece is reduced; each tile then asks for an area average at equal size, which is refused.
    const TestDib dib = Dib24(4, 4, Colour);
    const RECT dst{0, 0, 1, 1};
    Canvas canvas(3, 3);
    ASSERT_TRUE(canvas.ok());
    EXPECT_EQ(OutputDIB3(canvas.dc(), dib.dib(), &dst, nullptr, 4, 0, nullptr, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    canvas.ExpectUntouched();
}

TEST_F(DeviceOutputTest, MaskFadesThePieceTowardItsColour)
{
    // Mask 0 everywhere, level 0: every pixel becomes the mask colour (green).
    const TestDib dib = Dib24(2, 2, Colour);
    TestDib mask(8, 2, 2);
    HGLOBAL block = CreateMaskHandle(mask.dib(), RGB(0, 255, 0), 0, FALSE, FALSE);
    ASSERT_NE(block, nullptr);
    const RECT dst{0, 0, 1, 1};
    Canvas canvas(3, 2);
    ASSERT_TRUE(canvas.ok());
    EXPECT_EQ(OutputDIB3(canvas.dc(), dib.dib(), &dst, nullptr, 0, 0, block, nullptr), TRUE);
    canvas.ExpectPixels([](int x, int y) { return x < 2 ? Bgr(0, 255, 0) : Canvas::Background(x, y); });

    // A 4-bit mask image is refused where it is applied.
    TestDib coarse(4, 2, 2);
    ASSERT_EQ(SetMaskInfo(block, coarse.dib(), RGB(0, 255, 0), 0, FALSE, FALSE), TRUE);
    Canvas other(3, 2);
    EXPECT_EQ(OutputDIB3(other.dc(), dib.dib(), &dst, nullptr, 0, 0, block, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -7);
    other.ExpectUntouched();
    EXPECT_EQ(DeleteMaskHandle(block), nullptr);
}

// ---- DrawBitmap --------------------------------------------------------------------------------

TEST_F(DeviceOutputTest, DrawBitmapAtEqualSizeCopies)
{
    const TestDib dib = Dib24(3, 2, Colour);
    Canvas canvas(4, 3);
    ASSERT_TRUE(canvas.ok());
    const RECT dst{1, 1, 3, 2};
    EXPECT_EQ(DrawBitmap(canvas.dc(), dib.dib(), &dst), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);   // the memory DC is no palette device: no engine, its -9 cleared
    canvas.ExpectPixels([](int x, int y) { return x >= 1 && y >= 1 ? Colour(x - 1, y - 1) : Canvas::Background(x, y); });

    GuardPage guard;
    struct Case {
        const char* what;
        HDC device;
        const void* dib;
        const RECT* dst;
    };
    const Case refused[] = {
        {"null device", nullptr, dib.dib(), &dst},
        {"null DIB", canvas.dc(), nullptr, &dst},
        {"null dst", canvas.dc(), dib.dib(), nullptr},
        {"39 readable bytes of DIB", canvas.dc(), guard.Edge(39), &dst},
        {"15 readable bytes of dst", canvas.dc(), dib.dib(), reinterpret_cast<const RECT*>(guard.Edge(15))},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(DrawBitmap(c.device, c.dib, c.dst), FALSE) << c.what;
        EXPECT_EQ(GetWXErrorCode(), -4) << c.what;
    }
}

// ---- palette screens and failures (software GDI) -------------------------------------------------

#if WX_HAVE_SOFTGDI
// An 8-bit screen shows halftone colours; an engine over its palette maps the cube's colours onto
// themselves.
TEST_F(DeviceOutputTest, QuantizedDrawingOnAPaletteScreen)
{
    HDC screen = softgdi::CreateScreenDC(4, 2, 8);
    ASSERT_NE(screen, nullptr);
    HQENGINE engine = CreateQuantizeEngine(screen);
    ASSERT_NE(engine, nullptr);
    const TestDib dib = Dib24(2, 2, [](int x, int y) {
        const uint32_t colours[] = {Bgr(0, 0, 255), Bgr(0, 255, 0), Bgr(255, 0, 0), Bgr(153, 102, 51)};
        return colours[2 * y + x];
    });
    const RECT dst{1, 0, 2, 1};
    EXPECT_EQ(OutputDIB(screen, dib.dib(), &dst, nullptr, 0, engine), TRUE);
    EXPECT_EQ(GetPixel(screen, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, 2, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(screen, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(screen, 2, 1), RGB(51, 102, 153));
    EXPECT_EQ(GetPixel(screen, 0, 0), RGB(255, 255, 255));   // untouched

    // DrawBitmap makes its own engine on a palette device and dithers.
    EXPECT_EQ(DrawBitmap(screen, dib.dib(), &dst), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    DeleteQuantizeEngine(engine);
    DeleteDC(screen);
}

TEST_F(DeviceOutputTest, FailedGdiCallsGiveTheirCodes)
{
    const TestDib rgb = Dib24(3, 2, Colour);
    const TestDib mixed = Dib32(3, 2, [](int x, int y) { return Bgra(Colour(x, y), x == 1 ? 255 : 0); });
    const RECT dst{0, 0, 2, 1};
    constexpr int kUsual = 0;   // the call's own failure result
    struct Case {
        const char* call;
        int result;
        const TestDib* dib;
        int code;
    };
    const Case cases[] = {
        {"SetDIBitsToDevice", kUsual, &rgb, -6}, {"SetDIBitsToDevice", kUsual, &mixed, -6},
        {"SetDIBitsToDevice", int(GDI_ERROR), &rgb, -6}, {"SetDIBitsToDevice", int(GDI_ERROR), &mixed, -6},
        {"BitBlt", kUsual, &mixed, -6}, {"CreateDIBSection", kUsual, &mixed, -1},
        {"CreateCompatibleDC", kUsual, &mixed, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " failing with " << c.result);
        const std::function<BOOL(HDC)> draws[] = {
            [&](HDC dc) { return OutputDIB(dc, c.dib->dib(), &dst, nullptr, 0, nullptr); },
            [&](HDC dc) { return OutputDIB2(dc, c.dib->dib(), &dst, nullptr, 0, 0, nullptr); },
            [&](HDC dc) { return OutputDIB3(dc, c.dib->dib(), &dst, nullptr, 0, 0, nullptr, nullptr); },
        };
        for (const auto& draw : draws) {
            Canvas canvas(3, 2);
            ASSERT_TRUE(canvas.ok());
            if (c.result == kUsual) softgdi::FailNthGdiCall(c.call, 1);
            else softgdi::FailNthGdiCall(c.call, 1, c.result);
            EXPECT_EQ(draw(canvas.dc()), FALSE);
            EXPECT_EQ(GetWXErrorCode(), c.code);
            softgdi::FailNthGdiCall(nullptr, 0);
            canvas.ExpectUntouched();
        }
    }
    // DrawBitmap copies at equal size through SetDIBitsToDevice too.
    Canvas canvas(3, 2);
    ASSERT_TRUE(canvas.ok());
    softgdi::FailNthGdiCall("SetDIBitsToDevice", 1, int(GDI_ERROR));
    EXPECT_EQ(DrawBitmap(canvas.dc(), rgb.dib(), &dst), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -6);
    softgdi::FailNthGdiCall(nullptr, 0);
    canvas.ExpectUntouched();
}

// Every allocation of every export's path fails in turn: each failure is 0 with -1 and leaves
// nothing behind, until the call goes through.
TEST_F(DeviceOutputTest, AllocationFailures)
{
    const TestDib rgb = Dib24(3, 2, Colour);
    const TestDib palette(8, 3, 2);
    const TestDib mixed = Dib32(3, 2, [](int x, int y) { return Bgra(Colour(x, y), x == 1 ? 128 : 0); });
    TestDib maskImage(8, 3, 2);
    HGLOBAL mask = CreateMaskHandle(maskImage.dib(), RGB(1, 2, 3), 7, FALSE, TRUE);
    ASSERT_NE(mask, nullptr);
    const RECT dst{0, 0, 5, 3};
    struct Case {
        const char* what;
        std::function<BOOL(HDC)> draw;
    };
    const Case cases[] = {
        {"direct", [&](HDC dc) { return OutputDIB(dc, rgb.dib(), &dst, nullptr, 1, nullptr); }},
        {"composited", [&](HDC dc) { return OutputDIB(dc, mixed.dib(), &dst, nullptr, 2, nullptr); }},
        {"tiles", [&](HDC dc) { return OutputDIB2(dc, mixed.dib(), &dst, nullptr, 0, 0, nullptr); }},
        {"masked", [&](HDC dc) { return OutputDIB3(dc, palette.dib(), &dst, nullptr, 0, 0, mask, nullptr); }},
        {"scaled", [&](HDC dc) { return DrawBitmap(dc, rgb.dib(), &dst); }},
    };
    for (const Case& c : cases) {
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 100) << c.what;
            Canvas canvas(6, 4);
            ASSERT_TRUE(canvas.ok());
            const long blocks = softgdi::LiveGlobalBlocks();
            softgdi::FailNthAlloc(n);
            const BOOL result = c.draw(canvas.dc());
            const int code = GetWXErrorCode();
            softgdi::FailNthAlloc(0);
            EXPECT_EQ(softgdi::LiveGlobalBlocks(), blocks) << c.what << ", allocation " << n;
            if (result == TRUE && code == 0) break;
            EXPECT_EQ(result, FALSE) << c.what << ", allocation " << n;
            EXPECT_EQ(code, -1) << c.what << ", allocation " << n;
        }
    }
    DeleteMaskHandle(mask);
}
#endif

}  // namespace
