// filters.h: the workers of the blur family inside the library: each takes a source DIB and a
// work rectangle already cut to the image, and returns the unlocked handle of a new DIB or 0 with
// the code set. The exports (filters_exports.cpp) shape the arguments and call them.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "wendax.h"

namespace wx::effects {

// The blur kernels' shape: (source, radius, work rectangle, output, callback) -> success.
using BlurKernel = bool (*)(const DibInfo& src, int32_t radius, const RECT& work, const DibInfo& out,
                            ProgressCallback progress);

// Tent blur at the radius clamped to 1..200; output max(24, source) bits.
HGLOBAL TentBlurDib(const void* dib, int32_t radius, const RECT& work, ProgressCallback progress);
// Tent blur of an 8-bit grey-index DIB (else -7) into an 8-bit DIB with the source's colour table.
HGLOBAL TentBlurGrayDib(const void* dib, int32_t radius, const RECT& work, ProgressCallback progress);
// Box blur; a negative radius acts as 0 (a copy into max(24, source) bits).
HGLOBAL BoxBlurDib(const void* dib, int32_t radius, const RECT& work, ProgressCallback progress);

// The blur a BlurKind names: 0 the tent blur, any other value the box blur.
HGLOBAL BlurOfKind(int32_t kind, const void* dib, int32_t radius, const RECT& work, ProgressCallback progress);

// High pass: source minus blur, lifted to mid-grey; kind 1 blurs with the box, others the tent.
HGLOBAL HighPassDib(const void* dib, int32_t radius, int32_t kind, const RECT& work, ProgressCallback progress);
// Soft edge: the mean of source and blur; BlurKind 0 the tent, others the box.
HGLOBAL SoftEdgeDib(const void* dib, int32_t radius, int32_t kind, const RECT& work, ProgressCallback progress);

// The parameter block of the unsharp mask, as its export builds it.
struct UnsharpParams {
    int32_t threshold;   // 0..255
    int32_t amount;      // per cent, any value
    int32_t radius;      // 0 or more
    int32_t blurKind;    // 0 tent, other box
};
HGLOBAL UnsharpMaskDib(const void* dib, const UnsharpParams& params, const RECT& work, ProgressCallback progress);

// The thresholded mean blur with its edge protection (percentage 0..100, clamped).
HGLOBAL QualifiedBlurDib(const void* dib, int32_t radius, int32_t threshold, int32_t edgePercent, const RECT& work,
                         ProgressCallback progress);

}  // namespace wx::effects
