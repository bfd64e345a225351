// container_io.cpp: whole images into and out of containers: a container from a packed DIB in
// memory or a DIB file, the image as a packed DIB at its own size or scaled, and cloning.
#include <algorithm>
#include <cstring>

#include "container/container_ops.h"
#include "dib/dib_info.h"

namespace wx {
namespace {

constexpr int32_t kBandRows = 256;   // imports move 256 rows at a time
constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);

// The header of an exported DIB: 40 bytes, bottom-up, no table, 32 bits for alpha modes.
BITMAPINFOHEADER ExportHeader(int32_t width, int32_t height, int32_t mode)
{
    return TemplateHeader(width, height, IsAlphaMode(mode) ? 32 : 24);
}

// Budget for default tiles: bufferBytes / (tile rows x row bytes), at least 1.
int DefaultTileBudget(DWORD bufferBytes, SIZE tile, int32_t width, int32_t bytesPerPixel)
{
    const uint64_t tileBytes = uint64_t(uint32_t(tile.cy)) * uint32_t(std::max(width, 0)) * uint32_t(bytesPerPixel);
    if (tileBytes == 0) return 1;
    return int(std::clamp<uint64_t>(bufferBytes / tileBytes, 1, INT32_MAX));
}

// Every pixel of the container into `bits` (bottom-up rows of `stride`), B, G, R (and A for 32
// bits) as the 8-bit fetchers give them; progress after each row. A pixel whose tile cannot be
// made resident stops the copy with the loader's code.
int CopyOut(CImageContainer& c, uint8_t* bits, int32_t stride, int32_t bytes, ProgressCallback progress)
{
    const SIZE image = c.GetImageSize();
    return WithLayout(c.GetColorMode(), [&](auto layout) {
        using Layout = decltype(layout);
        for (int32_t y = 0; y < image.cy; ++y) {
            uint8_t* out = bits + ptrdiff_t(image.cy - 1 - y) * stride;
            for (int32_t x = 0; x < image.cx; ++x, out += bytes) {
                uint8_t bgra[4];
                if (!FetchBgra<Layout>(c, x, y, bgra)) return 0;
                std::memcpy(out, bgra, size_t(bytes));
            }
            if (!ReportProgress(progress, y + 1, image.cy)) return 0;
        }
        return 1;
    });
}

}  // namespace

bool IsGrayPalette(const BITMAPINFOHEADER* dib)
{
    const BITMAPINFOHEADER header = LoadHeader(dib);
    if (header.biBitCount != 8 || (header.biClrUsed != 0 && header.biClrUsed != 256)) return false;
    const auto* table = reinterpret_cast<const uint8_t*>(dib) + kHeaderBytes;
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = table + 4 * i;   // blue, green, red, reserved
        if (entry[0] != entry[1] || entry[0] != entry[2] || seen[entry[0]]) return false;
        seen[entry[0]] = true;
    }
    return true;
}

