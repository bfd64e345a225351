// container_rotate.cpp: turning a container's image by an angle in hundredths of a degree into a
// new container: a copy for 0, exact pixel copies for 90, 180 and 270 degrees, and resampling
// (nearest, bilinear, four-tap) onto the bounding box of the turned image for any other angle.
//
// A positive angle turns clockwise on the display: source (x, y) goes to
// (x cos a - y sin a, x sin a + y cos a), shifted so that the box starts at (0, 0). Output pixel
// (i, j) samples the source at (sx0 + i c + j s, sy0 - i s + j c) in Q14, the inverse turn,
// advanced by additions only. Outside the source every channel is 65535: white and fully
// transparent.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "container/container_ops.h"
#include "resample/weight_tables.h"

namespace wx {
namespace {

constexpr int32_t kFullTurn = 36000;
constexpr int kQ14 = 14;
constexpr int32_t kOne = 1 << kQ14;
constexpr int32_t kRotationTile = 1024;   // the source is read through tiles of 1024 x 1024
constexpr uint16_t kFill = 65535;

// ceil and floor of a Q14 value.
constexpr int32_t CeilQ14(int32_t v) { return (v >> kQ14) + ((v & (kOne - 1)) != 0 ? 1 : 0); }
constexpr int32_t FloorQ14(int32_t v) { return v >> kQ14; }

// The result's mode: 2 (B, G, R, A bytes) from 8-bit modes, 32 (words) from 16-bit ones.
int32_t TurnedMode(int32_t mode) { return IsWordMode(mode) ? kModeBgra16 : kModeBgra8; }

// Output columns computed together within one strip. A turned output row crosses many source
// tiles (a quarter turn reads a whole source column per row), more than a small budget holds, so
// row after row would load the same tiles again; a block of the strip's rows this wide reads about
// one 1024 x 1024 source tile at a time. The pixels do not depend on the order they are made in.
constexpr int32_t kBlockColumns = 512;

// Sets the result up and fills it strip by strip (dstTileHeight rows each), each strip in blocks
// of columns by `span(i0, i1, j, out)` (output columns i0..i1 - 1 of row j into `out`); the strip is
// written when its last row is done, and progress is reported after each row.
template <class Span>
int RotationRows(CImageContainer& result, const ContainerRotation& r, int32_t mode, ProgressCallback progress,
                 Span&& span)
{
    const SIZE size{r.dstWidth, r.dstHeight}, tile{r.dstTileWidth, r.dstTileHeight};
    if (!result.Init(&size, &tile, r.dstBufferCount, mode)) return 0;
    const int32_t stripRows = std::min(r.dstTileHeight, r.dstHeight);
    const size_t bpp = size_t(result.GetBytesPerPixel());
    ResultStrip strip;
    if (!strip.Alloc(stripRows, size_t(r.dstWidth) * bpp)) return 0;
    for (int32_t first = 0; first < r.dstHeight; first += stripRows) {
        const int32_t last = std::min(first + stripRows, r.dstHeight);
        for (int32_t i0 = 0; i0 < r.dstWidth; i0 += kBlockColumns) {
            const int32_t i1 = std::min(i0 + kBlockColumns, r.dstWidth);
            for (int32_t j = first; j < last; ++j)
                if (!span(i0, i1, j, strip.Row(j) + size_t(i0) * bpp)) return 0;
        }
        for (int32_t j = first; j < last; ++j) {
            if (!strip.Commit(result, j, r.dstHeight)) return 0;
            if (!ReportProgress(progress, j + 1, r.dstHeight)) return 0;
        }
    }
    return 1;
}

// The exact copies: output (i, j) is source `at(i, j)`, whole pixels in the source's mode.
template <class Map>
int ExactCopy(CImageContainer& c, CImageContainer& result, const ContainerRotation& r, ProgressCallback progress,
              Map&& at)
{
    const size_t bpp = size_t(c.GetBytesPerPixel());
    return RotationRows(result, r, c.GetColorMode(), progress, [&](int32_t i0, int32_t i1, int32_t j, uint8_t* out) {
        for (int32_t i = i0; i < i1; ++i, out += bpp) {
            const POINT p = at(i, j);
            const uint8_t* pixel = c.GetPixelAddress(p.x, p.y);
            if (pixel == nullptr) return false;
            std::memcpy(out, pixel, bpp);
        }
        return true;
    });
}

// The sample at integer position (x, y): the fetched words B, G, R, A inside the source, the fill
// outside. False when its tile cannot be made resident.
template <class Layout>
inline bool Sample(CImageContainer& c, const ContainerRotation& r, int32_t x, int32_t y, uint32_t* bgra)
{
    if (x < 0 || y < 0 || x >= r.srcWidth || y >= r.srcHeight) {
        bgra[0] = bgra[1] = bgra[2] = bgra[3] = kFill;
        return true;
    }
    uint16_t v[4];
    if (!FetchBgra<Layout>(c, x, y, v)) return false;
    for (int k = 0; k < 4; ++k) bgra[k] = v[k];
    return true;
}

// Stores B, G, R, A: words in mode 32, bytes in mode 2 (`narrow` gives the byte of a value).
template <class Narrow>
inline void StoreTurned(uint8_t* out, bool words, const int64_t* bgra, Narrow&& narrow)
{
    for (int k = 0; k < 4; ++k) {
        if (words)
            StoreWord(out + 2 * k, uint32_t(bgra[k]));
        else
            out[k] = narrow(bgra[k]);
    }
}

// The resampling frame: the inverse turn stepped through the output, `pixel(sx, sy, out)` per
// pixel. Row j starts at (sx0 + j s, sy0 + j c) and each column adds (c, -s): the same sums as
// stepping row by row from the start.
template <class Pixel>
int TurnRows(CImageContainer& c, CImageContainer& result, const ContainerRotation& r, ProgressCallback progress,
             Pixel&& pixel)
{
    const int32_t mode = TurnedMode(c.GetColorMode());
    const size_t bpp = size_t(BytesPerPixelOfMode(mode));
    const int64_t s = r.sinQ14, cs = r.cosQ14;
    // Q14 start, from 64-bit sums shifted arithmetically.
    const int32_t sx0 = int32_t((int64_t(r.originY) * s + int64_t(r.originX) * cs) >> kQ14);
    const int32_t sy0 = int32_t((int64_t(r.originY) * cs - int64_t(r.originX) * s) >> kQ14);
    return RotationRows(result, r, mode, progress, [&](int32_t i0, int32_t i1, int32_t j, uint8_t* out) {
        int32_t sx = int32_t(sx0 + int64_t(j) * s + int64_t(i0) * cs);
        int32_t sy = int32_t(sy0 + int64_t(j) * cs - int64_t(i0) * s);
        for (int32_t i = i0; i < i1; ++i, out += bpp) {
            if (!pixel(sx, sy, out)) return false;
            sx += r.cosQ14;
            sy -= r.sinQ14;
        }
        return true;
    });
}

inline int32_t Fraction7(int32_t v) { return (v - (v >> kQ14) * kOne) >> 7; }   // 0..127

template <class Layout>
int TurnNearest(CImageContainer& c, CImageContainer& result, const ContainerRotation& r, ProgressCallback progress)
{
    const bool words = TurnedMode(c.GetColorMode()) == kModeBgra16;
    return TurnRows(c, result, r, progress, [&](int32_t sx, int32_t sy, uint8_t* out) {
        uint32_t v[4];
        if (!Sample<Layout>(c, r, sx >> kQ14, sy >> kQ14, v)) return false;
        const int64_t bgra[4] = {v[0], v[1], v[2], v[3]};
        StoreTurned(out, words, bgra, [](int64_t x) { return uint8_t(x >> 8); });
        return true;
    });
}

template <class Layout>
int TurnBilinear(CImageContainer& c, CImageContainer& result, const ContainerRotation& r, ProgressCallback progress)
{
    const bool words = TurnedMode(c.GetColorMode()) == kModeBgra16;
    return TurnRows(c, result, r, progress, [&](int32_t sx, int32_t sy, uint8_t* out) {
        const int32_t x0 = sx >> kQ14, y0 = sy >> kQ14;
        const uint32_t fx = uint32_t(Fraction7(sx)), fy = uint32_t(Fraction7(sy));
        const uint32_t w[4] = {(128 - fx) * (128 - fy), fx * (128 - fy), (128 - fx) * fy, fx * fy};   // sum 16384
        uint32_t p[4][4];
        if (!Sample<Layout>(c, r, x0, y0, p[0]) || !Sample<Layout>(c, r, x0 + 1, y0, p[1]) ||
            !Sample<Layout>(c, r, x0, y0 + 1, p[2]) || !Sample<Layout>(c, r, x0 + 1, y0 + 1, p[3]))
            return false;
        int64_t bgra[4];
        for (int ch = 0; ch < 4; ++ch) {
            // At most 65535 x 16384: unsigned 32 bits.
            const uint32_t sum = w[0] * p[0][ch] + w[1] * p[1][ch] + w[2] * p[2][ch] + w[3] * p[3][ch];
            bgra[ch] = words ? std::min<uint32_t>(sum >> 14, 65535) : std::min<uint32_t>(sum >> 22, 255);
        }
        StoreTurned(out, words, bgra, [](int64_t x) { return uint8_t(x); });
        return true;
    });
}

template <class Layout>
int TurnBicubic(CImageContainer& c, CImageContainer& result, const ContainerRotation& r, ProgressCallback progress)
{
    const bool words = TurnedMode(c.GetColorMode()) == kModeBgra16;
    return TurnRows(c, result, r, progress, [&](int32_t sx, int32_t sy, uint8_t* out) {
        const int32_t x = sx >> kQ14, y = sy >> kQ14;
        const int16_t* tapX = CubicWeightTable[Fraction7(sx)];
        const int16_t* tapY = CubicWeightTable[Fraction7(sy)];
        int64_t total[4] = {};
        for (int rr = 0; rr < 4; ++rr) {
            int64_t rowSum[4] = {};
            for (int k = 0; k < 4; ++k) {
                uint32_t v[4];
                if (!Sample<Layout>(c, r, x - 1 + k, y - 1 + rr, v)) return false;
                for (int ch = 0; ch < 4; ++ch) rowSum[ch] += int64_t(v[ch]) * tapX[k];
            }
            for (int ch = 0; ch < 4; ++ch) total[ch] += rowSum[ch] * tapY[rr];
        }
        int64_t bgra[4];
        for (int ch = 0; ch < 4; ++ch)
            bgra[ch] = words ? std::clamp<int64_t>(total[ch] >> 20, 0, 65535)
                             : std::clamp<int64_t>((total[ch] >> 20) >> 8, 0, 255);
        StoreTurned(out, words, bgra, [](int64_t v) { return uint8_t(v); });
        return true;
    });
}

}  // namespace

int FoldAngle(int angle)
{
    int64_t a = angle;
    if (a > kFullTurn) a %= kFullTurn;
    if (a < 0) a += kFullTurn + int64_t(uint32_t(-a - 1) / uint32_t(kFullTurn)) * kFullTurn;
    return int(a);
}

void CalcRotatedExtent(int angle, ContainerRotation* r)
{
    const int32_t w = r->srcWidth, h = r->srcHeight;
    if (angle == 0 || angle == 18000) {
        r->dstWidth = w;
        r->dstHeight = h;
        return;
    }
    if (angle == 9000 || angle == 27000) {
        r->dstWidth = h;
        r->dstHeight = w;
        return;
    }
    const int32_t w1 = w - 1, h1 = h - 1, s = r->sinQ14, c = r->cosQ14;
    // Products below 2^29 and sums below 2^30: the turned corners fit 32 bits.
    const int32_t xs[4] = {0, c * w1, -s * h1, c * w1 - s * h1};
    const int32_t ys[4] = {0, s * w1, c * h1, s * w1 + c * h1};
    r->dstWidth = CeilQ14(*std::max_element(xs, xs + 4)) - FloorQ14(*std::min_element(xs, xs + 4)) + 1;
    r->dstHeight = CeilQ14(*std::max_element(ys, ys + 4)) - FloorQ14(*std::min_element(ys, ys + 4)) + 1;
}

void CalcRotationOrigin(int angle, ContainerRotation* r)
{
    const int32_t w1 = r->srcWidth - 1, h1 = r->srcHeight - 1, s = r->sinQ14, c = r->cosQ14;
    if (angle >= 0 && angle < 9000) {
        r->originX = -s * h1;
        r->originY = 0;
    } else if (angle >= 9000 && angle < 18000) {
        r->originX = c * w1 - s * h1;
        r->originY = c * h1;
    } else if (angle >= 18000 && angle < 27000) {
        r->originX = c * w1;
        r->originY = s * w1 + c * h1;
    } else {
        r->originX = 0;
        r->originY = s * w1;
    }
}

void CalcContainerRotation(int angle, ContainerRotation* r)
{
    const double radians = ((angle / 100.0) * 3.141592653589793) / 180.0;
    r->sinQ14 = int32_t(std::sin(radians) * 16384.0);   // truncated towards zero
    r->cosQ14 = int32_t(std::cos(radians) * 16384.0);
    CalcRotatedExtent(angle, r);
    CalcRotationOrigin(angle, r);
}

int CImageContainer::Rotate90(CImageContainer* result, const ContainerRotation* r, ProgressCallback progress)
{
    const int32_t h = r->srcHeight;
    return ExactCopy(*this, *result, *r, progress, [h](int32_t i, int32_t j) { return POINT{j, h - 1 - i}; });
}

int CImageContainer::Rotate180(CImageContainer* result, const ContainerRotation* r, ProgressCallback progress)
{
    const int32_t w = r->srcWidth, h = r->srcHeight;
    return ExactCopy(*this, *result, *r, progress,
                     [w, h](int32_t i, int32_t j) { return POINT{w - 1 - i, h - 1 - j}; });
}

int CImageContainer::Rotate270(CImageContainer* result, const ContainerRotation* r, ProgressCallback progress)
{
    const int32_t w = r->srcWidth;
    return ExactCopy(*this, *result, *r, progress, [w](int32_t i, int32_t j) { return POINT{w - 1 - j, i}; });
}

int CImageContainer::RotateNearest(CImageContainer* result, const ContainerRotation* r, ProgressCallback progress)
{
    return WithLayout(colorMode, [&](auto layout) { return TurnNearest<decltype(layout)>(*this, *result, *r, progress); });
}

int CImageContainer::RotateBilinear(CImageContainer* result, const ContainerRotation* r, ProgressCallback progress)
{
    return WithLayout(colorMode, [&](auto layout) { return TurnBilinear<decltype(layout)>(*this, *result, *r, progress); });
}

int CImageContainer::RotateBicubic(CImageContainer* result, const ContainerRotation* r, ProgressCallback progress)
{
    return WithLayout(colorMode, [&](auto layout) { return TurnBicubic<decltype(layout)>(*this, *result, *r, progress); });
}

CImageContainer* CImageContainer::Rotate(int angle, int method, const SIZE* tile, int count, ProgressCallback progress)
{
    const int folded = FoldAngle(angle);
    ContainerRotation r{};
    r.srcWidth = width;
    r.srcHeight = height;
    CalcContainerRotation(folded, &r);
    const SIZE tiles = ChosenTiles(tile, r.dstWidth);
    r.dstTileWidth = tiles.cx;
    r.dstTileHeight = tiles.cy;
    r.dstBufferCount = ChosenBudget(count);

    if (folded == 0) {
        std::unique_ptr<CImageContainer> copy(Clone(progress));
        if (!copy || !copy->SetTileSize(&tiles) || !copy->SetBufferCount(r.dstBufferCount)) return nullptr;
        return copy.release();
    }
    int (CImageContainer::*kernel)(CImageContainer*, const ContainerRotation*, ProgressCallback) = nullptr;
    switch (folded) {
    case 9000: kernel = &CImageContainer::Rotate90; break;
    case 18000: kernel = &CImageContainer::Rotate180; break;
    case 27000: kernel = &CImageContainer::Rotate270; break;
    default:
        kernel = method == 0   ? &CImageContainer::RotateNearest
                 : method == 1 ? &CImageContainer::RotateBilinear
                 : method == 2 ? &CImageContainer::RotateBicubic
                               : nullptr;
    }
    if (kernel == nullptr) return frame::Fail<CImageContainer*>(Err::BadArgument);   // no such method
    auto result = NewContainer();
    if (!result) return nullptr;
    // The source is read through 1024 x 1024 tiles and gets its own back on every exit; a
    // re-tiling that fails (a tile that cannot be written back, or no memory for the grid) stops
    // the turn with its code.
    TileSizeScope sourceTiles(*this);
    if (!sourceTiles.Set(SIZE{kRotationTile, kRotationTile})) return nullptr;
    if (!(this->*kernel)(result.get(), &r, progress)) return nullptr;   // destroyed with its file
    if (!sourceTiles.Restore()) return nullptr;
    return result.release();
}

}  // namespace wx
