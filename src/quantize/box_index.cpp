// box_index.cpp: the quantize engine's box index, built from its cells: for every 2 x 2 x 2 box of
// the colour space, the one candidate of its cell that answers everywhere in the box, or the two
// that share it.
//
// Boxes halve from the cell (16 levels a side) to 8, 4 and 2, each keeping the candidates of its
// parent's list that its bounds do not rule out, in the list's order. A candidate c is left out
// when the reference d, the candidate of the least greatest distance to the box, answers before c
// at every colour of the box (nearer, or as near and earlier in the list); the answer at each
// colour, the first candidate of the list at the least distance, is never left out, so it stays
// the answer, ties included. A list of one candidate answers its whole box; a box of 2 with more
// runs the search over its list at its eight colours, and the candidates that answer there, one
// or two, are its entry. A colour met again later in a cell's list never answers and is left out
// from the start.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>

#include "frame/alloc.h"
#include "quantize/quantizer.h"

namespace wx {
namespace {

// Greatest squared distance of channel value v to the levels lo..hi.
inline int Far(int v, int lo, int hi)
{
    const int d = std::max(std::abs(v - lo), std::abs(hi - v));
    return d * d;
}

// Whether candidate d answers before candidate c at every colour of the box of `size` at (red,
// green, blue): c's squared distance minus d's, sum over the channels of (c - d)(c + d - 2v), is
// linear in each channel value v, so its least over the box is the sum of each channel's value at
// the end of its range that makes it least. It must be at least 0 where d comes first in the list,
// above 0 where c does.
inline int LeastExcess(int c, int d, int lo, int hi) { return (c - d) * (c + d - 2 * (c > d ? hi : lo)); }
inline bool Dominates(const SearchPaletteEntry& d, const SearchPaletteEntry& c, bool dFirst, int red, int green,
                      int blue, int size)
{
    const int least = LeastExcess(c.red, d.red, red, red + size - 1) + LeastExcess(c.green, d.green, green, green + size - 1) +
                      LeastExcess(c.blue, d.blue, blue, blue + size - 1);
    return dFirst ? least >= 0 : least > 0;
}

// The box of `size` levels a side at (red, green, blue), its entries set to `value`.
void FillBox(uint16_t* index, int red, int green, int blue, int size, uint16_t value)
{
    for (int r = red; r < red + size; r += kBoxSide)
        for (int g = green; g < green + size; g += kBoxSide)
            std::fill_n(index + BoxOf(r, g, blue), size / kBoxSide, value);
}

// The ordered pairs of candidates that decide boxes, numbered as they are met: pairNumbers[a][b]
// is 1 + the number of the pair (first a, second b), 0 while it has none.
struct PairTable {
    std::unique_ptr<uint16_t[]> pairNumbers;   // 256 x 256
    std::unique_ptr<BoxPair[]> pairs;          // kMaxBoxPairs
    int count = 0;

