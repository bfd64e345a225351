// quantizer_test.cpp: the quantize engine's palettes, its colour-cell index, the index build's sort
// and the nearest-colour searches. Expected cells and indices are worked out by hand in the
// comments from the cell rules: cell i of an axis covers 16i..16i + 15 with centre 16i + 8 and
// half-width 8 (the last: centre 247, half-width 7); a cell's list starts with the colour nearest
// its centre, e0, and goes on through the palette sorted by distance to the centre until the first
// colour whose least squared distance to the cell, L, exceeds T, the squared distance from e0 to
// the cell's far corner.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "frame/alloc.h"
#include "frame/last_error.h"
#include "quantize/builtin_palette.h"
#include "quantize/quantizer.h"
#include "quantize_engine_helpers.h"
#include "wendax_test.h"

namespace {

using qengine_test::Candidates;
using qengine_test::EngineHandle;
using wx::CQuantizer;
using wx::SearchPaletteEntry;

struct Rgb {
    int red, green, blue;
};

// An engine over `colours` (palette index = position in the list) with its index built, the
// way the device set-up fills it, for palettes that no platform hands out.
std::unique_ptr<CQuantizer> SmallEngine(std::initializer_list<Rgb> colours)
{
    auto engine = std::make_unique<CQuantizer>();
    const int count = int(colours.size());
    engine->paletteCount = count;
    engine->searchPalette = std::make_unique<SearchPaletteEntry[]>(size_t(count));
    engine->outputPalette = std::make_unique<RGBQUAD[]>(size_t(count));
    int i = 0;
    for (const Rgb& c : colours) {
        engine->searchPalette[size_t(i)] = SearchPaletteEntry{uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue), uint8_t(i)};
        engine->outputPalette[size_t(i)] = RGBQUAD{uint8_t(c.blue), uint8_t(c.green), uint8_t(c.red), 0};
        ++i;
    }
    EXPECT_EQ(engine->BuildColorCells(), 1);
    return engine;
}

std::vector<int> Sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// ---- the built-in palette -----------------------------------------------------------------------

struct BuiltinColourCase {
    int index;
    Rgb colour;
};

// 0-215: levels 00 33 66 99 CC FF, index 36 r + 6 g + b; 216-242: D9 E6 F3, 216 + 9 r + 3 g + b;
// 243-250: 77 88, 243 + 4 r + 2 g + b; 251-255: greys 08 11 19 22 2A.
constexpr BuiltinColourCase kBuiltinColours[] = {
    {0, {0x00, 0x00, 0x00}},     {1, {0x00, 0x00, 0x33}},     {6, {0x00, 0x33, 0x00}},
    {36, {0x33, 0x00, 0x00}},    {51, {0x33, 0x66, 0x99}},    {180, {0xFF, 0x00, 0x00}},
    {5, {0x00, 0x00, 0xFF}},     {30, {0x00, 0xFF, 0x00}},    {129, {0x99, 0x99, 0x99}},
    {215, {0xFF, 0xFF, 0xFF}},   {216, {0xD9, 0xD9, 0xD9}},   {221, {0xD9, 0xE6, 0xF3}},
    {236, {0xF3, 0xD9, 0xF3}},   {242, {0xF3, 0xF3, 0xF3}},   {243, {0x77, 0x77, 0x77}},
    {245, {0x77, 0x88, 0x77}},   {248, {0x88, 0x77, 0x88}},   {250, {0x88, 0x88, 0x88}},
    {251, {0x08, 0x08, 0x08}},   {252, {0x11, 0x11, 0x11}},   {253, {0x19, 0x19, 0x19}},
    {254, {0x22, 0x22, 0x22}},   {255, {0x2A, 0x2A, 0x2A}},
};

TEST_F(WendaxTest, BuiltinPaletteHoldsEachGroupAtItsIndex)
{
    for (const BuiltinColourCase& c : kBuiltinColours) {
        const wx::BuiltinColor& got = wx::kBuiltinPalette[size_t(c.index)];
        EXPECT_EQ(std::tuple(int(got.red), int(got.green), int(got.blue)),
                  std::tuple(c.colour.red, c.colour.green, c.colour.blue))
            << "index " << c.index;
    }
}

