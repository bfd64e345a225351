// composite_test.cpp: the six compositors, called directly: the blend, the three filters over
// both source forms, the step rules, their refusals and their one allocation.
//
// Blend, per channel: a = A + (A >> 7), w = a (256 - a reversed), c = ((b - s) * w + s * 256) >> 8
// with b the background byte and s the sample. 64-bit words enter as word >> 6.
#include "composite_fixture.h"
#include "wendax_test.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/last_error.h"
#include "output/composite.h"

namespace {

using Compositor = BOOL (*)(BITMAPINFOHEADER*, const BITMAPINFOHEADER*, const RECT*, const RECT*, BOOL);
using Pixels = std::vector<uint32_t>;   // B | G << 8 | R << 16, top row first

struct NamedCompositor {
    const char* name;
    Compositor run;
    int bitCount;
};
const NamedCompositor kAll[] = {
    {"bicubic 32", wx::CompositeBicubic32, 32},   {"bicubic 64", wx::CompositeBicubic64, 64},
    {"bilinear 32", wx::CompositeBilinear32, 32}, {"bilinear 64", wx::CompositeBilinear64, 64},
    {"nearest 32", wx::CompositeNearest32, 32},   {"nearest 64", wx::CompositeNearest64, 64},
};

class CompositeTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        wx::frame::ResetCode();
    }
};

// A 24-bit background of width x height, every pixel `bgr` (B | G << 8 | R << 16).
TestDib MakeBackground(int width, int height, uint32_t bgr)
{
    TestDib dib(24, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = dib.row(y) + 3 * x;
            p[0] = uint8_t(bgr), p[1] = uint8_t(bgr >> 8), p[2] = uint8_t(bgr >> 16);
        }
    return dib;
}

Pixels Read(TestDib& background, int width, int height)
{
    Pixels out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = background.row(y) + 3 * x;
            out.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        }
    return out;
}

// A sample of 8-bit values as the 64-bit form stores them: each value times 64.
Sample Wide(const Sample& bytes) { return {bytes[0] * 64, bytes[1] * 64, bytes[2] * 64, bytes[3] * 64}; }

// ---- the blend -------------------------------------------------------------------------------

// 1 x 1 onto 1 x 1: the steps are plain, (1 << 14) / 1, the position 0 and every filter's weight
// sits on the one pixel (bilinear fraction 0, four-tap phase 0 = (0, 1024, 0, 0)), so each
// compositor blends the stored values themselves.
struct BlendCase {
    const char* name;
    int bitCount;
    Sample source;
    uint32_t background;
    bool reverse;
    uint32_t expected;
};

