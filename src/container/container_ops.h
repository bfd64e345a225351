// container_ops.h: what the container operations that make or rework whole images share: the
// default tiles, the re-tiling scope that gives a container its tile size back on every exit, the
// strip of result rows written through the row writer, and the progress step. Private to
// src/container/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "container/color_modes.h"
#include "container/image_container.h"
#include "frame/alloc.h"
#include "frame/int_math.h"
#include "frame/last_error.h"
#include "resample/area_average.h"
#include "wendax.h"

namespace wx {

constexpr int32_t kDefaultTileArea = 725;   // default tiles hold about 725 x 725 pixels
constexpr int32_t kDefaultBudget = 8;

// Full-width strips of max(1, MulDiv(725, 725, width)) rows.
inline SIZE DefaultTiles(int32_t width)
{
    const int32_t rows = width >= 1 ? int32_t(MulDiv64(kDefaultTileArea, kDefaultTileArea, width)) : 1;
    return SIZE{width, std::max(rows, 1)};
}

// The caller's tile when given with both sides at least 1, else the default tiles.
inline SIZE ChosenTiles(const SIZE* tile, int32_t width)
{
    return tile != nullptr && tile->cx >= 1 && tile->cy >= 1 ? *tile : DefaultTiles(width);
}

inline int ChosenBudget(int bufferCount) { return bufferCount >= 1 ? bufferCount : kDefaultBudget; }

// Rows of a strip that holds about as many pixels as one tile of `tile`: max(1, MulDiv(tileHeight,
// tileWidth, width)), in 64 bits and at most the image's height.
inline int32_t StripRows(SIZE tile, int32_t width, int32_t height)
{
    const int64_t rows = MulDiv64(tile.cy, tile.cx, std::max(width, 1));
    return int32_t(std::clamp<int64_t>(rows, 1, std::max(height, 1)));
}

// After output row j of `rows`: 1 to go on, 0 with -5 when the callback says stop.
inline int ReportProgress(ProgressCallback progress, int64_t done, int64_t total)
{
    if (progress != nullptr && !progress(int(done), int(total))) return frame::Fail<int>(Err::Cancelled);
    return 1;
}

// Gives a container another tile size for the length of an operation and its own back on every
// exit. Re-tiling writes every changed tile back first, so a failed restore (a tile that cannot be
// written) fails the operation: the container then keeps the other tiles, with every change
// still held. On an exit that already failed, the first code stands.
class TileSizeScope {
public:
    explicit TileSizeScope(CImageContainer& container) : container_(container), saved_(container.GetTileSize()) {}
    TileSizeScope(const TileSizeScope&) = delete;
    TileSizeScope& operator=(const TileSizeScope&) = delete;
    ~TileSizeScope()
    {
        if (!pending_) return;
        const int32_t code = frame::Code();
        Restore();
        LastError = code;
    }
    // 1, or 0 with SetTileSize's code (the tile size then is unchanged).
    int Set(SIZE tile)
    {
        pending_ = true;
        return container_.SetTileSize(&tile);
    }
    // 1, or 0 with the code of the failing write-back.
    int Restore()
    {
        pending_ = false;
        return container_.SetTileSize(&saved_);
    }

private:
    CImageContainer& container_;
    SIZE saved_;
    bool pending_ = false;
};

// A strip of result rows: `rows` rows of `rowBytes` bytes, zero-filled, written into the result
// with WriteLines whenever it is full and after the last row.
class ResultStrip {
public:
    // False with -1 when the buffer cannot be had.
    bool Alloc(int32_t rows, size_t rowBytes)
    {
        rows_ = rows;
        rowBytes_ = rowBytes;
        buffer_ = NewArray<uint8_t>(size_t(rows) * rowBytes);
        if (!buffer_) return frame::Fail<bool>(Err::OutOfMemory);
        return true;
    }
    // The strip row of output row j.
    uint8_t* Row(int32_t j) const { return buffer_.get() + size_t(j % rows_) * rowBytes_; }
    // After output row j of `height`: the strip goes into `result` when full or at the last row;
    // 1, or 0 with the row writer's code.
    int Commit(CImageContainer& result, int32_t j, int32_t height) const
    {
        const int32_t held = j % rows_ + 1;
        if (held < rows_ && j + 1 < height) return 1;
        return result.WriteLines(buffer_.get(), j + 1 - held, held);
    }

private:
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t rows_ = 1;
    size_t rowBytes_ = 0;
};

// A new empty container, or null with -1.
inline std::unique_ptr<CImageContainer> NewContainer()
{
    auto container = NewObject<CImageContainer>();
    if (!container) frame::SetCode(Err::OutOfMemory);
    return container;
}

// Little-endian words in a pixel's bytes.
inline void StoreWord(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

// The source pixels first..last that an area-average box [start, start + step) (Q7) covers along one
// axis, with the weights of b fraction bits: the first pixel F - frac(start), the last frac(end)
// (or F when that is 0, the box then ending one pixel earlier), those between F; when the box
// lies in one pixel, that pixel weighs F - frac(start). Enlarging boxes (steps below 128, even 0)
// that would end before they start keep their first pixel. Every pixel lies inside the source,
// as start < source << 7 and end <= source << 7.
struct ContainerSpan {
    int32_t first, last;
    uint32_t firstWeight, lastWeight;
    uint32_t Weight(int32_t at, uint32_t full) const
    {
        return at == first ? firstWeight : at == last ? lastWeight : full;
    }
};
inline ContainerSpan MakeContainerSpan(int64_t start, int64_t step, const AreaWeights& weights)
{
    const int32_t shift = 7 - weights.bits;
    const int64_t mask = (int64_t(1) << weights.bits) - 1;
    const int64_t end = start + step;
    const uint32_t startFrac = uint32_t((start >> shift) & mask), endFrac = uint32_t((end >> shift) & mask);
    ContainerSpan span;
    span.first = int32_t(start >> 7);
    span.firstWeight = weights.full - startFrac;
    if (endFrac != 0) {
        span.last = int32_t(end >> 7);
        span.lastWeight = endFrac;
    } else {
        span.last = int32_t((end >> 7) - 1);
        span.lastWeight = weights.full;
    }
    if (span.last < span.first) span.last = span.first;
    return span;
}

// ---- workers without a container of their own (container_io.cpp, container_rotate.cpp) ----------

// An 8-bit DIB whose 256 colour-table entries are each grey (blue = green = red) and hold every
// grey value once, in any order.
bool IsGrayPalette(const BITMAPINFOHEADER* dib);
// A new container holding a 24-bit (mode 0), 32-bit (mode 2) or grey-palette 8-bit (mode 128)
// packed DIB; null with the code set.
CImageContainer* DibToImageContainer(const void* dib, DWORD bufferBytes);
// The same from an uncompressed 24- or 32-bit DIB read from `file` at its header.
CImageContainer* FileToImageContainer(HANDLE file, DWORD bufferBytes);

// The turn's sine and cosine (Q14, truncated) of a folded angle, the result's size and the Q14
// corner of its box, from srcWidth and srcHeight.
void CalcRotatedExtent(int angle, ContainerRotation* rotation);
void CalcRotationOrigin(int angle, ContainerRotation* rotation);
void CalcContainerRotation(int angle, ContainerRotation* rotation);
// An angle in hundredths of a degree folded into 0..36000 (36000 stays).
int FoldAngle(int angle);

// Runs `run(Layout{})` with the layout of `mode`: a kernel template is chosen once per call, not per
// pixel. A value that is no colour mode is -10 (only an empty container has one).
template <class Run>
int WithLayout(int32_t mode, Run&& run)
{
    switch (mode) {
    case kModeBgr8: return run(LayoutBgr8{});
    case kModeRgb8: return run(LayoutRgb8{});
    case kModeBgra8: return run(LayoutBgra8{});
    case kModeRgba8: return run(LayoutRgba8{});
    case kModeBgr16: return run(LayoutBgr16{});
    case kModeRgb16: return run(LayoutRgb16{});
    case kModeBgra16: return run(LayoutBgra16{});
    case kModeRgba16: return run(LayoutRgba16{});
    case kModeGray8: return run(LayoutGray8{});
    case kModeGray16: return run(LayoutGray16{});
    default: return frame::Fail<int>(Err::ContainerUnusable);
    }
}

// A pixel's blue, green, red and alpha (0 for modes without alpha) as 8-bit values or 16-bit words,
// as the fetchers of that width give them. False when its tile cannot be made resident (the
// loader's code is set).
template <class Layout, class Out>
inline bool FetchBgra(CImageContainer& container, int32_t x, int32_t y, Out* bgra)
{
    const uint8_t* pixel = container.GetPixelAddress(x, y);
    if (pixel == nullptr) return false;
    bgra[0] = ReadChannel<Layout, Layout::kBlue, Out>(pixel);
    bgra[1] = ReadChannel<Layout, Layout::kGreen, Out>(pixel);
    bgra[2] = ReadChannel<Layout, Layout::kRed, Out>(pixel);
    bgra[3] = ReadChannel<Layout, Layout::kAlpha, Out>(pixel);
    return true;
}

constexpr bool IsAlphaMode(int32_t mode)
{
    return mode == kModeBgra8 || mode == kModeRgba8 || mode == kModeBgra16 || mode == kModeRgba16;
}
constexpr bool IsWordMode(int32_t mode)
{
    return mode == kModeBgr16 || mode == kModeRgb16 || mode == kModeBgra16 || mode == kModeRgba16 ||
           mode == kModeGray16;
}

}  // namespace wx
