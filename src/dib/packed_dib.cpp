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
// What the pixel bytes start as when no pixels are given.
enum class Fill { White, PaddingOnly };

HGLOBAL MakePackedDib(const void* templateHeader, const void* pixels, Head from, Fill fill = Fill::White)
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
    // Every byte of the block is written below (the head zeroed, then copied into; the pixels
    // copied, whitened or painted by the kernel), so the block need not be zeroed first as well:
    // for large DIBs that would be a second pass over the pixels.
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE, size_t(head + uint64_t(pixelBytes))));
    if (!block) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    {
        GlobalLockScope lock(block.get());
        auto* out = static_cast<uint8_t*>(lock.get());
        if (out == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
        std::memset(out, 0, size_t(head));
        // The caller's memory may have changed since the probe: copy what can still be read.
        if (from == Head::HeaderOnly)
            std::memcpy(out, &fields, sizeof fields);   // the rest of the head stays zero
        else if (frame::CanRead(templateHeader, size_t(head)))
            std::memcpy(out, templateHeader, size_t(head));
        else if (frame::CanRead(templateHeader, fields.biSize))
            std::memcpy(out, templateHeader, fields.biSize);   // the table stays zero
        else
            return frame::Fail<HGLOBAL>(Err::BadArgument);
        if (pixels != nullptr) {
            std::memcpy(out + head, pixels, size_t(pixelBytes));
        } else if (fill == Fill::White) {
            std::memset(out + head, 0xFF, size_t(pixelBytes));   // white; alpha 255; words -1
        } else {
            // The kernel writes every pixel byte: only the bytes behind each row's pixels are
            // made white, so the block ends up as a white one the kernel painted over.
            // Rows without padding (a width of 0 among them) have nothing to fill: no loop over them.
            const int64_t used = (int64_t(fields.biBitCount) * fields.biWidth + 7) >> 3;
            if (stride > used)
                for (int64_t y = 0; y < fields.biHeight; ++y)
                    std::memset(out + head + y * stride + used, 0xFF, size_t(stride - used));
        }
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

HGLOBAL AllocPackedDibForKernel(const BITMAPINFOHEADER* templateHeader)
{
    if (templateHeader != nullptr && frame::CanRead(templateHeader, sizeof(BITMAPINFOHEADER)) &&
        LoadHeader(templateHeader).biBitCount < 8)
        return MakePackedDib(templateHeader, nullptr, Head::HeaderOnly);   // pixels share bytes: all white
    return MakePackedDib(templateHeader, nullptr, Head::HeaderOnly, Fill::PaddingOnly);
}

}  // namespace wx
