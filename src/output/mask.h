// mask.h: output masks: a grey mask image that fades a drawn picture toward a solid colour,
// described once in a mask block whose handle the host passes to the masked drawing.
#pragma once

#include <cstdint>

#include "platform/win32api.h"

namespace wx {

struct DibInfo;

// The mask block: moveable, zero-initialised global memory; its handle is the mask handle.
struct MaskInfo {
    const void* borrowedMask;   // the caller's 8-bit mask DIB, used in place, or null
    HGLOBAL ownedMask;          // the block's own copy of a mask DIB, freed with the block, or 0
    COLORREF maskColor;         // the colour the picture fades toward
    int32_t level;              // least share of the picture (0..255) where the mask is 0
    DWORD flags;                // kMaskInvert or 0
};

constexpr DWORD kMaskInvert = 0x10000;

// A handle that can be taken for a mask block: not 0 or all ones (refused before Windows could
// follow it), and a global block of at least a MaskInfo. Anything smaller is no mask block, so
// nothing of it is read, written or freed.
bool IsMaskBlock(HGLOBAL mask);

// Blends `piece` (a locked picture of `size`'s part `part`, the visible part relative to the
// destination) toward the mask colour by the mask image resampled like the picture with `flags`.
// 1 also without a mask handle or image; 0 when the handle is no mask block or cannot be locked (-4), the mask image
// has fewer than 8 bits per pixel (-7), cannot be resampled (its code), or the picture has another
// bit count than 16, 24, 32, 48, 64 (-7).
int ApplyMaskToPiece(void* piece, HGLOBAL mask, const SIZE* size, const RECT* part, DWORD flags);

// The kernels, over the whole picture; `mask` is the resampled 8-bit mask of the same size.
void BlendMask24(const DibInfo& picture, const DibInfo& mask, const MaskInfo& info);     // 24 and 32 bits
void BlendMask555(const DibInfo& picture, const DibInfo& mask, const MaskInfo& info);    // 16 bits, 5-5-5
void BlendMaskWide(const DibInfo& picture, const DibInfo& mask, const MaskInfo& info);   // 48 and 64 bits

}  // namespace wx
