// crop.cpp: CropDib and its packed-DIB forms.
#include "dib/crop.h"

#include "dib/copy_rect.h"
#include "dib/rect.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"

namespace wx {

namespace {

// The sources CropDib copies byte for byte: whole-byte pixels with no colour table to carry.
bool CroppableSource(const DibInfo& src)
{
    // Bit counts up to 16 are refused, and so is a height of zero or below.
    switch (src.bitCount) {
    case 24:
    case 32:
    case 48:
    case 64: return src.height > 0 && src.compression == BI_RGB && src.bits != nullptr;
    default: return false;
    }
}

bool RectInside(const DibInfo& src, const RECT& rect)
{
    // Edges are inclusive, hence the strict tests against the size: in a width of 100, right may
    // be 99 but not 100. Nothing is clipped, so a rectangle partly outside is refused.
    return rect.left >= 0 && rect.top >= 0 && rect.left <= rect.right && rect.top <= rect.bottom &&
           rect.right < src.width && rect.bottom < src.height;
}

}  // namespace

HGLOBAL CropDib(const DibInfo& src, const RECT& rect)
{
    if (!CroppableSource(src) || !RectInside(src, rect)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    const BITMAPINFOHEADER header = TemplateHeader(RectWidth(rect), RectHeight(rect), src.bitCount);
    GlobalBlock block(AllocPackedDib(&header, nullptr));   // sets -1 itself when it fails
    if (!block) return nullptr;
    {
        // This inner scope ends before Release, so the caller receives the handle unlocked.
        GlobalLockScope lock(block.get());
        if (lock.get() == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
        DibInfo dst;
        GetDibInfo(lock.get(), &dst);
        CopyRectSameDepth(src, dst, rect);
    }
    return block.Release();
}

HGLOBAL CropPackedDib(const void* dib, const RECT& rect)
{
    DibInfo src;
    // An unreadable DIB leaves bit count 0 in the record, which CroppableSource refuses.
    GetDibInfo(dib, &src);
    return CropDib(src, rect);
}

bool IsValidDibRect(const void* dib, const RECT* rect)
{
    if (!frame::ProbeDib(dib)) return frame::Fail<bool>(Err::BadArgument);
    // A null rectangle stands for the whole image.
    if (rect == nullptr) return true;
    if (!frame::ProbeRect(rect)) return frame::Fail<bool>(Err::BadArgument);
    // An empty rectangle gives false without setting a code here, unlike the two failures above.
    return !IsRectEmptyIncl(rect);
}

}  // namespace wx
