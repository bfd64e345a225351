// quantizer_search_test.cpp: the nearest-colour search of the colour engines against a search of
// the whole palette, over a grid of colours, for the built-in palette and the halftone palette.
//
// The whole-palette search: the least squared distance over every palette colour; among the
// colours at that distance, the one that the cell's candidate list holds first. That list is the
// palette sorted by squared distance to the cell's centre, where colours at equal distance keep
// the order that the sorts of all cells before it left: the index build sorts the one array in
// place cell after cell (red outermost, blue innermost) by partition exchange. The model below
// replays those sorts on its own copy of the palette to learn, per cell, which of two tied
// colours comes first.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "quantize/builtin_palette.h"
#include "quantize/quantizer.h"
#include "platform/win32api.h"
#include "wendax_test.h"

namespace {

struct Colour {
    int red, green, blue;
    int index;   // position in the output palette
};

int Distance(const Colour& c, int red, int green, int blue)
{
    return (c.red - red) * (c.red - red) + (c.green - green) * (c.green - green) + (c.blue - blue) * (c.blue - blue);
}

// Cell i of an axis covers 16i..16i + 15; its centre is 16i + 8, the last one's 247.
int Centre(int cell) { return cell < 15 ? 16 * cell + 8 : 247; }

// Partition exchange: the middle element goes to the front as the pivot, the elements strictly
// nearer than it are swapped, in the order met, into the run behind it, the pivot is swapped to
// the end of that run, the run is sorted and the loop goes on behind the pivot.
void PartitionSort(Colour* colours, int count, int red, int green, int blue)
{
    while (count > 1) {
        std::swap(colours[0], colours[count / 2]);
        const int pivot = Distance(colours[0], red, green, blue);
        int last = 0;
        for (int i = 1; i < count; ++i)
            if (Distance(colours[i], red, green, blue) < pivot) std::swap(colours[++last], colours[i]);
        std::swap(colours[0], colours[last]);
        PartitionSort(colours, last, red, green, blue);
        colours += last + 1;
        count -= last + 1;
    }
}

// The palette's order in each cell: rank[cell][index] is the place of palette colour `index` in
// the array once the sorts up to that cell have run.
class CellOrder {
public:
    explicit CellOrder(std::vector<Colour> palette) : rank_(size_t(4096) * 256, 0)
    {
        for (int cell = 0; cell < 4096; ++cell) {
            PartitionSort(palette.data(), int(palette.size()), Centre(cell >> 8), Centre((cell >> 4) & 15),
                          Centre(cell & 15));
            for (size_t place = 0; place < palette.size(); ++place)
                rank_[size_t(cell) * 256 + size_t(palette[place].index)] = uint8_t(place);
        }
    }
    int Rank(int red, int green, int blue, int index) const
    {
        const int cell = (red >> 4) * 256 + (green >> 4) * 16 + (blue >> 4);
        return rank_[size_t(cell) * 256 + size_t(index)];
    }

private:
    std::vector<uint8_t> rank_;
};

// The whole-palette answer for (red, green, blue): the nearest colour, ties to the earlier in
// the cell's order.
int Nearest(const std::vector<Colour>& palette, const CellOrder& order, int red, int green, int blue)
{
    const Colour* best = nullptr;
    int bestDistance = 0;
    for (const Colour& c : palette) {
        const int d = Distance(c, red, green, blue);
        if (best == nullptr || d < bestDistance ||
            (d == bestDistance && order.Rank(red, green, blue, c.index) < order.Rank(red, green, blue, best->index))) {
            best = &c;
            bestDistance = d;
        }
    }
    return best->index;
}

// Every third level of each channel, 0 and 255 included: the built-in palette's levels 0x33,
// 0x66, 0x99 and 0xCC lie on it, and so do many points as far from two colours as from each other.
constexpr int kGridStep = 3;

void ExpectWholePaletteAnswers(const wx::CQuantizer& engine, const std::vector<Colour>& palette)
{
    const CellOrder order(palette);
    for (int red = 0; red <= 255; red += kGridStep)
        for (int green = 0; green <= 255; green += kGridStep)
            for (int blue = 0; blue <= 255; blue += kGridStep) {
                const int expected = Nearest(palette, order, red, green, blue);
                const int found = engine.FindNearestIndex(red, green, blue);
                if (found == expected) continue;
                const Colour& f = palette[size_t(found)];
                const Colour& e = palette[size_t(expected)];
                FAIL() << "(" << red << ", " << green << ", " << blue << "): found index " << found << " ("
                       << f.red << ", " << f.green << ", " << f.blue << ", distance " << Distance(f, red, green, blue)
                       << "), expected " << expected << " (" << e.red << ", " << e.green << ", " << e.blue
                       << ", distance " << Distance(e, red, green, blue) << ")";
            }
}

TEST_F(WendaxTest, BuiltinEngineFindsTheNearestColourOfTheWholePalette)
{
    std::vector<Colour> palette;
    for (int i = 0; i < wx::kBuiltinPaletteSize; ++i) {
        const wx::BuiltinColor& c = wx::kBuiltinPalette[size_t(i)];
        palette.push_back({c.red, c.green, c.blue, i});
    }
    auto engine = std::make_unique<wx::CQuantizer>();
    ASSERT_EQ(engine->InitBuiltinPalette(), 1);
    ExpectWholePaletteAnswers(*engine, palette);
}

// The halftone palette of a memory device context: the software GDI's on posix, the system's
// under Wine, in the order the platform gives it.
TEST_F(WendaxTest, HalftoneEngineFindsTheNearestColourOfTheWholePalette)
{
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    std::vector<PALETTEENTRY> entries(256);
    HPALETTE halftone = CreateHalftonePalette(memory);
    if (halftone) {
        entries.resize(GetPaletteEntries(halftone, 0, 256, entries.data()));
        DeleteObject(halftone);
    }
    auto engine = std::make_unique<wx::CQuantizer>();
    const int made = engine->InitFromDevicePalette(memory);
    DeleteDC(memory);
    ASSERT_NE(halftone, nullptr);
    ASSERT_FALSE(entries.empty());
    ASSERT_EQ(made, 1);
    std::vector<Colour> palette;
    for (size_t i = 0; i < entries.size(); ++i)
        palette.push_back({entries[i].peRed, entries[i].peGreen, entries[i].peBlue, int(i)});
    ExpectWholePaletteAnswers(*engine, palette);
}

}  // namespace
