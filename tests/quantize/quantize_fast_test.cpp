// quantize_fast_test.cpp: the fast forms of the colour search held to the portable cell search:
// the box index, and the SSE2 cell search where the build has it, at every third level of blue
// (from 0, 1 or 2 as red and green go) for every red and green, so every position in a box and
// a cell, for the palettes of quantize_engine_helpers.h. An engine whose box index is gone
// searches its cells alone and must give the same answers. Error diffusion, whose rows overlap, against
// the same steps run row after row.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quantize/quantizer.h"
#include "quantize_engine_helpers.h"
#include "wendax_test.h"

namespace {

using qengine_test::TestPalette;
using wx::SearchPaletteEntry;

class FastSearchTest : public WendaxTest, public testing::WithParamInterface<TestPalette> {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        ASSERT_FALSE(GetParam().colours.empty()) << "no palette";
        engine_ = qengine_test::PaletteEngine(GetParam().colours);
        ASSERT_TRUE(engine_);
        ASSERT_NE(engine_->boxTables, nullptr);
    }
    void TearDown() override
    {
        engine_.reset();
        WendaxTest::TearDown();
    }

    const SearchPaletteEntry* Portable(int red, int green, int blue) const
    {
        return wx::NearestCandidatePortable(engine_->cells[red >> 4][green >> 4][blue >> 4], red, green, blue);
    }

    std::unique_ptr<wx::CQuantizer> engine_;
};

std::string Colour(int red, int green, int blue)
{
    return "(" + std::to_string(red) + ", " + std::to_string(green) + ", " + std::to_string(blue) + ")";
}

// The first blue level of the grid for (red, green).
int FirstBlue(int red, int green) { return (red + green) % 3; }

// Both searches of the engine, and the colour the second writes back.
TEST_P(FastSearchTest, BoxIndexGivesTheCellSearchAnswerOnTheGrid)
{
    for (int red = 0; red < 256; ++red)
        for (int green = 0; green < 256; ++green)
            for (int blue = FirstBlue(red, green); blue < 256; blue += 3) {
                const SearchPaletteEntry* e = Portable(red, green, blue);
                ASSERT_NE(e, nullptr);
                ASSERT_EQ(engine_->FindNearestIndex(red, green, blue), e->paletteIndex) << Colour(red, green, blue);
                int16_t r = int16_t(red), g = int16_t(green), b = int16_t(blue);
                ASSERT_EQ(engine_->FindNearestColor(r, g, b), e->paletteIndex) << Colour(red, green, blue);
                ASSERT_EQ(std::tuple(r, g, b), std::tuple(int16_t(e->red), int16_t(e->green), int16_t(e->blue)))
                    << "written back for " << Colour(red, green, blue);
            }
}

TEST_P(FastSearchTest, EngineWithoutBoxIndexGivesTheSameAnswers)
{
    engine_->DropBoxIndex();
    for (int red = 1; red < 256; red += 2)
        for (int green = 0; green < 256; green += 3)
            for (int blue = FirstBlue(red, green); blue < 256; blue += 3)
                ASSERT_EQ(engine_->FindNearestIndex(red, green, blue), Portable(red, green, blue)->paletteIndex)
                    << Colour(red, green, blue);
}

TEST_P(FastSearchTest, Sse2CellSearchGivesThePortableCandidateOnTheGrid)
{
#if WX_QUANTIZE_SSE2
    for (int red = 0; red < 256; ++red)
        for (int green = 0; green < 256; ++green)
            for (int blue = FirstBlue(red, green); blue < 256; blue += 3) {
                const wx::ColorCell& cell = engine_->cells[red >> 4][green >> 4][blue >> 4];
                ASSERT_EQ(wx::NearestCandidateSse2(cell, red, green, blue), Portable(red, green, blue))
                    << Colour(red, green, blue);
            }
#else
    GTEST_SKIP() << "this build has no SSE2";
#endif
}