TEST_F(WendaxTest, BuiltinEngineCopiesThePaletteInIndexOrder)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->grayFlag, 0);
    ASSERT_EQ(engine->paletteCount, 256);
    for (const BuiltinColourCase& c : kBuiltinColours) {
        const RGBQUAD& q = engine->outputPalette[size_t(c.index)];
        EXPECT_EQ(std::tuple(int(q.rgbRed), int(q.rgbGreen), int(q.rgbBlue), int(q.rgbReserved)),
                  std::tuple(c.colour.red, c.colour.green, c.colour.blue, 0))
            << "index " << c.index;
    }
}

// No two built-in colours are equal, so every palette colour is found at its own index: a colour
// inside a cell has L = 0 and is nearer the centre than any colour with L > T >= 3 * 7^2.
TEST_F(WendaxTest, BuiltinEngineFindsEveryPaletteColourAtItsIndex)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    for (int i = 0; i < 256; ++i) {
        const wx::BuiltinColor& c = wx::kBuiltinPalette[size_t(i)];
        EXPECT_EQ(engine->FindNearestIndex(c.red, c.green, c.blue), i) << "index " << i;
    }
}

struct SearchCase {
    Rgb colour;
    int index;
};

// Nearest colours worked out by hand. (4, 4, 4) is 48 from both black and grey 08; cell (0, 0, 0)
// lists grey 08 (251) before black (0), so 251 wins the tie where an index-order search of the
// whole palette would give 0.
constexpr SearchCase kBuiltinSearches[] = {
    {{0, 0, 0}, 0},          {{255, 255, 255}, 215},   {{17, 17, 17}, 252},   {{3, 3, 3}, 0},
    {{4, 4, 4}, 251},        {{12, 12, 12}, 251},      {{13, 13, 13}, 252},   {{250, 0, 0}, 180},
    {{0x34, 0x65, 0x98}, 51}, {{140, 135, 130}, 250},  {{247, 247, 247}, 242}, {{252, 252, 252}, 215},
};

TEST_F(WendaxTest, BuiltinEngineSearchesGiveTheNearestCandidate)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    for (const SearchCase& c : kBuiltinSearches) {
        EXPECT_EQ(engine->FindNearestIndex(c.colour.red, c.colour.green, c.colour.blue), c.index)
            << "(" << c.colour.red << ", " << c.colour.green << ", " << c.colour.blue << ")";
    }
}

// ---- the cells of the built-in engine -----------------------------------------------------------

// Cell (0, 0, 0), centre (8, 8, 8): e0 = grey 08 (251) at distance 0, T = 3 * (0 + 8)^2 = 192.
// Sorted on: black 192 (L 0), grey 11 243 (L 3 * 1^2 = 3), grey 19 867 (L 3 * 9^2 = 243 > T: stop).
TEST_F(WendaxTest, BuiltinCellOfBlackListsGrey08BlackAndGrey11)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    EXPECT_EQ(Candidates(*engine, 0, 0, 0), (std::vector<int>{251, 0, 252}));
}

// Cell (8, 8, 8), centre (136, 136, 136): e0 = (88, 88, 88) (250) at distance 0, T = 192. A channel
// of 77 or 99 adds 17^2 = 289 to the distance and (17 - 8)^2 = 81 to L; any other level adds at
// least 26^2 to L. Sorted on: one channel 77 (246, 248, 249) at 289, L 81; two channels 77 (244,
// 245, 247) at 578, L 162; then (77, 77, 77) and (99, 99, 99) at 867 with L 243 > T: stop. Colours
// at equal distance come in the order the sorts left them.
TEST_F(WendaxTest, BuiltinMidCellListsTheMidCubeAroundItsCentre)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    const std::vector<int> list = Candidates(*engine, 8, 8, 8);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0], 250);
    EXPECT_EQ(Sorted({list[1], list[2], list[3]}), (std::vector<int>{246, 248, 249}));
    EXPECT_EQ(Sorted({list[4], list[5], list[6]}), (std::vector<int>{244, 245, 247}));
}

