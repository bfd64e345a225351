// quantizer.h: the quantize engine: a palette of at most 256 colours with an index over the
// 24-bit colour space that finds the nearest palette colour after a few comparisons, and the
// conversions of DIBs to 8-bit palette DIBs through it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/win32api.h"

namespace wx {

struct DibInfo;

// A palette colour as the searches see it, with its position in the output palette.
struct SearchPaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t paletteIndex;
};

// The candidates of one 16 x 16 x 16 cell of the colour space; the array grows by 32 entries.
struct ColorCell {
    uint32_t candidateCount = 0;
    std::unique_ptr<SearchPaletteEntry[]> candidates;
};

// The candidate of `cell` nearest to (red, green, blue), the earlier of two at the same distance;
// null for a cell without candidates. Portable, and with SSE2 four candidates a step (the same
// answer); CellSearch is the one this build uses.
const SearchPaletteEntry* NearestCandidatePortable(const ColorCell& cell, int red, int green, int blue);
#if defined(__SSE2__)
#define WX_QUANTIZE_SSE2 1
const SearchPaletteEntry* NearestCandidateSse2(const ColorCell& cell, int red, int green, int blue);
inline const SearchPaletteEntry* CellSearch(const ColorCell& c, int r, int g, int b) { return NearestCandidateSse2(c, r, g, b); }
#else
#define WX_QUANTIZE_SSE2 0
inline const SearchPaletteEntry* CellSearch(const ColorCell& c, int r, int g, int b) { return NearestCandidatePortable(c, r, g, b); }
#endif

// Ordered dither of `count` colours held as three planes of 8-bit channels: every colour but pure
// black and pure white gets offsets[(phase + i) & 3] on each channel, clamped to 0..255.
constexpr int kColourRun = 128;   // colours a kernel reads, dithers and searches at once, a multiple of 16
void DitherPlanesPortable(uint8_t* red, uint8_t* green, uint8_t* blue, int count, const int16_t* offsets, uint32_t phase);

// The box index: one entry per 2 x 2 x 2 box of the colour space, [R >> 1][G >> 1][B >> 1] as
// (R >> 1) << 14 | (G >> 1) << 7 | B >> 1. An entry below kPairBox is the palette index of the one
// candidate of the box's cell that answers at each colour of the box; kPairBox + p names the pair p
// of candidates that share the box, the first answering where it is at most as far as the second;
// kSearchCell sends the search through the cell's candidates.
constexpr int kBoxShift = 1;   // boxes of 2 levels a side
constexpr int kBoxSide = 1 << kBoxShift;
constexpr int kBoxIndexSize = 1 << (24 - 3 * kBoxShift);
constexpr uint16_t kPairBox = 0x8000;
constexpr uint16_t kSearchCell = 0xFFFF;
constexpr int kMaxBoxPairs = kSearchCell - kPairBox;

// Two candidates of a cell in the cell's order, and the one of them at the lesser squared distance
// to (red, green, blue), the first at equal distances.
struct BoxPair {
    SearchPaletteEntry first;
    SearchPaletteEntry second;
};
inline const SearchPaletteEntry& PairAnswer(const BoxPair& pair, int red, int green, int blue)
{
    const auto distance = [=](const SearchPaletteEntry& e) {
        return (e.red - red) * (e.red - red) + (e.green - green) * (e.green - green) + (e.blue - blue) * (e.blue - blue);
    };
    return distance(pair.first) <= distance(pair.second) ? pair.first : pair.second;
}

inline uint32_t BoxOf(int red, int green, int blue) { return uint32_t(red >> kBoxShift) << (16 - 2 * kBoxShift) | uint32_t(green >> kBoxShift) << (8 - kBoxShift) | uint32_t(blue >> kBoxShift); }