    // The entry of a box decided between `first` and `second`: kSearchCell once the pairs run out.
    uint16_t EntryOf(const SearchPaletteEntry& first, const SearchPaletteEntry& second)
    {
        uint16_t& number = pairNumbers[size_t(first.paletteIndex) << 8 | second.paletteIndex];
        if (number == 0) {
            if (count == kMaxBoxPairs) return kSearchCell;
            pairs[size_t(count)] = BoxPair{first, second};
            number = uint16_t(++count);
        }
        return uint16_t(kPairBox + number - 1);
    }
};

// The entry of the box of 2 at (red, green, blue) whose candidates are list[0..count-1]: the
// search over the list at each of its eight colours, as the cell search runs it (the first
// candidate at the least distance), tells which candidates answer there; one answers the box, two
// (in list order) decide it by distance, more send the search through the cell.
uint16_t LeafEntry(PairTable& table, const SearchPaletteEntry* const* list, int count, int red, int green, int blue)
{
    bool answers[256] = {};
    for (int r = red; r < red + kBoxSide; ++r)
        for (int g = green; g < green + kBoxSide; ++g)
            for (int b = blue; b < blue + kBoxSide; ++b) {
                int chosen = 0, best = INT32_MAX;
                for (int i = 0; i < count; ++i) {
                    const SearchPaletteEntry& e = *list[i];
                    const int d = (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
                    if (d < best) best = d, chosen = i;
                }
                answers[chosen] = true;
            }
    const SearchPaletteEntry* found[2] = {};
    int foundCount = 0;
    for (int i = 0; i < count; ++i) {
        if (!answers[i]) continue;
        if (foundCount == 2) return kSearchCell;
        found[foundCount++] = list[i];
    }
    return foundCount == 1 ? found[0]->paletteIndex : table.EntryOf(*found[0], *found[1]);
}

// The box of `size` levels a side at (red, green, blue) whose candidates are list[0..count-1], in
// the cell's order: one candidate answers the whole box; else each half-size box keeps the
// candidates that its bounds do not rule out, down to boxes of 2, whose colours settle the rest.
void IndexBox(uint16_t* index, PairTable& table, const SearchPaletteEntry* const* list, int count, int red,
              int green, int blue, int size)
{
    if (count == 1) return FillBox(index, red, green, blue, size, list[0]->paletteIndex);
    if (size == kBoxSide) return FillBox(index, red, green, blue, size, LeafEntry(table, list, count, red, green, blue));
    const int half = size / 2;
    const SearchPaletteEntry* kept[256];
    for (int r = red; r < red + size; r += half)
        for (int g = green; g < green + size; g += half)
            for (int b = blue; b < blue + size; b += half) {
                // The reference: the first candidate of the least greatest distance to the box.
                int reference = 0, bound = INT32_MAX;
                for (int i = 0; i < count; ++i) {
                    const SearchPaletteEntry& e = *list[i];
                    const int greatest = Far(e.red, r, r + half - 1) + Far(e.green, g, g + half - 1) + Far(e.blue, b, b + half - 1);
                    if (greatest < bound) bound = greatest, reference = i;
                }
                int keptCount = 0;
                for (int i = 0; i < count; ++i)
                    if (i == reference || !Dominates(*list[reference], *list[i], reference < i, r, g, b, half))
                        kept[keptCount++] = list[i];
                IndexBox(index, table, kept, keptCount, r, g, b, half);
            }
}

}  // namespace

void DropBoxTables(const BoxTables* tables)
{
    if (tables != nullptr && tables->references.fetch_sub(1) == 1) delete tables;
}

namespace {

// The last tables built, holding one reference. A set-up takes them out while it compares their
// palette with its own, so that no other can drop them meanwhile; one that finds the place empty
// builds its own.
std::atomic<BoxTables*> lastTables{nullptr};

// `tables` back in the place, or dropped when another set-up has filled it meanwhile.
void PutBack(BoxTables* tables)
{
    BoxTables* empty = nullptr;
    if (tables != nullptr && !lastTables.compare_exchange_strong(empty, tables)) DropBoxTables(tables);
}

}  // namespace

void CQuantizer::DropBoxIndex()
{
    DropBoxTables(boxTables);
    boxTables = nullptr;
}

void CQuantizer::BuildBoxIndex(const SearchPaletteEntry* given)
{
    DropBoxIndex();
    const int count = std::clamp(paletteCount, 0, 256);
    BoxTables* last = lastTables.exchange(nullptr);
    const bool same = last != nullptr && last->paletteCount == count &&
                      std::equal(given, given + count, last->palette, [](const SearchPaletteEntry& a, const SearchPaletteEntry& b) {
                          return a.red == b.red && a.green == b.green && a.blue == b.blue && a.paletteIndex == b.paletteIndex;
                      });
    if (same) {
        last->references.fetch_add(1);
        boxTables = last;
        PutBack(last);
        return;
    }
    PutBack(last);

    std::unique_ptr<BoxTables> tables = NewObject<BoxTables>();
    PairTable table;
    if (tables) tables->index = NewArray<uint16_t>(kBoxIndexSize);
    table.pairNumbers = NewArray<uint16_t>(256 * 256);
    table.pairs = NewArray<BoxPair>(kMaxBoxPairs);
    if (!tables || !tables->index || !table.pairNumbers || !table.pairs) return;   // the cell search alone gives the same answers
    tables->paletteCount = count;
    std::copy_n(given, count, tables->palette);
    for (int i = 0; i < count; ++i) tables->colours[searchPalette[size_t(i)].paletteIndex] = searchPalette[size_t(i)];
    const SearchPaletteEntry* list[256];
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) {
                // A colour met again later in the list is never the first at the least distance.
                const ColorCell& cell = cells[r][g][b];
                const int cellCount = int(std::min<uint32_t>(cell.candidateCount, 256));
                int listed = 0;
                for (int i = 0; i < cellCount; ++i) {
                    const SearchPaletteEntry& e = cell.candidates[size_t(i)];
                    bool repeated = false;
                    for (int j = 0; j < listed && !repeated; ++j)
                        repeated = list[j]->red == e.red && list[j]->green == e.green && list[j]->blue == e.blue;
                    if (!repeated) list[listed++] = &e;
                }
                IndexBox(tables->index.get(), table, list, listed, 16 * r, 16 * g, 16 * b, 16);
            }
    // The pairs met, in an array of their count (kept as it is when that cannot be allocated).
    tables->pairs = NewArray<BoxPair>(size_t(std::max(table.count, 1)));
    if (tables->pairs) std::copy_n(table.pairs.get(), table.count, tables->pairs.get());
    else tables->pairs = std::move(table.pairs);

    // The engine's reference and the place's.
    tables->references.store(2);
    boxTables = tables.get();
    DropBoxTables(lastTables.exchange(tables.release()));
}

}  // namespace wx