// Cell (15, 15, 15), centre 247, half-width 7: e0 = (F3, F3, F3) (242) at 3 * 4^2 = 48,
// T = 3 * (4 + 7)^2 = 363. Per channel, F3 adds 16 to the distance and 0 to L, FF 64 and 1, E6
// 289 and 100, D9 900 and 529. Sorted on: white (215) 192, L 3; one E6 (233, 239, 241) 321, L 100;
// two E6 (230, 232, 238) 594, L 200; (E6, E6, E6) (229) 867, L 300; then one D9 at 932 with
// L 529 > T: stop.
TEST_F(WendaxTest, BuiltinLastCellListsTheLightCubeAroundWhite)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    const std::vector<int> list = Candidates(*engine, 15, 15, 15);
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0], 242);
    EXPECT_EQ(list[1], 215);
    EXPECT_EQ(Sorted({list[2], list[3], list[4]}), (std::vector<int>{233, 239, 241}));
    EXPECT_EQ(Sorted({list[5], list[6], list[7]}), (std::vector<int>{230, 232, 238}));
    EXPECT_EQ(list[8], 229);
}

TEST_F(WendaxTest, BuiltinEngineHasCandidatesInEveryCellAndSpareSlotsZeroed)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    for (int r = 0; r < 16; ++r) {
        for (int g = 0; g < 16; ++g) {
            for (int b = 0; b < 16; ++b) {
                const wx::ColorCell& cell = engine->cells[r][g][b];
                ASSERT_GE(cell.candidateCount, 1u) << r << "," << g << "," << b;
                // Arrays grow by 32 entries and start zeroed.
                const uint32_t capacity = (cell.candidateCount + 31) / 32 * 32;
                for (uint32_t i = cell.candidateCount; i < capacity; ++i) {
                    const SearchPaletteEntry& e = cell.candidates[i];
                    ASSERT_EQ(e.red | e.green | e.blue | e.paletteIndex, 0) << r << "," << g << "," << b;
                }
            }
        }
    }
}

// The index build sorts a keyed copy of the palette; it must leave the colours exactly where
// SortByDistance, run on the palette for every cell centre in cell order, leaves them.
TEST_F(WendaxTest, IndexBuildLeavesThePaletteAsItsSortsDo)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    std::vector<SearchPaletteEntry> palette;
    for (int i = 0; i < 256; ++i) {
        const wx::BuiltinColor& c = wx::kBuiltinPalette[size_t(i)];
        palette.push_back(SearchPaletteEntry{c.red, c.green, c.blue, uint8_t(i)});
    }
    const auto centre = [](int i) { return i < 15 ? 16 * i + 8 : 247; };
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) wx::SortByDistance(palette.data(), 256, centre(r), centre(g), centre(b));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(engine->searchPalette[size_t(i)].paletteIndex, palette[size_t(i)].paletteIndex) << "position " << i;
}

// ---- SortByDistance ------------------------------------------------------------------------------

SearchPaletteEntry Entry(int red, int green, int blue, int tag)
{
    return SearchPaletteEntry{uint8_t(red), uint8_t(green), uint8_t(blue), uint8_t(tag)};
}

std::vector<int> Tags(const std::vector<SearchPaletteEntry>& entries)
{
    std::vector<int> tags;
    for (const SearchPaletteEntry& e : entries) tags.push_back(e.paletteIndex);
    return tags;
}

