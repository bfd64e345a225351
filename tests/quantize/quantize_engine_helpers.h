// quantize_engine_helpers.h: what the quantize-engine tests share: an owner of an engine made by
// the export, a reader of a cell's candidate list, and the palettes the searches are tried on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quantize/builtin_palette.h"
#include "quantize/quantizer.h"
#include "wendax.h"

namespace qengine_test {

// An engine made by an export, deleted at the end of the scope; the handle is the object's address.
class EngineHandle {
public:
    explicit EngineHandle(HQENGINE handle) : handle_(handle) {}
    ~EngineHandle() { DeleteQuantizeEngine(handle_); }
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    const wx::CQuantizer& operator*() const { return *reinterpret_cast<const wx::CQuantizer*>(handle_); }
    const wx::CQuantizer* operator->() const { return reinterpret_cast<const wx::CQuantizer*>(handle_); }

private:
    HQENGINE handle_;
};

// The palette indices of a cell's candidates, in list order.
inline std::vector<int> Candidates(const wx::CQuantizer& engine, int redCell, int greenCell, int blueCell)
{
    const wx::ColorCell& cell = engine.cells[redCell][greenCell][blueCell];
    std::vector<int> indices;
    for (uint32_t i = 0; i < cell.candidateCount; ++i) indices.push_back(cell.candidates[i].paletteIndex);
    return indices;
}

struct PaletteColour {
    int red, green, blue;
};

// A palette to try the searches on, colour i at palette index i.
struct TestPalette {
    std::string name;
    std::vector<PaletteColour> colours;
};

// An engine over `colours` (palette index = position), set up as the device set-up does: the cells
// and the box index built from them. Null when the build fails.
inline std::unique_ptr<wx::CQuantizer> PaletteEngine(const std::vector<PaletteColour>& colours)
{
    auto engine = std::make_unique<wx::CQuantizer>();
    const size_t count = colours.size();
    engine->paletteCount = int(count);
    engine->searchPalette = std::make_unique<wx::SearchPaletteEntry[]>(count);
    engine->outputPalette = std::make_unique<RGBQUAD[]>(count);
    for (size_t i = 0; i < count; ++i) {
        const PaletteColour& c = colours[i];
        engine->searchPalette[i] = wx::SearchPaletteEntry{uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue), uint8_t(i)};
        engine->outputPalette[i] = RGBQUAD{uint8_t(c.blue), uint8_t(c.green), uint8_t(c.red), 0};
    }
    if (engine->BuildColorCells() != 1) return nullptr;
    return engine;
}

inline std::vector<PaletteColour> BuiltinColours()
{
    std::vector<PaletteColour> colours;
    for (const wx::BuiltinColor& c : wx::kBuiltinPalette) colours.push_back({c.red, c.green, c.blue});
    return colours;
}

// The halftone palette of a memory device context: the software GDI's on posix, the system's
// under Wine, in the order the platform gives it; empty when there is none.
inline std::vector<PaletteColour> HalftoneColours()
{
    std::vector<PaletteColour> colours;
    HDC memory = CreateCompatibleDC(nullptr);
    if (memory == nullptr) return colours;
    if (HPALETTE halftone = CreateHalftonePalette(memory)) {
        std::vector<PALETTEENTRY> entries(256);
        entries.resize(GetPaletteEntries(halftone, 0, 256, entries.data()));
        DeleteObject(halftone);
        for (const PALETTEENTRY& e : entries) colours.push_back({e.peRed, e.peGreen, e.peBlue});
    }
    DeleteDC(memory);
    return colours;
}

// A device palette of many equal colours: 256 entries of 20 colours, entry i colour 7 i mod 20, so
// that the repeats of each colour are spread over the palette.
inline std::vector<PaletteColour> RepeatingColours()
{
    static constexpr PaletteColour kColours[20] = {
        {0, 0, 0},       {255, 255, 255}, {128, 0, 0},     {0, 128, 0},    {0, 0, 128},
        {128, 128, 0},   {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {128, 128, 128},
        {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},  {255, 0, 255},
        {0, 255, 255},   {64, 32, 200},   {200, 100, 50},  {30, 220, 120}, {250, 180, 210}};
    std::vector<PaletteColour> colours;
    for (int i = 0; i < 256; ++i) colours.push_back(kColours[(7 * i) % 20]);
    return colours;
}

// 256 greys (i, i, i) as a colour palette: many colours as far from one grey as from the next.
inline std::vector<PaletteColour> GreyColours()
{
    std::vector<PaletteColour> colours;
    for (int i = 0; i < 256; ++i) colours.push_back({i, i, i});
    return colours;
}

inline std::vector<TestPalette> SearchPalettes()
{
    return {{"Builtin", BuiltinColours()}, {"Halftone", HalftoneColours()},
            {"Repeating", RepeatingColours()}, {"Grey", GreyColours()}};
}

}  // namespace qengine_test