const BlendCase kBlends[] = {
    {"alpha 0 shows the source", 32, {10, 20, 30, 0}, Bgr(200, 100, 50), false, Bgr(10, 20, 30)},
    // a = 255 + 1 = 256: the background alone.
    {"alpha 255 keeps the background", 32, {10, 20, 30, 255}, Bgr(200, 100, 50), false, Bgr(200, 100, 50)},
    // a = 128 + 1 = 129: (255 * 129) >> 8 = 32895 >> 8 = 128.
    {"alpha 128: source 0 over 255 gives 128", 32, {0, 0, 0, 128}, Bgr(255, 255, 255), false, Bgr(128, 128, 128)},
    // a = 127 + 0 = 127: (200 * 127) >> 8 = 25400 >> 8 = 99.
    {"alpha 127 weighs 127", 32, {0, 0, 0, 127}, Bgr(200, 200, 200), false, Bgr(99, 99, 99)},
    // a = 64: blue ((100 - 200) * 64 + 200 * 256) >> 8 = 44800 >> 8 = 175; green
    // (255 * 64) >> 8 = 63; red ((0 - 255) * 64 + 255 * 256) >> 8 = 48960 >> 8 = 191.
    {"alpha 64 mixes each channel", 32, {200, 0, 255, 64}, Bgr(100, 255, 0), false, Bgr(175, 63, 191)},
    // Reversed, w = 256 - 129 = 127: (255 * 127) >> 8 = 32385 >> 8 = 126.
    {"reversed alpha 128", 32, {0, 0, 0, 128}, Bgr(255, 255, 255), true, Bgr(126, 126, 126)},
    {"reversed alpha 255 shows the source", 32, {10, 20, 30, 255}, Bgr(200, 100, 50), true, Bgr(10, 20, 30)},
    {"reversed alpha 0 keeps the background", 32, {10, 20, 30, 0}, Bgr(200, 100, 50), true, Bgr(200, 100, 50)},

    // 16383 >> 6 = 255, a = 256.
    {"64: alpha 16383 keeps the background", 64, {0, 0, 0, 16383}, Bgr(50, 60, 70), false, Bgr(50, 60, 70)},
    // 8191 >> 6 = 127, a = 127: (255 * 127) >> 8 = 126 (a weight of 128 would give 127).
    {"64: alpha 8191 weighs 127", 64, {0, 0, 0, 8191}, Bgr(255, 255, 255), false, Bgr(126, 126, 126)},
    // 16383 >> 6 = 255, 8191 >> 6 = 127, 63 >> 6 = 0.
    {"64: colour words >> 6", 64, {16383, 8191, 63, 0}, Bgr(9, 9, 9), false, Bgr(255, 127, 0)},
    // -640 >> 6 = -10, 20000 >> 6 = 312, 32767 >> 6 = 511, shown as they are (w = 0), then clamped.
    {"64: result clamped to 0..255", 64, {-640, 20000, 32767, 0}, Bgr(9, 9, 9), false, Bgr(0, 255, 255)},
    // 32767 >> 6 = 511, a = 511 + 3 = 514, clamped to 256 (unclamped: (100 * 514) >> 8 = 200).
    {"64: weight clamped at 256", 64, {0, 0, 0, 32767}, Bgr(100, 100, 100), false, Bgr(100, 100, 100)},
    // -6400 >> 6 = -100, a = -100 + (-1) = -101, clamped to 0: the source 6400 >> 6 = 100
    // (unclamped: (100 * -101 + 25600) >> 8 = 60).
    {"64: weight clamped at 0", 64, {6400, 6400, 6400, -6400}, Bgr(200, 200, 200), false, Bgr(100, 100, 100)},
    // Reversed, w = 256 - 256 = 0: the source, 6400 >> 6 = 100, 12800 >> 6 = 200.
    {"64: reversed alpha 16383 shows the source", 64, {6400, 12800, 0, 16383}, Bgr(1, 2, 3), true,
     Bgr(100, 200, 0)},
};

TEST_F(CompositeTest, EveryCompositorBlendsBySampledAlpha)
{
    for (const BlendCase& c : kBlends) {
        for (const NamedCompositor& k : kAll) {
            if (k.bitCount != c.bitCount) continue;
            SCOPED_TRACE(std::string(c.name) + ", " + k.name);
            TestDib source = MakeSource(c.bitCount, 1, 1, {c.source});
            TestDib background = MakeBackground(1, 1, c.background);
            const RECT one{0, 0, 0, 0};
            ASSERT_EQ(k.run(background.header(), source.header(), &one, &one, c.reverse), TRUE);
            EXPECT_EQ(Read(background, 1, 1), Pixels{c.expected});
        }
    }
    EXPECT_EQ(GetWXErrorCode(), 0);
}

// ---- steps -----------------------------------------------------------------------------------

// Sources whose pixel (x, y) has blue 10 x + 50 y (opaque): the background shows which source
// pixel each position fell on.
struct StepCase {
    const char* name;
    int width, height;   // source
    RECT dst, part;
    Pixels expected;     // blue only
};

