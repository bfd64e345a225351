// image_container.h: the tiled image container, its tiles and its swap file.
//
// A container holds one image of up to 32767 x 32767 pixels in one colour mode (color_modes.h).
// The whole image lives in a temporary file, row-major and unpadded; the image is cut into a grid
// of tiles, of which at most `bufferCount` hold a pixel buffer at a time. A tile is loaded when it
// is first touched and, with the budget full, the tile loaded longest ago is written back (when
// changed) and dropped. One container serves one thread at a time: even reads load, evict and
// seek.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/os_handles.h"
#include "platform/win32api.h"
#include "wendax.h"

namespace wx {

// One tile: an inclusive rectangle of the image and, while resident, its pixels (rows top to
// bottom, width x bytesPerPixel bytes each, nothing between rows).
class ContainerTile {
public:
    ContainerTile() = default;
    ContainerTile(const ContainerTile&) = delete;
    ContainerTile& operator=(const ContainerTile&) = delete;
    ~ContainerTile() { Release(); }

    // Frees the buffer and clears every field.
    void Release();
    // Frees the buffer only; 1.
    int FreeBuffer();
    // The buffer, made (zero-filled) when there is none: null with -8 for an empty area, -1
    // when it cannot be allocated.
    uint8_t* AllocBuffer();
    // A new area (width and height at least 1) and bytes per pixel (at least 1), not modified,
    // without buffer: 1, or 0 with -4.
    int SetArea(const RECT* area, int32_t bytesPerPixel);
    void SetModified(int32_t modified) { modified_ = modified; }

    uint8_t* GetBuffer() const { return buffer_.get(); }
    int32_t IsModified() const { return modified_; }
    RECT GetRect() const { return rect_; }
    SIZE GetSize() const { return SIZE{rect_.right - rect_.left + 1, rect_.bottom - rect_.top + 1}; }
    int32_t GetBytesPerPixel() const { return bytesPerPixel_; }

private:
    RECT rect_{0, 0, 0, 0};
    int32_t bytesPerPixel_ = 0;
    int32_t modified_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
};

// The temporary file behind a container: "IC????.tmp" in the system's temporary directory, open
// for reading and writing, closed and deleted with its owner. It tracks the position it last set
// or reached, so that consecutive transfers need no seek; after a failed transfer the position is
// unknown and the next transfer seeks from the start of the file.
class ContainerSwapFile {
public:
    ContainerSwapFile() = default;
    ContainerSwapFile(const ContainerSwapFile&) = delete;
    ContainerSwapFile& operator=(const ContainerSwapFile&) = delete;

    // Makes the empty file: 1, or 0 with -13 (nothing left behind).
    int Create();
    // Closes the file and deletes it.
    void Close();
    bool IsOpen() const { return bool(file_); }
    const char* GetName() const { return name_; }
    uint32_t GetFilePos() const { return filePos_; }

    // Moves to offset 0.
    void Rewind();
    // `bytes` at `offset`, seeking only when the offset differs from the position; 1, or 0 with
    // -11. A read that reaches the end of the file transfers fewer bytes and succeeds.
    int Read(uint32_t offset, uint8_t* buffer, uint32_t bytes);
    int Write(uint32_t offset, const uint8_t* buffer, uint32_t bytes);

private:
    int SeekTo(uint32_t offset);

    FileOwner file_;
    char name_[MAX_PATH] = {};
    uint32_t filePos_ = 0;
    bool positionKnown_ = false;
};

// The geometry of a turn, filled by CalcContainerRotation and handed to every rotation kernel.
struct ContainerRotation {
    int32_t srcWidth, srcHeight;
    int32_t dstWidth, dstHeight;
    int32_t originX, originY;      // top-left corner of the turned image's box, Q14
    int32_t sinQ14, cosQ14;
    int32_t dstTileWidth, dstTileHeight;
    int32_t dstBufferCount;
};

class CImageContainer {
public:
    CImageContainer() { ResetFields(); }
    CImageContainer(const CImageContainer&) = delete;
    CImageContainer& operator=(const CImageContainer&) = delete;
    virtual ~CImageContainer();

    // ---- set-up and tear-down (1, or 0 with the code set) -------------------------------------
    int Init(const SIZE* image, const SIZE* tile, int bufferCount, int colorMode);
    // Back to the empty state: tiles freed without write-back, the file closed and deleted.
    void Release();
    void ResetFields();
    int CreateTempFile();
    void RewindFile();

    // ---- tiles ---------------------------------------------------------------------------------
    // Makes a tile resident and most recently loaded.
    int LoadTile(ContainerTile* tile);
    int ReadTileFromFile(ContainerTile* tile);
    // Writes a modified tile into the file; an unmodified one returns 1 at once.
    int WriteBackTile(ContainerTile* tile);
    // Writes every changed tile back and frees every buffer. A tile whose write-back fails stays
    // resident and modified; the flush goes on with the others and returns 0 with -11.
    int FlushAllTiles();
    int SetBufferCount(int count);
    // A new tile grid; the file is left as it is. A failed flush keeps the old grid (0, -11).
    int SetTileSize(const SIZE* tile);

