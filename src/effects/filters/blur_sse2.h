// blur_sse2.h: the 24-bit tent and box blur rows in two forms, the portable one of blur_kernels.h
// and the SSE2 one of blur_sse2.cpp, which gives the same bytes. The named 24-bit kernels take
// the SSE2 form where the build has SSE2.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "wendax.h"

namespace wx::effects {

bool TentBlur24Portable(const DibInfo& src, int32_t radius, const RECT& work, const DibInfo& out,
                        ProgressCallback progress);
bool BoxBlur24Portable(const DibInfo& src, int32_t radius, const RECT& work, const DibInfo& out,
                       ProgressCallback progress);
#if defined(__SSE2__)
bool TentBlur24Sse2(const DibInfo& src, int32_t radius, const RECT& work, const DibInfo& out, ProgressCallback progress);
bool BoxBlur24Sse2(const DibInfo& src, int32_t radius, const RECT& work, const DibInfo& out, ProgressCallback progress);

// out[k] = floor(sums[k] / divisor) for k < n, for sums 0 .. 255 x divisor and divisors 1 .. 2^31 - 1,
// through a raised inverse (floats up to 15000, doubles above).
void DivideRun(const int32_t* sums, size_t n, int64_t divisor, uint8_t* out);
#endif

}  // namespace wx::effects
