// brightness_contrast.h: ControlBrightnessContrastLevel's worker, its table builders and kernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dib/by_bits.h"
#include "dib/dib_info.h"
#include "wendax.h"

namespace wx::effects {

// One lookup table per call, built from the whole source image: brightness (8-bit levels, x 64
// in the 14-bit form) added and clamped, then contrast (percent) stretched or compressed around
// the alpha-weighted mean luminance m of the brightness-shifted image. The 8-bit table has 256
// entries in 0..255; the 14-bit-form one 65536 entries indexed by word + 32768, in
// -32768..32767. Null with -1 when a table cannot be allocated (or the bit count has no
// luminance histogram).
std::unique_ptr<int32_t[]> BuildBrightnessContrastTable8(const DibInfo& src, int32_t brightness, int32_t contrast);
std::unique_ptr<int32_t[]> BuildBrightnessContrastTable16(const DibInfo& src, int32_t brightness, int32_t contrast);

// Luminance (306 R + 601 G + 117 B) >> 10: 0..255 for 8-bit channels, -32768..32767 for the
// signed words of the 14-bit form.
constexpr int32_t Luminance(int32_t blue, int32_t green, int32_t red) { return (306 * red + 601 * green + 117 * blue) >> 10; }

// The luminance histogram of the whole source image that the mean comes from, added into
// `histogram` (zeroed by the caller): 256 bins of (306 R + 601 G + 117 B) >> 10, or 65536 at 48
// and 64 bits (bin luminance + 32768, the shift rounding toward minus infinity). Each pixel adds
// its weight: the alpha byte of 32-bit pixels, the alpha word of 64-bit pixels held to 0..16383,
// 1 for the forms without alpha. False, nothing added, for a bit count without a histogram. The
// SSE2 form, where the build has it, adds the same sums for 24, 32, 48 and 64 bits (false for
// the others).
bool LuminanceHistogramPortable(const DibInfo& src, uint64_t* histogram);
#if defined(__SSE2__)
bool LuminanceHistogramSse2(const DibInfo& src, uint64_t* histogram);
#endif

// Either form: the routine of `table` for the source's bit count run, or false when it has none.
using LuminanceHistogramRoutine = void (*)(const DibInfo& src, uint64_t* histogram);
template <size_t N>
bool RunLuminanceHistogram(const KernelByBits<LuminanceHistogramRoutine> (&table)[N], const DibInfo& src,
                           uint64_t* histogram)
{
    const LuminanceHistogramRoutine routine = KernelFor(table, src.bitCount);
    if (routine != nullptr) routine(src, histogram);
    return routine != nullptr;
}

// The contrast curves alone, on tables that start as the identity (8-bit: entry i = i; 16-bit:
// entry i = i - 32768), for a mean level m.
void BuildContrastTable8(int32_t* table, int32_t contrast, int32_t mean);
void BuildContrastTable16(int32_t* table, int32_t contrast, int32_t mean);

// The standard worker of the effects: the unlocked output of max(24, source) bits, or 0.
HGLOBAL BrightnessContrastDib(const void* dib, int32_t brightness, int32_t contrast, const RECT& work,
                              ProgressCallback progress);

// Each kernel builds its table from the whole source, then maps the work rectangle; false with
// -1 (no table) or -5 (cancel).
using BrightnessContrastKernel = bool (*)(const DibInfo& src, int32_t brightness, int32_t contrast, const RECT& work,
                                          const DibInfo& out, ProgressCallback progress);
bool BrightnessContrastSubByte(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool BrightnessContrast8(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool BrightnessContrast555(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool BrightnessContrast24(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool BrightnessContrast32(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool BrightnessContrast48(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool BrightnessContrast64(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);

}  // namespace wx::effects
