// gdi_palette_test.cpp: logical palettes round trip, GetPaletteEntries ranges, the default and
// halftone palettes, SelectPalette and RealizePalette, and the 8-bit palette screen (posix).
#include <vector>

#include "gdi_fixture.h"

namespace {

// Creates palettes, reads their entries back and selects them into DCs to see which handle is
// returned. MakeThree supplies the small palette that the range and selection tests share, and
// 0x1234 serves as a handle that names nothing. Palettes go through SelectPalette rather than
// SelectObject, and a selected one can be deleted. Tests tied to the software GDI's own colours,
// error values or screens skip themselves elsewhere.
class PaletteTest : public GdiTest {};

// Matches the layout of LOGPALETTE, which declares a single entry, but has room for three. The
// order of the fields must stay, because MakeThree passes this struct through a pointer cast.
struct ThreeEntries {
    WORD version, count;
    PALETTEENTRY entries[3];
};

// The caller deletes the result. The channels run from 1 to 9 so that a swapped channel or entry
// shows, and the flags 0, 1, 0 make a lost flag show too.
HPALETTE MakeThree(WORD version = 0x300)
{
    const ThreeEntries logical{version, 3, {{1, 2, 3, 0}, {4, 5, 6, 1}, {7, 8, 9, 0}}};
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
}

TEST_F(PaletteTest, EntriesRoundTripWithTheirFlags)
{
    HPALETTE palette = MakeThree();
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY out[8] = {};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 8, out), 3u);   // cut to the palette
    // PALETTEENTRY has no operator==, so the four fields are compared as vectors of int.
    EXPECT_EQ(std::vector<int>({out[0].peRed, out[0].peGreen, out[0].peBlue, out[0].peFlags}), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(std::vector<int>({out[1].peRed, out[1].peGreen, out[1].peBlue, out[1].peFlags}), (std::vector<int>{4, 5, 6, 1}));
    EXPECT_EQ(std::vector<int>({out[2].peRed, out[2].peGreen, out[2].peBlue, out[2].peFlags}), (std::vector<int>{7, 8, 9, 0}));
    EXPECT_EQ(out[3].peRed, 0) << "nothing written past the entries";
    EXPECT_TRUE(DeleteObject(palette));
}

// For a start within the palette the result is the smaller of the count asked and the entries
// left: start 2 with count 5 gives 3 - 2 = 1, and start 3 gives 0. A null buffer or a count of 0
// turns the call into a query for the size, which is 3 even from start 2.
TEST_F(PaletteTest, GetPaletteEntriesRanges)
{
    HPALETTE palette = MakeThree();
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY out[4] = {};
    EXPECT_EQ(GetPaletteEntries(palette, 1, 1, out), 1u);
    EXPECT_EQ(out[0].peRed, 4);
    EXPECT_EQ(GetPaletteEntries(palette, 2, 5, out), 1u);
    EXPECT_EQ(out[0].peRed, 7);
    EXPECT_EQ(GetPaletteEntries(palette, 3, 1, out), 0u) << "starting past the last entry";
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u) << "the entry count";
    EXPECT_EQ(GetPaletteEntries(palette, 2, 0, out), 3u) << "a count of 0 asks for the entry count too";
    EXPECT_EQ(GetPaletteEntries(reinterpret_cast<HPALETTE>(uintptr_t(0x1234)), 0, 1, out), 0u);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(GetPaletteEntries(palette, 0, 1, out), 0u) << "stale";
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST_F(PaletteTest, HalftonePaletteHas256EntriesForAnyDc)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HPALETTE halftone = CreateHalftonePalette(dc);
    ASSERT_NE(halftone, nullptr);
    EXPECT_EQ(GetPaletteEntries(halftone, 0, 0, nullptr), 256u);
    PALETTEENTRY entries[256];
    EXPECT_EQ(GetPaletteEntries(halftone, 0, 256, entries), 256u);
    // Black first and white last, as the static colours sit at the ends of a system palette.
    EXPECT_EQ(RGB(entries[0].peRed, entries[0].peGreen, entries[0].peBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(entries[255].peRed, entries[255].peGreen, entries[255].peBlue), RGB(255, 255, 255));
    // Only 256 - 250 = 6 entries are left from this start.
    EXPECT_EQ(GetPaletteEntries(halftone, 250, 10, entries), 6u);
    EXPECT_TRUE(DeleteObject(halftone));
    EXPECT_TRUE(DeleteDC(dc));
}

