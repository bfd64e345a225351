// alpha_plane.cpp: alpha planes of containers: a new alpha-mode copy of any container (alpha 0,
// opaque, where the source has none), one whose alpha comes from a grey container, and the alpha
// channel of an alpha-mode container filled from a grey one in place.
#include <algorithm>
#include <cstring>

#include "container/container_ops.h"

namespace wx {
namespace {

// Mode 2 (B, G, R, A bytes) for 8-bit sources, 32 (words) for 16-bit ones.
int32_t PlaneMode(int32_t mode) { return IsWordMode(mode) ? kModeBgra16 : kModeBgra8; }

// A new container in the plane mode of `c`, pixel (x, y) = B, G, R of `c` and the alpha that
// `alpha(x, y, &a)` gives (words; false when a tile cannot be made resident).
template <class Alpha>
CImageContainer* MakePlane(CImageContainer& c, const SIZE* tile, int count, ProgressCallback progress, Alpha&& alpha)
{
    auto plane = NewContainer();
    const SIZE image = c.GetImageSize();
    const SIZE tiles = ChosenTiles(tile, image.cx);
    const int32_t mode = PlaneMode(c.GetColorMode());
    if (!plane || !plane->Init(&image, &tiles, ChosenBudget(count), mode)) return nullptr;
    const bool words = mode == kModeBgra16;
    const size_t bpp = size_t(BytesPerPixelOfMode(mode));
    const int32_t rows = std::min(plane->GetTileSize().cy, image.cy);
    ResultStrip strip;
    if (!strip.Alloc(rows, size_t(image.cx) * bpp)) return nullptr;
    const int done = WithLayout(c.GetColorMode(), [&](auto layout) {
        using Layout = decltype(layout);
        for (int32_t y = 0; y < image.cy; ++y) {
            uint8_t* out = strip.Row(y);
            for (int32_t x = 0; x < image.cx; ++x, out += bpp) {
                uint16_t bgra[4];
                if (!FetchBgra<Layout>(c, x, y, bgra) || !alpha(x, y, &bgra[3])) return 0;
                for (int k = 0; k < 4; ++k) {
                    if (words)
                        StoreWord(out + 2 * k, bgra[k]);
                    else
                        out[k] = uint8_t(bgra[k] >> 8);
                }
            }
            if (!strip.Commit(*plane, y, image.cy) || !ReportProgress(progress, y + 1, image.cy)) return 0;
        }
        return 1;
    });
    if (!done) return nullptr;
    return plane.release();
}

bool IsGreyMode(int32_t mode) { return mode == kModeGray8 || mode == kModeGray16; }

}  // namespace

CImageContainer* CImageContainer::CreateAlphaPlane(const SIZE* tile, int count, ProgressCallback progress)
{
    // The source's own alpha is kept: FetchBgra has already read it (0 without alpha).
    return MakePlane(*this, tile, count, progress, [](int32_t, int32_t, uint16_t*) { return true; });
}

CImageContainer* CImageContainer::CombineAlphaPlane(const SIZE* tile, int count, CImageContainer* grey,
                                                    ProgressCallback progress)
{
    if (grey == nullptr || !IsGreyMode(grey->GetColorMode())) return frame::Fail<CImageContainer*>(Err::BadArgument);
    // The grey container is read at the source's coordinates: it must cover them.
    const SIZE greySize = grey->GetImageSize();
    if (greySize.cx < width || greySize.cy < height) return frame::Fail<CImageContainer*>(Err::BadArgument);
    const Fetch16 fetch = Pixel16FetcherFor(grey->GetColorMode());
    return MakePlane(*this, tile, count, progress, [&](int32_t x, int32_t y, uint16_t* a) {
        uint16_t r, g, b, unused;
        if (!(grey->*fetch)(x, y, r, g, b, unused)) return false;
        *a = b;   // grey: B = G = R
        return true;
    });
}

int CImageContainer::SetAlphaChannel(CImageContainer* grey, int, ProgressCallback progress)
{
    if (grey == nullptr || !IsGreyMode(grey->GetColorMode())) return frame::Fail<int>(Err::BadArgument);
    const SIZE greySize = grey->GetImageSize();
    if (greySize.cx != width || greySize.cy != height) return frame::Fail<int>(Err::BadArgument);
    // Full-width strips, so that each image row lies in one tile of each container; both get
    // their own tiles back on every exit (the target's scope ends first).
    TileSizeScope greyTiles(*grey), targetTiles(*this);
    const SIZE greyTile = grey->GetTileSize();
    if (greyTile.cx != width && !greyTiles.Set(SIZE{width, StripRows(greyTile, width, height)})) return 0;
    if (tileWidth != width && !targetTiles.Set(SIZE{width, StripRows(GetTileSize(), width, height)})) return 0;
    if (!IsAlphaMode(colorMode)) return frame::Fail<int>(Err::UnsupportedFormat);

    const bool wordTarget = IsWordMode(colorMode), wordGrey = grey->GetColorMode() == kModeGray16;
    const size_t bpp = size_t(bytesPerPixel);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = grey->GetPixelAddress(0, y);
        if (in == nullptr) return 0;
        uint8_t* out = GetPixelAddress(0, y);   // may evict the grey row's tile only in the other container
        if (out == nullptr) return 0;
        for (int32_t x = 0; x < width; ++x, out += bpp) {
            const uint16_t value = wordGrey ? ReadSample<uint16_t>(in, x) : To16(in[x]);
            if (wordTarget)
                StoreWord(out + 6, value);
            else
                out[3] = wordGrey ? uint8_t(value >> 8) : in[x];
        }
        currentTile->SetModified(1);
        if (!ReportProgress(progress, y + 1, height)) return 0;
    }
    if (!targetTiles.Restore() || !greyTiles.Restore()) return 0;
    return 1;
}

}  // namespace wx
