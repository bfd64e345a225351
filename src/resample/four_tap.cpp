// four_tap.cpp: four-tap resampling of packed DIBs with the sharp and the smoothing table.
#include <algorithm>
#include <cstring>

#include "dib/by_bits.h"
#include "dib/worker_frame.h"
#include "resample/four_tap_kernels.h"
#include "resample/stretch.h"

namespace wx {

// Resamples packed DIBs by weighting four source columns and four source rows for each output
// pixel. The bicubic and smooth workers at the end only pick a weight table and pass it to the
// colour or the grey driver. The colour driver hands the worker frame a kernel list keyed by bit
// count, while the grey driver has a single kernel. The kernels instantiate shared templates,
// which call back to the column table built first to learn where to sample.
std::unique_ptr<FourTapColumn[]> BuildFourTapColumnTable(const DibInfo& src, int64_t firstIndex, int64_t stepX,
                                                         int32_t count)
{
    // A negative count asks for zero records, because cast to size_t it would become an enormous
    // size.
    std::unique_ptr<FourTapColumn[]> columns = NewArray<FourTapColumn>(size_t(std::max<int32_t>(count, 0)));
    if (!columns) return nullptr;
    const int64_t last = src.width - 1;
    // The shift alone gives 0 for 1 and 4 bits, which would collapse all offsets to column 0.
    const int32_t scale = std::max<int32_t>(1, src.bitCount >> 3);   // bytes per pixel, 1 for 1 and 4 bits
    // Adding the integer step gives exactly (firstIndex + i) * stepX, so no error builds up and a
    // part samples the same columns as the whole image would.
    int64_t positionQ14 = firstIndex * stepX;
    for (int32_t i = 0; i < count; ++i, positionQ14 += stepX) {
        const int64_t x = positionQ14 >> kFourTapPosBits;
        // Each column is clamped by itself, so the border column repeats past an edge. With 24
        // bits, width 10 and position 24576, x is 1 and the offsets are 0, 3, 6, 9; at x = 9 they
        // are 24, 27, 27, 27.
        for (int k = 0; k < 4; ++k) columns[i].offset[k] = int32_t(std::clamp<int64_t>(x - 1 + k, 0, last) * scale);
        // Position 24576 has the fraction 8192, which gives phase 64, halfway between x and x + 1.
        columns[i].phase = FourTapPhase(positionQ14);
    }
    return columns;
}

// One instantiation per source form; 24, 32 and grey run the SSE2 kernel where it is built.
bool FourTapStretch1Gray(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::Form1Gray>(s, t, d, p, o, c); }
bool FourTapStretch1Color(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::Form1Colour>(s, t, d, p, o, c); }
bool FourTapStretch4(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::Form4>(s, t, d, p, o, c); }
bool FourTapStretch8(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::Form8>(s, t, d, p, o, c); }
bool FourTapStretch555(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::Form555>(s, t, d, p, o, c); }
bool FourTapStretch48(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::Form48>(s, t, d, p, o, c); }
bool FourTapStretch64(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::Form64>(s, t, d, p, o, c); }
#if WX_FOUR_TAP_SSE2
bool FourTapStretch24(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapStretchBytesSse2<px::Form24>(s, t, d, p, o, c); }
bool FourTapStretch32(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapStretchBytesSse2<px::Form32>(s, t, d, p, o, c); }
bool FourTapStretchGray(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapStretchBytesSse2<px::FormGray8>(s, t, d, p, o, c); }
#else
bool FourTapStretch24(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::Form24>(s, t, d, p, o, c); }
bool FourTapStretch32(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::Form32>(s, t, d, p, o, c); }
bool FourTapStretchGray(const DibInfo& s, FourTapTable t, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback c)
{ return FourTapKernel<px::FormGray8>(s, t, d, p, o, c); }
#endif

// The kernel list selects by bit count alone, so the 1-bit choice between grey and colour, which
// depends on the colour table, is made here.
bool FourTapStretchSubByte(const DibInfo& src, FourTapTable table, const RECT& dest, const RECT& part,
                           const DibInfo& out, ProgressCallback progress)
{
    if (src.bitCount == 1)
        return (px::HasGreyPair(src) ? FourTapStretch1Gray : FourTapStretch1Color)(src, table, dest, part, out, progress);
    if (src.bitCount == 4) return FourTapStretch4(src, table, dest, part, out, progress);
    return frame::Fail<bool>(Err::UnsupportedFormat);
}

namespace {

// FourTapStretchGray is not listed: 8-bit sources take FourTapStretch8 here, and the grey kernel
// is reached through StretchGrayscaleFourTap.
constexpr KernelByBits<FourTapKernelFn> kFourTapKernels[] = {
    {1, FourTapStretchSubByte}, {4, FourTapStretchSubByte}, {8, FourTapStretch8},   {16, FourTapStretch555},
    {24, FourTapStretch24},     {32, FourTapStretch32},     {48, FourTapStretch48}, {64, FourTapStretch64},
};

}  // namespace

HGLOBAL StretchDibFourTap(const void* dib, FourTapTable table, const RECT& dest, const RECT& part,
                          ProgressCallback progress)
{
    return RunFilteredWorker(dib, dest, part, kFourTapKernels, [&](FourTapKernelFn kernel, const DibInfo& src,
                                                                const RECT& cut, const DibInfo& out) {
        // dest is passed uncut beside the cut part: the kernel takes its steps from dest and its
        // start from cut minus dest, so passing cut for both would change the scale.
        return kernel(src, table, dest, cut, out, progress);
    });
}

HGLOBAL StretchGrayscaleFourTap(const void* dib, FourTapTable table, const RECT& dest, const RECT& part,
                                ProgressCallback progress)
{
    return RunGrayscaleWorker(dib, dest, part, {.formatFirst = false, .wholeEntries = false},
                              [&](const DibInfo& src, const RECT& cut, const DibInfo& out) {
                                  return FourTapStretchGray(src, table, dest, cut, out, progress);
                              });
}

HGLOBAL StretchDibBicubic(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return StretchDibFourTap(dib, CubicWeightTable, dest, part, progress);
}
// StretchDib comes here only when method bits 1, 2 and 4 are clear and 8 is set; method 10 (8 + 2)
// runs the bicubic worker, because bit 2 is tested first.
HGLOBAL StretchDibSmooth(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return StretchDibFourTap(dib, SmoothWeightTable, dest, part, progress);
}
HGLOBAL StretchGrayscaleBicubic(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return StretchGrayscaleFourTap(dib, CubicWeightTable, dest, part, progress);
}
HGLOBAL StretchGrayscaleSmooth(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return StretchGrayscaleFourTap(dib, SmoothWeightTable, dest, part, progress);
}

}  // namespace wx
