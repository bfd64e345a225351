// composite_sse2_test.cpp: the SSE2 bilinear and four-tap compositors of 32-bit sources against the
// portable filters they stand in for, byte for byte, on noise at reductions, enlargements and odd
// sizes.
#include "wendax_test.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "output/composite.h"
#include "output/composite_kernels.h"
#include "output/composite_sse2.h"

namespace {

#if WX_COMPOSITE_SSE2
using CompositeSse2Test = WendaxTest;
using Compositor = BOOL (*)(BITMAPINFOHEADER*, const BITMAPINFOHEADER*, const RECT*, const RECT*, BOOL);

struct Pair {
    const char* name;
    Compositor portable;
    Compositor fast;
};
const Pair kPairs[] = {
    {"bilinear", wx::composite::CompositeRows<wx::composite::BilinearFilter<wx::composite::Source32>>,
     wx::CompositeBilinear32},
    {"four-tap", wx::composite::CompositeRows<wx::composite::FourTapFilter<wx::composite::Source32>>,
     wx::CompositeBicubic32},
};

// Seeded noise in every byte, alpha included, so that every tap and weight is exercised.
void Noise(TestDib& dib, uint32_t seed)
{
    uint8_t* bytes = dib.bits();
    const size_t count = dib.size() - dib.bitsOffset();
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = uint8_t(seed >> 24);
    }
}

TEST_F(CompositeSse2Test, MatchesThePortableFilter)
{
    struct Case {
        int width, height;   // source
        RECT dst, part;
    };
    const Case cases[] = {
        {40, 30, {0, 0, 37, 28}, {0, 0, 37, 28}},        // slight reduction: steps of one and two
        {40, 30, {0, 0, 12, 9}, {0, 0, 12, 9}},          // reduction by three: moves of 3 and 4
        {7, 5, {0, 0, 40, 33}, {0, 0, 40, 33}},          // enlargement: runs on one column
        {9, 6, {-5, -3, 30, 20}, {2, 1, 17, 11}},        // a part inside dst
        {33, 17, {0, 0, 32, 0}, {0, 0, 32, 0}},          // one row high: plain steps
        {1, 1, {0, 0, 5, 4}, {0, 0, 5, 4}},              // one source pixel: every tap clamped
        {3, 200, {0, 0, 4, 60}, {0, 0, 4, 60}},
    };
    for (const Pair& pair : kPairs) {
        for (const Case& c : cases) {
            for (BOOL reverse : {FALSE, TRUE}) {
                SCOPED_TRACE(testing::Message() << pair.name << ", " << c.width << " x " << c.height << " onto "
                                                << c.dst.right - c.dst.left + 1 << " x " << c.dst.bottom - c.dst.top + 1
                                                << (reverse ? ", reversed" : ""));
                TestDib source(32, c.width, c.height);
                Noise(source, uint32_t(c.width * 131 + c.height));
                const int w = c.part.right - c.part.left + 1, h = c.part.bottom - c.part.top + 1;
                TestDib portable(24, w, h), fast(24, w, h);
                Noise(portable, 99);
                std::memcpy(fast.bits(), portable.bits(), portable.size() - portable.bitsOffset());
                ASSERT_EQ(pair.portable(portable.header(), source.header(), &c.dst, &c.part, reverse), TRUE);
                ASSERT_EQ(pair.fast(fast.header(), source.header(), &c.dst, &c.part, reverse), TRUE);
                const size_t bytes = portable.size() - portable.bitsOffset();
                EXPECT_EQ(std::vector<uint8_t>(fast.bits(), fast.bits() + bytes),
                          std::vector<uint8_t>(portable.bits(), portable.bits() + bytes));
            }
        }
    }
}
#endif

}  // namespace
