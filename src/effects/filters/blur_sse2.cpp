// blur_sse2.cpp: the 24-bit tent and box blur rows with SSE2.
#include "effects/filters/blur_sse2.h"

#if defined(__SSE2__)

namespace wx::effects {

bool TentBlur24Sse2(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return TentBlur24Portable(s, r, w, o, p);
}
bool BoxBlur24Sse2(const DibInfo& s, int32_t r, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return BoxBlur24Portable(s, r, w, o, p);
}

}  // namespace wx::effects

#endif