// The box numbers BoxOf gives `count` colours held as three planes. Portable, and with SSE2
// sixteen colours a step (the same numbers; the planes and `boxes` then hold a multiple of 16
// entries, those past `count` read and written but not used); PlaneBoxes is the one this build uses.
void PlaneBoxesPortable(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count, uint32_t* boxes);
#if WX_QUANTIZE_SSE2
void PlaneBoxesSse2(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count, uint32_t* boxes);
inline void PlaneBoxes(const uint8_t* r, const uint8_t* g, const uint8_t* b, int n, uint32_t* o) { PlaneBoxesSse2(r, g, b, n, o); }
#else
inline void PlaneBoxes(const uint8_t* r, const uint8_t* g, const uint8_t* b, int n, uint32_t* o) { PlaneBoxesPortable(r, g, b, n, o); }
#endif

// The colours of `count` pixels of `step` bytes (3 or 4; blue, green and red their first three)
// into three planes. Portable, and with SSE2 sixteen pixels a step (the same bytes; nothing past
// the last pixel is read); PixelPlanes is the one this build uses.
void PixelPlanesPortable(const uint8_t* pixels, int step, int count, uint8_t* red, uint8_t* green, uint8_t* blue);
#if WX_QUANTIZE_SSE2
void PixelPlanesSse2(const uint8_t* pixels, int step, int count, uint8_t* red, uint8_t* green, uint8_t* blue);
inline void PixelPlanes(const uint8_t* p, int s, int n, uint8_t* r, uint8_t* g, uint8_t* b) { PixelPlanesSse2(p, s, n, r, g, b); }
#else
inline void PixelPlanes(const uint8_t* p, int s, int n, uint8_t* r, uint8_t* g, uint8_t* b) { PixelPlanesPortable(p, s, n, r, g, b); }
#endif

// The bytes of `count` box entries as the index holds them (palette indices below 256, pairs and
// the cell search from kPairBox to 0xFFFF): the palette index, or 255 for an entry that names a
// pair or its cell, which the search replaces; and the positions of those, in order, into `rest`
// (room for count + kRestSlack), their number returned.
// Portable, and with SSE2 sixteen entries a step (the same bytes and positions; `entries` and
// `bytes` then hold a multiple of 16, those past `count` read and written but not used).
constexpr int kRestSlack = 8;
int EntryBytesPortable(const uint32_t* entries, int count, uint8_t* bytes, uint8_t* rest);
#if WX_QUANTIZE_SSE2
int EntryBytesSse2(const uint32_t* entries, int count, uint8_t* bytes, uint8_t* rest);
inline int EntryBytes(const uint32_t* e, int n, uint8_t* b, uint8_t* r) { return EntryBytesSse2(e, n, b, r); }
#else
inline int EntryBytes(const uint32_t* e, int n, uint8_t* b, uint8_t* r) { return EntryBytesPortable(e, n, b, r); }
#endif

// The ordered dither of one row's runs of colours, each run starting at the row's phase: the
// offsets of the row and the phase of its first colour, and the same as sixteen byte lanes, lane i
// of a run adding its size to a channel, or taking it away where flip[i] is 0xFF (a negative
// offset): the channel with flip[i], the saturating add of size[i], with flip[i] again.
struct RowDither {
    RowDither(const int16_t* rowOffsets, uint32_t rowPhase);
    const int16_t* offsets;
    uint32_t phase;
    alignas(16) uint8_t flip[16];
    alignas(16) uint8_t size[16];
};