// The run search gives each colour of its planes the search's own index, runs of every length
// up to the longest, with and without the box index.
TEST_P(FastSearchTest, RunSearchGivesEachColourItsIndex)
{
    for (bool withIndex : {true, false}) {
        if (!withIndex) engine_->DropBoxIndex();
        const wx::NearestSearch search(*engine_);
        uint8_t planes[3][wx::kColourRun], indices[wx::kColourRun];
        int count = 1;
        for (int red = withIndex ? 0 : 1; red < 256; red += withIndex ? 1 : 2)
            for (int green = 0; green < 256; green += 3) {
                for (int i = 0; i < count; ++i) {
                    planes[0][i] = uint8_t(red);
                    planes[1][i] = uint8_t(green);
                    planes[2][i] = uint8_t((FirstBlue(red, green) + 3 * (i + green)) % 256);
                }
                search.Indices(planes[0], planes[1], planes[2], count, indices);
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(indices[i], Portable(planes[0][i], planes[1][i], planes[2][i])->paletteIndex)
                        << Colour(planes[0][i], planes[1][i], planes[2][i]) << ", run of " << count;
                count = count % wx::kColourRun + 1;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, FastSearchTest, testing::ValuesIn(qengine_test::SearchPalettes()),
                         [](const testing::TestParamInfo<TestPalette>& info) { return info.param.name; });

// The built-in index holds every kind of entry, so that the grid above meets each. The box at 0
// holds black alone (index 0); the box at 12 lies between the greys 8 (index 251, nearer the
// cell's centre 8 and so first) and 17 (index 252): 12 is nearer 8, 13 nearer 17.
TEST_F(WendaxTest, BuiltinBoxIndexHoldsColoursPairsAndCellSearches)
{
    wx::CQuantizer engine;
    ASSERT_EQ(engine.InitBuiltinPalette(), 1);
    ASSERT_NE(engine.boxTables, nullptr);
    const uint16_t* index = engine.boxTables->index.get();
    EXPECT_EQ(index[wx::BoxOf(0, 0, 0)], 0);
    const uint16_t grey = index[wx::BoxOf(12, 12, 12)];
    ASSERT_GE(grey, wx::kPairBox);
    ASSERT_LT(grey, wx::kSearchCell);
    const wx::BoxPair& pair = engine.boxTables->pairs[grey - wx::kPairBox];
    EXPECT_EQ(pair.first.paletteIndex, 251);
    EXPECT_EQ(pair.second.paletteIndex, 252);
    EXPECT_EQ(engine.FindNearestIndex(12, 12, 12), 251);
    EXPECT_EQ(engine.FindNearestIndex(13, 13, 13), 252);
    EXPECT_NE(std::find(index, index + wx::kBoxIndexSize, wx::kSearchCell), index + wx::kBoxIndexSize);
}

// Engines of one palette share the last box index built; another palette's engine builds its own,
// which then stays held; an engine keeps its index when the one it came from is gone.
TEST_F(WendaxTest, EnginesOfOnePaletteShareTheLastBoxIndex)
{
    auto first = std::make_unique<wx::CQuantizer>();
    wx::CQuantizer second;
    ASSERT_EQ(first->InitBuiltinPalette(), 1);
    ASSERT_EQ(second.InitBuiltinPalette(), 1);
    ASSERT_NE(first->boxTables, nullptr);
    EXPECT_EQ(second.boxTables, first->boxTables);
    const std::unique_ptr<wx::CQuantizer> grey = qengine_test::PaletteEngine(qengine_test::GreyColours());
    ASSERT_TRUE(grey);
    ASSERT_NE(grey->boxTables, nullptr);
    EXPECT_NE(grey->boxTables, first->boxTables);
    first.reset();
    EXPECT_EQ(second.FindNearestIndex(12, 12, 12), 251);
    EXPECT_EQ(second.FindNearestIndex(13, 13, 13), 252);
    EXPECT_EQ(grey->FindNearestIndex(12, 12, 12), 12);
    wx::CQuantizer third;
    ASSERT_EQ(third.InitBuiltinPalette(), 1);
    EXPECT_NE(third.boxTables, second.boxTables);   // the grey palette's index was the last built
    EXPECT_EQ(third.FindNearestIndex(13, 13, 13), 252);
}

// A cell whose candidates fill its array to the last slot: the last step of four reads no further.
TEST_F(WendaxTest, Sse2CellSearchReadsOnlyTheCandidateArray)
{
#if WX_QUANTIZE_SSE2
    wx::CQuantizer engine;
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(engine.AddCellCandidate(0, 0, 0, SearchPaletteEntry{uint8_t(8 * i), uint8_t(255 - 8 * i), 7, uint8_t(i)}), 1);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(wx::NearestCandidateSse2(engine.cells[0][0][0], 8 * i, 255 - 8 * i, 7)->paletteIndex, i);
#else
    GTEST_SKIP() << "this build has no SSE2";
#endif
}

// ---- box numbers and entry bytes of runs ---------------------------------------------------------

// Worked by hand from (R >> 1) << 14 | (G >> 1) << 7 | B >> 1.
TEST_F(WendaxTest, PlaneBoxesNumberEachColoursBox)
{
    uint8_t red[16] = {2, 255, 1, 128, 0, 3}, green[16] = {4, 255, 1, 0, 255, 3}, blue[16] = {6, 255, 1, 255, 0, 3};
    uint32_t boxes[16] = {};
    wx::PlaneBoxesPortable(red, green, blue, 6, boxes);
    EXPECT_EQ(std::vector<uint32_t>(boxes, boxes + 6),
              (std::vector<uint32_t>{16384 + 256 + 3, 2097151, 0, 1048576 + 127, 16256, 16384 + 128 + 1}));
}

// Every red level, every third green level and every blue level, in runs of the longest length
// and of one not a multiple of 16.
TEST_F(WendaxTest, Sse2PlaneBoxesGiveThePortableNumbers)
{
#if WX_QUANTIZE_SSE2
    constexpr int kCount = wx::kColourRun;
    for (int red = 0; red < 256; ++red)
        for (int green = 0; green < 256; green += 3)
            for (int first = 0; first < 256; first += kCount)
                for (int count : {kCount, kCount - 5}) {
                    uint8_t planes[3][kCount];
                    for (int i = 0; i < kCount; ++i) {
                        planes[0][i] = uint8_t(red);
                        planes[1][i] = uint8_t(green);
                        planes[2][i] = uint8_t(first + i);
                    }
                    uint32_t fast[kCount], portable[kCount];
                    wx::PlaneBoxesSse2(planes[0], planes[1], planes[2], count, fast);
                    wx::PlaneBoxesPortable(planes[0], planes[1], planes[2], count, portable);
                    ASSERT_EQ(std::vector<uint32_t>(fast, fast + count), std::vector<uint32_t>(portable, portable + count))
                        << Colour(red, green, first) << ", run of " << count;
                }
#else
    GTEST_SKIP() << "this build has no SSE2";
#endif
}

// A palette index keeps its byte; a pair, the last pair and the cell search give 255, and their
// positions are listed in order.
TEST_F(WendaxTest, EntryBytesClampEachEntryAndListThePairsAndCells)
{
    const uint32_t entries[16] = {0, 200, 255, wx::kPairBox, wx::kPairBox + 0x123, wx::kSearchCell - 1, wx::kSearchCell};
    uint8_t bytes[16] = {}, rest[16 + wx::kRestSlack] = {};
    const int left = wx::EntryBytesPortable(entries, 7, bytes, rest);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 7), (std::vector<uint8_t>{0, 200, 255, 255, 255, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(rest, rest + left), (std::vector<uint8_t>{3, 4, 5, 6}));
}

// Every entry value the index holds (0 to 255, kPairBox to 0xFFFF), in runs of the longest length
// and of one not a multiple of 16, whose entries past the end name pairs and must not be listed;
// and runs where the pairs and cells fall at chosen places (none, all, every third, the last of
// each group of sixteen).
TEST_F(WendaxTest, Sse2EntryBytesGiveThePortableBytesAndPositions)
{
#if WX_QUANTIZE_SSE2
    constexpr int kCount = wx::kColourRun;
    const auto check = [](const uint32_t* entries, int count, const std::string& what) {
        uint8_t fast[kCount], portable[kCount];
        uint8_t fastRest[kCount + wx::kRestSlack], portableRest[kCount + wx::kRestSlack];
        const int fastLeft = wx::EntryBytesSse2(entries, count, fast, fastRest);
        const int portableLeft = wx::EntryBytesPortable(entries, count, portable, portableRest);
        ASSERT_EQ(std::vector<uint8_t>(fast, fast + count), std::vector<uint8_t>(portable, portable + count)) << what;
        ASSERT_EQ(std::vector<uint8_t>(fastRest, fastRest + fastLeft), std::vector<uint8_t>(portableRest, portableRest + portableLeft)) << what;
    };
    for (uint32_t first = 0; first <= 0xFFFF; first = first == 128 ? wx::kPairBox : first + kCount)
        for (int count : {kCount, kCount - 5}) {
            uint32_t entries[kCount];
            for (int i = 0; i < kCount; ++i) entries[i] = i < count ? first + uint32_t(i) : wx::kPairBox;
            check(entries, count, "from " + std::to_string(first) + ", run of " + std::to_string(count));
        }
    const std::pair<const char*, bool (*)(int)> placings[] = {
        {"none", [](int) { return false; }},
        {"all", [](int) { return true; }},
        {"every third", [](int i) { return i % 3 == 0; }},
        {"last of sixteen", [](int i) { return i % 16 == 15; }},
    };
    for (const auto& [name, named] : placings)
        for (int count : {1, 8, 9, 16, 17, 100, kCount}) {
            uint32_t entries[kCount];
            for (int i = 0; i < kCount; ++i) entries[i] = named(i) ? (i % 2 ? wx::kSearchCell : wx::kPairBox + uint32_t(i)) : uint32_t(i);
            check(entries, count, std::string(name) + ", run of " + std::to_string(count));
        }
#else
    GTEST_SKIP() << "this build has no SSE2";
#endif
}

// ---- pixels into planes ---------------------------------------------------------------------------

// Pixels whose byte k is k, each read from a block that ends with the last pixel (so that a read past
// it is a fault under the address sanitizer): pixel i has blue, green and red step * i + 0, 1 and 2.
TEST_F(WendaxTest, PixelPlanesTakeBlueGreenAndRedOfEachPixel)
{
    using Planes = void (*)(const uint8_t*, int, int, uint8_t*, uint8_t*, uint8_t*);
    std::vector<std::pair<const char*, Planes>> forms = {{"portable", wx::PixelPlanesPortable}};
#if WX_QUANTIZE_SSE2
    forms.emplace_back("SSE2", wx::PixelPlanesSse2);
#endif
    for (const auto& [name, planes] : forms)
        for (int step : {3, 4})
            for (int count = 0; count <= 40; ++count) {
                std::vector<uint8_t> pixels(size_t(step * count));
                for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = uint8_t(k);
                uint8_t red[48], green[48], blue[48];
                std::fill(std::begin(red), std::end(red), 0xA5);
                std::fill(std::begin(green), std::end(green), 0xA5);
                std::fill(std::begin(blue), std::end(blue), 0xA5);
                planes(pixels.data(), step, count, red, green, blue);
                for (int i = 0; i < count; ++i) {
                    ASSERT_EQ(blue[i], uint8_t(step * i)) << name << ", step " << step << ", count " << count << ", pixel " << i;
                    ASSERT_EQ(green[i], uint8_t(step * i + 1)) << name << ", step " << step << ", count " << count << ", pixel " << i;
                    ASSERT_EQ(red[i], uint8_t(step * i + 2)) << name << ", step " << step << ", count " << count << ", pixel " << i;
                }
                for (int i = count; i < 48; ++i)   // whole groups only: nothing past the run is written
                    ASSERT_TRUE(blue[i] == 0xA5 && green[i] == 0xA5 && red[i] == 0xA5) << name << ", count " << count << ", pixel " << i;
            }
}

// ---- ordered dither, runs of colours --------------------------------------------------------------

// The offsets of the ordered dither, [row phase][column phase].
constexpr int16_t kBayer[4][4] = {{-19, 2, -14, 8}, {14, -8, 19, -2}, {-11, 11, -16, 5}, {22, 0, 16, -5}};

// Worked by hand: offsets -19, 2, -14, 8 from phase 0; black and white are left, the rest clamped.
TEST_F(WendaxTest, DitherPlanesAddTheOffsetsOfTheirPhaseClamped)
{
    uint8_t red[16] = {100, 0, 10, 5, 0, 255, 30, 250}, green[16] = {0, 0, 250, 5, 0, 255, 0, 255};
    uint8_t blue[16] = {255, 0, 128, 5, 1, 255, 0, 254};
    wx::DitherPlanesPortable(red, green, blue, 8, kBayer[0], 0);
    const std::vector<uint8_t> r(red, red + 8), g(green, green + 8), b(blue, blue + 8);
    EXPECT_EQ(r, (std::vector<uint8_t>{81, 0, 0, 13, 0, 255, 16, 255}));
    EXPECT_EQ(g, (std::vector<uint8_t>{0, 0, 236, 13, 0, 255, 0, 255}));
    EXPECT_EQ(b, (std::vector<uint8_t>{236, 0, 114, 13, 0, 255, 0, 255}));
}

// A row's lanes, worked by hand from offsets 14, -8, 19, -2 at phase 1: -8, 19, -2, 14, repeated.
TEST_F(WendaxTest, RowDitherLanesSplitEachOffsetIntoFlipAndSize)
{
    const wx::RowDither dither(kBayer[1], 1);
    std::vector<uint8_t> flip, size;
    for (int i = 0; i < 16; ++i) {
        flip.push_back(dither.flip[i]);
        size.push_back(dither.size[i]);
    }
    const std::vector<uint8_t> flips{0xFF, 0, 0xFF, 0}, sizes{8, 19, 2, 14};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(flip[size_t(i)], flips[size_t(i % 4)]) << "lane " << i;
        EXPECT_EQ(size[size_t(i)], sizes[size_t(i % 4)]) << "lane " << i;
    }
    EXPECT_EQ(dither.offsets, kBayer[1]);
    EXPECT_EQ(dither.phase, 1u);
}

// The dithered numbering against the dither and the numbering one after the other, the portable
// form and with SSE2: every level on each channel beside black, white and mixed levels on the
// others, then pure black and white and the colours one level from them, each colour in every
// lane; each row of offsets (one of them holding an offset of 0) at each phase, runs not a
// multiple of 16 long.
TEST_F(WendaxTest, DitherPlaneBoxesGiveTheDitheredPlanesAndTheirBoxes)
{
    constexpr int kCount = wx::kColourRun;
    using Form = void (*)(uint8_t*, uint8_t*, uint8_t*, int, const wx::RowDither&, uint32_t*);
    std::vector<std::pair<const char*, Form>> forms{{"portable", wx::DitherPlaneBoxesPortable}};
#if WX_QUANTIZE_SSE2
    forms.emplace_back("SSE2", wx::DitherPlaneBoxesSse2);
#endif
    using Colour = std::tuple<uint8_t, uint8_t, uint8_t>;
    std::vector<std::vector<Colour>> runs;
    for (int first = 0; first < 256; first += kCount)
        for (int other : {0, 1, 127, 254, 255})
            for (int channel = 0; channel < 3; ++channel) {
                std::vector<Colour> run;
                for (int i = 0; i < kCount; ++i) {
                    uint8_t c[3];
                    for (int k = 0; k < 3; ++k) c[k] = uint8_t(k == channel ? first + i : (other + 3 * k * i) % 256);
                    run.emplace_back(c[0], c[1], c[2]);
                }
                runs.push_back(run);
            }
    // Eight colours in turn: colour j lies in lane (phase + j) & 3, so each meets every offset.
    const Colour edges[8] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 1}, {255, 255, 254},
                             {1, 0, 0}, {254, 255, 255}, {0, 255, 0}, {255, 0, 255}};
    runs.emplace_back();
    for (int i = 0; i < kCount; ++i) runs.back().push_back(edges[i % 8]);

    for (const auto& [name, form] : forms)
        for (size_t r = 0; r < runs.size(); ++r)
            for (int row = 0; row < 4; ++row)
                for (uint32_t phase = 0; phase < 4; ++phase)
                    for (int count : {kCount, kCount - 5}) {
                        alignas(16) uint8_t planes[3][kCount], expected[3][kCount];
                        alignas(16) uint32_t boxes[kCount], expectedBoxes[kCount];
                        for (int i = 0; i < kCount; ++i) {
                            std::tie(planes[0][i], planes[1][i], planes[2][i]) = runs[r][size_t(i)];
                            std::tie(expected[0][i], expected[1][i], expected[2][i]) = runs[r][size_t(i)];
                        }
                        form(planes[0], planes[1], planes[2], count, wx::RowDither(kBayer[row], phase), boxes);
                        wx::DitherPlanesPortable(expected[0], expected[1], expected[2], count, kBayer[row], phase);
                        wx::PlaneBoxesPortable(expected[0], expected[1], expected[2], count, expectedBoxes);
                        for (int k = 0; k < 3; ++k)
                            ASSERT_EQ(std::vector<uint8_t>(planes[k], planes[k] + count),
                                      std::vector<uint8_t>(expected[k], expected[k] + count))
                                << name << ": run " << r << ", row " << row << ", phase " << phase << ", channel " << k;
                        ASSERT_EQ(std::vector<uint32_t>(boxes, boxes + count),
                                  std::vector<uint32_t>(expectedBoxes, expectedBoxes + count))
                            << name << ": run " << r << ", row " << row << ", phase " << phase;
                    }
}

