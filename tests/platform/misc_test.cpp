// misc_test.cpp: MulDiv and the rectangle functions.
#include <climits>
#include <ostream>
#include <tuple>

#include "platform/win32api.h"
#include "wendax_test.h"

namespace {

// One row of a table. An expected value of -1 can mean a true quotient of -1 or a failure, because
// MulDiv reports both the same way.
struct MulDivCase {
    int a, b, c;
    int expected;
};

// GoogleTest prints a failing row through this operator. It must stay in the namespace of
// MulDivCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const MulDivCase& c)
{
    return out << "MulDiv(" << c.a << ", " << c.b << ", " << c.c << ") = " << c.expected;
}

class MulDivTest : public WendaxTest, public testing::WithParamInterface<MulDivCase> {};

TEST_P(MulDivTest, RoundsToNearestWithHalvesAwayFromZero)
{
    const MulDivCase c = GetParam();
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
}

// Exact halves tell the rounding rules apart. Rounding to even would turn 2.5 into 2, and adding
// 0.5 and taking the floor would turn -0.5 into 0. The sign cases cover a negative value in each
// position.
INSTANTIATE_TEST_SUITE_P(Halves, MulDivTest, testing::Values(
    MulDivCase{1, 1, 2, 1},      // 0.5 -> 1
    MulDivCase{-1, 1, 2, -1},    // -0.5 -> -1
    MulDivCase{3, 1, 2, 2},      // 1.5 -> 2
    MulDivCase{5, -1, 2, -3},    // -2.5 -> -3
    MulDivCase{5, 5, 10, 3},     // 2.5 -> 3
    MulDivCase{-3, 5, 10, -2},   // -1.5 -> -2
    MulDivCase{2, 3, -4, -2},    // a negative divisor: -1.5 -> -2
    MulDivCase{-2, -3, 4, 2},    // two negative factors: 1.5 -> 2
    MulDivCase{-2, -3, -4, -2}));  // all three negative: -1.5 -> -2

// Truncation would fail here: 114681 / 255 would give 449. Adding half the divisor first gives
// (114681 + 127) / 255 = 450.
INSTANTIATE_TEST_SUITE_P(Nearest, MulDivTest, testing::Values(
    MulDivCase{1, 1, 3, 0},            // 0.333 -> 0
    MulDivCase{2, 1, 3, 1},            // 0.667 -> 1
    MulDivCase{-2, 1, 3, -1},          // -0.667 -> -1
    MulDivCase{10, 10, 3, 33},         // 33.333 -> 33
    MulDivCase{-10, 10, 3, -33},       // -33.333 -> -33
    MulDivCase{0, -5, 3, 0},
    MulDivCase{-1, 1, 1, -1},          // a true -1, not an error
    MulDivCase{1, 16383, 255, 64},     // 64.247: 8-bit 1 in the 14-bit form
    MulDivCase{7, 16383, 255, 450},    // 114681 / 255 = 449.729
    MulDivCase{128, 16383, 255, 8224}, // 2097024 / 255 = 8223.624
    MulDivCase{255, 16383, 255, 16383},
    MulDivCase{725, 725, 1000, 526})); // 525625 / 1000 = 525.625

// The results fit in an int even where the product does not, so the division has to work on the
// full 64-bit product.
INSTANTIATE_TEST_SUITE_P(WideProduct, MulDivTest, testing::Values(
    MulDivCase{65536, 65536, 65536, 65536},           // the product 2^32 needs 64 bits
    MulDivCase{INT_MAX, 2, 2, INT_MAX},               // (2^32 - 2) / 2
    MulDivCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    MulDivCase{INT_MAX, 1, 1, INT_MAX},
    MulDivCase{-INT_MAX, 1, 1, -INT_MAX},
    MulDivCase{65535, 32768, 1, 2147450880}));        // 2^31 - 2^15 still fits

// Every row expects the failure value. The accepted results run from -INT_MAX to INT_MAX, so -2^31
// is refused although an int could hold it.
INSTANTIATE_TEST_SUITE_P(Failures, MulDivTest, testing::Values(
    MulDivCase{1, 1, 0, -1},                 // division by zero
    MulDivCase{0, 0, 0, -1},
    MulDivCase{65536, 32768, 1, -1},         // 2^31 overflows
    MulDivCase{-65536, 32768, 1, -1},        // -2^31 is refused as well
    MulDivCase{INT_MIN, -1, 1, -1},          // 2^31
    MulDivCase{INT_MAX, INT_MAX, 1, -1},
    MulDivCase{INT_MAX, 3, 2, -1}));         // 3221225470.5

class RectTest : public WendaxTest {};

// RECT has no comparison operator of its own, so the sides go into a tuple that a single EXPECT_EQ
// can compare, in the order left, top, right, bottom.
std::tuple<LONG, LONG, LONG, LONG> Sides(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

TEST_F(RectTest, SetRectStoresTheSidesAsGivenEvenUnordered)
{
    // Starts with a value that neither call writes, so a side left untouched would show.
    RECT r{9, 9, 9, 9};
    EXPECT_NE(SetRect(&r, 5, -2, 1, 7), 0);
    EXPECT_EQ(Sides(r), std::make_tuple(LONG(5), LONG(-2), LONG(1), LONG(7)));
    EXPECT_NE(SetRectEmpty(&r), 0);
    EXPECT_EQ(Sides(r), std::make_tuple(LONG(0), LONG(0), LONG(0), LONG(0)));
}

TEST_F(RectTest, CopyRectCopiesAllFourSides)
{
    const RECT src{-3, 4, 100, 200};
    RECT dst{};
    EXPECT_NE(CopyRect(&dst, &src), 0);
    EXPECT_EQ(Sides(dst), Sides(src));
}

TEST_F(RectTest, OffsetRectMovesBothEdgesOfEachAxis)
{
    RECT r{1, 2, 10, 20};
    EXPECT_NE(OffsetRect(&r, -5, 7), 0);
    // Left and right move by -5, top and bottom by 7: 1 - 5 = -4, 2 + 7 = 9, 10 - 5 = 5, 20 + 7 =
    // 27. Width 9 and height 18 stay the same.
    EXPECT_EQ(Sides(r), std::make_tuple(LONG(-4), LONG(9), LONG(5), LONG(27)));
}

TEST_F(RectTest, OffsetRectWrapsAtTheEndsOf32Bits)
{
    // Left steps past INT_MAX to INT_MIN and top past INT_MIN to INT_MAX, while right just reaches
    // INT_MAX without wrapping. Signed overflow is undefined in C++, so the wrap needs unsigned
    // arithmetic.
    RECT r{INT_MAX, INT_MIN, INT_MAX - 1, 0};
    EXPECT_NE(OffsetRect(&r, 1, -1), 0);
    EXPECT_EQ(Sides(r), std::make_tuple(LONG(INT_MIN), LONG(INT_MAX), LONG(INT_MAX), LONG(-1)));
}

TEST_F(RectTest, EqualRectComparesEverySide)
{
    const RECT base{1, 2, 3, 4};
    RECT same = base;
    EXPECT_NE(EqualRect(&base, &same), 0);
    LONG RECT::*const sides[] = {&RECT::left, &RECT::top, &RECT::right, &RECT::bottom};
    // Changes one side at a time through a member pointer, so a comparison that skipped any side
    // would fail on that pass.
    for (LONG RECT::*side : sides) {
        RECT other = base;
        other.*side += 1;
        EXPECT_EQ(EqualRect(&base, &other), 0);
    }
    // Two empty rectangles at different places are still different rectangles.
    const RECT emptyA{0, 0, 0, 0}, emptyB{5, 5, 5, 5};
    EXPECT_EQ(EqualRect(&emptyA, &emptyB), 0);
}

TEST_F(RectTest, NullRectanglesAreRefused)
{
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(SetRect(nullptr, 1, 2, 3, 4), 0);
    EXPECT_EQ(SetRectEmpty(nullptr), 0);
    EXPECT_EQ(CopyRect(nullptr, &r), 0);
    EXPECT_EQ(CopyRect(&r, nullptr), 0);
    EXPECT_EQ(OffsetRect(nullptr, 1, 1), 0);
    EXPECT_EQ(EqualRect(nullptr, &r), 0);
    EXPECT_EQ(EqualRect(&r, nullptr), 0);
    // r was the target of the copy from null, so unchanged sides show that a refused call writes
    // nothing.
    EXPECT_EQ(Sides(r), std::make_tuple(LONG(1), LONG(2), LONG(3), LONG(4)));
}

}  // namespace
