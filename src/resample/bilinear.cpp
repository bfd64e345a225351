// bilinear.cpp: bilinear stretch of packed DIBs: the workers, the column table and the named
// kernels, one instantiation of BilinearStretchForm per source form.
#include <cstdint>

#include "dib/by_bits.h"
#include "dib/rect.h"
#include "dib/worker_frame.h"
#include "resample/bilinear_kernels.h"
#include "resample/stretch.h"

namespace wx {

// Turns a stretch request on a packed DIB into a call of one bilinear kernel. StretchDibBilinear
// hands a table keyed by bit count to RunFilteredWorker, whose callback runs the kernel on the
// parsed source, the cut rectangle and the output; StretchGrayscaleBilinear uses the grey kernel
// alone. The column table holds, for each output column, the two source offsets to blend and the
// fraction between them, so horizontal positions are worked out once and not per row. It comes
// back null when the allocation fails, so callers must test it.
std::unique_ptr<BilinearColumn[]> BuildBilinearColumnTable(const DibInfo& src, int64_t firstColumn, int64_t stepX,
                                                           int32_t count)
{
    auto table = NewArray<BilinearColumn>(size_t(count));
    if (!table) return nullptr;
    // bitCount >> 3 is 0 for 1 and 4 bits, and the max lifts it to 1, so there the offsets are
    // pixel indices and not byte offsets. 24 bits gives 3, 48 bits gives 6.
    const int32_t scale = std::max(1, src.bitCount >> 3);   // bytes per pixel; 1 at 1, 4 and 8 bits
    // Formed in 64 bits and advanced by whole steps, entry i sits at exactly (firstColumn + i) *
    // stepX: a part starting at a later column gets the same entries as that stretch of a full
    // table.
    int64_t position = firstColumn * stepX;                  // Q15 source x
    for (int32_t i = 0; i < count; ++i, position += stepX) {
        // The cap keeps every sample inside the row; the step rules never reach past W - 1.
        const auto x0 = int32_t(std::min<int64_t>(position >> kBilinearPosBits, src.width - 1));
        // The last column has no right neighbour and pairs with itself, so the blend there returns
        // that pixel whatever the fraction.
        const int32_t x1 = x0 + 1 < src.width ? x0 + 1 : x0;
        // The fraction keeps the top 10 of 15 bits, 0..1023. Position 81920 is 2.5 pixels: in a
        // wide enough 24-bit row the entry is {6, 9, 512}.
        table[i] = {x0 * scale, x1 * scale, int32_t((position & 0x7FFF) >> 5)};
    }
    return table;
}

bool BilinearStretch1Color(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearStretchForm<px::Form1Colour>(s, d, p, o, cb);
}
bool BilinearStretch1Gray(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearStretchForm<px::Form1Gray>(s, d, p, o, cb);
}
bool BilinearStretch4(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearStretchForm<px::Form4>(s, d, p, o, cb);
}
bool BilinearStretch8(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearStretchForm<px::Form8>(s, d, p, o, cb);
}
bool BilinearStretch555(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearStretchForm<px::Form555>(s, d, p, o, cb);
}
bool BilinearStretch24(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
#if WX_BILINEAR_AVX2
    // The processor is asked at run time, since a build with the AVX2 rows may run where they
    // can't execute; a no falls through to the path chosen at compile time below.
    if (CpuHasAvx2()) return BilinearStretch24Avx2(s, d, p, o, cb);
#endif
#if WX_BILINEAR_SSE2
    return BilinearStretch24Sse2(s, d, p, o, cb);
#else
    return BilinearStretchForm<px::Form24>(s, d, p, o, cb);
#endif
}
bool BilinearStretch32(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
#if WX_BILINEAR_AVX2
    if (CpuHasAvx2()) return BilinearStretch32Avx2(s, d, p, o, cb);
#endif
#if WX_BILINEAR_SSE2
    return BilinearStretch32Sse2(s, d, p, o, cb);
#else
    return BilinearStretchForm<px::Form32>(s, d, p, o, cb);
#endif
}
bool BilinearStretch48(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearStretchForm<px::Form48>(s, d, p, o, cb);
}
bool BilinearStretch64(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearStretchForm<px::Form64>(s, d, p, o, cb);
}
bool BilinearStretchGray(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    return BilinearStretchForm<px::FormGray8>(s, d, p, o, cb);
}

// 1 bit: grey levels when both table entries are grey, else colour; 4 bits; nothing else (-7).
bool BilinearStretchSubByte(const DibInfo& s, const RECT& d, const RECT& p, const DibInfo& o, ProgressCallback cb)
{
    // The colour table is consulted for 1-bit sources only; 4 bits has a single kernel.
    if (s.bitCount == 1)
        return px::HasGreyPair(s) ? BilinearStretch1Gray(s, d, p, o, cb) : BilinearStretch1Color(s, d, p, o, cb);
    if (s.bitCount == 4) return BilinearStretch4(s, d, p, o, cb);
    return frame::Fail<bool>(Err::UnsupportedFormat);
}

namespace {

// 1 and 4 bits share an entry because the choice between them, and between grey and colour, is
// made inside it. 8 bits means colour-table indices here; grey levels come in through
// StretchGrayscaleBilinear.
constexpr KernelByBits<BilinearKernel> kBilinearKernels[] = {
    {1, BilinearStretchSubByte}, {4, BilinearStretchSubByte}, {8, BilinearStretch8},   {16, BilinearStretch555},
    {24, BilinearStretch24},     {32, BilinearStretch32},     {48, BilinearStretch48}, {64, BilinearStretch64},
};

}  // namespace

HGLOBAL StretchDibBilinear(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return RunFilteredWorker(dib, dest, part, kBilinearKernels, [&](BilinearKernel kernel, const DibInfo& src, const RECT& cut,
                                                         const DibInfo& out) {
        // The kernel takes the whole dest besides the cut.
        return kernel(src, dest, cut, out, progress);
    });
}

HGLOBAL StretchGrayscaleBilinear(const void* dib, const RECT& dest, const RECT& part, ProgressCallback progress)
{
    return RunGrayscaleWorker(dib, dest, part, {.formatFirst = false, .wholeEntries = false},
                              [&](const DibInfo& src, const RECT& cut, const DibInfo& out) {
                                  return BilinearStretchGray(src, dest, cut, out, progress);
                              });
}

}  // namespace wx