    // ---- pixel access --------------------------------------------------------------------------
    // Rows firstRow .. firstRow + rowCount - 1, checked against the image (-10 empty, -4 outside).
    uint8_t* ReadLines(int firstRow, int rowCount);
    int WriteLines(const void* data, int firstRow, int rowCount);
    // An inclusive rectangle inside the image, as a new zero-filled buffer that DeleteLines frees
    // (null with the code of the failing load), and its counterpart.
    uint8_t* ReadRect(const RECT* rect);
    int WriteRect(const void* data, const RECT* rect);
    // Makes the tile of (x, y), which lies inside the image, current.
    int LocatePixel(int x, int y);
    uint8_t* GetPixelAddress(int x, int y);

    // Pixel fetchers, one per colour mode: the pixel's channels as 8-bit values or 16-bit words
    // (alpha 0 for modes without alpha); 0 when its tile cannot be made resident.
    using Fetch8 = int (CImageContainer::*)(int, int, uint8_t&, uint8_t&, uint8_t&, uint8_t&);
    using Fetch16 = int (CImageContainer::*)(int, int, uint16_t&, uint16_t&, uint16_t&, uint16_t&);
    // The fetcher of a colour mode, or null for a value that is none.
    static Fetch8 Pixel8FetcherFor(int colorMode);
    static Fetch16 Pixel16FetcherFor(int colorMode);