const StepCase kSteps[] = {
    // Corner-aligned: stepX = ((4 << 14) - 16384) / 2 = 24576 -> x 0, 1, 3; stepY = 16384 / 1 -> y 0, 1.
    {"3 x 2 from 4 x 2: corners aligned", 4, 2, {0, 0, 2, 1}, {0, 0, 2, 1}, {0, 10, 30, 50, 60, 80}},
    // One row high: plain in both axes, stepX = (4 << 14) / 3 = 21845 -> x 0, 1 (21845), 2 (43690).
    {"3 x 1 from 4 x 1: plain steps", 4, 1, {0, 0, 2, 0}, {0, 0, 2, 0}, {0, 10, 20}},
    // One column wide: stepY = (4 << 14) / 3 = 21845 -> y 0, 1, 2.
    {"1 x 3 from 1 x 4: plain steps", 1, 4, {0, 0, 0, 2}, {0, 0, 0, 2}, {0, 50, 100}},
    // 2 x 3: stepY = ((4 << 14) - 16384) / 2 = 24576 -> y 0, 1, 3; stepX = 0 / 1 = 0 -> x 0.
    {"2 x 3 from 1 x 4: corners aligned", 1, 4, {0, 0, 1, 2}, {0, 0, 1, 2}, {0, 0, 50, 50, 150, 150}},
    // Enlarged: steps (16384 / 2) = 8192 -> 0, 0 (8192 >> 14), 1.
    {"3 x 3 from 2 x 2", 2, 2, {0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 10, 0, 0, 10, 50, 50, 60}},
    // The part's index counts from dst's corner: columns 1, 2 of dst at 24576 each -> x 1, 3; row 1 -> y 1.
    {"a part of an offset dst", 4, 2, {10, 20, 12, 21}, {11, 21, 12, 21}, {60, 80}},
};

TEST_F(CompositeTest, StepsAlignCornersFromTwoByTwoAndArePlainBelow)
{
    for (const StepCase& c : kSteps) {
        for (const NamedCompositor& k : {kAll[4], kAll[5]}) {
            SCOPED_TRACE(std::string(c.name) + ", " + k.name);
            std::vector<Sample> pixels;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const Sample bytes{10 * x + 50 * y, 0, 0, 0};
                    pixels.push_back(k.bitCount == 64 ? Wide(bytes) : bytes);
                }
            TestDib source = MakeSource(k.bitCount, c.width, c.height, pixels);
            const int w = c.part.right - c.part.left + 1, h = c.part.bottom - c.part.top + 1;
            TestDib background = MakeBackground(w, h, Bgr(1, 2, 3));
            ASSERT_EQ(k.run(background.header(), source.header(), &c.dst, &c.part, FALSE), TRUE);
            EXPECT_EQ(Read(background, w, h), c.expected);
        }
    }
}

