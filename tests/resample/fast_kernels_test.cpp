// fast_kernels_test.cpp: every SIMD resampling kernel held byte for byte to the portable kernel
// it stands in for: the SSE2 and AVX2 bilinear kernels of 24 and 32 bits, the SSE2 four-tap
// kernel of 24 and 32 bits and grey levels under both tables, and the SSE2 area-average rows of
// the same three forms.
//
// Each form runs over the sweep of fast_forms.h (source and output widths 1..40, heights 1..5,
// three parts of each destination) and over a few larger shapes that reach its wider blocks, on
// noise and on white. Outputs are fenced: bytes outside a part's pixels, pad bytes included,
// must keep their sentinel.
#include "wendax_test.h"

#include <ostream>
#include <string>
#include <vector>

#include "dib/dib_info.h"
#include "fast_forms.h"
#include "frame/last_error.h"
#include "resample/area_average.h"
#include "resample/bilinear_kernels.h"
#include "resample/four_tap_kernels.h"
#include "dib/pixel_formats.h"
#include "resample/weight_tables.h"

namespace {

using fast_forms::FencedDib;
using fast_forms::Fill;
using fast_forms::Shape;
using wx::DibInfo;
using Kernel = bool (*)(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out);

// The kernels with the four-tap table bound and no progress callback.
template <bool (*kRun)(const DibInfo&, const RECT&, const RECT&, const DibInfo&, ProgressCallback)>
bool Plain(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out)
{
    return kRun(src, dest, part, out, nullptr);
}

#if WX_FOUR_TAP_SSE2
template <class F, const int16_t (&kTable)[wx::kWeightPhases][wx::kWeightTaps]>
bool FourTapFast(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out)
{
    return wx::FourTapStretchBytesSse2<F>(src, kTable, dest, part, out, nullptr);
}
#endif
template <class F, const int16_t (&kTable)[wx::kWeightPhases][wx::kWeightTaps]>
bool FourTapPortable(const DibInfo& src, const RECT& dest, const RECT& part, const DibInfo& out)
{
    return wx::FourTapKernel<F>(src, kTable, dest, part, out, nullptr);
}

bool Always() { return true; }
#if WX_BILINEAR_AVX2
bool HaveAvx2() { return wx::CpuHasAvx2(); }
#endif

// Shapes past the sweep: long rows for the 8- and 16-pixel blocks, many output rows between two
// source rows (the enlarging groups), wide reductions, runs of source columns far apart, and
// enough source rows per output row to fill the area average's groups of eight.
const Shape kBilinearShapes[] = {{3, 3, 1, 9},      {5, 3, 17, 11},   {7, 9, 3, 2},     {13, 7, 101, 33},
                                 {101, 37, 29, 13}, {33, 33, 33, 33}, {250, 3, 61, 2},  {61, 2, 250, 7},
                                 {97, 41, 23, 40},  {23, 40, 97, 41}, {1000, 9, 333, 3}};
const Shape kFourTapShapes[] = {{37, 23, 11, 7}, {37, 23, 101, 59}, {37, 23, 101, 5}, {37, 23, 64, 64},
                                {201, 3, 17, 2}, {1001, 3, 7, 3},   {13, 11, 35, 38}, {2, 2, 3, 3}};
const Shape kAreaShapes[] = {{37, 29, 11, 7},  {101, 53, 50, 26}, {203, 17, 7, 16}, {1003, 9, 999, 8},
                             {64, 64, 2, 2},   {130, 5, 3, 2},    {700, 3, 5, 1},   {19, 23, 18, 22},
                             {333, 77, 111, 11}, {2047, 64, 64, 2}};

struct FastForm {
    const char* name;
    int inBits, outBits;
    Kernel fast, portable;
    bool (*available)();   // false: this processor lacks the instructions
    bool reduce;           // outputs smaller than the source only
    const Shape* extra;
    size_t extraCount;
};

void PrintTo(const FastForm& form, std::ostream* os) { *os << form.name; }

template <size_t N>
constexpr FastForm Form(const char* name, int inBits, int outBits, Kernel fast, Kernel portable, bool (*available)(),
                        bool reduce, const Shape (&extra)[N])
{
    return FastForm{name, inBits, outBits, fast, portable, available, reduce, extra, N};
}

using wx::CubicWeightTable;
using wx::SmoothWeightTable;
namespace px = wx::px;

const FastForm kForms[] = {
#if WX_BILINEAR_SSE2
    Form("BilinearSse2_24", 24, 24, Plain<wx::BilinearStretch24Sse2>, Plain<wx::BilinearStretchForm<px::Form24>>,
         Always, false, kBilinearShapes),
    Form("BilinearSse2_32", 32, 32, Plain<wx::BilinearStretch32Sse2>, Plain<wx::BilinearStretchForm<px::Form32>>,
         Always, false, kBilinearShapes),
#endif
#if WX_BILINEAR_AVX2
    Form("BilinearAvx2_24", 24, 24, Plain<wx::BilinearStretch24Avx2>, Plain<wx::BilinearStretchForm<px::Form24>>,
         HaveAvx2, false, kBilinearShapes),
    Form("BilinearAvx2_32", 32, 32, Plain<wx::BilinearStretch32Avx2>, Plain<wx::BilinearStretchForm<px::Form32>>,
         HaveAvx2, false, kBilinearShapes),
#endif
#if WX_FOUR_TAP_SSE2
    Form("FourTapSse2_24_Sharp", 24, 24, FourTapFast<px::Form24, CubicWeightTable>,
         FourTapPortable<px::Form24, CubicWeightTable>, Always, false, kFourTapShapes),
    Form("FourTapSse2_24_Smooth", 24, 24, FourTapFast<px::Form24, SmoothWeightTable>,
         FourTapPortable<px::Form24, SmoothWeightTable>, Always, false, kFourTapShapes),
    Form("FourTapSse2_32_Sharp", 32, 32, FourTapFast<px::Form32, CubicWeightTable>,
         FourTapPortable<px::Form32, CubicWeightTable>, Always, false, kFourTapShapes),
    Form("FourTapSse2_32_Smooth", 32, 32, FourTapFast<px::Form32, SmoothWeightTable>,
         FourTapPortable<px::Form32, SmoothWeightTable>, Always, false, kFourTapShapes),
    Form("FourTapSse2_Grey_Sharp", 8, 8, FourTapFast<px::FormGray8, CubicWeightTable>,
         FourTapPortable<px::FormGray8, CubicWeightTable>, Always, false, kFourTapShapes),
    Form("FourTapSse2_Grey_Smooth", 8, 8, FourTapFast<px::FormGray8, SmoothWeightTable>,
         FourTapPortable<px::FormGray8, SmoothWeightTable>, Always, false, kFourTapShapes),
#endif
    // The named area kernels take the SSE2 rows where the build has them (HaveAreaRowsSse2).
    Form("AreaSse2_24", 24, 24, Plain<wx::ReduceByAreaAverage24>, Plain<wx::ReduceByAreaAveragePortable>,
         wx::HaveAreaRowsSse2, true, kAreaShapes),
    Form("AreaSse2_32", 32, 32, Plain<wx::ReduceByAreaAverage32>, Plain<wx::ReduceByAreaAveragePortable>,
         wx::HaveAreaRowsSse2, true, kAreaShapes),
    Form("AreaSse2_Grey", 8, 8, Plain<wx::ReduceByAreaAverageGray>, Plain<wx::ReduceByAreaAveragePortable>,
         wx::HaveAreaRowsSse2, true, kAreaShapes),
};

DibInfo Info(const void* dib)
{
    DibInfo info;
    wx::GetDibInfo(dib, &info);
    return info;
}

class FastKernelTest : public WendaxTest, public testing::WithParamInterface<FastForm> {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        wx::frame::ResetCode();
    }