// DitherPlanesPortable and PlaneBoxes in one: the dithered colours back into the planes and the
// numbers of their boxes into `boxes`. Portable, and with SSE2 sixteen colours a step (the same
// values; the planes and `boxes` then hold a multiple of 16 entries, those past `count` read and
// written but not used); DitherPlaneBoxes is the one this build uses.
void DitherPlaneBoxesPortable(uint8_t* red, uint8_t* green, uint8_t* blue, int count, const RowDither& dither, uint32_t* boxes);
#if WX_QUANTIZE_SSE2
void DitherPlaneBoxesSse2(uint8_t* red, uint8_t* green, uint8_t* blue, int count, const RowDither& dither, uint32_t* boxes);
inline void DitherPlaneBoxes(uint8_t* r, uint8_t* g, uint8_t* b, int n, const RowDither& d, uint32_t* o) { DitherPlaneBoxesSse2(r, g, b, n, d, o); }
#else
inline void DitherPlaneBoxes(uint8_t* r, uint8_t* g, uint8_t* b, int n, const RowDither& d, uint32_t* o) { DitherPlaneBoxesPortable(r, g, b, n, d, o); }
#endif

// The index build's sort: `entries` ordered by squared distance to (red, green, blue), by
// partition exchange around the middle element. Colours at equal distance come out in an order
// that depends on the order the array had, which the index build relies on.
void SortByDistance(SearchPaletteEntry* entries, int count, int red, int green, int blue);
// Squared distance of `a` to (red, green, blue) minus that of `b`.
int CompareColorDistance(const SearchPaletteEntry& a, const SearchPaletteEntry& b, int red, int green, int blue);

// The box index with the pairs and colours its entries name, built for one palette and shared by
// the engines made for it: the last tables built stay held, so that an engine made for each
// drawing on a palette device finds those of the one before. Counted references; the tables
// never change once built.
struct BoxTables {
    mutable std::atomic<int32_t> references{1};
    int32_t paletteCount = 0;
    SearchPaletteEntry palette[256] = {};   // the palette they were built for, in the order given
    std::unique_ptr<uint16_t[]> index;      // kBoxIndexSize entries
    std::unique_ptr<BoxPair[]> pairs;
    SearchPaletteEntry colours[256] = {};   // the colour of each palette index an entry gives
};
void DropBoxTables(const BoxTables* tables);

class CQuantizer;

// The tables of an engine's searches as plain pointers. A kernel copies them into its locals once,
// so that its stores of indices, which may alias anything, do not make it load them again per pixel.
struct NearestSearch {
    explicit NearestSearch(const CQuantizer& engine);

    // The palette colour nearest to (red, green, blue), each 0..255; null for an engine not set up.
    const SearchPaletteEntry* Colour(int red, int green, int blue) const
    {
        if (boxIndex) {
            const uint16_t box = boxIndex[BoxOf(red, green, blue)];
            if (box < kPairBox) return &boxColours[box];
            if (box != kSearchCell) return &PairAnswer(boxPairs[box - kPairBox], red, green, blue);
        }
        return CellSearch(cells[red >> 4][green >> 4][blue >> 4], red, green, blue);
    }
    int Index(int red, int green, int blue) const
    {
        const uint32_t entry = boxIndex ? boxIndex[BoxOf(red, green, blue)] : kSearchCell;
        return entry < kPairBox ? int(entry) : PairOrCellIndex(entry, red, green, blue);
    }
    // The index of (red, green, blue) from a box entry that names a pair or the cell search.
    int PairOrCellIndex(uint32_t entry, int red, int green, int blue) const
    {
        if (entry != kSearchCell) return PairAnswer(boxPairs[entry - kPairBox], red, green, blue).paletteIndex;
        const SearchPaletteEntry* e = CellSearch(cells[red >> 4][green >> 4][blue >> 4], red, green, blue);
        return e ? e->paletteIndex : 0;
    }

