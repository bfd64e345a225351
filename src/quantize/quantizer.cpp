// quantizer.cpp: the quantize engine's three palettes, its colour-cell index and the nearest-colour
// searches over it.
#include "quantize/quantizer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/os_handles.h"
#include "quantize/builtin_palette.h"

namespace wx {
namespace {

constexpr int kCellsPerAxis = 16;
constexpr uint32_t kCandidateStep = 32;   // candidate arrays grow by this many entries
constexpr int kMaxPaletteCount = 256;

// Centre and half-width of the cell with coordinate i along one axis: cell i covers 16i..16i + 15;
// the last one's centre is 247, the truncated mean of 240 and 255, with half-width 7.
constexpr int CellCentre(int i) { return i < kCellsPerAxis - 1 ? 16 * i + 8 : 247; }
constexpr int CellHalfWidth(int i) { return i < kCellsPerAxis - 1 ? 8 : 7; }

inline int Square(int v) { return v * v; }

// Squared distance of a palette colour to (red, green, blue): at most 3 * 255^2.
inline int DistanceSquared(const SearchPaletteEntry& e, int red, int green, int blue)
{
    return Square(e.red - red) + Square(e.green - green) + Square(e.blue - blue);
}

// The index build's partition-exchange sort: the middle element is swapped to the front as the
// pivot, the elements that sort strictly before it are gathered behind it in the order they are
// met, the pivot is swapped to the end of that run, the run is sorted and the loop goes on with
// what lies behind the pivot. `before(a, b)` is true when a sorts strictly before b. The order
// of equal elements follows from these exact steps, so SortByDistance and the keyed copy in
// BuildColorCells run this one routine.
template <class T, class Before>
void PartitionSort(T* elements, int count, const Before& before)
{
    while (count > 1) {
        std::swap(elements[0], elements[count / 2]);
        int last = 0;
        for (int i = 1; i < count; ++i) {
            if (before(elements[i], elements[0])) std::swap(elements[++last], elements[i]);
        }
        std::swap(elements[0], elements[last]);
        PartitionSort(elements, last, before);
        elements += last + 1;
        count -= last + 1;
    }
}

// Both palettes of `count` colours, colour i given by colourOf(i) as red, green, blue: the search
// palette keeps i as its output position. False when either array cannot be allocated.
template <class ColourOf>
bool MakePalettes(int count, ColourOf colourOf, std::unique_ptr<SearchPaletteEntry[]>* search,
                  std::unique_ptr<RGBQUAD[]>* output)
{
    *search = NewArray<SearchPaletteEntry>(size_t(count));
    *output = NewArray<RGBQUAD>(size_t(count));
    if (!*search || !*output) return false;
    for (int i = 0; i < count; ++i) {
        const SearchPaletteEntry c = colourOf(i);
        (*search)[size_t(i)] = SearchPaletteEntry{c.red, c.green, c.blue, uint8_t(i)};
        (*output)[size_t(i)] = RGBQUAD{c.blue, c.green, c.red, 0};
    }
    return true;
}

// A palette colour with its squared distance to the current cell's centre, so that a sort
// compares one integer instead of three squares per comparison.
struct KeyedEntry {
    int32_t distance;
    SearchPaletteEntry entry;
};

// A 14-bit value v as an 8-bit one: ((v + 1) * 255) >> 14, clamped to 0..255.
inline int WideTo8(int v)
{
    return std::clamp(((v + 1) * 255) >> 14, 0, 255);
}

// An 8-bit value c back in the 14-bit form: ((c + 1) * 16383) >> 8, so 0 gives 63 and 255 16383.
inline int16_t EightToWide(int c)
{
    return int16_t(((c + 1) * 16383) >> 8);
}

}  // namespace

int CompareColorDistance(const SearchPaletteEntry& a, const SearchPaletteEntry& b, int red, int green, int blue)
{
    return DistanceSquared(a, red, green, blue) - DistanceSquared(b, red, green, blue);
}

void SortByDistance(SearchPaletteEntry* entries, int count, int red, int green, int blue)
{
    if (count < 2) return;
    PartitionSort(entries, count, [=](const SearchPaletteEntry& a, const SearchPaletteEntry& b) {
        return CompareColorDistance(a, b, red, green, blue) < 0;
    });
}

// The portable cell search. The search may end a candidate as soon as a partial sum (blue, then
// blue and green) reaches the best distance; since the partial sums only grow, testing the full sum once chooses the same
// candidate, and without the branches that the early exits mispredict.
const SearchPaletteEntry* NearestCandidatePortable(const ColorCell& cell, int red, int green, int blue)
{
    const SearchPaletteEntry* candidates = cell.candidates.get();
    if (cell.candidateCount == 0 || candidates == nullptr) return nullptr;   // an engine not set up
    const SearchPaletteEntry* chosen = candidates;
    if (cell.candidateCount < 2) return chosen;
    int best = DistanceSquared(candidates[0], red, green, blue);
    for (uint32_t i = 1; i < cell.candidateCount; ++i) {
        const SearchPaletteEntry& e = candidates[i];
        const int sum = Square(e.blue - blue) + Square(e.green - green) + Square(e.red - red);
        const bool nearer = sum < best;
        best = nearer ? sum : best;
        chosen = nearer ? &e : chosen;
    }
    return chosen;
}

CQuantizer::~CQuantizer()
{
    Release();
}

void CQuantizer::Release()
{
    for (auto& plane : cells) {
        for (auto& row : plane) {
            for (ColorCell& cell : row) {
                cell.candidates.reset();
                cell.candidateCount = 0;
            }
        }
    }
    DropBoxIndex();
    searchPalette.reset();
    outputPalette.reset();
    grayFlag = 0;
    paletteCount = 0;
}

int CQuantizer::InitFromDevicePalette(HDC device)
{
    Release();
    GdiObjectOwner<HPALETTE> halftone(CreateHalftonePalette(device));
    if (!halftone) return frame::Fail<int>(Err::GdiFailed);
    auto entries = NewArray<PALETTEENTRY>(kMaxPaletteCount);   // zeroed
    if (!entries) return frame::Fail<int>(Err::OutOfMemory);
    const UINT returned = GetPaletteEntries(halftone.get(), 0, kMaxPaletteCount, entries.get());
    halftone.Reset();   // only its entries are kept
    // A platform that reports more entries than it was asked for still filled at most 256.
    const int count = int(std::min<UINT>(returned, kMaxPaletteCount));
    if (count < 1) return frame::Fail<int>(Err::GdiFailed);

    // The flags byte of each entry gives way to its index.
    const auto entryColour = [&](int i) {
        const PALETTEENTRY& e = entries[size_t(i)];
        return SearchPaletteEntry{e.peRed, e.peGreen, e.peBlue, 0};
    };
    if (!MakePalettes(count, entryColour, &searchPalette, &outputPalette)) {
        Release();
        return frame::Fail<int>(Err::OutOfMemory);
    }
    paletteCount = count;
    return BuildColorCells();
}

int CQuantizer::InitBuiltinPalette()
{
    Release();
    const auto builtinColour = [](int i) {
        const BuiltinColor& c = kBuiltinPalette[size_t(i)];
        return SearchPaletteEntry{c.red, c.green, c.blue, 0};
    };
    if (!MakePalettes(kBuiltinPaletteSize, builtinColour, &searchPalette, &outputPalette)) {
        Release();
        return frame::Fail<int>(Err::OutOfMemory);
    }
    paletteCount = kBuiltinPaletteSize;
    return BuildColorCells();
}

int CQuantizer::InitGrayPalette()
{
    Release();
    auto output = NewArray<RGBQUAD>(kMaxPaletteCount);
    if (!output) return frame::Fail<int>(Err::OutOfMemory);
    for (int i = 0; i < kMaxPaletteCount; ++i) output[size_t(i)] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    outputPalette = std::move(output);
    grayFlag = 1;
    paletteCount = kMaxPaletteCount;
    return 1;
}

int CQuantizer::AddCellCandidate(int redCell, int greenCell, int blueCell, const SearchPaletteEntry& entry)
{
    ColorCell& cell = cells[redCell][greenCell][blueCell];
    if (cell.candidateCount % kCandidateStep == 0) {
        auto grown = NewArray<SearchPaletteEntry>(size_t(cell.candidateCount) + kCandidateStep);   // zeroed
        if (!grown) return frame::Fail<int>(Err::OutOfMemory);
        if (cell.candidateCount > 0)
            std::memcpy(grown.get(), cell.candidates.get(), sizeof(SearchPaletteEntry) * cell.candidateCount);
        cell.candidates = std::move(grown);
    }
    cell.candidates[cell.candidateCount++] = entry;
    return 1;
}

int CQuantizer::BuildColorCells()
{
    if (!searchPalette || paletteCount < 1 || paletteCount > kMaxPaletteCount)
        return frame::Fail<int>(Err::EmptyTileOrNoPalette);
    const int count = paletteCount;

    // The search palette in its current order, each colour keyed by its distance to the cell's
    // centre; the keyed copy goes through exactly the steps of SortByDistance, so it leaves the
    // colours in the order that sorting searchPalette itself would, cell after cell.
    KeyedEntry keyed[kMaxPaletteCount];
    SearchPaletteEntry given[kMaxPaletteCount];
    for (int i = 0; i < count; ++i) {
        given[i] = searchPalette[size_t(i)];
        keyed[i] = KeyedEntry{0, given[i]};
    }
    const auto before = [](const KeyedEntry& a, const KeyedEntry& b) { return a.distance < b.distance; };

    int result = 1;
    for (int r = 0; r < kCellsPerAxis && result; ++r) {
        const int centreR = CellCentre(r), halfR = CellHalfWidth(r);
        for (int g = 0; g < kCellsPerAxis && result; ++g) {
            const int centreG = CellCentre(g), halfG = CellHalfWidth(g);
            for (int b = 0; b < kCellsPerAxis && result; ++b) {
                const int centreB = CellCentre(b), halfB = CellHalfWidth(b);
                for (int i = 0; i < count; ++i)
                    keyed[i].distance = DistanceSquared(keyed[i].entry, centreR, centreG, centreB);
                PartitionSort(keyed, count, before);

                // e0 is the colour nearest the centre; T is its squared distance to the cell's
                // far corner. The scan stops at the first colour whose least distance to the
                // cell exceeds T.
                const SearchPaletteEntry& e0 = keyed[0].entry;
                if (!AddCellCandidate(r, g, b, e0)) {
                    result = 0;
                    break;
                }
                const int threshold = Square(std::abs(centreR - e0.red) + halfR) +
                                      Square(std::abs(centreG - e0.green) + halfG) +
                                      Square(std::abs(centreB - e0.blue) + halfB);
                for (int i = 1; i < count; ++i) {
                    const SearchPaletteEntry& e = keyed[i].entry;
                    const int dR = std::max(0, std::abs(centreR - e.red) - halfR);
                    const int dG = std::max(0, std::abs(centreG - e.green) - halfG);
                    const int dB = std::max(0, std::abs(centreB - e.blue) - halfB);
                    if (Square(dR) + Square(dG) + Square(dB) > threshold) break;
                    if (!AddCellCandidate(r, g, b, e)) {
                        result = 0;
                        break;
                    }
                }
            }
        }
    }
    for (int i = 0; i < count; ++i) searchPalette[size_t(i)] = keyed[i].entry;   // the order the sorts left
    if (result) BuildBoxIndex(given);
    return result;
}

int CQuantizer::FindNearestColorWide(int16_t& red, int16_t& green, int16_t& blue) const
{
    int16_t r = int16_t(WideTo8(red)), g = int16_t(WideTo8(green)), b = int16_t(WideTo8(blue));
    const int index = FindNearestColor(r, g, b);
    red = EightToWide(r);
    green = EightToWide(g);
    blue = EightToWide(b);
    return index;
}

int CQuantizer::FindNearestIndexWide(int red, int green, int blue) const
{
    return FindNearestIndex(WideTo8(red), WideTo8(green), WideTo8(blue));
}

}  // namespace wx
