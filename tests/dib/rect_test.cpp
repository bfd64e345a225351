// rect_test.cpp: the inclusive rectangle rules that every module clips with.
#include "wendax_test.h"

#include <climits>
#include <ostream>

#include "dib/rect.h"

namespace {

class RectTest : public WendaxTest {};

std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// RECT has no equality operator, so the edges are compared one by one. A macro makes a failure
// report the line of the calling test. It evaluates its first argument several times, so pass a
// plain variable and not a call.
#define EXPECT_RECT(have, l, t, r, b)                                                              \
    EXPECT_TRUE((have).left == (l) && (have).top == (t) && (have).right == (r) && (have).bottom == (b)) \
        << "have " << Text(have) << ", expected " << Text(RECT{(l), (t), (r), (b)})

// Right and bottom belong to the rectangle, so a side is right - left + 1, for example 94 - (-5) +
// 1 = 100. The all-zero rectangle is therefore one pixel, not an empty one.
TEST_F(RectTest, WidthAndHeightCountBothEdges)
{
    const RECT pixel{0, 0, 0, 0};
    EXPECT_EQ(wx::RectWidth(pixel), 1);
    EXPECT_EQ(wx::RectHeight(pixel), 1);
    const RECT r{2, 1, 4, 3};
    EXPECT_EQ(wx::RectWidth(r), 3);
    EXPECT_EQ(wx::RectHeight(r), 3);
    const RECT wide{-5, 10, 94, 59};
    EXPECT_EQ(wx::RectWidth(wide), 100);
    EXPECT_EQ(wx::RectHeight(wide), 50);
}

TEST_F(RectTest, IntersectionTakesTheInnerEdgesWithoutReordering)
{
    const struct {
        RECT a, b, expected;
        bool empty;
    } cases[] = {
        {{0, 0, 9, 9}, {5, 5, 20, 20}, {5, 5, 9, 9}, false},
        {{0, 0, 4, 4}, {6, 6, 9, 9}, {6, 6, 4, 4}, true},     // disjoint: comes out inverted
        {{0, 0, 5, 5}, {5, 5, 9, 9}, {5, 5, 5, 5}, false},    // sharing one pixel, edges inclusive
        {{2, 3, 7, 8}, {0, 0, 100, 100}, {2, 3, 7, 8}, false},
        {{0, 0, 9, 9}, {10, 0, 19, 9}, {10, 0, 9, 9}, true},  // side by side, no column shared
        {{-10, -10, -1, -1}, {-5, -20, 5, -3}, {-5, -10, -1, -3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.a) + " and " + Text(c.b));
        RECT out{-1, -1, -1, -1};
        EXPECT_EQ(wx::IntersectRectIncl(&out, &c.a, &c.b), &out);
        EXPECT_RECT(out, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
        EXPECT_EQ(wx::IsRectEmptyIncl(&out), c.empty);
        // Swapping the inputs must change nothing, the inverted results included.
        RECT swapped{};
        wx::IntersectRectIncl(&swapped, &c.b, &c.a);
        EXPECT_RECT(swapped, out.left, out.top, out.right, out.bottom);
    }
}

TEST_F(RectTest, IntersectionWithANullInputIsTheTopLeftPixel)
{
    const RECT a{3, 4, 9, 9};
    RECT out{-1, -1, -1, -1};
    EXPECT_EQ(wx::IntersectRectIncl(&out, &a, nullptr), &out);
    EXPECT_RECT(out, 0, 0, 0, 0);
    out = RECT{-1, -1, -1, -1};
    EXPECT_EQ(wx::IntersectRectIncl(&out, nullptr, &a), &out);
    EXPECT_RECT(out, 0, 0, 0, 0);
    // A null input thus gives a result that still covers one pixel. A caller cannot detect the
    // null by testing for emptiness.
    EXPECT_FALSE(wx::IsRectEmptyIncl(&out));
    EXPECT_EQ(wx::IntersectRectIncl(nullptr, &a, &a), nullptr);
}

TEST_F(RectTest, EmptyMeansInverted)
{
    // One inverted axis is enough to make a rectangle empty. The extreme rows need the edges
    // compared directly: INT_MAX - INT_MIN + 1 is 2^32 and would not fit a 32-bit width.
    const struct {
        RECT r;
        bool empty;
    } cases[] = {
        {{0, 0, 0, 0}, false},       // the single top-left pixel
        {{1, 0, 0, 0}, true},
        {{0, 1, 0, 0}, true},
        {{5, 5, 4, 9}, true},
        {{5, 5, 9, 4}, true},
        {{-3, -3, -1, -1}, false},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false},
        {{INT_MAX, 0, INT_MIN, 0}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(wx::IsRectEmptyIncl(&c.r), c.empty) << Text(c.r);
    EXPECT_FALSE(wx::IsRectEmptyIncl(nullptr));
}

TEST_F(RectTest, ClipCutsARectangleToTheImage)
{
    // The last column is 99 and the last row 49, so clipping intersects with {0, 0, 99, 49}. An
    // input starting at column 100 gives left 100 and right 99.
    TestDib dib(24, 100, 50);
    const struct {
        RECT in, out;
        bool inside;
    } cases[] = {
        {{-5, -5, 1000, 1000}, {0, 0, 99, 49}, true},
        {{100, 0, 120, 10}, {100, 0, 99, 10}, false},   // starts right of the last column
        {{0, 0, 0, 0}, {0, 0, 0, 0}, true},
        {{10, 20, 30, 40}, {10, 20, 30, 40}, true},
        {{99, 49, 99, 49}, {99, 49, 99, 49}, true},      // the bottom-right pixel
        {{0, 50, 10, 60}, {0, 50, 10, 49}, false},       // below the last row
        {{-10, -10, -1, -1}, {0, 0, -1, -1}, false},     // above and left of the image
        {{30, 5, 20, 9}, {30, 5, 20, 9}, false},         // inverted stays inverted
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 99, 49}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.in));
        RECT out{7, 7, 7, 7};
        EXPECT_EQ(wx::ClipRectToDib(dib.dib(), &c.in, &out), c.inside);
        // The output is written when nothing is left too, and then holds the inverted
        // intersection.
        EXPECT_RECT(out, c.out.left, c.out.top, c.out.right, c.out.bottom);
    }
    RECT whole{7, 7, 7, 7};
    // A null rectangle stands for the whole image, unlike in IntersectRectIncl, where null gives
    // the top-left pixel.
    EXPECT_TRUE(wx::ClipRectToDib(dib.dib(), nullptr, &whole));
    EXPECT_RECT(whole, 0, 0, 99, 49);
}

