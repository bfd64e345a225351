// quantize_dither_test.cpp: ordered dither's phase, its continuation across pieces of one
// picture, and the colours it leaves undithered.
#include "quantize_fixture.h"

#include <vector>

namespace {

// A width x height 24-bit picture of one colour.
TestDib Uniform24(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    TestDib dib(24, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = dib.row(y) + 3 * x;
            p[0] = blue, p[1] = green, p[2] = red;
        }
    return dib;
}

// (20, 140, 85) plus the offset o of a pixel's phase, each channel to its nearest cube level:
// red reaches 51 for o >= 6, green stays 153 for o >= -12 (else 102), blue stays 102 for
// o >= -8 (else 51). So the offsets give
//   -19 -16 -14 -> 13 (0, 102, 51)    -11 -> 19 (0, 153, 51)
//   -8 -5 -2 0 2 5 -> 20 (0, 153, 102)    8 11 14 16 19 22 -> 56 (51, 153, 102)
// The phase of origin (-1, -6) is (3, 2): the top row reads offset row 2 from column 3 on
// (5 -11 11 -16), then rows 3, 0, 1 (-5 22 0 16; 8 -19 2 -14; -2 14 -8 19).
const std::vector<uint8_t> kPhase32{
    20, 19, 56, 13,
    20, 56, 20, 56,
    56, 13, 20, 13,
    20, 56, 20, 56,
};

struct OriginCase {
    POINT origin;
};

class QuantizePhaseTest : public QuantizeTest, public testing::WithParamInterface<OriginCase> {};

// Every origin whose coordinates are 3 and 2 mod 4 gives the same picture.
TEST_P(QuantizePhaseTest, OriginModFourIsThePhase)
{
    TestDib src = Uniform24(4, 4, 20, 140, 85);
    const POINT origin = GetParam().origin;
    ResultDib out(Quantize(builtin_, src.dib(), kOrdered, &origin));
    ASSERT_TRUE(out) << GetWXErrorCode();
    EXPECT_EQ(Indices(out, 4, 4), kPhase32) << "origin (" << origin.x << ", " << origin.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Origins, QuantizePhaseTest,
                         testing::Values(OriginCase{{-1, -6}}, OriginCase{{3, 2}}, OriginCase{{-5, -2}},
                                         OriginCase{{7, 10}}, OriginCase{{-2147483647 - 1 + 3, 2147483646}}));

// A null origin is (0, 0): the top row reads offset row 0 from column 0 (-19 2 -14 8).
TEST_F(QuantizeTest, NullOriginIsPhaseZero)
{
    TestDib src = Uniform24(4, 1, 20, 140, 85);
    const POINT zero{0, 0};
    ResultDib byNull(Quantize(builtin_, src.dib(), kOrdered, nullptr));
    ResultDib byZero(Quantize(builtin_, src.dib(), kOrdered, &zero));
    ASSERT_TRUE(byNull && byZero);
    EXPECT_EQ(Indices(byNull, 4, 1), (std::vector<uint8_t>{13, 20, 13, 56}));
    EXPECT_EQ(Indices(byZero, 4, 1), (std::vector<uint8_t>{13, 20, 13, 56}));
}

// The 4 x 4 picture at origin (-1, -6) quantized as two bands (rows 0-1 at (-1, -6), rows 2-3 at
// (-1, -4)) and as two columns (column 0 at (-1, -6), columns 1-3 at (0, -6)) continues one pattern.
TEST_F(QuantizeTest, PiecesWithMatchingOriginsContinueThePattern)
{
    TestDib top = Uniform24(4, 2, 20, 140, 85), bottom = Uniform24(4, 2, 20, 140, 85);
    const POINT topOrigin{-1, -6}, bottomOrigin{-1, -4};
    ResultDib topOut(Quantize(builtin_, top.dib(), kOrdered, &topOrigin));
    ResultDib bottomOut(Quantize(builtin_, bottom.dib(), kOrdered, &bottomOrigin));
    ASSERT_TRUE(topOut && bottomOut);
    std::vector<uint8_t> bands = Indices(topOut, 4, 2);
    const std::vector<uint8_t> lower = Indices(bottomOut, 4, 2);
    bands.insert(bands.end(), lower.begin(), lower.end());
    EXPECT_EQ(bands, kPhase32);

    TestDib left = Uniform24(1, 4, 20, 140, 85), right = Uniform24(3, 4, 20, 140, 85);
    const POINT leftOrigin{-1, -6}, rightOrigin{0, -6};
    ResultDib leftOut(Quantize(builtin_, left.dib(), kOrdered, &leftOrigin));
    ResultDib rightOut(Quantize(builtin_, right.dib(), kOrdered, &rightOrigin));
    ASSERT_TRUE(leftOut && rightOut);
    std::vector<uint8_t> columns;
    for (int y = 0; y < 4; ++y) {
        columns.push_back(leftOut.RowBytes(y, 1)[0]);
        const std::vector<uint8_t> rest = rightOut.RowBytes(y, 3);
        columns.insert(columns.end(), rest.begin(), rest.end());
    }
    EXPECT_EQ(columns, kPhase32);
}

// Pure white and pure black are searched unchanged at every phase: a white band is all 215 and
// a black one all 0, in 8-bit channels and in 14-bit words alike.
TEST_F(QuantizeTest, PureWhiteAndBlackStayUndithered)
{
    TestDib white = Uniform24(5, 4, 255, 255, 255), black = Uniform24(5, 4, 0, 0, 0);
    TestDib white48(48, 5, 4), black48(48, 5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c) {
                white48.row(y)[6 * x + 2 * c] = 0xFF, white48.row(y)[6 * x + 2 * c + 1] = 0x3F;   // 16383
            }
    for (int oy = 0; oy < 4; ++oy)
        for (int ox = 0; ox < 4; ++ox) {
            const POINT origin{ox, oy};
            for (TestDib* band : {&white, &white48}) {
                ResultDib out(Quantize(builtin_, band->dib(), kOrdered, &origin));
                ASSERT_TRUE(out);
                EXPECT_EQ(Indices(out, 5, 4), std::vector<uint8_t>(20, 215)) << "phase " << ox << ", " << oy;
            }
            for (TestDib* band : {&black, &black48}) {
                ResultDib out(Quantize(builtin_, band->dib(), kOrdered, &origin));
                ASSERT_TRUE(out);
                EXPECT_EQ(Indices(out, 5, 4), std::vector<uint8_t>(20, 0)) << "phase " << ox << ", " << oy;
            }
        }
}

// A colour one step from white is dithered: at offset -19 (254, 255, 255) becomes (235, 236, 236),
// nearest the light grey (230, 230, 230) at 216 + 9 + 3 + 1 = 229; the 14-bit (16383, 16383,
// 16382) becomes words 15167, 15167, 15166, read as (236, 236, 236), also 229. Beside it, offset
// 2 lifts (254, 255, 255) to white, 215.
TEST_F(QuantizeTest, NearWhiteIsDithered)
{
    TestDib near24(24, 2, 1);
    near24.SetRow(0, {255, 255, 254, 255, 255, 254});
    TestDib near48(48, 1, 1);
    near48.SetRowWords(0, {16382, 16383, 16383});
    ResultDib out24(Quantize(builtin_, near24.dib(), kOrdered, nullptr));
    ResultDib out48(Quantize(builtin_, near48.dib(), kOrdered, nullptr));
    ASSERT_TRUE(out24 && out48);
    EXPECT_EQ(Indices(out24, 2, 1), (std::vector<uint8_t>{229, 215}));
    EXPECT_EQ(Indices(out48, 1, 1), (std::vector<uint8_t>{229}));
}

}  // namespace
