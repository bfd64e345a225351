// mirror.cpp: flipping a container's image in place, upside down or left to right, through strips
// that span the flipped axis, so that every pixel and its mirror image lie in one tile.
#include <algorithm>
#include <cstring>

#include "container/container_ops.h"

namespace wx {

int CImageContainer::Mirror(int direction, ProgressCallback progress)
{
    const bool upsideDown = direction == 0;
    // Strips of about as many pixels as a tile: full-height columns, or full-width rows.
    const SIZE strip = upsideDown
                           ? SIZE{int32_t(std::max<int64_t>(MulDiv64(tileWidth, tileHeight, std::max(height, 1)), 1)), height}
                           : SIZE{width, StripRows(GetTileSize(), width, height)};
    TileSizeScope tiles(*this);
    if (!tiles.Set(strip)) return 0;
    const size_t bpp = size_t(bytesPerPixel);
    uint8_t swap[8];   // one pixel: at most 8 bytes
    int64_t done = 0;
    const int64_t total = upsideDown ? width : height;
    for (int32_t row = 0; row < tilesDown; ++row) {
        for (int32_t column = 0; column < tilesAcross; ++column) {
            ContainerTile* tile = GetTile(column, row);
            if (!LoadTile(tile)) return 0;
            uint8_t* buffer = tile->GetBuffer();
            const SIZE size = tile->GetSize();
            const size_t rowBytes = size_t(size.cx) * bpp;
            const int32_t lines = upsideDown ? size.cx : size.cy;
            for (int32_t line = 0; line < lines; ++line) {
                const int32_t count = upsideDown ? size.cy : size.cx;
                for (int32_t k = 0; k < count - 1 - k; ++k) {
                    uint8_t* a = upsideDown ? buffer + size_t(k) * rowBytes + size_t(line) * bpp
                                            : buffer + size_t(line) * rowBytes + size_t(k) * bpp;
                    uint8_t* b = upsideDown ? buffer + size_t(count - 1 - k) * rowBytes + size_t(line) * bpp
                                            : buffer + size_t(line) * rowBytes + size_t(count - 1 - k) * bpp;
                    std::memcpy(swap, a, bpp);
                    std::memcpy(a, b, bpp);
                    std::memcpy(b, swap, bpp);
                }
                // The lines done so far stay flipped, also when the callback stops here.
                tile->SetModified(1);
                if (!ReportProgress(progress, ++done, total)) return 0;
            }
        }
    }
    return tiles.Restore();
}

}  // namespace wx