    int GetPixel8Bgr8(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel8Rgb8(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel8Bgra8(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel8Rgba8(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel8Bgr16(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel8Rgb16(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel8Bgra16(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel8Rgba16(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel8Gray8(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel8Gray16(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    int GetPixel16Bgr8(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);
    int GetPixel16Rgb8(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);
    int GetPixel16Bgra8(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);
    int GetPixel16Rgba8(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);
    int GetPixel16Bgr16(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);
    int GetPixel16Rgb16(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);
    int GetPixel16Bgra16(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);
    int GetPixel16Rgba16(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);
    int GetPixel16Gray8(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);
    int GetPixel16Gray16(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a);

    // ---- drawing (container_draw.cpp) -----------------------------------------------------------
    // Renders the part of `dst` inside `clip` into a new DIB and draws it 1:1 at the part's place;
    // the DIB goes to *outDib when given, else it is freed.
    int Draw(HDC hdc, const RECT* dst, const RECT* clip, int method, HQENGINE engine, HGLOBAL* outDib);
    // The render kernels: the whole image scaled onto `extent`, the pixels of `part` (inside
    // extent) into `dib` (locked, 24 or 32 bits, of the part's size). 1, or 0 with the code set.
    int RenderBicubic(const RECT* extent, const RECT* part, BITMAPINFOHEADER* dib, ProgressCallback progress);
    int RenderBilinear(const RECT* extent, const RECT* part, BITMAPINFOHEADER* dib, ProgressCallback progress);
    int RenderNearest(const RECT* extent, const RECT* part, BITMAPINFOHEADER* dib, ProgressCallback progress);
    int RenderAreaAverage(const RECT* extent, const RECT* part, BITMAPINFOHEADER* dib, ProgressCallback progress);

    // ---- export and cloning (container_io.cpp) --------------------------------------------------
    // The whole image as a packed DIB on the heap (freed with DeleteDibData) or in global memory.
    BITMAPINFOHEADER* GetDibData(ProgressCallback progress);
    HGLOBAL GetDibHandle(ProgressCallback progress);
    // The whole image scaled to `size` (sides at least 1), a packed DIB on the heap.
    BITMAPINFOHEADER* GetPicture(const SIZE* size, ProgressCallback progress);
    // A copy with its own file, tiles, budget and mode: progress once per tile.
    CImageContainer* Clone(ProgressCallback progress);

    // ---- resizing (container_resize.cpp) --------------------------------------------------------
    CImageContainer* Resize(const SIZE* size, int method, const SIZE* tile, int bufferCount,
                            ProgressCallback progress);
    CImageContainer* GetOutputImage(const RECT* extent, const RECT* part, int method, const SIZE* tile,
                                    int bufferCount, ProgressCallback progress);
    int ResizeBilinear(CImageContainer* result, ProgressCallback progress);
    int ResizeBicubic(CImageContainer* result, ProgressCallback progress);
    int ResizeAreaAverage(CImageContainer* result, ProgressCallback progress);
    int ResizeNearest(CImageContainer* result, ProgressCallback progress);
    // The whole image scaled to `extentSize`, the pixels of `part` into `result` (set up with the
    // part's size).
    int ResampleBilinear(CImageContainer* result, const SIZE* extentSize, const RECT* part, ProgressCallback progress);
    int ResampleBicubic(CImageContainer* result, const SIZE* extentSize, const RECT* part, ProgressCallback progress);
    int ResampleAreaAverage(CImageContainer* result, const SIZE* extentSize, const RECT* part,
                            ProgressCallback progress);
    int ResampleNearest(CImageContainer* result, const SIZE* extentSize, const RECT* part, ProgressCallback progress);

    // ---- rotation (container_rotate.cpp) --------------------------------------------------------
    CImageContainer* Rotate(int angle, int method, const SIZE* tile, int bufferCount, ProgressCallback progress);
    int Rotate90(CImageContainer* result, const ContainerRotation* rotation, ProgressCallback progress);
    int Rotate180(CImageContainer* result, const ContainerRotation* rotation, ProgressCallback progress);
    int Rotate270(CImageContainer* result, const ContainerRotation* rotation, ProgressCallback progress);
    int RotateNearest(CImageContainer* result, const ContainerRotation* rotation, ProgressCallback progress);
    int RotateBilinear(CImageContainer* result, const ContainerRotation* rotation, ProgressCallback progress);
    int RotateBicubic(CImageContainer* result, const ContainerRotation* rotation, ProgressCallback progress);

    // ---- alpha planes (alpha_plane.cpp) ---------------------------------------------------------
    CImageContainer* CreateAlphaPlane(const SIZE* tile, int bufferCount, ProgressCallback progress);
    int SetAlphaChannel(CImageContainer* grey, int reserved, ProgressCallback progress);
    CImageContainer* CombineAlphaPlane(const SIZE* tile, int bufferCount, CImageContainer* grey,
                                       ProgressCallback progress);

    // ---- mirroring (mirror.cpp) -----------------------------------------------------------------
    // direction 0 upside down, any other left to right; in place.
    int Mirror(int direction, ProgressCallback progress);

    // ---- accessors -----------------------------------------------------------------------------
    int32_t GetBytesPerPixel() const { return bytesPerPixel; }
    SIZE GetTileSize() const { return SIZE{tileWidth, tileHeight}; }
    int32_t GetColorMode() const { return colorMode; }
    SIZE GetImageSize() const { return SIZE{width, height}; }
    int32_t GetBufferCount() const { return bufferCount; }
    int32_t GetResidentCount() const { return residentCount; }
    // Tiles in the grid, 0 when empty.
    int64_t GetTileCount() const { return int64_t(tilesAcross) * tilesDown; }
    ContainerTile* GetTile(int column, int row) const { return &tiles[size_t(row) * tilesAcross + column]; }
    // Entry `index` of the most-recently-loaded list (0 = most recent), below GetResidentCount().
    ContainerTile* GetResidentTile(int index) const { return mruList[index]; }
    const ContainerSwapFile& GetSwapFile() const { return swapFile; }

private:
    template <class Layout, class Out>
    int FetchPixel(int x, int y, Out& r, Out& g, Out& b, Out& a);
    // The pixels of `rect` between the caller's buffer and the tiles, loading each tile touched.
    template <bool kWrite>
    int CopyRect(uint8_t* data, const RECT& rect);
    // A grid of `tile`-sized tiles over the image: the array with every area set, or null with
    // -4 (no tile across or down) or -1.
    std::unique_ptr<ContainerTile[]> BuildTiles(SIZE tile, int32_t* across, int32_t* down) const;
    void ClearCache();
    // Frees a resident tile's buffer, clearing the cache when it is the current tile.
    void DropBuffer(ContainerTile* tile);

    int32_t width, height;             // 1..32767 once set up, 0 when empty
    int32_t tileWidth, tileHeight;     // nominal tile size, at least 1 once set up
    int32_t bytesPerPixel;
    int32_t colorMode;
    // The current-tile cache of pixel access: the tile of the last pixel located.
    int32_t currentWidth, currentHeight;
    RECT currentRect;                  // (0, 0, -1, -1) when nothing is cached
    ContainerTile* currentTile;
    uint8_t* currentBuffer;
    ContainerSwapFile swapFile;
    int32_t tilesAcross, tilesDown;
    std::unique_ptr<ContainerTile[]> tiles;   // row-major: tile (i, j) is element j x tilesAcross + i
    int32_t bufferCount;               // the resident-tile budget
    int32_t residentCount;
    // The resident tiles, most recently loaded first. It never needs more entries than the grid
    // has tiles, so it holds min(bufferCount, tile count) of them: a budget far above the grid
    // costs no memory.
    std::unique_ptr<ContainerTile*[]> mruList;
    int32_t mruCapacity;
};

}  // namespace wx