// The ordered dither of 24-bit pictures of widths around the runs, at each phase, against its
// steps pixel by pixel: each colour but black and white plus the offset of its phase, clamped, then
// the engine's search.
TEST_F(WendaxTest, OrderedDitherGivesThePixelByPixelIndicesAtEveryWidth)
{
    auto engine = std::make_unique<wx::CQuantizer>();
    ASSERT_EQ(engine->InitBuiltinPalette(), 1);
    uint32_t seed = 5;
    constexpr int kRun = wx::kColourRun;
    for (int width : {1, 15, 16, kRun - 1, kRun, kRun + 1, 2 * kRun + 3})
        for (int phase = 0; phase < 4; ++phase) {
            constexpr int kHeight = 5;
            TestDib src(24, width, kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < width; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    const int kind = int(seed >> 29);   // some black and white pixels
                    for (int k = 0; k < 3; ++k)
                        src.row(y)[3 * x + k] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(seed >> (8 * k));
                }
            const POINT origin{phase, 3 * phase};
            ResultDib result(engine->Quantize(src.header(), src.bits(), 16, &origin));
            ASSERT_TRUE(result) << width;
            for (int y = 0; y < kHeight; ++y) {
                std::vector<uint8_t> expected;
                for (int x = 0; x < width; ++x) {
                    const uint8_t* p = src.row(y) + 3 * x;   // blue, green, red
                    const bool pure = (p[0] | p[1] | p[2]) == 0 || (p[0] & p[1] & p[2]) == 255;
                    const int o = pure ? 0 : kBayer[(3 * phase + y) & 3][(phase + x) & 3];
                    expected.push_back(uint8_t(engine->FindNearestIndex(std::clamp(p[2] + o, 0, 255), std::clamp(p[1] + o, 0, 255),
                                                                        std::clamp(p[0] + o, 0, 255))));
                }
                ASSERT_EQ(result.RowBytes(y, size_t(width)), expected) << width << " wide, phase " << phase << ", row " << y;
            }
        }
}