TEST_F(CompositeTest, PositionsPastThirtyTwoBitsDoNotWrap)
{
    // dst spans all 2^32 columns; a source 2^19 wide steps ((2^19 << 14) - 16384) / (2^32 - 1) = 1,
    // and one source row on two dst rows steps 0. Each source pixel holds its own x as
    // B | G << 8 | R << 16, alpha 0.
    //  device x 0, index 2^31: Q14 2^31, x 0x20000, fraction 0: every filter reads that pixel,
    //    (0, 0, 2).
    //  device x 2^31 - 1, index 2^32 - 1: Q14 2^32 - 1, x 0x3FFFF (255, 255, 3), fraction 16383.
    //    nearest: (255, 255, 3).
    //    bilinear, fx 1023: x weighs 1024, x + 1 = 0x40000 (0, 0, 4) weighs 1024 * 1023:
    //      blue 255 * 1024 >> 20 = 0, green 0, red (3 * 1024 + 4 * 1047552) >> 20 = 3.99 -> 3.
    //    four-tap, phase 127 = (-2, 8, 1023, -5) over x - 1 (254, 255, 3), x, x + 1, x + 2 (1, 0, 4):
    //      blue (-508 + 2040 + 0 - 5) / 1024 -> 1, green (-510 + 2040) / 1024 -> 1,
    //      red (-6 + 24 + 4092 - 20) / 1024 -> 3.
    const int width = 1 << 19;
    TestDib source(32, width, 1);
    for (int x = 0; x < width; ++x) {
        uint8_t* p = source.row(0) + 4 * x;
        p[0] = uint8_t(x), p[1] = uint8_t(x >> 8), p[2] = uint8_t(x >> 16), p[3] = 0;
    }
    const RECT dst{INT32_MIN, 0, INT32_MAX, 1};
    const struct {
        NamedCompositor compositor;
        uint32_t last;
    } cases[] = {{kAll[4], Bgr(255, 255, 3)}, {kAll[2], Bgr(0, 0, 3)}, {kAll[0], Bgr(1, 1, 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compositor.name);
        TestDib middle = MakeBackground(1, 1, Bgr(9, 9, 9));
        const RECT zero{0, 0, 0, 0};
        ASSERT_EQ(c.compositor.run(middle.header(), source.header(), &dst, &zero, FALSE), TRUE);
        EXPECT_EQ(Read(middle, 1, 1), Pixels{Bgr(0, 0, 2)});
        TestDib last = MakeBackground(1, 1, Bgr(9, 9, 9));
        const RECT end{INT32_MAX, 0, INT32_MAX, 0};
        ASSERT_EQ(c.compositor.run(last.header(), source.header(), &dst, &end, FALSE), TRUE);
        EXPECT_EQ(Read(last, 1, 1), Pixels{c.last});
    }
}

// ---- bilinear --------------------------------------------------------------------------------

// A 2 x 2 source onto dst 5 x 5: steps 16384 / 4 = 4096, so column i sits at fraction
// (4096 i & 16383) >> 4 = 256 i (i < 4). p00 = blue 0, alpha 0; p10 = 255, 255; p01 = 100, 255;
// p11 = 40, 0; green and red 0; background white. One background pixel per case.
struct BilinearCase {
    const char* name;
    int x, y;
    uint32_t expected;
};
const BilinearCase kBilinear[] = {
    // fx 256, fy 768: w11 = 256 * 768 = 196608 (p11), w10 = 256 * 256 = 65536 (p10),
    // w01 = 768 * 768 = 589824 (p01), w00 = 2^20 - the three = 196608 (p00).
    // blue (255 * 65536 + 100 * 589824 + 40 * 196608) >> 20 = 83558400 >> 20 = 79;
    // alpha sum 255 * 655360 = 167116800: >> 20 = 159, >> 27 = 1, a = 160;
    // blue ((255 - 79) * 160 + 79 * 256) >> 8 = 48384 >> 8 = 189; green (255 * 160) >> 8 = 159.
    {"fx 256, fy 768", 1, 3, Bgr(189, 159, 159)},
    // fx = fy = 512: each weight 2^18. blue 395 / 4 -> 98; alpha 510 / 4 -> 127, a = 127;
    // blue (157 * 127 + 98 * 256) >> 8 = 45027 >> 8 = 175; green (255 * 127) >> 8 = 126.
    {"fx 512, fy 512", 2, 2, Bgr(175, 126, 126)},
    // fx 768, fy 0: w10 = 1024 * 768 = 786432, w00 = 262144. blue = alpha = 255 * 0.75 -> 191,
    // a = 192; blue (64 * 192 + 191 * 256) >> 8 = 61184 >> 8 = 239; green 48960 >> 8 = 191.
    {"fx 768, fy 0", 3, 0, Bgr(239, 191, 191)},
    // fx 0, fy 768: w01 = 786432 (p01), w00 = 262144. blue 100 * 0.75 = 75, alpha 191, a = 192;
    // blue (180 * 192 + 75 * 256) >> 8 = 53760 >> 8 = 210; green 191.
    {"fx 0, fy 768", 0, 3, Bgr(210, 191, 191)},
    // The last column and row: x = y = 1 (16384 >> 14), x + 1 and y + 1 fall back to 1: p11.
    {"the far corner", 4, 4, Bgr(40, 0, 0)},
};

TEST_F(CompositeTest, BilinearWeighsTheFourNeighboursByTenBitFractions)
{
    const std::vector<Sample> bytes = {{0, 0, 0, 0}, {255, 0, 0, 255}, {100, 0, 0, 255}, {40, 0, 0, 0}};
    const RECT dst{0, 0, 4, 4};
    for (const NamedCompositor& k : {kAll[2], kAll[3]}) {
        std::vector<Sample> pixels = bytes;
        if (k.bitCount == 64)
            for (Sample& p : pixels) p = Wide(p);
        TestDib source = MakeSource(k.bitCount, 2, 2, pixels);
        for (const BilinearCase& c : kBilinear) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            TestDib background = MakeBackground(1, 1, Bgr(255, 255, 255));
            const RECT part{c.x, c.y, c.x, c.y};
            ASSERT_EQ(k.run(background.header(), source.header(), &dst, &part, FALSE), TRUE);
            EXPECT_EQ(Read(background, 1, 1), Pixels{c.expected});
        }
    }
}

