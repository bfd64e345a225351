// monotone.h: MonoToneFilter's worker, its colour tables and kernels.
#pragma once

#include <cstdint>
#include <memory>

#include "dib/dib_info.h"
#include "wendax.h"

namespace wx::effects {

// The colour of one lightness at the filter's hue and saturation.
struct MonoToneEntry {
    int32_t red, green, blue;
};

// 8-bit forms: 1025 entries, entry k for lightness k (0..1024), channels 0..255. 14-bit form:
// 65536 entries, entry i for the word i - 32768, channels -32768..32767. h lies on the hue
// circle (0..49152), s is the saturation on 0..1024 (clamped there; 0 gives grey). Null with -1
// when the table cannot be allocated.
std::unique_ptr<MonoToneEntry[]> BuildMonoToneTable8(int32_t h, int32_t s);
std::unique_ptr<MonoToneEntry[]> BuildMonoToneTable16(int32_t h, int32_t s);

// The standard worker of the effects: the unlocked output of max(24, source) bits, or 0.
HGLOBAL MonoToneDib(const void* dib, int32_t hue, int32_t saturation, const RECT& work, ProgressCallback progress);

// Each kernel builds its table, then writes every pixel of the work rectangle as the entry of
// its lightness; false with -1 (no table) or -5 (cancel).
using MonoToneKernel = bool (*)(const DibInfo& src, int32_t h, int32_t s, const RECT& work, const DibInfo& out,
                                ProgressCallback progress);
bool MonoToneSubByte(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool MonoTone8(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool MonoTone555(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool MonoTone24(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool MonoTone32(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool MonoTone48(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);
bool MonoTone64(const DibInfo&, int32_t, int32_t, const RECT&, const DibInfo&, ProgressCallback);

}  // namespace wx::effects
