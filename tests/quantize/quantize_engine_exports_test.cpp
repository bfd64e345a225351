// quantize_engine_exports_test.cpp: CreateQuantizeEngine, CreateGrayscaleQEngine and
// DeleteQuantizeEngine as a host calls them: the device checks, the device palette, the GDI and
// allocation failures and what each leaves behind.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "quantize/quantizer.h"
#include "platform/win32api.h"
#include "quantize_engine_helpers.h"
#include "wendax_test.h"

namespace {

using qengine_test::Candidates;
using qengine_test::EngineHandle;

// WendaxTest, plus: named GDI faults disarmed, and as many GDI objects and device contexts alive
// at the end as at the start (posix).
class QuantizeEngineTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
#if WX_HAVE_SOFTGDI
        softgdi::FailNthGdiCall(nullptr, 0);
        objectsAtStart_ = softgdi::LiveGdiObjects();
        dcsAtStart_ = softgdi::LiveDeviceContexts();
#endif
    }

    void TearDown() override
    {
#if WX_HAVE_SOFTGDI
        softgdi::FailNthGdiCall(nullptr, 0);
        EXPECT_EQ(softgdi::LiveGdiObjects(), objectsAtStart_) << "GDI objects leaked";
        EXPECT_EQ(softgdi::LiveDeviceContexts(), dcsAtStart_) << "device contexts leaked";
#endif
        WendaxTest::TearDown();
    }

private:
    long objectsAtStart_ = 0;
    long dcsAtStart_ = 0;
};

