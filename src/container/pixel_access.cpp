// pixel_access.cpp: rows and rectangles moved between callers' buffers and the tiles, the
// current-tile cache and the pixel fetchers of the ten colour modes.
#include <algorithm>
#include <cstring>

#include "container/color_modes.h"
#include "container/image_container.h"
#include "frame/alloc.h"
#include "frame/last_error.h"

namespace wx {
namespace {

// Serves pixels from a tiled image by two routes. Row and rectangle calls end in CopyRect, which
// loads each tile it touches and copies the overlap. Single-pixel fetches go through LocatePixel,
// which keeps the last tile's buffer, rectangle and size in the current* members, so that further
// pixels in that tile need no lookup. A colour mode selects a fetcher as a member pointer, null
// for an unknown mode. Rectangles include their right and bottom edges, so a width is right - left
// + 1.
constexpr bool Inside(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

uint8_t* CImageContainer::ReadLines(int firstRow, int rowCount)
{
    // Tested first, so that an image without pixels gets its own code; with height 0 the range
    // test below would report a bad argument instead.
    if (width == 0 || height == 0) return frame::Fail<uint8_t*>(Err::ContainerUnusable);
    // The sum is formed in 64 bits because two large ints could overflow. With height 100,
    // firstRow 90 passes with rowCount 10 and fails with 11.
    if (firstRow < 0 || rowCount < 1 || int64_t(firstRow) + rowCount > height)
        return frame::Fail<uint8_t*>(Err::BadArgument);
    // The last row is inclusive, hence the - 1: firstRow 90 and rowCount 10 give rows 90..99.
    const RECT rows{0, firstRow, width - 1, firstRow + rowCount - 1};
    return ReadRect(&rows);
}

int CImageContainer::WriteLines(const void* data, int firstRow, int rowCount)
{
    if (width == 0 || height == 0) return frame::Fail<int>(Err::ContainerUnusable);
    if (firstRow < 0 || rowCount < 1 || int64_t(firstRow) + rowCount > height)
        return frame::Fail<int>(Err::BadArgument);
    const RECT rows{0, firstRow, width - 1, firstRow + rowCount - 1};
    return WriteRect(data, &rows);
}

// Returns a new buffer that the caller owns, its rows packed without padding. The rectangle is
// neither tested nor clipped here, so it must be non-null and lie inside the image.
uint8_t* CImageContainer::ReadRect(const RECT* rect)
{
    // Inside an image of under 2^31 bytes.
    const size_t bytes = size_t(rect->right - rect->left + 1) * size_t(rect->bottom - rect->top + 1) *
                         size_t(bytesPerPixel);
    auto result = NewArray<uint8_t>(bytes);
    if (!result) return frame::Fail<uint8_t*>(Err::OutOfMemory);
    // On failure result still owns the buffer and frees it, so a half-filled copy never reaches
    // the caller.
    if (!CopyRect<false>(result.get(), *rect)) return nullptr;
    return result.release();
}

// Expects data laid out as ReadRect returns it: rows of the rectangle's width, with no padding
// between them.
int CImageContainer::WriteRect(const void* data, const RECT* rect)
{
    // The buffer is only read: CopyRect<true> copies out of it.
    return CopyRect<true>(static_cast<uint8_t*>(const_cast<void*>(data)), *rect);
}

// Visits the tiles that `rect` touches, tile rows outer and columns inner, and copies each
// intersection row by row. A write marks every tile it reaches; tiles written before a failing
// load keep their new pixels.
template <bool kWrite>
int CImageContainer::CopyRect(uint8_t* data, const RECT& rect)
{
    const size_t bpp = size_t(bytesPerPixel);
    const size_t rectRowBytes = size_t(rect.right - rect.left + 1) * bpp;
    // Integer division turns pixel positions into tile indices: with tiles 256 wide, a rectangle
    // from 300 to 600 touches columns 1 and 2.
    for (int32_t row = rect.top / tileHeight; row <= rect.bottom / tileHeight; ++row) {
        for (int32_t column = rect.left / tileWidth; column <= rect.right / tileWidth; ++column) {
            ContainerTile* tile = GetTile(column, row);
            const RECT area = tile->GetRect();
            // The overlap in image coordinates: tile 256..511 and rectangle 300..600 give
            // 300..511, a run of 212 pixels.
            const RECT part{std::max(area.left, rect.left), std::max(area.top, rect.top),
                            std::min(area.right, rect.right), std::min(area.bottom, rect.bottom)};
            if (part.left > part.right || part.top > part.bottom) continue;
            if (!LoadTile(tile)) return 0;
            uint8_t* buffer = tile->GetBuffer();
            // A load can succeed and still leave no buffer, so this is tested separately from
            // LoadTile's result.
            if (buffer == nullptr) return frame::Fail<int>(Err::EmptyTileOrNoPalette);
            // The stride comes from the tile's own width, not tileWidth, so a narrower tile is
            // still addressed correctly.
            const size_t tileRowBytes = size_t(tile->GetSize().cx) * bpp;
            const size_t runBytes = size_t(part.right - part.left + 1) * bpp;
            // Each side is offset from its own origin. For the run 300..511, the tile side starts
            // 44 pixels in and the data side at 0; the next tile starts at 0 and its data at pixel
            // 212.
            uint8_t* tileRow = buffer + size_t(part.top - area.top) * tileRowBytes + size_t(part.left - area.left) * bpp;
            uint8_t* dataRow = data + size_t(part.top - rect.top) * rectRowBytes + size_t(part.left - rect.left) * bpp;
            for (int32_t y = part.top; y <= part.bottom; ++y, tileRow += tileRowBytes, dataRow += rectRowBytes) {
                if constexpr (kWrite)
                    std::memcpy(tileRow, dataRow, runBytes);
                else
                    std::memcpy(dataRow, tileRow, runBytes);
            }
            if constexpr (kWrite) tile->SetModified(1);
        }
    }
    return 1;
}

int CImageContainer::LocatePixel(int x, int y)
{
    // A hit uses currentBuffer without asking the tile again, so the cache must be cleared
    // whenever that tile's buffer is freed or replaced.
    if (currentTile != nullptr && Inside(currentRect, x, y)) return 1;
    ContainerTile* tile = GetTile(x / tileWidth, y / tileHeight);
    // A resident tile becomes current without moving in the list: only a load moves it.
    if (tile->GetBuffer() == nullptr && !LoadTile(tile)) {
        ClearCache();
        return 0;
    }
    // Set only once the buffer is present, and all together, because GetPixelAddress combines the
    // buffer, rectangle and width without further checks.
    currentTile = tile;
    currentBuffer = tile->GetBuffer();
    currentRect = tile->GetRect();
    const SIZE size = tile->GetSize();
    currentWidth = size.cx;
    currentHeight = size.cy;
    return 1;
}

uint8_t* CImageContainer::GetPixelAddress(int x, int y)
{
    if (!LocatePixel(x, y)) return nullptr;
    // Image coordinates become tile coordinates first. In a tile at left 256, top 0, 256 wide with
    // 3 bytes per pixel, pixel (300, 2) lies at (2 * 256 + 44) * 3 = 1668.
    return currentBuffer + (size_t(y - currentRect.top) * size_t(currentWidth) + size_t(x - currentRect.left)) *
                               size_t(bytesPerPixel);
}

template <class Layout, class Out>
int CImageContainer::FetchPixel(int x, int y, Out& r, Out& g, Out& b, Out& a)
{
    const uint8_t* pixel = GetPixelAddress(x, y);
    // On failure the four outputs keep their former values, so callers must test the result before
    // using them.
    if (pixel == nullptr) return 0;
    r = ReadChannel<Layout, Layout::kRed, Out>(pixel);
    g = ReadChannel<Layout, Layout::kGreen, Out>(pixel);
    b = ReadChannel<Layout, Layout::kBlue, Out>(pixel);
    a = ReadChannel<Layout, Layout::kAlpha, Out>(pixel);
    return 1;
}

// Each use defines an 8-bit and a 16-bit fetcher for one layout. The bodies are alike: Out is
// deduced from the type of the reference arguments.
#define WX_FETCHERS(Suffix)                                                                             \
    int CImageContainer::GetPixel8##Suffix(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) \
    {                                                                                                   \
        return FetchPixel<Layout##Suffix>(x, y, r, g, b, a);                                            \
    }                                                                                                   \
    int CImageContainer::GetPixel16##Suffix(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b,        \
                                            uint16_t& a)                                                \
    {                                                                                                   \
        return FetchPixel<Layout##Suffix>(x, y, r, g, b, a);                                            \
    }
// A further mode needs a line here and a case in both switches below.
WX_FETCHERS(Bgr8)
WX_FETCHERS(Rgb8)
WX_FETCHERS(Bgra8)
WX_FETCHERS(Rgba8)
WX_FETCHERS(Bgr16)
WX_FETCHERS(Rgb16)
WX_FETCHERS(Bgra16)
WX_FETCHERS(Rgba16)
WX_FETCHERS(Gray8)
WX_FETCHERS(Gray16)
#undef WX_FETCHERS

CImageContainer::Fetch8 CImageContainer::Pixel8FetcherFor(int mode)
{
    switch (mode) {
    case kModeBgr8: return &CImageContainer::GetPixel8Bgr8;
    case kModeRgb8: return &CImageContainer::GetPixel8Rgb8;
    case kModeBgra8: return &CImageContainer::GetPixel8Bgra8;
    case kModeRgba8: return &CImageContainer::GetPixel8Rgba8;
    case kModeBgr16: return &CImageContainer::GetPixel8Bgr16;
    case kModeRgb16: return &CImageContainer::GetPixel8Rgb16;
    case kModeBgra16: return &CImageContainer::GetPixel8Bgra16;
    case kModeRgba16: return &CImageContainer::GetPixel8Rgba16;
    case kModeGray8: return &CImageContainer::GetPixel8Gray8;
    case kModeGray16: return &CImageContainer::GetPixel8Gray16;
    default: return nullptr;
    }
}

CImageContainer::Fetch16 CImageContainer::Pixel16FetcherFor(int mode)
{
    // Must list the same modes as Pixel8FetcherFor, or a mode would have a fetcher at one depth
    // and null at the other.
    switch (mode) {
    case kModeBgr8: return &CImageContainer::GetPixel16Bgr8;
    case kModeRgb8: return &CImageContainer::GetPixel16Rgb8;
    case kModeBgra8: return &CImageContainer::GetPixel16Bgra8;
    case kModeRgba8: return &CImageContainer::GetPixel16Rgba8;
    case kModeBgr16: return &CImageContainer::GetPixel16Bgr16;
    case kModeRgb16: return &CImageContainer::GetPixel16Rgb16;
    case kModeBgra16: return &CImageContainer::GetPixel16Bgra16;
    case kModeRgba16: return &CImageContainer::GetPixel16Rgba16;
    case kModeGray8: return &CImageContainer::GetPixel16Gray8;
    case kModeGray16: return &CImageContainer::GetPixel16Gray16;
    default: return nullptr;
    }
}

}  // namespace wx