TEST_F(CompositeTest, WideBilinearShiftsWordsBeforeFilteringAndClamps)
{
    // 2 x 1 onto 3 x 2: stepX = 16384 / 2 = 8192, stepY = 0; the middle pixel weighs both columns
    // 512 * 1024 = 2^19.
    struct Case {
        const char* name;
        Sample left, right;
        uint32_t background, expected;
    };
    const Case cases[] = {
        // Blue: 127 >> 6 = 1 and 1 >> 6 = 0 give (1 + 0) / 2 -> 0 (the words first, (127 + 1) / 2
        // = 64, would give 1). Green 16383 >> 6 = 255 on both sides.
        {"words >> 6 first", {127, 16383, 0, 0}, {1, 16383, 0, 0}, Bgr(9, 9, 9), Bgr(0, 255, 0)},
        // Alpha 32767 >> 6 = 511 on both sides: a = 514, held to 256.
        {"weight clamped", {0, 0, 0, 32767}, {0, 0, 0, 32767}, Bgr(90, 80, 70), Bgr(90, 80, 70)},
        // -640 >> 6 = -10 and 20000 >> 6 = 312 shown as they are, then clamped.
        {"result clamped", {-640, 20000, 0, 0}, {-640, 20000, 0, 0}, Bgr(9, 9, 9), Bgr(0, 255, 0)},
    };
    const RECT dst{0, 0, 2, 1}, middle{1, 0, 1, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDib source = MakeSource(64, 2, 1, {c.left, c.right});
        TestDib background = MakeBackground(1, 1, c.background);
        ASSERT_EQ(wx::CompositeBilinear64(background.header(), source.header(), &dst, &middle, FALSE), TRUE);
        EXPECT_EQ(Read(background, 1, 1), Pixels{c.expected});
    }
}

// ---- four-tap --------------------------------------------------------------------------------
// CubicWeightTable phases used here: 0 = (0, 1024, 0, 0), 32 = (-105, 903, 301, -75),
// 64 = (-124, 636, 636, -124), 96 = (-75, 301, 903, -105). With a single source row (stepY 0,
// row phase 0) every column sum is 1024 * sample, so a pixel is floor(sum(tap * sample) / 1024).

TEST_F(CompositeTest, FourTapFiltersAcrossClampedColumnsAndRows)
{
    // 4 x 1 onto 7 x 2: stepX = ((4 << 14) - 16384) / 6 = 8192: even i on x = i / 2 at phase 0,
    // odd i at phase 64 between. Columns x - 1 .. x + 2 kept inside 0..3.
    //  blue  (0, 255, 255, 0): i 1 (x 0, columns 0 0 1 2): 512 * 255 / 1024 -> 127; i 3 (x 1):
    //        1272 * 255 / 1024 = 316.7 -> 316, clamped 255; i 5 (x 2, columns 1 2 3 3) -> 127.
    //  green (255, 0, 0, 255): i 1: (-124 + 636) * 255 / 1024 -> 127; i 3: -248 * 255 / 1024 =
    //        -61.8 -> -62, clamped 0; i 5 -> 127.
    //  red   (0, 200, 200, 0): i 1: 512 * 200 / 1024 = 100; i 3: 1272 * 200 / 1024 -> 248; i 5: 100.
    const std::vector<Sample> row = {{0, 255, 0, 0}, {255, 0, 200, 0}, {255, 0, 200, 0}, {0, 255, 0, 0}};
    const Pixels expected = {Bgr(0, 255, 0),   Bgr(127, 127, 100), Bgr(255, 0, 200), Bgr(255, 0, 248),
                             Bgr(255, 0, 200), Bgr(127, 127, 100), Bgr(0, 255, 0)};
    for (const NamedCompositor& k : {kAll[0], kAll[1]}) {
        std::vector<Sample> pixels = row;
        if (k.bitCount == 64)
            for (Sample& p : pixels) p = Wide(p);
        {
            SCOPED_TRACE(std::string(k.name) + ", across");
            TestDib source = MakeSource(k.bitCount, 4, 1, pixels);
            TestDib background = MakeBackground(7, 1, Bgr(1, 2, 3));
            const RECT dst{0, 0, 6, 1}, part{0, 0, 6, 0};
            ASSERT_EQ(k.run(background.header(), source.header(), &dst, &part, FALSE), TRUE);
            EXPECT_EQ(Read(background, 7, 1), expected);
        }
        {
            // The same source standing up: rows y - 1 .. y + 2 kept inside 0..3.
            SCOPED_TRACE(std::string(k.name) + ", down");
            TestDib source = MakeSource(k.bitCount, 1, 4, pixels);
            TestDib background = MakeBackground(1, 7, Bgr(1, 2, 3));
            const RECT dst{0, 0, 1, 6}, part{0, 0, 0, 6};
            ASSERT_EQ(k.run(background.header(), source.header(), &dst, &part, FALSE), TRUE);
            EXPECT_EQ(Read(background, 1, 7), expected);
        }
    }
}