// A device context deleted at the end of the scope.
class OwnedDc {
public:
    explicit OwnedDc(HDC dc) : dc_(dc) {}
    ~OwnedDc()
    {
        if (dc_) DeleteDC(dc_);
    }
    OwnedDc(const OwnedDc&) = delete;
    OwnedDc& operator=(const OwnedDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

bool IsPaletteDevice(HDC dc)
{
    return (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0 && GetDeviceCaps(dc, SIZEPALETTE) >= 1 &&
           GetDeviceCaps(dc, BITSPIXEL) <= 8;
}

// An 8-bit palette screen: the software GDI makes one; on Windows the display is used when it
// is one, else there is none (null).
HDC OpenPaletteScreen()
{
#if WX_HAVE_SOFTGDI
    return softgdi::CreateScreenDC(4, 4, 8);
#else
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (dc != nullptr && !IsPaletteDevice(dc)) {
        DeleteDC(dc);
        dc = nullptr;
    }
    return dc;
#endif
}

// The halftone palette that the platform hands out for `dc`, read the way a host would.
std::vector<PALETTEENTRY> HalftoneEntries(HDC dc)
{
    std::vector<PALETTEENTRY> entries(256);
    HPALETTE palette = CreateHalftonePalette(dc);
    if (palette == nullptr) return {};
    entries.resize(GetPaletteEntries(palette, 0, 256, entries.data()));
    DeleteObject(palette);
    return entries;
}

// ---- CreateQuantizeEngine -------------------------------------------------------------------------

TEST_F(QuantizeEngineTest, WithoutDeviceItMakesTheBuiltinEngine)
{
    EngineHandle engine(CreateQuantizeEngine(nullptr));
    ASSERT_TRUE(engine);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(engine->grayFlag, 0);
    EXPECT_EQ(engine->paletteCount, 256);
    EXPECT_EQ(Candidates(*engine, 0, 0, 0), (std::vector<int>{251, 0, 252}));
}

// Every device that is not a palette device of at most 8 bits, and a device context that the
// platform does not know, is refused with -9 before anything is allocated: the allocation fault
// armed before the call is still waiting after it.
TEST_F(QuantizeEngineTest, NonPaletteDevicesAreRefusedWithNothingAllocated)
{
    struct Device {
        std::string name;
        HDC dc;
    };
    std::vector<Device> devices;
    std::vector<std::unique_ptr<OwnedDc>> owned;
    const auto keep = [&](const std::string& name, HDC dc) {
        owned.push_back(std::make_unique<OwnedDc>(dc));
        if (dc != nullptr) devices.push_back({name, dc});
    };
#if WX_HAVE_SOFTGDI
    keep("16-bit screen", softgdi::CreateScreenDC(4, 4, 16));
    keep("24-bit screen", softgdi::CreateScreenDC(4, 4, 24));
    keep("32-bit screen", softgdi::CreateScreenDC(4, 4, 32));
    keep("printer", softgdi::CreatePrinterDC(softgdi::PrinterConfig{}));
    keep("memory DC", CreateCompatibleDC(nullptr));
    ASSERT_EQ(devices.size(), 5u);
#else
    HDC memory = CreateCompatibleDC(nullptr);
    if (memory != nullptr && GetDeviceCaps(memory, BITSPIXEL) > 8) keep("memory DC of the display", memory);
    else if (memory != nullptr) DeleteDC(memory);
#endif
    HDC deleted = CreateCompatibleDC(nullptr);
    ASSERT_NE(deleted, nullptr);
    DeleteDC(deleted);
    devices.push_back({"deleted DC", deleted});
    devices.push_back({"made-up handle", reinterpret_cast<HDC>(uintptr_t(0x0BAD0DC0))});

    for (const Device& d : devices) {
#if WX_HAVE_SOFTGDI
        softgdi::FailNthAlloc(1);
#endif
        EXPECT_EQ(CreateQuantizeEngine(d.dc), nullptr) << d.name;
        EXPECT_EQ(GetWXErrorCode(), -9) << d.name;
#if WX_HAVE_SOFTGDI
        EXPECT_FALSE(wx::NewArray<uint8_t>(1)) << d.name << ": the call allocated";
        softgdi::FailNthAlloc(0);
#endif
    }
}

// The halftone palette in the platform's order: entry i becomes output colour i and search
// colour i with its index, and every palette colour is found exactly (at its own index or at
// that of an equal colour: a platform's palette may repeat one).
void ExpectHalftoneEngine(const wx::CQuantizer& engine, const std::vector<PALETTEENTRY>& halftone)
{
    EXPECT_EQ(engine.grayFlag, 0);
    ASSERT_EQ(engine.paletteCount, int(halftone.size()));
    std::set<int> seen;
    for (int i = 0; i < engine.paletteCount; ++i) {
        const PALETTEENTRY& p = halftone[size_t(i)];
        const RGBQUAD& q = engine.outputPalette[size_t(i)];
        EXPECT_EQ(std::tuple(q.rgbRed, q.rgbGreen, q.rgbBlue, q.rgbReserved), std::tuple(p.peRed, p.peGreen, p.peBlue, BYTE(0)))
            << "entry " << i;
        const wx::SearchPaletteEntry& s = engine.searchPalette[size_t(i)];   // reordered by the sorts
        ASSERT_LT(size_t(s.paletteIndex), halftone.size());
        const PALETTEENTRY& own = halftone[s.paletteIndex];
        EXPECT_EQ(std::tuple(s.red, s.green, s.blue), std::tuple(own.peRed, own.peGreen, own.peBlue)) << "position " << i;
        seen.insert(s.paletteIndex);
    }
    EXPECT_EQ(seen.size(), halftone.size());
    for (size_t i = 0; i < halftone.size(); ++i) {
        const PALETTEENTRY& p = halftone[i];
        const int found = engine.FindNearestIndex(p.peRed, p.peGreen, p.peBlue);
        ASSERT_LT(size_t(found), halftone.size());
        const PALETTEENTRY& f = halftone[size_t(found)];
        EXPECT_EQ(std::tuple(f.peRed, f.peGreen, f.peBlue), std::tuple(p.peRed, p.peGreen, p.peBlue)) << "entry " << i;
    }
}

TEST_F(QuantizeEngineTest, PaletteScreenGivesTheHalftonePalette)
{
    OwnedDc screen(OpenPaletteScreen());
    if (screen.get() == nullptr) GTEST_SKIP() << "no 8-bit palette display";
    ASSERT_TRUE(IsPaletteDevice(screen.get()));
    const std::vector<PALETTEENTRY> halftone = HalftoneEntries(screen.get());
    ASSERT_FALSE(halftone.empty());
    EngineHandle engine(CreateQuantizeEngine(screen.get()));
    ASSERT_TRUE(engine);
    EXPECT_EQ(GetWXErrorCode(), 0);
    ExpectHalftoneEngine(*engine, halftone);
}

// The export takes palette devices only, but the set-up itself reads the halftone palette of any
// device context: on Windows this runs against the real GDI's palette where no 8-bit display exists.
TEST_F(QuantizeEngineTest, DeviceSetUpReadsTheHalftonePaletteOfAMemoryDc)
{
    OwnedDc memory(CreateCompatibleDC(nullptr));
    ASSERT_NE(memory.get(), nullptr);
    const std::vector<PALETTEENTRY> halftone = HalftoneEntries(memory.get());
    ASSERT_FALSE(halftone.empty());
    auto engine = std::make_unique<wx::CQuantizer>();
    ASSERT_EQ(engine->InitFromDevicePalette(memory.get()), 1);
    ExpectHalftoneEngine(*engine, halftone);
}

// Each capability of a palette device is required, asked in the order RASTERCAPS, SIZEPALETTE,
// BITSPIXEL: an 8-bit screen whose nth GetDeviceCaps answer is replaced is refused with -9 when
// it loses RC_PALETTE, reports no palette entry or more than 8 bits, and accepted with a palette
// size of 1.
TEST_F(QuantizeEngineTest, EachPaletteCapabilityIsRequired)
{
#if WX_HAVE_SOFTGDI
    OwnedDc screen(OpenPaletteScreen());
    ASSERT_NE(screen.get(), nullptr);
    struct Case {
        const char* what;
        int call, answer, code;
    };
    constexpr Case kCases[] = {
        {"raster caps without RC_PALETTE", 1, RC_BITBLT | RC_STRETCHDIB, -9},
        {"palette size 0", 2, 0, -9},
        {"palette size -1", 2, -1, -9},
        {"9 bits per pixel", 3, 9, -9},
        {"24 bits per pixel", 3, 24, -9},
        {"palette size 1", 2, 1, 0},
        {"4 bits per pixel", 3, 4, 0},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(softgdi::FailNthGdiCall("GetDeviceCaps", c.call, c.answer));
        EngineHandle engine(CreateQuantizeEngine(screen.get()));
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
        EXPECT_EQ(bool(engine), c.code == 0) << c.what;
        softgdi::FailNthGdiCall(nullptr, 0);
    }
#else
    GTEST_SKIP() << "GDI fault injection is posix-only";
#endif
}

// ---- GDI failures (posix) ---------------------------------------------------------------------------

TEST_F(QuantizeEngineTest, HalftonePaletteThatCannotBeMadeGivesMinus6)
{
#if WX_HAVE_SOFTGDI
    OwnedDc screen(OpenPaletteScreen());
    ASSERT_NE(screen.get(), nullptr);
    ASSERT_TRUE(softgdi::FailNthGdiCall("CreateHalftonePalette", 1));
    EXPECT_EQ(CreateQuantizeEngine(screen.get()), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -6);
#else
    GTEST_SKIP() << "GDI fault injection is posix-only";
#endif
}

// A palette that yields no entry is -6 too, and the palette object is deleted (the fixture
// counts GDI objects).
TEST_F(QuantizeEngineTest, HalftonePaletteWithoutEntriesGivesMinus6)
{
#if WX_HAVE_SOFTGDI
    OwnedDc screen(OpenPaletteScreen());
    ASSERT_NE(screen.get(), nullptr);
    ASSERT_TRUE(softgdi::FailNthGdiCall("GetPaletteEntries", 1, 0));
    EXPECT_EQ(CreateQuantizeEngine(screen.get()), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -6);
#else
    GTEST_SKIP() << "GDI fault injection is posix-only";
#endif
}

// A GetPaletteEntries that reports one entry without writing any leaves the zeroed buffer: a
// device palette of one colour, black. Every cell lists it alone and every search returns 0.
TEST_F(QuantizeEngineTest, SingleColourDevicePaletteAnswersZeroEverywhere)
{
#if WX_HAVE_SOFTGDI
    OwnedDc screen(OpenPaletteScreen());
    ASSERT_NE(screen.get(), nullptr);
    ASSERT_TRUE(softgdi::FailNthGdiCall("GetPaletteEntries", 1, 1));
    EngineHandle engine(CreateQuantizeEngine(screen.get()));
    ASSERT_TRUE(engine);
    ASSERT_EQ(engine->paletteCount, 1);
    const RGBQUAD& q = engine->outputPalette[0];
    EXPECT_EQ(std::tuple(q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved), std::tuple(BYTE(0), BYTE(0), BYTE(0), BYTE(0)));
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) ASSERT_EQ(Candidates(*engine, r, g, b), (std::vector<int>{0}));
    EXPECT_EQ(engine->FindNearestIndex(255, 255, 255), 0);
    EXPECT_EQ(engine->FindNearestIndex(0, 0, 0), 0);
    EXPECT_EQ(engine->FindNearestIndexWide(16383, 8000, 0), 0);
#else
    GTEST_SKIP() << "GDI fault injection is posix-only";
#endif
}

// A count above the 256 asked for takes no more than the 256 entries of the buffer.
TEST_F(QuantizeEngineTest, EntryCountAbove256IsCapped)
{
#if WX_HAVE_SOFTGDI
    OwnedDc screen(OpenPaletteScreen());
    ASSERT_NE(screen.get(), nullptr);
    ASSERT_TRUE(softgdi::FailNthGdiCall("GetPaletteEntries", 1, 300));
    EngineHandle engine(CreateQuantizeEngine(screen.get()));
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->paletteCount, 256);
#else
    GTEST_SKIP() << "GDI fault injection is posix-only";
#endif
}

// ---- allocation failures (posix) -----------------------------------------------------------------

#if WX_HAVE_SOFTGDI
// Creates an engine with the nth allocation made to fail; true when the engine was made anyway
// (the call made fewer than n allocations). A failed call must give -1.
bool CreatesDespiteFault(const std::function<HQENGINE()>& create, int n)
{
    softgdi::FailNthAlloc(n);
    HQENGINE engine = create();
    softgdi::FailNthAlloc(0);
    softgdi::FailNthGdiCall(nullptr, 0);
    if (engine != nullptr) {
        DeleteQuantizeEngine(engine);
        return true;
    }
    EXPECT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
    return false;
}

// The number of allocations `create` makes: the largest n whose failure stops it.
int CountAllocations(const std::function<HQENGINE()>& create)
{
    int fails = 0, succeeds = 1;
    while (!CreatesDespiteFault(create, succeeds)) {
        fails = succeeds;
        succeeds *= 2;
    }
    while (succeeds - fails > 1) {
        const int mid = fails + (succeeds - fails) / 2;
        (CreatesDespiteFault(create, mid) ? succeeds : fails) = mid;
    }
    return fails;
}
#endif

// Object, then the 256 output greys: failing either is -1 with nothing left; a third would not be.
TEST_F(QuantizeEngineTest, GreyEngineFailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    const auto create = [] { return CreateGrayscaleQEngine(); };
    EXPECT_FALSE(CreatesDespiteFault(create, 1));
    EXPECT_FALSE(CreatesDespiteFault(create, 2));
    EXPECT_TRUE(CreatesDespiteFault(create, 3));
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// With a device palette of one colour: the object, the 256-entry buffer, the two palettes, then
// one candidate array for each of the 4096 cells (one candidate each): 4100 allocations, and the
// failure of any one of them is -1 with every block, array and GDI object released.
TEST_F(QuantizeEngineTest, DeviceEngineFailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    OwnedDc screen(OpenPaletteScreen());
    ASSERT_NE(screen.get(), nullptr);
    const auto create = [&] {
        softgdi::FailNthGdiCall("GetPaletteEntries", 1, 1);
        return CreateQuantizeEngine(screen.get());
    };
    for (int n = 1; n <= 4 + 4096; ++n) ASSERT_FALSE(CreatesDespiteFault(create, n)) << "allocation " << n;
    EXPECT_TRUE(CreatesDespiteFault(create, 4 + 4096 + 1));
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// The full halftone palette: the first allocations (object, buffer, palettes, the first cells'
// arrays) fail cleanly too, the palette object deleted on each path.
TEST_F(QuantizeEngineTest, DeviceEngineOfTheFullPaletteFailsCleanlyAtItsFirstAllocations)
{
#if WX_HAVE_SOFTGDI
    OwnedDc screen(OpenPaletteScreen());
    ASSERT_NE(screen.get(), nullptr);
    const auto create = [&] { return CreateQuantizeEngine(screen.get()); };
    for (int n = 1; n <= 8; ++n) EXPECT_FALSE(CreatesDespiteFault(create, n)) << "allocation " << n;
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// The built-in engine makes the object, two palettes and at least one array for each of the
// 4096 cells. Each failing call re-sorts the palette for every cell before the failing one (up to
// 4096 sorts), so the sweep takes every allocation up to 40, the last 16 and every 128th between.
TEST_F(QuantizeEngineTest, BuiltinEngineFailsCleanlyAcrossItsAllocations)
{
#if WX_HAVE_SOFTGDI
    const auto create = [] { return CreateQuantizeEngine(nullptr); };
    const int total = CountAllocations(create);
    ASSERT_GE(total, 3 + 4096);
    std::set<int> points;
    for (int n = 1; n <= 40; ++n) points.insert(n);
    for (int n = 128; n < total; n += 128) points.insert(n);
    for (int n = total - 15; n <= total; ++n) points.insert(n);
    for (int n : points) EXPECT_FALSE(CreatesDespiteFault(create, n)) << "allocation " << n;
    EXPECT_TRUE(CreatesDespiteFault(create, total + 1));
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// ---- DeleteQuantizeEngine -------------------------------------------------------------------------

TEST_F(QuantizeEngineTest, DeleteIgnoresZeroAndAllOnesAndResetsTheCode)
{
    for (uintptr_t bits : {uintptr_t(0), ~uintptr_t(0)}) {
        EXPECT_EQ(CreateQuantizeEngine(reinterpret_cast<HDC>(uintptr_t(0x0BAD0DC0))), nullptr);
        ASSERT_EQ(GetWXErrorCode(), -9);
        DeleteQuantizeEngine(reinterpret_cast<HQENGINE>(bits));
        EXPECT_EQ(GetWXErrorCode(), 0) << std::hex << bits;
    }
}

// Deleting releases everything the engine owns (the fixture counts blocks; ASan's leak check the
// heap), for each kind of engine, and leaves the code 0.
TEST_F(QuantizeEngineTest, DeleteReleasesEveryKindOfEngine)
{
    OwnedDc screen(OpenPaletteScreen());
    std::vector<HQENGINE> engines = {CreateQuantizeEngine(nullptr), CreateGrayscaleQEngine()};
    if (screen.get() != nullptr) engines.push_back(CreateQuantizeEngine(screen.get()));
    for (HQENGINE engine : engines) {
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(CreateQuantizeEngine(reinterpret_cast<HDC>(uintptr_t(0x0BAD0DC0))), nullptr);   // code -9
        DeleteQuantizeEngine(engine);
        EXPECT_EQ(GetWXErrorCode(), 0);
    }
}

}  // namespace