// p0..p5 at squared distances 9, 4, 1, 4, 9, 4 from (0, 0, 0). By hand:
//  count 6: swap 0 and 3 -> p3 p1 p2 p0 p4 p5, pivot p3 (4); only p2 (1) is below: last 1, swap 1
//    and 2 -> p3 p2 p1 p0 p4 p5; swap 0 and 1 -> p2 p3 | p1 p0 p4 p5; the part of 1 is done.
//  count 4 (p1 p0 p4 p5): swap 0 and 2 -> p4 p0 p1 p5, pivot p4 (9); p1 (4): last 1, swap 1 and 2
//    -> p4 p1 p0 p5; p5 (4): last 2, swap 2 and 3 -> p4 p1 p5 p0; swap 0 and 2 -> p5 p1 p4 p0.
//  the part of 2 (p5 p1): swap 0 and 1 -> p1 p5, pivot p1; p5 is not below; last 0: p1 p5.
//  what is left behind p4 is one element: done.
// Result p2 p3 p1 p5 p4 p0: sorted, with the three 4s and the two 9s in the order the steps give.
TEST_F(WendaxTest, SortByDistanceFollowsItsPartitionSteps)
{
    std::vector<SearchPaletteEntry> a = {Entry(3, 0, 0, 0), Entry(0, 2, 0, 1), Entry(1, 0, 0, 2),
                                         Entry(2, 0, 0, 3), Entry(0, 0, 3, 4), Entry(0, 0, 2, 5)};
    wx::SortByDistance(a.data(), int(a.size()), 0, 0, 0);
    EXPECT_EQ(Tags(a), (std::vector<int>{2, 3, 1, 5, 4, 0}));
}

// Two elements: swap them, then swap back only when the one now second is strictly nearer. So a
// tie reverses the pair and each further sort of the tie reverses it again.
TEST_F(WendaxTest, SortByDistanceReversesATiedPairEachTime)
{
    std::vector<SearchPaletteEntry> a = {Entry(0, 0, 64, 0), Entry(0, 0, 80, 1)};   // both 8 from blue 72
    wx::SortByDistance(a.data(), 2, 0, 0, 72);
    EXPECT_EQ(Tags(a), (std::vector<int>{1, 0}));
    wx::SortByDistance(a.data(), 2, 0, 0, 72);
    EXPECT_EQ(Tags(a), (std::vector<int>{0, 1}));
    wx::SortByDistance(a.data(), 2, 0, 0, 100);   // the second is strictly nearer: it comes first
    EXPECT_EQ(Tags(a), (std::vector<int>{1, 0}));
    wx::SortByDistance(a.data(), 2, 0, 0, 0);
    EXPECT_EQ(Tags(a), (std::vector<int>{0, 1}));
}

TEST_F(WendaxTest, SortByDistanceLeavesArraysBelowTwoAlone)
{
    std::vector<SearchPaletteEntry> a = {Entry(9, 9, 9, 7), Entry(0, 0, 0, 8)};
    wx::SortByDistance(a.data(), 1, 0, 0, 0);
    EXPECT_EQ(Tags(a), (std::vector<int>{7, 8}));
    wx::SortByDistance(a.data(), 0, 0, 0, 0);
    EXPECT_EQ(Tags(a), (std::vector<int>{7, 8}));
}

TEST_F(WendaxTest, CompareColorDistanceIsTheDifferenceOfSquaredDistances)
{
    const SearchPaletteEntry a = Entry(3, 0, 0, 0), b = Entry(0, 2, 0, 0);
    EXPECT_EQ(wx::CompareColorDistance(a, b, 0, 0, 0), 9 - 4);
    EXPECT_EQ(wx::CompareColorDistance(b, a, 0, 0, 0), 4 - 9);
    EXPECT_EQ(wx::CompareColorDistance(a, b, 1, 1, 1), (4 + 1 + 1) - (1 + 1 + 1));
    EXPECT_EQ(wx::CompareColorDistance(Entry(255, 255, 255, 0), Entry(0, 0, 0, 0), 0, 0, 0), 3 * 255 * 255);
}

// ---- small palettes ------------------------------------------------------------------------------

// One colour: every cell lists it alone and every search returns 0 and gives that colour back.
TEST_F(WendaxTest, SingleColourPaletteAnswersZeroEverywhere)
{
    auto engine = SmallEngine({{200, 10, 90}});
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) ASSERT_EQ(Candidates(*engine, r, g, b), (std::vector<int>{0}));
    constexpr Rgb kProbes[] = {{0, 0, 0}, {255, 255, 255}, {200, 10, 90}, {17, 240, 128}};
    for (const Rgb& p : kProbes) {
        EXPECT_EQ(engine->FindNearestIndex(p.red, p.green, p.blue), 0);
        int16_t r = int16_t(p.red), g = int16_t(p.green), b = int16_t(p.blue);
        EXPECT_EQ(engine->FindNearestColor(r, g, b), 0);
        EXPECT_EQ(std::tuple(r, g, b), std::tuple(int16_t(200), int16_t(10), int16_t(90)));
    }
}

