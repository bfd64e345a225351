// composite_fast_test.cpp: the SSE2 bilinear and four-tap filters of the 32-bit compositors held
// byte for byte to the portable filters they stand in for, plain and reversed.
//
// Each runs over the sweep of fast_forms.h (source and destination widths 1..40, heights 1..5,
// three parts of each destination) and over a few larger reductions and enlargements, on noise
// (alpha included) and on white. The background is a fenced 24-bit DIB of the part's size
// holding the same noise for both: bytes outside its pixels, pad bytes included, must keep their
// sentinel.
#include "wendax_test.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fast_forms.h"
#include "frame/last_error.h"
#include "output/composite_kernels.h"
#include "output/composite_sse2.h"

namespace {

#if WX_COMPOSITE_SSE2
using fast_forms::FencedDib;
using fast_forms::Fill;
using fast_forms::Shape;
namespace composite = wx::composite;
using Compositor = BOOL (*)(BITMAPINFOHEADER*, const BITMAPINFOHEADER*, const RECT*, const RECT*, BOOL);

struct FastFilter {
    const char* name;
    Compositor fast, portable;
};
void PrintTo(const FastFilter& filter, std::ostream* os) { *os << filter.name; }

const FastFilter kFilters[] = {
    {"BilinearSse2", composite::CompositeRows<composite::BilinearFilterSse2>,
     composite::CompositeRows<composite::BilinearFilter<composite::Source32>>},
    {"FourTapSse2", composite::CompositeRows<composite::FourTapFilterSse2>,
     composite::CompositeRows<composite::FourTapFilter<composite::Source32>>},
};

// Reductions with steps of one and two columns and of three and four, enlargements that stay on
// one column for several pixels, a tall narrow source, one source pixel.
const Shape kShapes[] = {{40, 30, 38, 29}, {40, 30, 13, 10}, {7, 5, 41, 34}, {9, 6, 36, 24},
                         {33, 17, 33, 1},  {1, 1, 6, 5},     {3, 200, 5, 61}, {301, 7, 97, 3}};

class CompositeFastTest : public WendaxTest, public testing::WithParamInterface<FastFilter> {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        wx::frame::ResetCode();
    }

    // Both filters on every part of the shape's destination, plain and reversed; stops at the
    // first difference.
    static void Compare(const FastFilter& filter, const Shape& shape, Fill fill, uint32_t seed)
    {
        TestDib src(32, shape.srcW, shape.srcH);
        fast_forms::FillPixels(src, shape.srcH, fill, seed);
        const RECT dst = fast_forms::Destination(shape);
        for (const RECT& part : fast_forms::Parts(dst))
            for (BOOL reverse : {FALSE, TRUE}) {
                SCOPED_TRACE(testing::Message() << shape.srcW << " x " << shape.srcH << " onto " << shape.outW << " x "
                                                << shape.outH << (fill == Fill::White ? " (white)" : "") << ", part "
                                                << part.left - dst.left << ", " << part.top - dst.top << " .. "
                                                << part.right - dst.left << ", " << part.bottom - dst.top
                                                << (reverse ? ", reversed" : ""));
                const int w = part.right - part.left + 1, h = part.bottom - part.top + 1;
                FencedDib fast(24, w, h), portable(24, w, h);
                // The same background under both: seeded bytes in the pixels, sentinels elsewhere.
                uint32_t state = seed * 31u + uint32_t(reverse);
                for (int y = 0; y < h; ++y)
                    for (int k = 0; k < 3 * w; ++k) {
                        state = state * 1103515245u + 12345u;
                        fast.row(y)[k] = portable.row(y)[k] = uint8_t(state >> 23);
                    }
                const std::vector<uint8_t> before = fast.bytes();
                ASSERT_EQ(filter.fast(fast.header(), src.header(), &dst, &part, reverse), TRUE);
                ASSERT_EQ(filter.portable(portable.header(), src.header(), &dst, &part, reverse), TRUE);
                ASSERT_TRUE(fast_forms::SameOutput(fast, portable, before));
            }
    }
};

TEST_P(CompositeFastTest, GivesThePortableBlendAndWritesNothingElse)
{
    const FastFilter& filter = GetParam();
    uint32_t seed = 4099;
    for (const Shape& shape : fast_forms::WidthSweep(false)) {
        Compare(filter, shape, Fill::Noise, ++seed);
        if (HasFatalFailure()) return;
    }
    for (const Shape& shape : kShapes)
        for (Fill fill : {Fill::Noise, Fill::White}) {
            Compare(filter, shape, fill, ++seed);
            if (HasFatalFailure()) return;
        }
}

INSTANTIATE_TEST_SUITE_P(Filters, CompositeFastTest, testing::ValuesIn(kFilters),
                         [](const testing::TestParamInfo<FastFilter>& info) { return std::string(info.param.name); });
#endif

}  // namespace