TEST_F(CompositeTest, FourTapCombinesBothAxes)
{
    // 4 x 4 onto 7 x 7, pixel (3, 3): x = y = 1, both at phase 64, columns and rows 0..3; the
    // weight of source (k, r) is tap[k] * tap[r] over 2^20.
    //  blue 255 at (1, 1) and 200 at (0, 0): 255 * 636^2 + 200 * 124^2 = 103146480 + 3075200
    //       = 106221680 >> 20 = 101.
    //  red 255 at (0, 1) and (1, 1): 255 * (-124 * 636 + 636^2) = 83036160 >> 20 = 79.
    std::vector<Sample> pixels(16, Sample{0, 0, 0, 0});
    pixels[0] = {200, 0, 0, 0};
    pixels[4 * 1 + 0] = {0, 0, 255, 0};
    pixels[4 * 1 + 1] = {255, 0, 255, 0};
    for (const NamedCompositor& k : {kAll[0], kAll[1]}) {
        SCOPED_TRACE(k.name);
        std::vector<Sample> source = pixels;
        if (k.bitCount == 64)
            for (Sample& p : source) p = Wide(p);
        TestDib dib = MakeSource(k.bitCount, 4, 4, source);
        TestDib background = MakeBackground(1, 1, Bgr(9, 9, 9));
        const RECT dst{0, 0, 6, 6}, part{3, 3, 3, 3};
        ASSERT_EQ(k.run(background.header(), dib.header(), &dst, &part, FALSE), TRUE);
        EXPECT_EQ(Read(background, 1, 1), Pixels{Bgr(101, 0, 79)});
    }
}

TEST_F(CompositeTest, FourTapRunsOnOneSourceColumnWithChangingPhases)
{
    // 2 x 1 onto 5 x 2: stepX = 16384 / 4 = 4096, so i = 0..3 stay on x = 0 (columns 0 0 1 1) at
    // phases 0, 32, 64, 96 and i = 4 is x = 1.
    //  blue (0, 255): i 1: (301 - 75) * 255 / 1024 = 56.3 -> 56; i 2: 512 * 255 / 1024 -> 127;
    //       i 3: (903 - 105) * 255 / 1024 = 198.7 -> 198.
    //  green (255, 0): i 1: (903 - 105) -> 198; i 2 -> 127; i 3: (301 - 75) -> 56.
    TestDib source = MakeSource(32, 2, 1, {{0, 255, 0, 0}, {255, 0, 0, 0}});
    TestDib background = MakeBackground(5, 1, Bgr(1, 2, 3));
    const RECT dst{0, 0, 4, 1}, part{0, 0, 4, 0};
    ASSERT_EQ(wx::CompositeBicubic32(background.header(), source.header(), &dst, &part, FALSE), TRUE);
    EXPECT_EQ(Read(background, 5, 1),
              (Pixels{Bgr(0, 255, 0), Bgr(56, 198, 0), Bgr(127, 127, 0), Bgr(198, 56, 0), Bgr(255, 0, 0)}));
}

