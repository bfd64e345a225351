// image_container.cpp: a container's set-up and tear-down, its tile grid, the resident-tile
// budget with its most-recently-loaded list, and the moves of tiles between file and memory.
#include "container/image_container.h"

#include <algorithm>

#include "container/color_modes.h"
#include "frame/alloc.h"
#include "frame/last_error.h"

namespace wx {
namespace {

constexpr int32_t kMaxSide = 32767;
constexpr uint64_t kMaxImageBytes = 2147483647;   // the file's offsets must fit a signed 32-bit value
constexpr int32_t kDefaultBufferCount = 8;

// ceil(length / side) for length >= 0 and side >= 1, without the overflow of length + side - 1.
int32_t TilesAlong(int32_t length, int32_t side) { return length / side + (length % side != 0 ? 1 : 0); }

}  // namespace

CImageContainer::~CImageContainer() { Release(); }

void CImageContainer::ResetFields()
{
    width = height = 0;
    tileWidth = tileHeight = 0;
    bytesPerPixel = 0;
    colorMode = 0;
    currentWidth = currentHeight = 0;
    currentRect = RECT{0, 0, -1, -1};
    currentTile = nullptr;
    currentBuffer = nullptr;
    tilesAcross = tilesDown = 0;
    tiles.reset();
    bufferCount = kDefaultBufferCount;
    residentCount = 0;
    mruList.reset();
    mruCapacity = 0;
}

void CImageContainer::Release()
{
    tiles.reset();   // each tile frees its buffer; nothing is written back
    mruList.reset();
    swapFile.Close();
    ResetFields();
}

int CImageContainer::Init(const SIZE* image, const SIZE* tile, int count, int mode)
{
    if (width != 0 || height != 0 || tileWidth != 0 || tileHeight != 0)
        return frame::Fail<int>(Err::ContainerUnusable);
    // Compared unsigned, so negative sides are too large as well.
    if (uint32_t(image->cx) > uint32_t(kMaxSide) || uint32_t(image->cy) > uint32_t(kMaxSide))
        return frame::Fail<int>(Err::TooLarge);
    const int32_t bytes = BytesPerPixelOfMode(mode);
    if (bytes == 0) return frame::Fail<int>(Err::BadArgument);
    if (uint64_t(image->cx) * uint64_t(bytes) * uint64_t(image->cy) > kMaxImageBytes)
        return frame::Fail<int>(Err::TooLarge);
    // A tile side below 1 cannot cut the image into a grid; refused before anything divides by it.
    if (tile->cx < 1 || tile->cy < 1) return frame::Fail<int>(Err::BadArgument);

    width = image->cx;
    height = image->cy;
    tileWidth = tile->cx;
    tileHeight = tile->cy;
    bufferCount = count >= 1 ? count : kDefaultBufferCount;
    colorMode = mode;
    bytesPerPixel = bytes;

    if (!swapFile.IsOpen() && !CreateTempFile()) {
        Release();
        return 0;
    }
    RewindFile();
    auto grid = BuildTiles(SIZE{tileWidth, tileHeight}, &tilesAcross, &tilesDown);
    if (!grid) {
        Release();
        return 0;
    }
    tiles = std::move(grid);
    return 1;
}

std::unique_ptr<ContainerTile[]> CImageContainer::BuildTiles(SIZE tile, int32_t* across, int32_t* down) const
{
    if (width < 1 || height < 1 || tile.cx < 1 || tile.cy < 1) {
        frame::SetCode(Err::BadArgument);
        return nullptr;
    }
    const int32_t columns = TilesAlong(width, tile.cx);
    const int32_t rows = TilesAlong(height, tile.cy);
    const uint64_t count = uint64_t(columns) * uint64_t(rows);   // at most 32767^2
    if (count > SIZE_MAX / sizeof(ContainerTile)) {
        frame::SetCode(Err::OutOfMemory);
        return nullptr;
    }
    auto grid = NewArray<ContainerTile>(size_t(count));
    if (!grid) {
        frame::SetCode(Err::OutOfMemory);
        return nullptr;
    }
    for (int32_t j = 0; j < rows; ++j) {
        const int32_t top = j * tile.cy;   // below 32767, as every side is
        const int32_t bottom = std::min(int64_t(top) + tile.cy, int64_t(height)) - 1;
        for (int32_t i = 0; i < columns; ++i) {
            const int32_t left = i * tile.cx;
            const RECT area{left, top, int32_t(std::min(int64_t(left) + tile.cx, int64_t(width)) - 1), bottom};
            grid[size_t(j) * columns + i].SetArea(&area, bytesPerPixel);
        }
    }
    *across = columns;
    *down = rows;
    return grid;
}

int CImageContainer::CreateTempFile() { return swapFile.Create(); }

void CImageContainer::RewindFile() { swapFile.Rewind(); }

void CImageContainer::ClearCache()
{
    currentTile = nullptr;
    currentBuffer = nullptr;
    currentRect = RECT{0, 0, -1, -1};
    currentWidth = currentHeight = 0;
}

void CImageContainer::DropBuffer(ContainerTile* tile)
{
    if (tile == currentTile) ClearCache();
    tile->FreeBuffer();
}

int CImageContainer::LoadTile(ContainerTile* tile)
{
    if (!mruList) {
        // No more entries than tiles: every tile resident is the most the list can hold.
        const int32_t capacity = int32_t(std::min<int64_t>(bufferCount, GetTileCount()));
        mruList = NewArray<ContainerTile*>(size_t(std::max(capacity, 1)));
        if (!mruList) return frame::Fail<int>(Err::OutOfMemory);
        mruCapacity = std::max(capacity, 1);
        residentCount = 0;
    }
    for (int32_t i = 0; i < residentCount; ++i) {
        if (mruList[i] != tile) continue;
        std::move_backward(&mruList[0], &mruList[i], &mruList[i + 1]);
        mruList[0] = tile;
        return 1;
    }
    if (residentCount == bufferCount) {
        ContainerTile* victim = mruList[residentCount - 1];   // loaded longest ago
        if (!WriteBackTile(victim)) return 0;                   // stays resident, nothing lost
        DropBuffer(victim);
        mruList[--residentCount] = nullptr;
    }
    if (tile->AllocBuffer() == nullptr) return 0;
    if (!ReadTileFromFile(tile)) {
        tile->FreeBuffer();
        return 0;
    }
    std::move_backward(&mruList[0], &mruList[residentCount], &mruList[residentCount + 1]);
    mruList[0] = tile;
    ++residentCount;
    return 1;
}

// Tile pixels start at (width x top + left) x bytesPerPixel in the file. A tile as wide as the
// image moves in one transfer; a narrower one row by row, each row seeking only when it does not
// follow the position where the previous transfer ended.
int CImageContainer::ReadTileFromFile(ContainerTile* tile)
{
    const RECT area = tile->GetRect();
    const SIZE size = tile->GetSize();
    uint8_t* buffer = tile->GetBuffer();
    const uint32_t rowBytes = uint32_t(size.cx) * uint32_t(bytesPerPixel);
    const uint32_t imageRowBytes = uint32_t(width) * uint32_t(bytesPerPixel);
    uint32_t offset = (uint32_t(width) * uint32_t(area.top) + uint32_t(area.left)) * uint32_t(bytesPerPixel);
    if (rowBytes == imageRowBytes) return swapFile.Read(offset, buffer, rowBytes * uint32_t(size.cy));
    for (int32_t y = 0; y < size.cy; ++y, buffer += rowBytes, offset += imageRowBytes)
        if (!swapFile.Read(offset, buffer, rowBytes)) return 0;
    return 1;
}

int CImageContainer::WriteBackTile(ContainerTile* tile)
{
    if (!tile->IsModified()) return 1;
    const RECT area = tile->GetRect();
    const SIZE size = tile->GetSize();
    const uint8_t* buffer = tile->GetBuffer();
    const uint32_t rowBytes = uint32_t(size.cx) * uint32_t(bytesPerPixel);
    const uint32_t imageRowBytes = uint32_t(width) * uint32_t(bytesPerPixel);
    uint32_t offset = (uint32_t(width) * uint32_t(area.top) + uint32_t(area.left)) * uint32_t(bytesPerPixel);
    if (rowBytes == imageRowBytes) {
        if (!swapFile.Write(offset, buffer, rowBytes * uint32_t(size.cy))) return 0;
    } else {
        for (int32_t y = 0; y < size.cy; ++y, buffer += rowBytes, offset += imageRowBytes)
            if (!swapFile.Write(offset, buffer, rowBytes)) return 0;   // stays modified
    }
    tile->SetModified(0);
    return 1;
}

int CImageContainer::FlushAllTiles()
{
    int flushed = 1;
    const int64_t count = GetTileCount();
    for (int64_t i = 0; i < count; ++i) {
        ContainerTile& tile = tiles[size_t(i)];
        if (tile.GetBuffer() == nullptr) continue;
        // A tile that cannot be written keeps its buffer and its changes for a later flush.
        if (!WriteBackTile(&tile)) {
            flushed = 0;
            continue;
        }
        tile.FreeBuffer();
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < residentCount; ++i) {
        ContainerTile* tile = mruList[i];
        mruList[i] = nullptr;
        if (tile->GetBuffer() != nullptr) mruList[kept++] = tile;
    }
    residentCount = kept;
    ClearCache();
    if (!flushed) frame::SetCode(Err::FileIo);
    return flushed;
}

int CImageContainer::SetBufferCount(int count)
{
    if (!swapFile.IsOpen() || !tiles) return frame::Fail<int>(Err::ContainerUnusable);
    if (count < 1) return frame::Fail<int>(Err::BadArgument);
    if (count == bufferCount) return 1;
    if (count > bufferCount) {
        const int32_t capacity = int32_t(std::min<int64_t>(count, GetTileCount()));
        if (!mruList || capacity > mruCapacity) {
            auto list = NewArray<ContainerTile*>(size_t(std::max(capacity, 1)));
            if (!list) return frame::Fail<int>(Err::OutOfMemory);
            if (mruList) std::copy(&mruList[0], &mruList[residentCount], &list[0]);
            else residentCount = 0;
            mruList = std::move(list);
            mruCapacity = std::max(capacity, 1);
        }
        bufferCount = count;
        return 1;
    }
    // Release the least recently loaded tiles beyond the new budget, in list order.
    for (int32_t i = count; i < residentCount; ++i) {
        ContainerTile* tile = mruList[i];
        if (!WriteBackTile(tile)) {
            // The tiles from here on stay resident and move up behind the first `count` entries.
            const int32_t left = residentCount - i;
            std::move(&mruList[i], &mruList[residentCount], &mruList[count]);
            std::fill(&mruList[count + left], &mruList[residentCount], nullptr);
            residentCount = count + left;
            return 0;
        }
        DropBuffer(tile);
        mruList[i] = nullptr;
    }
    residentCount = std::min(residentCount, count);
    bufferCount = count;
    return 1;
}

int CImageContainer::SetTileSize(const SIZE* tile)
{
    if (!swapFile.IsOpen() || !tiles) return frame::Fail<int>(Err::ContainerUnusable);
    if (tile->cx < 1 || tile->cy < 1) return frame::Fail<int>(Err::BadArgument);
    if (tile->cx == tileWidth && tile->cy == tileHeight) return 1;
    // A tile kept by a failed write-back would be lost with the old grid.
    if (!FlushAllTiles()) return 0;
    int32_t across = 0, down = 0;
    auto grid = BuildTiles(*tile, &across, &down);
    if (!grid) return 0;
    tiles = std::move(grid);
    tileWidth = tile->cx;
    tileHeight = tile->cy;
    tilesAcross = across;
    tilesDown = down;
    // The list is empty after the flush; the next load sizes it for the new grid.
    mruList.reset();
    mruCapacity = 0;
    residentCount = 0;
    return 1;
}

}  // namespace wx