    // Both kernels on every part of the shape's destination; stops at the first difference.
    static void Compare(const FastForm& form, const Shape& shape, Fill fill, uint32_t seed)
    {
        TestDib src(form.inBits, shape.srcW, shape.srcH);
        fast_forms::FillPixels(src, shape.srcH, fill, seed);
        const DibInfo in = Info(src.dib());
        const RECT dest = fast_forms::Destination(shape);
        for (const RECT& part : fast_forms::Parts(dest)) {
            SCOPED_TRACE(testing::Message() << shape.srcW << " x " << shape.srcH << " onto " << shape.outW << " x "
                                            << shape.outH << (fill == Fill::White ? " (white)" : "") << ", part "
                                            << part.left - dest.left << ", " << part.top - dest.top << " .. "
                                            << part.right - dest.left << ", " << part.bottom - dest.top);
            const int w = part.right - part.left + 1, h = part.bottom - part.top + 1;
            FencedDib fast(form.outBits, w, h), portable(form.outBits, w, h);
            const std::vector<uint8_t> before = fast.bytes();
            ASSERT_TRUE(form.fast(in, dest, part, Info(fast.header())));
            ASSERT_TRUE(form.portable(in, dest, part, Info(portable.header())));
            ASSERT_TRUE(fast_forms::SameOutput(fast, portable, before));
        }
    }
};

TEST_P(FastKernelTest, GivesThePortableBytesAndWritesNothingElse)
{
    const FastForm& form = GetParam();
    if (!form.available()) GTEST_SKIP() << "this processor lacks the instructions of " << form.name;
    uint32_t seed = uint32_t(form.inBits) * 7919u;
    for (const Shape& shape : fast_forms::WidthSweep(form.reduce)) {
        Compare(form, shape, Fill::Noise, ++seed);
        if (HasFatalFailure()) return;
    }
    for (size_t i = 0; i < form.extraCount; ++i)
        for (Fill fill : {Fill::Noise, Fill::White}) {
            Compare(form, form.extra[i], fill, ++seed);
            if (HasFatalFailure()) return;
        }
}

INSTANTIATE_TEST_SUITE_P(Forms, FastKernelTest, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FastForm>& info) { return std::string(info.param.name); });

}  // namespace
