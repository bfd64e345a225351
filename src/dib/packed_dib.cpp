// packed_dib.cpp: AllocPackedDib, the only maker of packed DIBs.
#include <cstring>

#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"

namespace wx {

namespace {

// What of the head (header and colour table) comes from the template.
enum class Head { HeaderAndTable, HeaderOnly };

HGLOBAL MakePackedDib(const void* templateHeader, const void* pixels, Head from)
{
    if (templateHeader == nullptr || !frame::CanRead(templateHeader, sizeof(BITMAPINFOHEADER)))
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    // The fields are read once: the copy below must not trust the caller's memory again.
    const BITMAPINFOHEADER fields = LoadHeader(templateHeader);
    if (fields.biSize < sizeof(BITMAPINFOHEADER)) return frame::Fail<HGLOBAL>(Err::BadArgument);

    // Header and colour table, the table right behind the header's biSize bytes.
    const uint64_t head = uint64_t(fields.biSize) + PaletteBytes64(fields);
    if (head > SIZE_MAX) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (from == Head::HeaderAndTable && !frame::CanRead(templateHeader, size_t(head)))
        return frame::Fail<HGLOBAL>(Err::BadArgument);

    // Top-down rows are outside the model, whatever the width (a width of 0 gives no pixels).
    if (fields.biHeight < 0) return frame::Fail<HGLOBAL>(Err::BadArgument);
    const int64_t stride = RowStride(fields.biBitCount, fields.biWidth);
    // The stride test first: stride (< 2^45) times height (< 2^31) could overflow 64 bits.
    if (stride < 0 || stride > kMaxPixelBytes) return frame::Fail<HGLOBAL>(Err::BadArgument);
    const int64_t pixelBytes = stride * fields.biHeight;
    if (pixelBytes > kMaxPixelBytes) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (pixels != nullptr && !frame::CanRead(pixels, size_t(pixelBytes))) return frame::Fail<HGLOBAL>(Err::BadArgument);

    // A block that cannot be addressed cannot be allocated either.
    if (head + uint64_t(pixelBytes) > SIZE_MAX) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(head + uint64_t(pixelBytes))));
    if (!block) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    {
        GlobalLockScope lock(block.get());
        auto* out = static_cast<uint8_t*>(lock.get());
        if (out == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
        // The caller's memory may have changed since the probe: copy what can still be read.
        if (from == Head::HeaderOnly)
            std::memcpy(out, &fields, sizeof fields);   // the rest of the head stays zero
        else if (frame::CanRead(templateHeader, size_t(head)))
            std::memcpy(out, templateHeader, size_t(head));
        else if (frame::CanRead(templateHeader, fields.biSize))
            std::memcpy(out, templateHeader, fields.biSize);   // the table stays zero
        else
            return frame::Fail<HGLOBAL>(Err::BadArgument);
        if (pixels != nullptr)
            std::memcpy(out + head, pixels, size_t(pixelBytes));
        else
            std::memset(out + head, 0xFF, size_t(pixelBytes));   // white; alpha 255; words -1
    }
    return block.Release();
}

}  // namespace

HGLOBAL AllocPackedDib(const void* templateHeader, const void* pixels)
{
    return MakePackedDib(templateHeader, pixels, Head::HeaderAndTable);
}

HGLOBAL AllocPackedDib(const BITMAPINFOHEADER* templateHeader, const void* pixels)
{
    return MakePackedDib(templateHeader, pixels, Head::HeaderOnly);
}

}  // namespace wx
