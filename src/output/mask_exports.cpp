// mask_exports.cpp: the exports that make, change and free mask blocks.
#include <cstring>

#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "output/mask.h"
#include "wendax.h"

using namespace wx;

namespace {

// A mask image is taken only when its header can be read; any other pointer counts as none.
bool IsReadableImage(const void* dib) { return frame::ProbeDib(dib); }

DWORD MaskFlags(BOOL invert) { return invert ? kMaskInvert : 0; }

}  // namespace

extern "C" {

WX_PUBLIC HGLOBAL WXAPI CreateMaskHandle(const void* maskDib, COLORREF color, int level, BOOL invert, BOOL copy)
{
    frame::ResetCode();
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MaskInfo)));
    if (!block) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    GlobalLockScope lock(block.get());
    if (lock.get() == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    MaskInfo info{};
    if (IsReadableImage(maskDib)) {
        // A failed copy leaves the block without an image, the copy's code standing.
        if (copy) info.ownedMask = CloneDib(maskDib);
        else info.borrowedMask = maskDib;
    }
    info.maskColor = color;
    info.level = level;
    info.flags = MaskFlags(invert);
    std::memcpy(lock.get(), &info, sizeof info);
    return block.Release();
}

WX_PUBLIC BOOL WXAPI SetMaskInfo(HGLOBAL mask, const void* maskDib, COLORREF color, int level, BOOL invert,
                                 BOOL copy)
{
    frame::ResetCode();
    if (!IsMaskBlock(mask)) return frame::Fail<BOOL>(Err::BadArgument);
    GlobalLockScope lock(mask);
    if (lock.get() == nullptr) return frame::Fail<BOOL>(Err::BadArgument);
    MaskInfo info;
    std::memcpy(&info, lock.get(), sizeof info);
    if (IsReadableImage(maskDib)) {
        // The new copy first: when it fails, the block keeps its old image and everything else.
        HGLOBAL copied = nullptr;
        if (copy && (copied = CloneDib(maskDib)) == nullptr) return FALSE;
        if (info.ownedMask != nullptr) GlobalFree(info.ownedMask);
        info.ownedMask = copied;
        info.borrowedMask = copy ? nullptr : maskDib;
    }
    info.maskColor = color;
    info.flags = MaskFlags(invert);
    if (level >= 0) info.level = level;
    std::memcpy(lock.get(), &info, sizeof info);
    return TRUE;
}

WX_PUBLIC HGLOBAL WXAPI DeleteMaskHandle(HGLOBAL mask)
{
    frame::ResetCode();
    if (!IsMaskBlock(mask)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    HGLOBAL owned;
    {
        GlobalLockScope lock(mask);
        if (lock.get() == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
        owned = static_cast<const MaskInfo*>(lock.get())->ownedMask;
    }
    if (owned != nullptr) GlobalFree(owned);
    return GlobalFree(mask);   // 0 when freed, the handle when not
}

}  // extern "C"