// A picture of `bits` per pixel whose every byte comes from the linear congruential `seed`.
TestDib NoisePicture(int bits, int width, int height, uint32_t& seed)
{
    TestDib src(bits, width, height);
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < bits / 8 * width; ++k) {
            seed = seed * 1664525u + 1013904223u;
            src.row(y)[k] = uint8_t(seed >> 24);
        }
    return src;
}

// Nearest colour of 24- and 32-bit pictures of widths around the runs (two and more runs take
// turns in the kernel), with the box index and without, against the engine's search pixel by pixel.
TEST_F(WendaxTest, NearestColourGivesThePixelByPixelIndicesAtEveryWidth)
{
    uint32_t seed = 11;
    constexpr int kRun = wx::kColourRun;
    for (bool withIndex : {true, false}) {
        auto engine = std::make_unique<wx::CQuantizer>();
        ASSERT_EQ(engine->InitBuiltinPalette(), 1);
        if (!withIndex) engine->DropBoxIndex();
        for (int bits : {24, 32})
            for (int width : {1, 15, 16, kRun - 1, kRun, kRun + 1, 2 * kRun, 3 * kRun + 7}) {
                constexpr int kHeight = 3;
                const int step = bits / 8;
                TestDib src = NoisePicture(bits, width, kHeight, seed);
                ResultDib result(engine->Quantize(src.header(), src.bits(), 0, nullptr));
                ASSERT_TRUE(result) << width;
                for (int y = 0; y < kHeight; ++y) {
                    std::vector<uint8_t> expected;
                    for (int x = 0; x < width; ++x) {
                        const uint8_t* p = src.row(y) + step * x;   // blue, green, red
                        expected.push_back(uint8_t(engine->FindNearestIndex(p[2], p[1], p[0])));
                    }
                    ASSERT_EQ(result.RowBytes(y, size_t(width)), expected)
                        << bits << " bits, " << width << " wide, row " << y << (withIndex ? "" : ", no box index");
                }
            }
    }
}

}  // namespace