CImageContainer* DibToImageContainer(const void* dib, DWORD bufferBytes)
{
    const auto* info = static_cast<const BITMAPINFOHEADER*>(dib);
    const BITMAPINFOHEADER header = LoadHeader(dib);
    // A biSize below 40 describes no pixel array: refused as wherever a packed DIB is read.
    if (header.biSize < kHeaderBytes) return frame::Fail<CImageContainer*>(Err::BadArgument);
    const bool grey = IsGrayPalette(info);
    if ((!grey && header.biBitCount != 24 && header.biBitCount != 32) || header.biCompression != 0)
        return frame::Fail<CImageContainer*>(Err::UnsupportedFormat);
    // A table and pixels ending past the model's 32 bits lie in no block a caller can pass: refused
    // before a byte behind the header is read (a width below 1 is Init's to refuse).
    if (header.biWidth > 0 && !DibExtentFits(header)) return frame::Fail<CImageContainer*>(Err::TooLarge);
    const int32_t mode = grey ? kModeGray8 : header.biBitCount == 32 ? kModeBgra8 : kModeBgr8;
    const int32_t bpp = BytesPerPixelOfMode(mode);
    const SIZE image{header.biWidth, header.biHeight};
    const uint64_t imageBytes = uint64_t(uint32_t(std::max<LONG>(image.cx, 0))) * uint32_t(std::max<LONG>(image.cy, 0)) * uint32_t(bpp);
    SIZE tile = image;
    int budget = 1;
    if (bufferBytes < imageBytes || imageBytes == 0) {
        tile = DefaultTiles(image.cx);
        budget = DefaultTileBudget(bufferBytes, tile, image.cx, bpp);
    }
    auto container = NewContainer();
    if (!container || !container->Init(&image, &tile, budget, mode)) return nullptr;   // Init's code

    const size_t rowBytes = size_t(image.cx) * size_t(bpp);
    auto band = NewArray<uint8_t>(rowBytes * kBandRows);
    if (!band) return frame::Fail<CImageContainer*>(Err::OutOfMemory);
    const uint8_t* pixels = GetDibBitsPointer(dib);
    const uint8_t* table = reinterpret_cast<const uint8_t*>(dib) + header.biSize;   // blue of entry i at 4 i
    const size_t stride = size_t(RowStride(header.biBitCount, image.cx));
    for (int32_t first = 0; first < image.cy; first += kBandRows) {
        const int32_t rows = std::min<int32_t>(kBandRows, image.cy - first);
        for (int32_t i = 0; i < rows; ++i) {
            const uint8_t* in = pixels + size_t(image.cy - 1 - first - i) * stride;   // rows are bottom-up
            uint8_t* out = band.get() + size_t(i) * rowBytes;
            if (grey) {
                for (int32_t x = 0; x < image.cx; ++x) out[x] = table[4 * size_t(in[x])];
            } else {
                std::memcpy(out, in, rowBytes);
            }
        }
        if (!container->WriteLines(band.get(), first, rows)) return nullptr;
    }
    return container.release();
}

// A file that ends before its last row is refused with -11: a picture with rows missing is no
// copy of the file.
CImageContainer* FileToImageContainer(HANDLE file, DWORD bufferBytes)
{
    BITMAPINFOHEADER header;
    DWORD got = 0;
    if (!ReadFile(file, &header, DWORD(kHeaderBytes), &got, nullptr) || got != kHeaderBytes)
        return frame::Fail<CImageContainer*>(Err::FileIo);
    if (header.biCompression != 0 || (header.biBitCount != 24 && header.biBitCount != 32))
        return frame::Fail<CImageContainer*>(Err::UnsupportedFormat);
    const int32_t mode = header.biBitCount == 32 ? kModeBgra8 : kModeBgr8;
    const int32_t bpp = header.biBitCount / 8;
    const SIZE image{header.biWidth, header.biHeight};
    const SIZE tile = DefaultTiles(image.cx);
    auto container = NewContainer();
    if (!container ||
        !container->Init(&image, &tile, DefaultTileBudget(bufferBytes, tile, image.cx, bpp), mode))
        return nullptr;

    const size_t stride = size_t(RowStride(header.biBitCount, image.cx)), rowBytes = size_t(image.cx) * size_t(bpp);
    auto fileRows = NewArray<uint8_t>(stride * kBandRows);
    auto rows = NewArray<uint8_t>(rowBytes * kBandRows);
    if (!fileRows || !rows) return frame::Fail<CImageContainer*>(Err::OutOfMemory);
    for (int32_t done = 0; done < image.cy;) {
        const int32_t n = std::min<int32_t>(kBandRows, image.cy - done);
        const DWORD want = DWORD(stride * size_t(n));
        if (!ReadFile(file, fileRows.get(), want, &got, nullptr) || got != want)
            return frame::Fail<CImageContainer*>(Err::FileIo);
        // The file's first band holds the picture's bottom rows.
        for (int32_t i = 0; i < n; ++i)
            std::memcpy(rows.get() + size_t(i) * rowBytes, fileRows.get() + size_t(n - 1 - i) * stride, rowBytes);
        if (!container->WriteLines(rows.get(), image.cy - done - n, n)) return nullptr;
        done += n;
    }
    return container.release();
}