    // The indices of `count` (at most kColourRun) colours held as planes of a multiple of 16
    // entries (as PlaneBoxes reads them).
    void Indices(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count, uint8_t* indices) const
    {
        alignas(16) uint32_t boxes[kColourRun];
        PlaneBoxes(red, green, blue, count, boxes);
        Entries(boxes, red, green, blue, count, indices);
    }
    // The same from the box numbers PlaneBoxes gave the run (`boxes` then holds their entries),
    // while the entries of the next run's `aheadCount` boxes are asked for from memory, one with
    // each entry loaded, so that they arrive while this run is settled. The entries of all the
    // colours first, so that their loads overlap and no step waits on one; then their bytes in a
    // local run, the colours whose box names a pair or its cell settled one by one, and the run
    // copied out.
    void Entries(uint32_t* boxes, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count,
                 uint8_t* indices, const uint32_t* ahead = nullptr, int aheadCount = 0) const
    {
        if (boxIndex == nullptr) {
            for (int i = 0; i < count; ++i) indices[i] = uint8_t(Index(red[i], green[i], blue[i]));
            return;
        }
        const int both = std::min(count, aheadCount);
        for (int i = 0; i < both; ++i) {
            boxes[i] = boxIndex[boxes[i]];
            __builtin_prefetch(boxIndex + ahead[i]);
        }
        for (int i = both; i < count; ++i) boxes[i] = boxIndex[boxes[i]];
        for (int i = both; i < aheadCount; ++i) __builtin_prefetch(boxIndex + ahead[i]);
        alignas(16) uint8_t run[kColourRun];
        uint8_t rest[kColourRun + kRestSlack];
        const int left = EntryBytes(boxes, count, run, rest);
        for (int k = 0; k < left; ++k) {
            const int i = rest[k];
            run[i] = uint8_t(PairOrCellIndex(boxes[i], red[i], green[i], blue[i]));
        }
        std::memcpy(indices, run, size_t(count));
    }

    const uint16_t* boxIndex;
    const BoxPair* boxPairs;
    const SearchPaletteEntry* boxColours;
    const ColorCell (*cells)[16][16];
};

class CQuantizer {
public:
    CQuantizer() = default;
    CQuantizer(const CQuantizer&) = delete;
    CQuantizer& operator=(const CQuantizer&) = delete;
    virtual ~CQuantizer();

    // Set-ups: each starts with Release(); 1 on success, 0 with the code set.
    int InitFromDevicePalette(HDC device);
    int InitBuiltinPalette();
    int InitGrayPalette();
    void Release();

    // The cells, then the box index from them (an engine whose box index cannot be allocated
    // searches its cells alone). `given` is the search palette in the order the cells were built
    // from; DropBoxIndex leaves the engine its cells alone.
    int BuildColorCells();
    void BuildBoxIndex(const SearchPaletteEntry* given);
    void DropBoxIndex();
    int AddCellCandidate(int redCell, int greenCell, int blueCell, const SearchPaletteEntry& entry);

    // Searches: values already clamped to 0..255 (0..16383 for the wide forms). The box index
    // answers most colours; the others, and every colour of an engine without box index, go
    // through the cell search, with the same answer.
    int FindNearestIndex(int red, int green, int blue) const;
    // Also writes the chosen colour back into the three variables.
    int FindNearestColor(int16_t& red, int16_t& green, int16_t& blue) const;
    int FindNearestColorWide(int16_t& red, int16_t& green, int16_t& blue) const;
    int FindNearestIndexWide(int red, int green, int blue) const;

    // A new 8-bit DIB of the engine's palette from a header and its pixels (they may lie apart);
    // bit 16 of `flags` ordered dither, bit 32 error diffusion; `origin` anchors the dither phase.
    HGLOBAL Quantize(const BITMAPINFOHEADER* header, const void* pixels, int flags, const POINT* origin) const;

    // The four methods into `result`, the locked new DIB of the source's size: each checks the
    // source header (-4 unreadable or short, -7 compressed or a bit count without kernel) and runs
    // the kernel of its bit count. 1, or 0 with the code set. The colour methods need a search
    // palette (-8).
    int QuantizeGray(const BITMAPINFOHEADER* header, const void* pixels, void* result) const;
    int QuantizeOrdered(const BITMAPINFOHEADER* header, const void* pixels, void* result, const POINT* origin) const;
    int QuantizeDiffused(const BITMAPINFOHEADER* header, const void* pixels, void* result) const;
    int QuantizeNearest(const BITMAPINFOHEADER* header, const void* pixels, void* result) const;

