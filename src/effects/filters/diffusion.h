// diffusion.h: the diffusion filter's two resampling passes.
#pragma once

#include <cstdint>

#include "platform/win32api.h"
#include "wendax.h"

namespace wx::effects {

// The whole image reduced by area averaging to (W / (level + 1) + 1) x (H / (level + 1) + 1) and
// enlarged back to W x H by the smooth four-tap filter over the work rectangle alone (which the
// caller has cut to the image), max(24, source) bits. -4 for a level below 1 or an image too small
// to reduce; the codes of the two passes otherwise (the callback sees the enlargement's rows).
HGLOBAL DiffuseDib(const void* dib, int32_t level, const RECT& work, ProgressCallback progress);

}  // namespace wx::effects