BITMAPINFOHEADER* CImageContainer::GetDibData(ProgressCallback progress)
{
    if (width < 1 || height < 1) return frame::Fail<BITMAPINFOHEADER*>(Err::ContainerUnusable);
    const BITMAPINFOHEADER header = ExportHeader(width, height, colorMode);
    const size_t stride = size_t(RowStride(header.biBitCount, width));
    auto block = NewArray<uint8_t>(kHeaderBytes + stride * size_t(height));   // under 2^31 + 2^18 bytes
    if (!block) return frame::Fail<BITMAPINFOHEADER*>(Err::OutOfMemory);
    std::memcpy(block.get(), &header, kHeaderBytes);
    if (!CopyOut(*this, block.get() + kHeaderBytes, int32_t(stride), header.biBitCount / 8, progress)) return nullptr;
    return reinterpret_cast<BITMAPINFOHEADER*>(block.release());
}

HGLOBAL CImageContainer::GetDibHandle(ProgressCallback progress)
{
    if (width < 1 || height < 1) return frame::Fail<HGLOBAL>(Err::ContainerUnusable);
    const BITMAPINFOHEADER header = ExportHeader(width, height, colorMode);
    GlobalBlock block(AllocPackedDib(&header, nullptr));
    if (!block) return nullptr;   // AllocPackedDib's code
    {
        GlobalLockScope locked(block.get());
        auto* dib = static_cast<uint8_t*>(locked.get());
        if (dib == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
        if (!CopyOut(*this, dib + kHeaderBytes, int32_t(RowStride(header.biBitCount, width)), header.biBitCount / 8,
                     progress))
            return nullptr;
    }
    return block.Release();
}

BITMAPINFOHEADER* CImageContainer::GetPicture(const SIZE* size, ProgressCallback progress)
{
    const BITMAPINFOHEADER header = ExportHeader(size->cx, size->cy, colorMode);
    const int64_t stride = RowStride(header.biBitCount, size->cx);
    // A picture whose bytes do not fit a signed 32-bit value is refused as an argument. The stride
    // (< 2^37) is bounded first, so that stride x height (< 2^31) stays inside 64 bits.
    if (stride > INT32_MAX || kHeaderBytes + stride * int64_t(size->cy) > INT32_MAX)
        return frame::Fail<BITMAPINFOHEADER*>(Err::BadArgument);
    auto block = NewArray<uint8_t>(kHeaderBytes + size_t(stride) * size_t(size->cy));
    if (!block) return frame::Fail<BITMAPINFOHEADER*>(Err::OutOfMemory);
    std::memcpy(block.get(), &header, kHeaderBytes);
    auto* dib = reinterpret_cast<BITMAPINFOHEADER*>(block.get());
    const RECT whole{0, 0, size->cx - 1, size->cy - 1};
    int rendered;
    if (size->cx > width || size->cy > height)
        rendered = RenderBicubic(&whole, &whole, dib, progress);
    else if (2 * int64_t(size->cx) >= width && 2 * int64_t(size->cy) >= height)
        rendered = size->cx == width && size->cy == height ? RenderNearest(&whole, &whole, dib, progress)
                                                           : RenderBilinear(&whole, &whole, dib, progress);
    else
        rendered = RenderAreaAverage(&whole, &whole, dib, progress);   // -4 when a side is kept
    if (!rendered) return nullptr;
    return reinterpret_cast<BITMAPINFOHEADER*>(block.release());
}

CImageContainer* CImageContainer::Clone(ProgressCallback progress)
{
    auto copy = NewContainer();
    const SIZE image{width, height}, tile{tileWidth, tileHeight};
    if (!copy || !copy->Init(&image, &tile, bufferCount, colorMode)) return nullptr;
    const int64_t total = GetTileCount();
    int64_t done = 0;
    for (int32_t row = 0; row < tilesDown; ++row) {
        for (int32_t column = 0; column < tilesAcross; ++column) {
            ContainerTile* source = GetTile(column, row);
            if (!LoadTile(source)) return nullptr;
            const RECT area = source->GetRect();   // its buffer is in the rectangle layout
            if (!copy->WriteRect(source->GetBuffer(), &area)) return nullptr;
            if (!ReportProgress(progress, ++done, total)) return nullptr;
        }
    }
    return copy.release();
}

}  // namespace wx