    // The kernels, one per method and source form (24 also reads 32 bits, Wide 48 and 64), each
    // an instantiation of its method's template in quantize_kernels.h. `src` describes the
    // checked source (its pixels may lie apart from its header), `out` the result of its size.
    // `phase` is the dither phase of the top-left pixel, 0..3 on each axis.
    void GrayIndices1(const DibInfo& src, const DibInfo& out) const;
    void GrayIndices4(const DibInfo& src, const DibInfo& out) const;
    void GrayIndices8(const DibInfo& src, const DibInfo& out) const;
    void GrayIndices555(const DibInfo& src, const DibInfo& out) const;
    void GrayIndices24(const DibInfo& src, const DibInfo& out) const;
    void GrayIndicesWide(const DibInfo& src, const DibInfo& out) const;
    void DitherOrdered1(const DibInfo& src, const DibInfo& out, POINT phase) const;
    void DitherOrdered4(const DibInfo& src, const DibInfo& out, POINT phase) const;
    void DitherOrdered8(const DibInfo& src, const DibInfo& out, POINT phase) const;
    void DitherOrdered555(const DibInfo& src, const DibInfo& out, POINT phase) const;
    void DitherOrdered24(const DibInfo& src, const DibInfo& out, POINT phase) const;
    void DitherOrderedWide(const DibInfo& src, const DibInfo& out, POINT phase) const;
    // 1, or 0 with -1 when the two error rows cannot be allocated.
    int DiffuseErrors1(const DibInfo& src, const DibInfo& out) const;
    int DiffuseErrors4(const DibInfo& src, const DibInfo& out) const;
    int DiffuseErrors8(const DibInfo& src, const DibInfo& out) const;
    int DiffuseErrors555(const DibInfo& src, const DibInfo& out) const;
    int DiffuseErrors24(const DibInfo& src, const DibInfo& out) const;
    int DiffuseErrorsWide(const DibInfo& src, const DibInfo& out) const;
    void MapNearest1(const DibInfo& src, const DibInfo& out) const;
    void MapNearest4(const DibInfo& src, const DibInfo& out) const;
    void MapNearest8(const DibInfo& src, const DibInfo& out) const;
    void MapNearest555(const DibInfo& src, const DibInfo& out) const;
    void MapNearest24(const DibInfo& src, const DibInfo& out) const;
    void MapNearestWide(const DibInfo& src, const DibInfo& out) const;

    int32_t grayFlag = 0;
    int32_t paletteCount = 0;
    std::unique_ptr<SearchPaletteEntry[]> searchPalette;   // null for the grey engine
    std::unique_ptr<RGBQUAD[]> outputPalette;
    ColorCell cells[16][16][16];   // cells[R >> 4][G >> 4][B >> 4]
    const BoxTables* boxTables = nullptr;   // one reference, or null
};

inline NearestSearch::NearestSearch(const CQuantizer& engine)
    : boxIndex(engine.boxTables ? engine.boxTables->index.get() : nullptr),
      boxPairs(engine.boxTables ? engine.boxTables->pairs.get() : nullptr),
      boxColours(engine.boxTables ? engine.boxTables->colours : nullptr), cells(engine.cells)
{
}

inline int CQuantizer::FindNearestIndex(int red, int green, int blue) const
{
    return NearestSearch(*this).Index(red, green, blue);
}

inline int CQuantizer::FindNearestColor(int16_t& red, int16_t& green, int16_t& blue) const
{
    const SearchPaletteEntry* e = NearestSearch(*this).Colour(red, green, blue);
    if (e == nullptr) return 0;
    red = e->red;
    green = e->green;
    blue = e->blue;
    return e->paletteIndex;
}

}  // namespace wx
