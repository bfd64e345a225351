// quantize_fast_test.cpp: the fast forms of the colour search held to the portable cell search:
// the box index, and the SSE2 cell search where the build has it, at every third level of blue
// (from 0, 1 or 2 as red and green go) for every red and green, so every position in a box and
// a cell, for the palettes of quantize_engine_helpers.h. An engine whose box index is gone
// searches its cells alone and must give the same answers.
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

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
        ASSERT_TRUE(engine_->boxIndex);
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
    engine_->boxIndex.reset();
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

INSTANTIATE_TEST_SUITE_P(Palettes, FastSearchTest, testing::ValuesIn(qengine_test::SearchPalettes()),
                         [](const testing::TestParamInfo<TestPalette>& info) { return info.param.name; });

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

}  // namespace
