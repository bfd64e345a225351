// diffusion.cpp: the diffusion filter: the whole image reduced by area averaging, then enlarged
// back by the smooth four-tap filter over the work rectangle.
#include "effects/filters/diffusion.h"

#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "resample/stretch.h"

namespace wx::effects {

HGLOBAL DiffuseDib(const void* dib, int32_t level, const RECT& work, ProgressCallback progress)
{
    DibInfo src;
    GetDibInfo(dib, &src);
    if (level < 1) return frame::Fail<HGLOBAL>(Err::BadArgument);
    // level + 1 in 64 bits: it does not fit 32 at the largest level.
    const int64_t divisor = int64_t(level) + 1;
    const RECT reducedExtent{0, 0, LONG(src.width / divisor), LONG(src.height / divisor)};
    // The whole image is reduced, whatever the work rectangle; its progress is not reported.
    GlobalBlock reduced(StretchDibAreaAverage(dib, reducedExtent, reducedExtent, nullptr));
    if (!reduced) return nullptr;
    GlobalLockScope lock(reduced.get());
    if (lock.get() == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    const RECT full{0, 0, src.width - 1, src.height - 1};
    return StretchDibSmooth(lock.get(), full, work, progress);
}

}  // namespace wx::effects