namespace {

// ---- error diffusion, rows overlapped -----------------------------------------------------------

// The diffusion of a 24- or 32-bit picture (`step` bytes a pixel, blue first) row after row, as its
// steps read: wanted = source + (sum >> 7) clamped, the chosen colour's error times 128 shared over
// the right neighbour (3) and the three below (1, 3, 1) that exist, e >> 3 for a total of 8, else
// e / total. The search is the engine's.
std::vector<uint8_t> DiffuseRowByRow(const wx::CQuantizer& engine, TestDib& src, int step, int width, int height)
{
    static constexpr int kWeights[4] = {3, 1, 3, 1};   // right, below left, below, below right
    std::vector<int32_t> sums(size_t(width) * size_t(height + 1) * 3, 0);
    std::vector<uint8_t> indices;
    auto sum = [&](int x, int y, int k) -> int32_t& { return sums[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(k)]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int32_t wanted[3];
            for (int k = 0; k < 3; ++k) wanted[k] = std::clamp(src.row(y)[step * x + k] + (sum(x, y, k) >> 7), 0, 255);
            int16_t b = int16_t(wanted[0]), g = int16_t(wanted[1]), r = int16_t(wanted[2]);
            indices.push_back(uint8_t(engine.FindNearestColor(r, g, b)));
            const int32_t chosen[3] = {b, g, r};
            const bool right = x + 1 < width, below = y + 1 < height, left = x > 0;
            const bool has[4] = {right, below && left, below, below && right};
            const int dx[4] = {1, -1, 0, 1}, dy[4] = {0, 1, 1, 1};
            int total = 0;
            for (int n = 0; n < 4; ++n) total += has[n] ? kWeights[n] : 0;
            if (total == 0) continue;
            for (int k = 0; k < 3; ++k) {
                const int32_t e = (wanted[k] - chosen[k]) * 128;
                const int32_t q = total == 8 ? e >> 3 : e / total;
                for (int n = 0; n < 4; ++n)
                    if (has[n]) sum(x + dx[n], y + dy[n], k) += kWeights[n] * q;
            }
        }
    return indices;
}

// Widths below and above the rows' lag, heights around the groups of four rows, from pixels of
// three bytes and of four (whose fourth byte is not read).
TEST_F(WendaxTest, DiffusionGivesTheRowByRowIndicesAtEverySize)
{
    auto engine = std::make_unique<wx::CQuantizer>();
    ASSERT_EQ(engine->InitBuiltinPalette(), 1);
    uint32_t seed = 99;
    for (int bits : {24, 32})
        for (int width : {1, 2, 3, 4, 5, 8, 13, 40})
            for (int height : {1, 2, 3, 4, 5, 7, 8, 9, 12}) {
                const int step = bits / 8;
                TestDib src = NoisePicture(bits, width, height, seed);
                ResultDib result(engine->Quantize(src.header(), src.bits(), 32, nullptr));
                ASSERT_TRUE(result) << bits << " bits, " << width << " x " << height;
                const std::vector<uint8_t> expected = DiffuseRowByRow(*engine, src, step, width, height);
                for (int y = 0; y < height; ++y)
                    ASSERT_EQ(result.RowBytes(y, size_t(width)),
                              std::vector<uint8_t>(expected.begin() + ptrdiff_t(y) * width,
                                                   expected.begin() + ptrdiff_t(y + 1) * width))
                        << bits << " bits, " << width << " x " << height << ", row " << y;
            }
}

}  // namespace