// A = (0, 56, 0) and B = (0, 88, 0) are both 16 from green 72, the centre of green cell 4. The
// cells before (r, 4, 0) are (r, 3, 15), where A is strictly nearer, so they leave A, B. In row
// (r, 4, *) every sort meets the tie and reverses the pair: B, A in the even blue cells, A, B in
// the odd ones. Both are candidates there (L of either is at most 8^2 plus the red and blue terms
// of T). A colour with green 72 is as near to A as to B, so the first candidate wins.
TEST_F(WendaxTest, TiesGoToTheEarlierCandidateInTheOrderTheSortsLeft)
{
    auto engine = SmallEngine({{0, 56, 0}, {0, 88, 0}});
    for (int r = 0; r < 16; r += 5) {
        for (int b = 0; b < 16; ++b) {
            const std::vector<int> expected = b % 2 == 0 ? std::vector<int>{1, 0} : std::vector<int>{0, 1};
            EXPECT_EQ(Candidates(*engine, r, 4, b), expected) << "cell " << r << ", 4, " << b;
            EXPECT_EQ(engine->FindNearestIndex(16 * r + 3, 72, 16 * b + 9), expected[0]) << "cell " << r << ", 4, " << b;
        }
    }
    // Off the tie the nearer one wins whatever the order: green 71 is nearer A, 73 nearer B.
    EXPECT_EQ(engine->FindNearestIndex(0, 71, 0), 0);
    EXPECT_EQ(engine->FindNearestIndex(0, 73, 0), 1);
    EXPECT_EQ(engine->FindNearestIndex(0, 73, 16), 1);
}

// e0 = (8, 8, 8) sits on the centre of cell (0, 0, 0): T = 192. e1 = (8, 8, 30) is next at 22^2 =
// 484, with L = (22 - 8)^2 = 196 > T, so the scan stops there, before e2 = (21, 21, 21) at
// 3 * 13^2 = 507 with L = 3 * 5^2 = 75. The cell lists e0 alone, so (15, 15, 15), 3 * 7^2 = 147
// from e0 and 3 * 6^2 = 108 from e2, still maps to e0; in cell (1, 1, 1), which holds e2, it wins.
TEST_F(WendaxTest, TheScanStopsAtTheFirstColourBeyondTheThreshold)
{
    auto engine = SmallEngine({{8, 8, 8}, {8, 8, 30}, {21, 21, 21}});
    EXPECT_EQ(Candidates(*engine, 0, 0, 0), (std::vector<int>{0}));
    EXPECT_EQ(engine->FindNearestIndex(15, 15, 15), 0);
    EXPECT_EQ(engine->FindNearestIndex(16, 16, 16), 2);
    EXPECT_EQ(engine->FindNearestIndex(21, 21, 21), 2);
}

// The last cell of an axis, 240..255, has centre 247 and half-width 7. In cell (0, 0, 15), with
// e0 = (8, 8, 247) on the centre, T = 8^2 + 8^2 + 7^2 = 177, and (8, 8, 226), 21 below the centre,
// has L = (21 - 7)^2 = 196 > T: it is no candidate (a half-width of 8 would give L 169 < T 192).
// In cell (0, 0, 14), centre 232, (8, 8, 226) comes first at 6^2 and e0 follows: T = 128 + 14^2
// = 324 and e0 has L = (15 - 8)^2 = 49.
TEST_F(WendaxTest, LastCellHasHalfWidth7)
{
    auto engine = SmallEngine({{8, 8, 247}, {8, 8, 226}});
    EXPECT_EQ(Candidates(*engine, 0, 0, 15), (std::vector<int>{0}));
    EXPECT_EQ(Candidates(*engine, 0, 0, 14), (std::vector<int>{1, 0}));
}