TEST_F(RectTest, ClipFindsNothingInATopDownOrEmptyImage)
{
    // A height of -50 or 0 puts the last row at -51 or -1, above row 0, which is already inverted.
    // For -2^31 a 32-bit subtraction would wrap to 2^31 - 1 and make the image look huge.
    const struct {
        const char* name;
        int32_t width, height;
    } cases[] = {
        {"top-down", 100, -50},
        {"width 0", 0, 50},
        {"height 0", 100, 0},
        {"width -2^31", INT_MIN, 50},   // W - 1 does not fit 32 bits
        {"height -2^31", 100, INT_MIN},
    };
    const RECT any{0, 0, 10, 10};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDib dib(24, 1, 1);
        dib.header()->biWidth = c.width;
        dib.header()->biHeight = c.height;
        // The zeroed rectangle counts as one pixel, so the emptiness check after the first call
        // passes only if the function has written its output.
        RECT out{};
        EXPECT_FALSE(wx::ClipRectToDib(dib.dib(), nullptr, &out)) << Text(out);
        EXPECT_TRUE(wx::IsRectEmptyIncl(&out)) << Text(out);
        EXPECT_FALSE(wx::ClipRectToDib(dib.dib(), &any, &out)) << Text(out);
        EXPECT_TRUE(wx::IsRectEmptyIncl(&out)) << Text(out);
    }
}

TEST_F(RectTest, ClipFindsNothingInAHeaderItCannotRead)
{
    TestDib shortHeader(24, 100, 50);
    // 36 is below the 40-byte minimum, so the valid 100 x 50 in the header must not be used. The
    // output becomes empty as well, which protects a caller that looks at the rectangle and not at
    // the return value.
    shortHeader.header()->biSize = 36;
    RECT out{};
    EXPECT_FALSE(wx::ClipRectToDib(shortHeader.dib(), nullptr, &out));
    EXPECT_TRUE(wx::IsRectEmptyIncl(&out));
    EXPECT_FALSE(wx::ClipRectToDib(nullptr, nullptr, &out));
    EXPECT_TRUE(wx::IsRectEmptyIncl(&out));
}

}  // namespace
