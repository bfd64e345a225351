// packed_dib.cpp: AllocPackedDib, the only maker of packed DIBs.
#include <cstring>

#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"

namespace wx {

HGLOBAL AllocPackedDib(const void* templateHeader, const void* pixels)
{
    if (templateHeader == nullptr || !frame::CanRead(templateHeader, sizeof(BITMAPINFOHEADER)))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(templateHeader);
    if (h->biSize < sizeof(BITMAPINFOHEADER)) return frame::Fail<HGLOBAL>(Err::BadArgument);

    const uint64_t head = uint64_t(h->biSize) + PaletteBytes64(*h);
    if (head > SIZE_MAX || !frame::CanRead(templateHeader, size_t(head))) return frame::Fail<HGLOBAL>(Err::BadArgument);

    const int64_t stride = RowStride(h->biBitCount, h->biWidth);
    if (stride < 0) return frame::Fail<HGLOBAL>(Err::BadArgument);
    const int64_t pixelBytes = stride * h->biHeight;   // |stride| < 2^36, |height| < 2^31: no overflow
    if (pixelBytes < 0 || pixelBytes > 0x7FFFFFFF) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (pixels != nullptr && !frame::CanRead(pixels, size_t(pixelBytes))) return frame::Fail<HGLOBAL>(Err::BadArgument);

    if (head + uint64_t(pixelBytes) > SIZE_MAX) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(head + uint64_t(pixelBytes))));
    if (!block) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    {
        GlobalLockScope lock(block.get());
        auto* out = static_cast<uint8_t*>(lock.get());
        if (out == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
        // The caller's memory may have changed since the probe: copy what can still be read.
        if (frame::CanRead(templateHeader, size_t(head)))
            std::memcpy(out, templateHeader, size_t(head));
        else if (frame::CanRead(templateHeader, h->biSize))
            std::memcpy(out, templateHeader, h->biSize);
        else
            return frame::Fail<HGLOBAL>(Err::BadArgument);
        if (pixels != nullptr)
            std::memcpy(out + head, pixels, size_t(pixelBytes));
        else
            std::memset(out + head, 0xFF, size_t(pixelBytes));
    }
    return block.Release();
}

}  // namespace wx
