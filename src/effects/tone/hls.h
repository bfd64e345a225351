// hls.h: the HLS and HSV adjustments of ControlHLS: their workers, kernels and the HLS curves.
#pragma once

#include <cstdint>
#include <memory>

#include "dib/dib_info.h"
#include "wendax.h"

namespace wx::effects {

// The three curves of one HLS adjustment: the new hue for each hue index k (0..1024, the hue
// quantised to 1024 steps), the new lightness for each lightness and the new saturation for each
// saturation (0..1024). Every sector of the hue circle takes the same curves, so one copy serves.
struct HlsAdjustTable {
    int32_t hue[1025];
    int32_t lightness[1025];
    int32_t saturation[1025];
};

// The curves for a hue turn h (0..49152) and the lightness and saturation adjustments a and b on
// a scale of 1024 (100 percent). Null with -1 when the table cannot be allocated.
std::unique_ptr<HlsAdjustTable> BuildHlsAdjustTable(int32_t h, int64_t a, int64_t b);

// The workers: the source checked (40 readable bytes, -4; compressed, -7; the work rectangle
// ordered and inside, -4), the output of max(24, source) bits made, the kernel for the source's
// bit count run (another bit count: -4). The unlocked output, or 0 with nothing left allocated.
HGLOBAL ControlHlsDib(const void* dib, int32_t hue, int32_t lightness, int32_t saturation, const RECT& work,
                      ProgressCallback progress);
HGLOBAL ControlHsvDib(const void* dib, int32_t hue, int32_t saturationOffset, int32_t valueOffset,
                      const RECT& work, ProgressCallback progress);

// The kernels write output pixel (j, i) from source pixel (left + j, top + i), progress after
// each row; false with -5 on cancel. Nothing is probed: the worker chose them by bit count.
using HlsKernel = bool (*)(const DibInfo& src, const HlsAdjustTable& table, const RECT& work, const DibInfo& out,
                           ProgressCallback progress);
bool ControlHlsSubByte(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls8(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls555(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls24(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls32(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls48(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls64(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
// The 24- to 64-bit rows converting each pixel there and back: the bytes ControlHls24 to
// ControlHls64 give through per-call tables (which fail with -1 when those cannot be made).
bool ControlHls24Portable(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls32Portable(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls48Portable(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHls64Portable(const DibInfo&, const HlsAdjustTable&, const RECT&, const DibInfo&, ProgressCallback);

// h on the circle (0..49152); the offsets on the source form's scale (1024, or 16383 for 48 and
// 64 bits), held to 32 bits.
struct HsvShift {
    int32_t hue;
    int32_t saturation;
    int32_t value;
};
using HsvKernel = bool (*)(const DibInfo& src, const HsvShift& shift, const RECT& work, const DibInfo& out,
                           ProgressCallback progress);
bool ControlHsvSubByte(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHsv8(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHsv555(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHsv24(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHsv32(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHsv48(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHsv64(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
// As for HLS: the converting 24- and 32-bit rows, whose bytes the table-driven ones give.
bool ControlHsv24Portable(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHsv32Portable(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
#if defined(__SSE2__)
// The SSE2 forms of ControlHsv24 and ControlHsv32, eight pixels a step: the same bytes, for the
// shifts that HsvShiftFitsSse2 accepts (the others are left to the table rows).
bool HsvShiftFitsSse2(const HsvShift& shift);
bool ControlHsv24Sse2(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
bool ControlHsv32Sse2(const DibInfo&, const HsvShift&, const RECT&, const DibInfo&, ProgressCallback);
#endif

}  // namespace wx::effects
