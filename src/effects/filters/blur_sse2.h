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
#endif

}  // namespace wx::effects