TEST_F(CompositeTest, FourTapReductionMovesByMoreThanOneColumn)
{
    // 6 x 1 onto 3 x 2: stepX = ((6 << 14) - 16384) / 2 = 40960: x 0 (phase 0), x 2 (fraction
    // 8192, phase 64), x 5 (phase 0): moves of 2 and 3 columns.
    //  blue (10, 20, 40, 80, 160, 255): x 2 over columns 1..4:
    //       (-124 * 20 + 636 * 40 + 636 * 80 - 124 * 160) / 1024 = 54000 / 1024 -> 52.
    //  green (255, 0, 255, 0, 255, 0): x 2: (636 * 255 - 124 * 255) / 1024 -> 127.
    const std::vector<Sample> row = {{10, 255, 0, 0}, {20, 0, 0, 0},   {40, 255, 0, 0},
                                     {80, 0, 0, 0},   {160, 255, 0, 0}, {255, 0, 0, 0}};
    for (const NamedCompositor& k : {kAll[0], kAll[1]}) {
        SCOPED_TRACE(k.name);
        std::vector<Sample> pixels = row;
        if (k.bitCount == 64)
            for (Sample& p : pixels) p = Wide(p);
        TestDib source = MakeSource(k.bitCount, 6, 1, pixels);
        TestDib background = MakeBackground(3, 1, Bgr(1, 2, 3));
        const RECT dst{0, 0, 2, 1}, part{0, 0, 2, 0};
        ASSERT_EQ(k.run(background.header(), source.header(), &dst, &part, FALSE), TRUE);
        EXPECT_EQ(Read(background, 3, 1), (Pixels{Bgr(10, 255, 0), Bgr(52, 127, 0), Bgr(255, 0, 0)}));
    }
}

TEST_F(CompositeTest, FourTapWeightIsHeldOnlyForWideSources)
{
    // 4 x 1 onto 7 x 2, pixel 3 (x 1, phase 64), source blue 100, green and red 0, background
    // 200 grey. Alpha (0, 255, 255, 0) filters to 1272 * 255 / 1024 -> 316, a = 316 + 2 = 318;
    // alpha (255, 0, 0, 255) to -62, a = -62 + (-1) = -63. Blue filters to 100 either way.
    struct Case {
        const char* name;
        std::array<int, 4> alpha;
        bool reverse;
        uint32_t narrow, wide;
    };
    const Case cases[] = {
        // 32: w = 318: blue (100 * 318 + 25600) >> 8 = 57400 >> 8 = 224; green (200 * 318) >> 8
        // = 248. 64: w held at 256, the background.
        {"overshoot", {0, 255, 255, 0}, false, Bgr(224, 248, 248), Bgr(200, 200, 200)},
        // 32: w = -63: blue (100 * -63 + 25600) >> 8 = 19300 >> 8 = 75; green -12600 >> 8 = -50,
        // clamped 0. 64: w held at 0, the source.
        {"undershoot", {255, 0, 0, 255}, false, Bgr(75, 0, 0), Bgr(100, 0, 0)},
        // Reversed, w = 256 - 318 = -62: blue 19400 >> 8 = 75; green -12400 >> 8 = -49, clamped 0.
        // 64: -62 held at 0.
        {"reversed overshoot", {0, 255, 255, 0}, true, Bgr(75, 0, 0), Bgr(100, 0, 0)},
    };
    const RECT dst{0, 0, 6, 1}, part{3, 0, 3, 0};
    for (const Case& c : cases) {
        for (const NamedCompositor& k : {kAll[0], kAll[1]}) {
            SCOPED_TRACE(std::string(c.name) + ", " + k.name);
            std::vector<Sample> pixels;
            for (int a : c.alpha) pixels.push_back(k.bitCount == 64 ? Wide({100, 0, 0, a}) : Sample{100, 0, 0, a});
            TestDib source = MakeSource(k.bitCount, 4, 1, pixels);
            TestDib background = MakeBackground(1, 1, Bgr(200, 200, 200));
            ASSERT_EQ(k.run(background.header(), source.header(), &dst, &part, c.reverse), TRUE);
            EXPECT_EQ(Read(background, 1, 1), Pixels{k.bitCount == 64 ? c.wide : c.narrow});
        }
    }
}

// ---- refusals and the column table -----------------------------------------------------------