// The table is made of four runs: 0 to 9 from the default palette, 10 to 225 the 6 x 6 x 6 colour
// cube, 226 to 245 twenty greys and 246 to 255 from the default palette again, so 10 + 216 + 20 +
// 10 = 256.
TEST_F(PaletteTest, OurHalftoneLayout)
{
#if WX_HAVE_SOFTGDI
    HPALETTE halftone = CreateHalftonePalette(nullptr);
    ASSERT_NE(halftone, nullptr);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetPaletteEntries(halftone, 0, 256, e), 256u);
    // The entries are already copied into e, so the palette can go before the checks.
    DeleteObject(halftone);
    const auto rgb = [&](int i) { return RGB(e[i].peRed, e[i].peGreen, e[i].peBlue); };
    EXPECT_EQ(rgb(1), RGB(0x80, 0, 0));                 // the default palette's first ten
    EXPECT_EQ(rgb(9), RGB(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(rgb(10), RGB(0, 0, 0));                   // cube: 10 + 36 r + 6 g + b, levels 51 n
    // Red 5, green 2, blue 1 is entry 10 + 180 + 12 + 1 = 203, with levels 255, 102 and 51.
    EXPECT_EQ(rgb(10 + 36 * 5 + 6 * 2 + 1), RGB(255, 102, 51));
    EXPECT_EQ(rgb(225), RGB(255, 255, 255));
    // Entry 225 + k holds grey k. The run goes from k = 1 to 20, as 0 and 21 would give black and
    // white, which the cube has already.
    EXPECT_EQ(rgb(226), RGB(12, 12, 12));               // greys round(255 k / 21): 12.1
    EXPECT_EQ(rgb(236), RGB(134, 134, 134));            // k = 11: 133.6
    EXPECT_EQ(rgb(245), RGB(243, 243, 243));            // k = 20: 242.9
    EXPECT_EQ(rgb(246), RGB(0xFF, 0xFB, 0xF0));         // the default palette's last ten
    EXPECT_EQ(rgb(248), RGB(0x80, 0x80, 0x80));
#else
    GTEST_SKIP() << "the halftone colours are the platform's own";
#endif
}

TEST_F(PaletteTest, NewDcSelectsTheDefaultPaletteOfTwentyColours)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE mine = MakeThree();
    ASSERT_TRUE(dc && mine);
    const HPALETTE previous = SelectPalette(dc, mine, FALSE);
    EXPECT_EQ(static_cast<HGDIOBJ>(previous), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(GetPaletteEntries(previous, 0, 0, nullptr), 20u);
    PALETTEENTRY e[20];
    ASSERT_EQ(GetPaletteEntries(previous, 0, 20, e), 20u);
    // Entries 7 and 13 lie in different halves of the twenty, so both the first ten and the last
    // ten are sampled.
    EXPECT_EQ(RGB(e[7].peRed, e[7].peGreen, e[7].peBlue), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(RGB(e[13].peRed, e[13].peGreen, e[13].peBlue), RGB(0xFF, 0, 0));
    EXPECT_EQ(RealizePalette(dc), 0u) << "a memory DC of a display without palette maps nothing";
    // Getting mine back shows that it was still the selected palette after RealizePalette.
    EXPECT_EQ(SelectPalette(dc, previous, TRUE), mine);
    EXPECT_EQ(SelectPalette(dc, reinterpret_cast<HPALETTE>(uintptr_t(0x1234)), FALSE), nullptr);
    EXPECT_EQ(SelectPalette(reinterpret_cast<HDC>(uintptr_t(0x1234)), mine, FALSE), nullptr);
    EXPECT_EQ(SelectObject(dc, mine), nullptr) << "palettes are selected with SelectPalette";
    EXPECT_TRUE(DeleteObject(mine));
    EXPECT_TRUE(DeleteDC(dc));
}

// A third rule beside those for bitmaps and brushes: the delete is neither refused nor put off,
// and the handle is dead while the DC still has it selected.
TEST_F(PaletteTest, SelectedPaletteIsDeletedAtOnce)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE mine = MakeThree();
    ASSERT_TRUE(dc && mine);
    const HPALETTE previous = SelectPalette(dc, mine, FALSE);
    EXPECT_TRUE(DeleteObject(mine));
    EXPECT_EQ(GetPaletteEntries(mine, 0, 0, nullptr), 0u);
    // Gives the DC a live palette again; what this call returns for the deleted one is left
    // unchecked.
    SelectPalette(dc, previous, FALSE);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PaletteTest, RealizePaletteOnAnUnknownDcFails)
{
#if WX_HAVE_SOFTGDI
    EXPECT_EQ(RealizePalette(reinterpret_cast<HDC>(uintptr_t(0x1234))), GDI_ERROR) << "documented; Wine returns 0";
#else
    GTEST_SKIP() << "Wine answers 0 where GDI_ERROR is documented";
#endif
}

TEST_F(PaletteTest, EightBitScreenIsAPaletteDeviceOnTheHalftoneColours)
{
#if WX_HAVE_SOFTGDI
    HDC screen = softgdi::CreateScreenDC(4, 2, 8);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    // Its surface is white at first and draws in halftone colours, the nearest one: pure red
    // (cube entry 10 + 36 x 5) and grey k = 10, round(2550 / 21) = 121.
    EXPECT_EQ(GetPixel(screen, 0, 0), RGB(255, 255, 255));
    // SetPixel returns the colour that was stored, not the one asked for.
    EXPECT_EQ(SetPixel(screen, 0, 0, RGB(250, 5, 5)), RGB(255, 0, 0));
    // Entry 235 is off by 1, 1 and 0, while the grey 0x80 in entry 248 is off by 8, 8 and 7.
    EXPECT_EQ(SetPixel(screen, 1, 0, RGB(120, 120, 121)), RGB(121, 121, 121));
    std::vector<uint8_t> pixels(4 * 2 * 3);
    ASSERT_EQ(softgdi::ReadSurface(screen, 24, pixels.data(), pixels.size()), pixels.size());
    // Bytes run blue, green, red, so the red pixel reads 0, 0, 255. The third pixel was never set
    // and keeps the initial white.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 9), (std::vector<uint8_t>{0, 0, 255, 121, 121, 121, 255, 255, 255}));
    // A memory DC made from it is a palette device as well, whatever bitmap it holds.
    HDC memory = CreateCompatibleDC(screen);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(memory, SIZEPALETTE), 256);
    EXPECT_EQ(RealizePalette(screen), 0u) << "the system palette is fixed";
    // The screen is deleted before memory is asked again, so the answer cannot depend on the
    // screen DC being alive.
    EXPECT_TRUE(DeleteDC(screen));
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 8) << "the device lives on with the memory DC";
    EXPECT_TRUE(DeleteDC(memory));
#else
    GTEST_SKIP() << "screens of a chosen depth are posix-only";
#endif
}

}  // namespace