// A = (240, 0, 0) and B = (254, 0, 0) are both 7 from red 247, so every cell with red coordinate 15
// meets them tied, and each sort reverses the pair. Cell (14, 15, 15) before them (red centre 232)
// leaves A, B; the 256 cells (15, g, b) then alternate: B, A after the 1st, A, B after the 2nd, ...
// So cell (15, g, b) lists B first when g * 16 + b is even, A when odd. (Were the centre 248, B
// would be strictly nearer and first everywhere.)
TEST_F(WendaxTest, LastCellHasCentre247)
{
    auto engine = SmallEngine({{240, 0, 0}, {254, 0, 0}});
    for (int g = 0; g < 16; g += 3) {
        for (int b = 0; b < 16; ++b) {
            const int first = (g * 16 + b) % 2 == 0 ? 1 : 0;
            ASSERT_EQ(Candidates(*engine, 15, g, b), (std::vector<int>{first, 1 - first})) << "cell 15, " << g << ", " << b;
            EXPECT_EQ(engine->FindNearestIndex(247, 16 * g, 16 * b + 5), first) << "cell 15, " << g << ", " << b;
        }
    }
}

// ---- candidate arrays -----------------------------------------------------------------------------

TEST_F(WendaxTest, CandidateArraysGrowBy32AndKeepTheirEntries)
{
    CQuantizer engine;
    for (int i = 0; i < 70; ++i) ASSERT_EQ(engine.AddCellCandidate(1, 2, 3, Entry(i, 255 - i, i / 2, i)), 1);
    const wx::ColorCell& cell = engine.cells[1][2][3];
    ASSERT_EQ(cell.candidateCount, 70u);
    for (int i = 0; i < 70; ++i) {
        const SearchPaletteEntry& e = cell.candidates[size_t(i)];
        ASSERT_EQ(std::tuple(int(e.red), int(e.green), int(e.blue), int(e.paletteIndex)), std::tuple(i, 255 - i, i / 2, i));
    }
    for (int i = 70; i < 96; ++i) EXPECT_EQ(cell.candidates[size_t(i)].paletteIndex, 0) << "slot " << i;   // zeroed
    engine.Release();
    EXPECT_EQ(cell.candidateCount, 0u);
    EXPECT_FALSE(cell.candidates);
}

