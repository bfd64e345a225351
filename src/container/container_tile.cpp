// container_tile.cpp: a container tile and its pixel buffer.
#include "container/image_container.h"
#include "frame/alloc.h"
#include "frame/last_error.h"

namespace wx {

void ContainerTile::Release()
{
    buffer_.reset();
    rect_ = RECT{0, 0, 0, 0};
    // With zero bytes per pixel, AllocBuffer fails until SetArea succeeds again.
    bytesPerPixel_ = 0;
    modified_ = 0;
}

// Drops only the pixels; the area and pixel size stay, so AllocBuffer can make the buffer again.
int ContainerTile::FreeBuffer()
{
    buffer_.reset();
    return 1;
}

uint8_t* ContainerTile::AllocBuffer()
{
    if (buffer_) return buffer_.get();
    const SIZE size = GetSize();
    if (size.cx < 1 || size.cy < 1 || bytesPerPixel_ < 1) return frame::Fail<uint8_t*>(Err::EmptyTileOrNoPalette);
    // A tile lies inside an image of under 2^31 bytes.
    buffer_ = NewArray<uint8_t>(size_t(size.cx) * size_t(size.cy) * size_t(bytesPerPixel_));
    if (!buffer_) return frame::Fail<uint8_t*>(Err::OutOfMemory);
    return buffer_.get();
}

int ContainerTile::SetArea(const RECT* area, int32_t bytesPerPixel)
{
    if (area->right < area->left || area->bottom < area->top || bytesPerPixel < 1)
        return frame::Fail<int>(Err::BadArgument);
    // Runs after the checks, so a rejected area leaves the tile unchanged. The old buffer must go,
    // or AllocBuffer would return it at the old area's size.
    Release();
    rect_ = *area;
    bytesPerPixel_ = bytesPerPixel;
    return 1;
}

}  // namespace wx