TEST_F(CompositeTest, RefusesWhatItCannotAddress)
{
    // A 3 x 2 source, dst and part (0, 0, 2, 1), a 3 x 2 background: each case spoils one thing.
    struct Case {
        const char* name;
        int code;
        int sourceBits;   // 0: the compositor's own
        LONG sourceHeight;
        DWORD compression;
        RECT dst, part;
        LONG backgroundWidth, backgroundHeight;
        WORD backgroundBits;
    };
    const RECT whole{0, 0, 2, 1};
    const Case cases[] = {
        {"top-down source", -4, 0, -2, BI_RGB, whole, whole, 3, 2, 24},
        {"24-bit source", -4, 24, 2, BI_RGB, whole, whole, 3, 2, 24},
        {"16-bit source", -4, 16, 2, BI_RGB, whole, whole, 3, 2, 24},
        {"compressed source", -7, 0, 2, BI_BITFIELDS, whole, whole, 3, 2, 24},
        {"part left of dst", -4, 0, 2, BI_RGB, whole, {-1, 0, 1, 1}, 3, 2, 24},
        {"part past dst's bottom", -4, 0, 2, BI_RGB, whole, {0, 1, 2, 2}, 3, 2, 24},
        {"dst not ordered", -4, 0, 2, BI_RGB, {2, 0, 0, 1}, {0, 0, 2, 1}, 3, 2, 24},
        {"background of another size", -4, 0, 2, BI_RGB, whole, whole, 2, 2, 24},
        {"background of 32 bits", -4, 0, 2, BI_RGB, whole, whole, 3, 2, 32},
        {"top-down background", -4, 0, 2, BI_RGB, whole, whole, 3, -2, 24},
    };
    for (const NamedCompositor& k : kAll) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            TestDib source(c.sourceBits ? c.sourceBits : k.bitCount, 3, 2);
            source.header()->biHeight = c.sourceHeight;
            source.header()->biCompression = c.compression;
            TestDib background = MakeBackground(3, 2, Bgr(7, 8, 9));
            BITMAPINFOHEADER* h = background.header();
            h->biWidth = c.backgroundWidth, h->biHeight = c.backgroundHeight, h->biBitCount = c.backgroundBits;
            wx::frame::ResetCode();
            EXPECT_EQ(k.run(h, source.header(), &c.dst, &c.part, FALSE), FALSE);
            EXPECT_EQ(GetWXErrorCode(), c.code);
            h->biWidth = 3, h->biHeight = 2, h->biBitCount = 24;
            EXPECT_EQ(Read(background, 3, 2), Pixels(6, Bgr(7, 8, 9))) << "background untouched";
        }
    }
    // The other source form: a 64-bit DIB is no 32-bit one, and the reverse.
    for (const NamedCompositor& k : kAll) {
        SCOPED_TRACE(std::string(k.name) + ", the other form");
        TestDib source(k.bitCount == 32 ? 64 : 32, 3, 2);
        TestDib background = MakeBackground(3, 2, Bgr(7, 8, 9));
        wx::frame::ResetCode();
        EXPECT_EQ(k.run(background.header(), source.header(), &whole, &whole, FALSE), FALSE);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

TEST_F(CompositeTest, ColumnTableIsTheOneAllocation)
{
#if WX_HAVE_SOFTGDI
    for (const NamedCompositor& k : kAll) {
        SCOPED_TRACE(k.name);
        TestDib source = MakeSource(k.bitCount, 2, 1, {{0, 0, 0, 0}, {0, 0, 0, 0}});
        TestDib background = MakeBackground(3, 1, Bgr(7, 8, 9));
        const RECT dst{0, 0, 2, 1}, part{0, 0, 2, 0};
        int n = 1;
        for (;; ++n) {
            wx::frame::ResetCode();
            softgdi::FailNthAlloc(n);
            if (k.run(background.header(), source.header(), &dst, &part, FALSE)) break;
            ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
            EXPECT_EQ(Read(background, 3, 1), Pixels(3, Bgr(7, 8, 9))) << "background untouched";
        }
        softgdi::FailNthAlloc(0);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(Read(background, 3, 1), Pixels(3, 0)) << "the opaque black source drawn";
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
