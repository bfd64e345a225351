// box_index.cpp: the quantize engine's box index, built from its cells: for every 2 x 2 x 2 box of
// the colour space, the one candidate of its cell that wins everywhere in the box, where bounds
// prove it.
//
// Over a box, a candidate's squared distance to the box's colours lies between its least value L
// (the distance to the nearest point of the box) and its greatest U (to the farthest corner). A
// candidate c whose L exceeds the least U of all, that of some d, is farther than d at every colour
// of the box, so c is never the search's answer there and can be left out of the box's list; the
// answer at each colour, the first candidate of the list at the least distance, stays the same,
// ties included, for the lists keep their order. Boxes halve from the cell (16 levels a side) to
// 8, 4 and 2; a list of one candidate answers its whole box.
#include <algorithm>
#include <cstdlib>

#include "frame/alloc.h"
#include "quantize/quantizer.h"

namespace wx {
namespace {

// Least and greatest squared distance of channel value v to the levels lo..hi.
inline int Near(int v, int lo, int hi)
{
    const int d = v < lo ? lo - v : v > hi ? v - hi : 0;
    return d * d;
}
inline int Far(int v, int lo, int hi)
{
    const int d = std::max(std::abs(v - lo), std::abs(hi - v));
    return d * d;
}

// The box of `size` levels a side at (red, green, blue), its entries set to `value`.
void FillBox(uint16_t* index, int red, int green, int blue, int size, uint16_t value)
{
    for (int r = red; r < red + size; r += kBoxSide)
        for (int g = green; g < green + size; g += kBoxSide)
            std::fill_n(index + BoxOf(r, g, blue), size / kBoxSide, value);
}

// The box of `size` levels a side at (red, green, blue) whose candidates are list[0..count-1], in
// the cell's order: one candidate answers the whole box; else each half-size box keeps the
// candidates that its bounds do not rule out, down to boxes of 2.
void IndexBox(uint16_t* index, const SearchPaletteEntry* const* list, int count, int red, int green, int blue,
              int size)
{
    if (count == 1) return FillBox(index, red, green, blue, size, list[0]->paletteIndex);
    if (size == kBoxSide) return FillBox(index, red, green, blue, size, kSearchCell);
    const int half = size / 2;
    int least[256], greatest[256];
    const SearchPaletteEntry* kept[256];
    for (int r = red; r < red + size; r += half)
        for (int g = green; g < green + size; g += half)
            for (int b = blue; b < blue + size; b += half) {
                int bound = INT32_MAX;
                for (int i = 0; i < count; ++i) {
                    const SearchPaletteEntry& e = *list[i];
                    least[i] = Near(e.red, r, r + half - 1) + Near(e.green, g, g + half - 1) + Near(e.blue, b, b + half - 1);
                    greatest[i] = Far(e.red, r, r + half - 1) + Far(e.green, g, g + half - 1) + Far(e.blue, b, b + half - 1);
                    bound = std::min(bound, greatest[i]);
                }
                int keptCount = 0;
                for (int i = 0; i < count; ++i)
                    if (least[i] <= bound) kept[keptCount++] = list[i];
                IndexBox(index, kept, keptCount, r, g, b, half);
            }
}

}  // namespace

void CQuantizer::BuildBoxIndex()
{
    boxIndex = NewArray<uint16_t>(kBoxIndexSize);
    if (!boxIndex) return;   // the cell search alone gives the same answers
    for (int i = 0; i < paletteCount; ++i) boxColours[searchPalette[size_t(i)].paletteIndex] = searchPalette[size_t(i)];
    const SearchPaletteEntry* list[256];
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) {
                const ColorCell& cell = cells[r][g][b];
                const int count = int(std::min<uint32_t>(cell.candidateCount, 256));
                for (int i = 0; i < count; ++i) list[i] = &cell.candidates[size_t(i)];
                IndexBox(boxIndex.get(), list, count, 16 * r, 16 * g, 16 * b, 16);
            }
}

}  // namespace wx
