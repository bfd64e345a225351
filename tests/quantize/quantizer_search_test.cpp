// quantizer_search_test.cpp: the nearest-colour search of the colour engines against a search of
// all 256 palette colours, over a dense grid of colours, for the built-in palette, the halftone
// palette, a device palette of many equal colours and a palette of 256 greys.
//
// The whole-palette search: the least squared distance over every palette colour that the cell
// admits; among the colours at that distance, the one that the cell's candidate list holds first.
// That list is the palette sorted by squared distance to the cell's centre, where colours at equal
// distance keep the order that the sorts of all cells before it left: the index build sorts the
// one array in place cell after cell (red outermost, blue innermost) by partition exchange. The
// model below replays those sorts on its own copy of the palette to learn, per cell, which of two
// tied colours comes first, and the scan's stop: the list ends before the first colour, in that
// order, whose least squared distance to the cell exceeds the squared distance from the first
// colour to the cell's far corner. Colours past the stop are not searched even when one of them is
// the nearest (the halftone palette under Wine has four such grey colours, (176, 176, 176) one of
// them).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/win32api.h"
#include "quantize/quantizer.h"
#include "quantize_engine_helpers.h"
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

// Cell i of an axis covers 16i..16i + 15; its centre is 16i + 8, the last one's 247, and its
// half-width 8, the last one's 7.
int Centre(int cell) { return cell < 15 ? 16 * cell + 8 : 247; }
int HalfWidth(int cell) { return cell < 15 ? 8 : 7; }
int Square(int v) { return v * v; }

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
// the array once the sorts up to that cell have run, or kPastStop for a colour at or behind the
// scan's stop.
class CellOrder {
public:
    static constexpr int kPastStop = 256;

    explicit CellOrder(std::vector<Colour> palette) : rank_(size_t(4096) * 256, kPastStop)
    {
        for (int cell = 0; cell < 4096; ++cell) {
            const int r = cell >> 8, g = (cell >> 4) & 15, b = cell & 15;
            const int cr = Centre(r), cg = Centre(g), cb = Centre(b);
            PartitionSort(palette.data(), int(palette.size()), cr, cg, cb);
            const Colour& first = palette[0];
            const int threshold = Square(std::abs(cr - first.red) + HalfWidth(r)) +
                                  Square(std::abs(cg - first.green) + HalfWidth(g)) +
                                  Square(std::abs(cb - first.blue) + HalfWidth(b));
            for (size_t place = 0; place < palette.size(); ++place) {
                const Colour& c = palette[place];
                const int least = Square(std::max(0, std::abs(cr - c.red) - HalfWidth(r))) +
                                  Square(std::max(0, std::abs(cg - c.green) - HalfWidth(g))) +
                                  Square(std::max(0, std::abs(cb - c.blue) - HalfWidth(b)));
                if (place > 0 && least > threshold) break;
                rank_[size_t(cell) * 256 + size_t(c.index)] = uint16_t(place);
            }
        }
    }
    int Rank(int red, int green, int blue, int index) const
    {
        const int cell = (red >> 4) * 256 + (green >> 4) * 16 + (blue >> 4);
        return rank_[size_t(cell) * 256 + size_t(index)];
    }

private:
    std::vector<uint16_t> rank_;
};

// The whole-palette answer for (red, green, blue): the nearest colour that the cell admits, ties
// to the earlier in the cell's order.
int Nearest(const std::vector<Colour>& palette, const CellOrder& order, int red, int green, int blue)
{
    const Colour* best = nullptr;
    int bestDistance = 0, bestRank = 0;
    for (const Colour& c : palette) {
        const int rank = order.Rank(red, green, blue, c.index);
        if (rank == CellOrder::kPastStop) continue;
        const int d = Distance(c, red, green, blue);
        if (best == nullptr || d < bestDistance || (d == bestDistance && rank < bestRank)) {
            best = &c;
            bestDistance = d;
            bestRank = rank;
        }
    }
    return best->index;
}

// Every third level of each channel from 0, 1 and 2 on: (k, k, k) + 3 (i, j, l). The built-in
// palette's levels 0x33, 0x66, 0x99 and 0xCC lie on it, so do many points as far from two
// colours as from each other, and every level is reached on each axis.
constexpr int kGridStep = 3;

void ExpectWholePaletteAnswers(const wx::CQuantizer& engine, const std::vector<Colour>& palette)
{
    const CellOrder order(palette);
    for (int start = 0; start < kGridStep; ++start)
        for (int red = start; red <= 255; red += kGridStep)
            for (int green = start; green <= 255; green += kGridStep)
                for (int blue = start; blue <= 255; blue += kGridStep) {
                    const int expected = Nearest(palette, order, red, green, blue);
                    const int found = engine.FindNearestIndex(red, green, blue);
                    if (found == expected) continue;
                    const Colour& f = palette[size_t(found)];
                    const Colour& e = palette[size_t(expected)];
                    FAIL() << "(" << red << ", " << green << ", " << blue << "): found index " << found << " ("
                           << f.red << ", " << f.green << ", " << f.blue << ", distance "
                           << Distance(f, red, green, blue) << "), expected " << expected << " (" << e.red << ", "
                           << e.green << ", " << e.blue << ", distance " << Distance(e, red, green, blue) << ")";
                }
}

// The palette with palette index = position, as the whole-palette search takes it.
std::vector<Colour> Indexed(const std::vector<qengine_test::PaletteColour>& colours)
{
    std::vector<Colour> palette;
    for (const qengine_test::PaletteColour& c : colours) palette.push_back({c.red, c.green, c.blue, int(palette.size())});
    return palette;
}

class WholePaletteTest : public WendaxTest, public testing::WithParamInterface<qengine_test::TestPalette> {};

TEST_P(WholePaletteTest, EngineFindsTheNearestColourThatTheCellAdmits)
{
    const qengine_test::TestPalette& test = GetParam();
    ASSERT_FALSE(test.colours.empty()) << "no palette";
    const std::unique_ptr<wx::CQuantizer> engine = qengine_test::PaletteEngine(test.colours);
    ASSERT_TRUE(engine);
    ASSERT_NE(engine->boxTables, nullptr);
    ExpectWholePaletteAnswers(*engine, Indexed(test.colours));
}

TEST_F(WendaxTest, BuiltinEngineFindsTheNearestColourOfTheWholePalette)
{
    auto engine = std::make_unique<wx::CQuantizer>();
    ASSERT_EQ(engine->InitBuiltinPalette(), 1);
    ExpectWholePaletteAnswers(*engine, Indexed(qengine_test::BuiltinColours()));
}

// The halftone palette of a memory device context: the software GDI's on posix, the system's
// under Wine, in the order the platform gives it.
TEST_F(WendaxTest, HalftoneEngineFindsTheNearestColourOfTheWholePalette)
{
    const std::vector<Colour> palette = Indexed(qengine_test::HalftoneColours());
    ASSERT_FALSE(palette.empty());
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    auto engine = std::make_unique<wx::CQuantizer>();
    const int made = engine->InitFromDevicePalette(memory);
    DeleteDC(memory);
    ASSERT_EQ(made, 1);
    ASSERT_EQ(size_t(engine->paletteCount), palette.size());
    ExpectWholePaletteAnswers(*engine, palette);
}

INSTANTIATE_TEST_SUITE_P(Palettes, WholePaletteTest, testing::ValuesIn(qengine_test::SearchPalettes()),
                         [](const testing::TestParamInfo<qengine_test::TestPalette>& info) { return info.param.name; });

}  // namespace
