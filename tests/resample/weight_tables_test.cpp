// weight_tables_test.cpp: the two four-tap weight tables, read as the kernels read them.
#include "wendax_test.h"

#include <array>
#include <cstdint>

#include "resample/weight_tables.h"

namespace {

using Taps = std::array<int, 4>;
using Table = const int16_t (*)[4];

// Reads the 128 phases of both weight tables as rows of four int16 taps and checks the rules that
// hold for whole tables, then single rows against fixed numbers. Phase copies a row into an array
// of int, which the test macros can compare as one value. Tests for both tables loop over kTables
// and print the table's name with the phase; the others name their table directly.
Taps Phase(Table table, int p) { return {table[p][0], table[p][1], table[p][2], table[p][3]}; }

struct NamedTable {
    const char* name;
    Table table;
};
const NamedTable kTables[] = {{"CubicWeightTable", wx::CubicWeightTable}, {"SmoothWeightTable", wx::SmoothWeightTable}};

class FourTapWeightTables : public WendaxTest {};

TEST_F(FourTapWeightTables, EveryPhaseSumsTo1024)
{
    for (const NamedTable& t : kTables)
        for (int p = 0; p < 128; ++p) {
            const Taps taps = Phase(t.table, p);
            // 1024 stands for a weight of 1, so with this sum a flat area keeps its value.
            EXPECT_EQ(taps[0] + taps[1] + taps[2] + taps[3], 1024) << t.name << " phase " << p;
        }
}

TEST_F(FourTapWeightTables, PhasesAbove64MirrorThePhasesBelow)
{
    // Phase 128 - p is phase p reversed, for p = 1 .. 63 (phase 64 has no partner).
    for (const NamedTable& t : kTables)
        for (int p = 1; p <= 63; ++p) {
            const Taps low = Phase(t.table, p);
            // Phase 1 of the cubic table is -5, 1023, 8, -2, so phase 127 has to be -2, 8, 1023,
            // -5.
            EXPECT_EQ(Phase(t.table, 128 - p), (Taps{low[3], low[2], low[1], low[0]})) << t.name << " phase " << p;
        }
}

TEST_F(FourTapWeightTables, PhasesZeroAnd64AreAsPrinted)
{
    // Phase 0 would pair with 128, which does not exist, and 64 pairs with itself, so the mirror
    // test covers neither and their rows are fixed here.
    EXPECT_EQ(Phase(wx::CubicWeightTable, 0), (Taps{0, 1024, 0, 0}));
    EXPECT_EQ(Phase(wx::CubicWeightTable, 64), (Taps{-124, 636, 636, -124}));
    EXPECT_EQ(Phase(wx::SmoothWeightTable, 0), (Taps{210, 604, 210, 0}));
    // Not symmetric: 465 comes before 463.
    EXPECT_EQ(Phase(wx::SmoothWeightTable, 64), (Taps{48, 465, 463, 48}));
}

TEST_F(FourTapWeightTables, SharpOuterTapsAreNegativeInEveryPhaseButZero)
{
    // Starts at 1 because phase 0 is 0, 1024, 0, 0, with outer taps of zero.
    for (int p = 1; p < 128; ++p) {
        const Taps taps = Phase(wx::CubicWeightTable, p);
        EXPECT_LT(taps[0], 0) << "phase " << p;
        EXPECT_LT(taps[3], 0) << "phase " << p;
    }
}

TEST_F(FourTapWeightTables, SmoothingTableHasNoNegativeTap)
{
    for (int p = 0; p < 128; ++p)
        for (int k = 0; k < 4; ++k) EXPECT_GE(wx::SmoothWeightTable[p][k], 0) << "phase " << p << " tap " << k;
}

TEST_F(FourTapWeightTables, SharpTapsStayInsideTheRangeThe8BitSumsRelyOn)
{
    // The negative taps of a phase add up to at least -248, the positive ones to at most 1272:
    // 1272 * 255 * 1272 and 248 * 255 * 1272 both fit signed 32 bits.
    for (int p = 0; p < 128; ++p) {
        int negative = 0, positive = 0;
        // The conditional picks the sum that the tap joins. Phase 64, with -124, 636, 636, -124,
        // reaches both limits, -248 and 1272. The larger product, 1272 * 255 * 1272, is 412585920,
        // well below 2147483647.
        for (int k = 0; k < 4; ++k) (wx::CubicWeightTable[p][k] < 0 ? negative : positive) += wx::CubicWeightTable[p][k];
        EXPECT_GE(negative, -248) << "phase " << p;
        EXPECT_LE(positive, 1272) << "phase " << p;
    }
}

TEST_F(FourTapWeightTables, SpotChecksOfPrintedAndMirroredRows)
{
    // Rows from both sides of phase 64, so that a table wrong in the same way in both halves,
    // which the mirror test would accept, is still caught.
    const struct {
        Table table;
        int phase;
        Taps taps;
    } rows[] = {
        {wx::CubicWeightTable, 1, {-5, 1023, 8, -2}},
        {wx::CubicWeightTable, 17, {-67, 982, 150, -41}},
        {wx::CubicWeightTable, 33, {-107, 896, 312, -77}},
        {wx::CubicWeightTable, 50, {-126, 768, 491, -109}},
        {wx::CubicWeightTable, 63, {-124, 645, 626, -123}},
        {wx::CubicWeightTable, 65, {-123, 626, 645, -124}},    // phase 63 reversed
        {wx::CubicWeightTable, 127, {-2, 8, 1023, -5}},        // phase 1 reversed
        {wx::SmoothWeightTable, 1, {206, 605, 213, 0}},
        {wx::SmoothWeightTable, 10, {176, 601, 246, 1}},
        {wx::SmoothWeightTable, 37, {101, 554, 354, 15}},
        {wx::SmoothWeightTable, 63, {50, 469, 459, 46}},
        {wx::SmoothWeightTable, 118, {1, 246, 601, 176}},      // phase 10 reversed
        {wx::SmoothWeightTable, 127, {0, 213, 605, 206}},      // phase 1 reversed
    };
    for (const auto& row : rows) EXPECT_EQ(Phase(row.table, row.phase), row.taps) << "phase " << row.phase;
}

}  // namespace