// The 1st, 33rd and 65th additions allocate; when that fails the cell keeps what it had.
TEST_F(WendaxTest, CandidateArrayThatCannotGrowKeepsItsEntries)
{
#if WX_HAVE_SOFTGDI
    for (int full : {0, 32, 64}) {
        CQuantizer engine;
        for (int i = 0; i < full; ++i) ASSERT_EQ(engine.AddCellCandidate(15, 0, 7, Entry(i, i, i, i)), 1);
        softgdi::FailNthAlloc(1);
        wx::frame::ResetCode();
        EXPECT_EQ(engine.AddCellCandidate(15, 0, 7, Entry(1, 2, 3, 4)), 0);
        EXPECT_EQ(GetWXErrorCode(), -1);
        softgdi::FailNthAlloc(0);
        const wx::ColorCell& cell = engine.cells[15][0][7];
        ASSERT_EQ(cell.candidateCount, uint32_t(full));
        for (int i = 0; i < full; ++i) ASSERT_EQ(cell.candidates[size_t(i)].paletteIndex, i);
        EXPECT_EQ(engine.AddCellCandidate(15, 0, 7, Entry(1, 2, 3, 4)), 1);   // and can grow later
        EXPECT_EQ(cell.candidates[size_t(full)].paletteIndex, 4);
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// ---- searches --------------------------------------------------------------------------------------

TEST_F(WendaxTest, FindNearestColorWritesTheChosenColourBack)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    struct Case {
        Rgb in;
        int index;
        Rgb out;
    };
    constexpr Case kCases[] = {
        {{4, 4, 4}, 251, {8, 8, 8}},            // the tie of cell (0, 0, 0): grey 08 is listed first
        {{250, 0, 0}, 180, {255, 0, 0}},
        {{0x34, 0x65, 0x98}, 51, {0x33, 0x66, 0x99}},
        {{140, 135, 130}, 250, {0x88, 0x88, 0x88}},
    };
    for (const Case& c : kCases) {
        int16_t r = int16_t(c.in.red), g = int16_t(c.in.green), b = int16_t(c.in.blue);
        EXPECT_EQ(engine->FindNearestColor(r, g, b), c.index);
        EXPECT_EQ(std::tuple(int(r), int(g), int(b)), std::tuple(c.out.red, c.out.green, c.out.blue));
    }
}

// 14-bit v becomes ((v + 1) * 255) >> 14 and the chosen 8-bit c comes back as ((c + 1) * 16383) >> 8:
// 0 -> 0 -> black -> 63; 16383 -> 255 -> white -> 16383; 1100 -> 17 (280755 >> 14) -> grey 11 ->
// 18 * 16383 >> 8 = 1151; 64 -> 1 (16575 >> 14) -> black -> 63; 835 -> 13 (213180 >> 14, where
// 835 * 255 alone would give 12) -> grey 11, 48 away against grey 08's 75 -> 1151.
TEST_F(WendaxTest, FindNearestColorWideConvertsBothWays)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    struct Case {
        int in, index, out;
    };
    constexpr Case kCases[] = {{0, 0, 63}, {16383, 215, 16383}, {1100, 252, 1151}, {64, 0, 63}, {835, 252, 1151}};
    for (const Case& c : kCases) {
        int16_t r = int16_t(c.in), g = int16_t(c.in), b = int16_t(c.in);
        EXPECT_EQ(engine->FindNearestColorWide(r, g, b), c.index) << c.in;
        EXPECT_EQ(std::tuple(int(r), int(g), int(b)), std::tuple(c.out, c.out, c.out)) << c.in;
        EXPECT_EQ(engine->FindNearestIndexWide(c.in, c.in, c.in), c.index) << c.in;
    }
    // Channels convert on their own: (16383, 0, 0) is red, 180, and comes back as (16383, 63, 63).
    int16_t r = 16383, g = 0, b = 0;
    EXPECT_EQ(engine->FindNearestColorWide(r, g, b), 180);
    EXPECT_EQ(std::tuple(int(r), int(g), int(b)), std::tuple(16383, 63, 63));
    EXPECT_EQ(engine->FindNearestIndexWide(0, 16383, 0), 30);
}

// ---- the grey engine ----------------------------------------------------------------------------

TEST_F(WendaxTest, GreyEngineHas256GreysAndNoIndex)
{
    EngineHandle engine(CreateGrayscaleQEngine());
    ASSERT_TRUE(engine);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(engine->grayFlag, 1);
    ASSERT_EQ(engine->paletteCount, 256);
    EXPECT_FALSE(engine->searchPalette);
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& q = engine->outputPalette[size_t(i)];
        ASSERT_EQ(std::tuple(int(q.rgbBlue), int(q.rgbGreen), int(q.rgbRed), int(q.rgbReserved)), std::tuple(i, i, i, 0));
    }
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) ASSERT_EQ(engine->cells[r][g][b].candidateCount, 0u);
}

// Release empties any engine, and a second set-up starts from nothing.
TEST_F(WendaxTest, ReleaseEmptiesTheEngineAndSetUpsStartOver)
{
    CQuantizer engine;
    ASSERT_EQ(engine.InitBuiltinPalette(), 1);
    ASSERT_EQ(engine.InitGrayPalette(), 1);
    EXPECT_FALSE(engine.searchPalette);
    EXPECT_EQ(engine.cells[0][0][0].candidateCount, 0u);
    ASSERT_EQ(engine.InitBuiltinPalette(), 1);
    EXPECT_EQ(engine.grayFlag, 0);
    EXPECT_EQ(Candidates(engine, 0, 0, 0), (std::vector<int>{251, 0, 252}));
    engine.Release();
    EXPECT_EQ(std::tuple(engine.grayFlag, engine.paletteCount), std::tuple(0, 0));
    EXPECT_FALSE(engine.searchPalette);
    EXPECT_FALSE(engine.outputPalette);
    EXPECT_FALSE(engine.cells[15][15][15].candidates);
}

}  // namespace
