// print_job_test.cpp: the band grid, MapRect and FindInkRect, the band buffer sizes, SetPrinterInfo
// and the frames of BeginPrint, PrintPage, SetBufferSize and EndPrint.
#include <climits>
#include <cstring>
#include <vector>

#include "print/print_job.h"
#include "print_fixture.h"

namespace {

using namespace print_test;

// ---- CalcBandGrid ------------------------------------------------------------------------------

struct GridCase {
    const char* name;
    uint32_t buffer;
    RECT page;
    int64_t columns, rows;
};

class BandGridTest : public WendaxTest, public testing::WithParamInterface<GridCase> {};

TEST_P(BandGridTest, FindsTheGridOfTheBuffer)
{
    const GridCase c = GetParam();
    int64_t columns = 0, rows = 0;
    wx::CalcBandGrid(c.buffer, &c.page, &columns, &rows);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
}

// A band of w x h pixels needs ((w + 1) * 3 / 4) * 4 * h + 40 bytes; s = isqrt((B - 40) / 3).
INSTANTIATE_TEST_SUITE_P(
    Cases, BandGridTest,
    testing::Values(
        // 300 * 100 + 40 = 30040 fits exactly: one band.
        GridCase{"WholePageFits", 30040, {0, 0, 99, 99}, 1, 1},
        // 30040 > 16384; s = isqrt(5448) = 73 gives 1 x 1; 100 x 100 does not fit, the tie adds a
        // column: 50 x 100 needs 152 * 100 + 40 = 15240.
        GridCase{"WorkedExample", 16384, {0, 0, 99, 99}, 2, 1},
        // One byte short of the whole page: s = isqrt(9999) = 99, 1 x 1, then a column as above.
        GridCase{"OneByteShort", 30039, {0, 0, 99, 99}, 2, 1},
        // 100 x 300: s = 73 gives 1 x 4; 100 x 75 needs 300 * 75 + 40 = 22540, a column (1 <= 4)
        // makes 50 x 75: 152 * 75 + 40 = 11440.
        GridCase{"TallPage", 16384, {0, 0, 99, 299}, 2, 4},
        // 1000 x 10 needs 3000 * 10 + 40; s = 73 gives 13 x 1 (rows 0 raised to 1): bands of
        // ceil(1000 / 13) = 77 x 10 need 232 * 10 + 40 = 2360.
        GridCase{"WidePage", 16384, {0, 0, 999, 9}, 13, 1},
        // 200 x 200: s = 73 gives 2 x 2; 100 x 100 (30040) adds a column on the tie; 67 x 100
        // needs 204 * 100 + 40 = 20440, so a row (3 > 2): 67 x 67 needs 204 * 67 + 40 = 13708.
        GridCase{"TieAddsAColumnThenARow", 16384, {0, 0, 199, 199}, 3, 3},
        // A buffer under the minimum counts as the minimum.
        GridCase{"BufferBelowMinimum", 0, {0, 0, 99, 99}, 2, 1}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// ---- PlaceBandOfGrid -----------------------------------------------------------------------------

// A 100 x 50 page in 2 x 2 bands onto a 200 x 100 physical page. Page edges: MulDiv(99, 1, 2) =
// 49.5 -> 50 and MulDiv(49, 1, 2) = 24.5 -> 25; paper edges: 199 / 2 = 99.5 -> 100 and 99 / 2 =
// 49.5 -> 50. Each band starts one past its neighbour's end.
TEST_F(WendaxTest, BandsOfTheGridTileThePageAndThePaper)
{
    const RECT page{0, 0, 99, 49}, paper{0, 0, 199, 99};
    struct Case {
        int column, row;
        RECT band, destination;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 50, 25}, {0, 0, 100, 50}},
        {1, 0, {51, 0, 99, 25}, {101, 0, 199, 50}},
        {0, 1, {0, 26, 50, 49}, {0, 51, 100, 99}},
        {1, 1, {51, 26, 99, 49}, {101, 51, 199, 99}},
    };
    for (const Case& c : cases) {
        const wx::BandPlacement placed = wx::PlaceBandOfGrid(page, paper, 2, 2, c.column, c.row);
        EXPECT_EQ(AsTuple(placed.band), AsTuple(c.band)) << "band " << c.column << ", " << c.row;
        EXPECT_EQ(AsTuple(placed.destination), AsTuple(c.destination)) << "band " << c.column << ", " << c.row;
    }
    // A paper corner off the origin moves every destination with it; one band covers everything.
    const RECT offset{10, 20, 209, 119};
    const wx::BandPlacement whole = wx::PlaceBandOfGrid(page, offset, 1, 1, 0, 0);
    EXPECT_EQ(AsTuple(whole.band), AsTuple(page));
    EXPECT_EQ(AsTuple(whole.destination), AsTuple(offset));
}

// ---- MapRect -----------------------------------------------------------------------------------

struct MapCase {
    const char* name;
    RECT from, rect, to, expected;
};

class MapRectTest : public WendaxTest, public testing::WithParamInterface<MapCase> {};

TEST_P(MapRectTest, MovesAndScalesEachAxis)
{
    const MapCase c = GetParam();
    RECT out{-7, -7, -7, -7};
    EXPECT_EQ(wx::MapRect(&out, &c.from, &c.rect, &c.to), &out);
    EXPECT_EQ(AsTuple(out), AsTuple(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapRectTest,
    testing::Values(
        // x: v * 100 / 50 = 2v; y: 20 * 199 / 99 = 40.2 -> 40, 29 * 199 / 99 = 58.3 -> 58.
        MapCase{"Enlarge", {0, 0, 50, 99}, {10, 20, 19, 29}, {0, 0, 100, 199}, {20, 40, 38, 58}},
        MapCase{"MoveOnly", {0, 0, 50, 99}, {0, 0, 50, 99}, {51, 3, 101, 102}, {51, 3, 101, 102}},
        // 25 * 49 / 99 = 12.37 -> 12, 75 * 49 / 99 = 37.12 -> 37.
        MapCase{"Reduce", {0, 0, 99, 99}, {25, 25, 75, 75}, {0, 0, 49, 49}, {12, 12, 37, 37}},
        // 1 * 1 / 2 = 0.5 goes away from zero, to 1.
        MapCase{"HalfRoundsUp", {0, 0, 2, 2}, {1, 1, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}},
        // Offsets of both rectangles: (60 - 51) * 48 / 48 + 51 = 60, (50 - 5) * 94 / 94 + 5 = 50.
        MapCase{"FromOffset", {51, 5, 99, 99}, {60, 50, 60, 50}, {0, 5, 48, 99}, {9, 50, 9, 50}},
        // A source one pixel wide (extent 0) maps onto the whole width of the target instead of
        // dividing by 0; y: 2 * 9 / 9 = 2, 4 * 9 / 9 = 4.
        MapCase{"FromOnePixelWide", {5, 0, 5, 9}, {5, 2, 5, 4}, {10, 0, 13, 9}, {10, 2, 13, 4}}),
    [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// ---- FindInkRect -------------------------------------------------------------------------------

// A white 24-bit image (padding white too).
TestDib WhiteDib(int width, int height)
{
    TestDib dib(24, width, height);
    std::memset(dib.bits(), 0xFF, size_t(dib.stride()) * height);
    return dib;
}

RECT InkOf(TestDib& dib)
{
    RECT out{-7, -7, -7, -7};
    EXPECT_EQ(wx::FindInkRect(&out, dib.header(), dib.bits()), &out);
    return out;
}

TEST_F(WendaxTest, FindInkRectOfAWhiteImageIsEmpty)
{
    TestDib dib = WhiteDib(5, 3);
    EXPECT_EQ(AsTuple(InkOf(dib)), Rect4(4, 2, -1, -1));
}

TEST_F(WendaxTest, FindInkRectOfAWhitePixelIsEmpty)
{
    // (W - 1, H - 1, 0, 0) would be the single pixel (0, 0) itself: a white 1 x 1 band would go out.
    TestDib dib = WhiteDib(1, 1);
    const RECT ink = InkOf(dib);
    EXPECT_EQ(AsTuple(ink), Rect4(0, 0, -1, -1));
    EXPECT_TRUE(ink.left > ink.right);
}

TEST_F(WendaxTest, FindInkRectCountsAnyByteBelow255)
{
    TestDib dib = WhiteDib(5, 3);
    dib.row(1)[3 * 2 + 2] = 254;   // the red byte of (2, 1)
    EXPECT_EQ(AsTuple(InkOf(dib)), Rect4(2, 1, 2, 1));
    dib.row(2)[3 * 0 + 0] = 0;     // the blue byte of (0, 2)
    dib.row(0)[3 * 4 + 1] = 128;   // the green byte of (4, 0)
    EXPECT_EQ(AsTuple(InkOf(dib)), Rect4(0, 0, 4, 2));
}

TEST_F(WendaxTest, FindInkRectReadsNoPadding)
{
    TestDib dib = WhiteDib(5, 3);   // 15 pixel bytes, a stride of 16
    for (int y = 0; y < 3; ++y) dib.row(y)[15] = 0;
    EXPECT_EQ(AsTuple(InkOf(dib)), Rect4(4, 2, -1, -1));
}

TEST_F(WendaxTest, FindInkRectFindsOnePixelAtEveryColumn)
{
    // Widths across the eight-byte steps of the scan, ink in each byte of each pixel in turn.
    for (int width = 1; width <= 12; ++width)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                TestDib dib = WhiteDib(width, 2);
                dib.row(1)[3 * x + channel] = 0;
                EXPECT_EQ(AsTuple(InkOf(dib)), Rect4(x, 1, x, 1)) << "width " << width << ", x " << x;
            }
}

TEST_F(WendaxTest, FindInkRectTakesAnotherBitCountAsInkEverywhere)
{
    TestDib dib(8, 6, 4);   // 8-bit indices are not read as 24-bit pixels
    EXPECT_EQ(AsTuple(InkOf(dib)), Rect4(0, 0, 5, 3));
}

// ---- buffer sizes ------------------------------------------------------------------------------

TEST_F(WendaxTest, BufferSizeConstantsLeaveTheCode)
{
    EXPECT_EQ(PrintPage(nullptr, 0, nullptr), FALSE);   // -4
    EXPECT_EQ(GetMinBufferSize(), 16384u);
    EXPECT_EQ(GetStdBufferSize(), 1048576u);
    EXPECT_EQ(GetMaxBufferSize(), 134217728u);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

struct ClampCase {
    DWORD bytes, expected;
};

class SetBufferSizeTest : public WendaxTest, public testing::WithParamInterface<ClampCase> {};

TEST_P(SetBufferSizeTest, ClampsToTheLimits)
{
    StandInPrinter printer(10, 10);
    ASSERT_TRUE(printer.ok());
    const PrinterInfo info = HostInfo(printer.dc(), 99, 99, {0, 0, 9, 9}, {0, 0}, {0, 0, 9, 9});
    PrintJob job(BeginPrint(&info, Host::DrawBand, nullptr, 254));
    ASSERT_TRUE(job);
    EXPECT_EQ(reinterpret_cast<wx::PrintContext*>(job.get())->bandBufferSize, 0u);   // until SetBufferSize
    SetBufferSize(job.get(), GetParam().bytes);
    EXPECT_EQ(reinterpret_cast<wx::PrintContext*>(job.get())->bandBufferSize, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetBufferSizeTest,
                         testing::Values(ClampCase{0, 16384}, ClampCase{16383, 16384}, ClampCase{16384, 16384},
                                         ClampCase{16385, 16385}, ClampCase{1048576, 1048576},
                                         ClampCase{134217728, 134217728}, ClampCase{134217729, 134217728},
                                         ClampCase{4294967295u, 134217728}));

TEST_F(WendaxTest, SetBufferSizeAndEndPrintIgnoreBadHandles)
{
    EXPECT_EQ(PrintPage(nullptr, 0, nullptr), FALSE);
    SetBufferSize(nullptr, 100000);
    SetBufferSize(reinterpret_cast<HPRINTCONTEXT>(~uintptr_t(0)), 100000);
    EXPECT_EQ(GetWXErrorCode(), -4);   // SetBufferSize leaves the code
    EndPrint(reinterpret_cast<HPRINTCONTEXT>(~uintptr_t(0)));
    EXPECT_EQ(GetWXErrorCode(), 0);    // EndPrint resets it
    EXPECT_EQ(PrintPage(nullptr, 0, nullptr), FALSE);
    EndPrint(nullptr);
    EXPECT_EQ(GetWXErrorCode(), 0);
}

// ---- BeginPrint --------------------------------------------------------------------------------

TEST_F(WendaxTest, BeginPrintSetsThePage)
{
    // 2100 x 2970 tenths of a millimetre at 254 dpi: 2100 x 2970 / 254 * 254, one pixel more each way.
    StandInPrinter printer(10, 10);
    ASSERT_TRUE(printer.ok());
    const PrinterInfo info = HostInfo(printer.dc(), 2100, 2970, {0, 0, 9, 9}, {0, 0}, {0, 0, 9, 9});
    PrintJob job(BeginPrint(&info, Host::DrawBand, nullptr, 254));
    ASSERT_TRUE(job);
    EXPECT_EQ(GetWXErrorCode(), 0);
    const auto* context = reinterpret_cast<const wx::PrintContext*>(job.get());
    EXPECT_EQ(AsTuple(context->page), Rect4(0, 0, 2100, 2970));
    EXPECT_EQ(std::memcmp(&context->info, &info, sizeof info), 0);
    EXPECT_NE(context->memoryDC, nullptr);

    // The host sees the same page in its callback (stopping at the first band).
    Host host;
    host.stopAtBand = 0;
    EXPECT_EQ(PrintPage(job.get(), host.user(), nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(AsTuple(host.pages[0]), Rect4(0, 0, 2100, 2970));
}

struct DpiCase {
    int dpi, used;
};

class BeginPrintDpiTest : public WendaxTest, public testing::WithParamInterface<DpiCase> {};

TEST_P(BeginPrintDpiTest, ClampsTheResolution)
{
    // Paper of one inch (254 tenths of a millimetre): the page's right and bottom are the dpi used.
    StandInPrinter printer(10, 10);
    ASSERT_TRUE(printer.ok());
    const PrinterInfo info = HostInfo(printer.dc(), 254, 254, {0, 0, 9, 9}, {0, 0}, {0, 0, 9, 9});
    Host host;
    host.stopAtBand = 0;
    PrintJob job(BeginPrint(&info, Host::DrawBand, nullptr, GetParam().dpi));
    ASSERT_TRUE(job);
    EXPECT_EQ(PrintPage(job.get(), host.user(), nullptr), FALSE);
    ASSERT_EQ(host.pages.size(), 1u);
    const LONG used = GetParam().used;
    EXPECT_EQ(AsTuple(host.pages[0]), Rect4(0, 0, used, used));
}

INSTANTIATE_TEST_SUITE_P(Cases, BeginPrintDpiTest,
                         testing::Values(DpiCase{50, 72}, DpiCase{-5, 72}, DpiCase{72, 72}, DpiCase{73, 73},
                                         DpiCase{300, 300}, DpiCase{2880, 2880}, DpiCase{5000, 2880}));

const int kNotCode = 0;   // data, not code: refused by the code probe

TEST_F(WendaxTest, BeginPrintRefusesBadArguments)
{
    StandInPrinter printer(10, 10);
    ASSERT_TRUE(printer.ok());
    const PrinterInfo good = HostInfo(printer.dc(), 99, 99, {0, 0, 9, 9}, {0, 0}, {0, 0, 9, 9});
    PrinterInfo noPrinter = good;
    noPrinter.printerDC = nullptr;
    PrinterInfo negativePaper = good;
    negativePaper.paperWidth = -1000;   // page right MulDiv(-1000, 254, 254) < 0
    PrinterInfo hugePaper = good;
    hugePaper.paperHeight = INT_MAX;    // INT_MAX * 254 / 254 fits; at 2880 dpi it does not
    GuardPage guard;
    const auto* unreadable = reinterpret_cast<const PrinterInfo*>(guard.Edge(sizeof(PrinterInfo) - 4));
    const auto notCode = reinterpret_cast<BandProc>(const_cast<int*>(&kNotCode));
    const auto allOnes = reinterpret_cast<HQENGINE>(~uintptr_t(0));

    struct Case {
        const char* name;
        const PrinterInfo* info;
        BandProc drawBand;
        HQENGINE engine;
        int dpi;
    };
    const Case cases[] = {
        {"null info", nullptr, Host::DrawBand, nullptr, 254},
        {"unreadable info", unreadable, Host::DrawBand, nullptr, 254},
        {"printer 0", &noPrinter, Host::DrawBand, nullptr, 254},
        {"null drawBand", &good, nullptr, nullptr, 254},
        {"drawBand not code", &good, notCode, nullptr, 254},
        {"engine all ones", &good, Host::DrawBand, allOnes, 254},
        {"negative paper", &negativePaper, Host::DrawBand, nullptr, 254},
        {"page past 2^31", &hugePaper, Host::DrawBand, nullptr, 2880},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BeginPrint(c.info, c.drawBand, c.engine, c.dpi), nullptr) << c.name;
        EXPECT_EQ(GetWXErrorCode(), -4) << c.name;
    }
    PrintJob largest(BeginPrint(&hugePaper, Host::DrawBand, nullptr, 254));   // page bottom 2^31 - 1
    EXPECT_TRUE(largest);
}

TEST_F(WendaxTest, PrintPageRefusesBadArguments)
{
    StandInPrinter printer(10, 10);
    ASSERT_TRUE(printer.ok());
    const PrinterInfo info = HostInfo(printer.dc(), 99, 99, {0, 0, 9, 9}, {0, 0}, {0, 0, 9, 9});
    PrintJob job(BeginPrint(&info, Host::DrawBand, nullptr, 254));
    ASSERT_TRUE(job);
    Host host;
    EXPECT_EQ(PrintPage(nullptr, host.user(), nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(PrintPage(reinterpret_cast<HPRINTCONTEXT>(~uintptr_t(0)), host.user(), nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    const auto notCode = reinterpret_cast<ProgressCallback>(const_cast<int*>(&kNotCode));
    EXPECT_EQ(PrintPage(job.get(), host.user(), notCode), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_TRUE(host.bands.empty());
}

TEST_F(WendaxTest, PrintPageRefusesAPageOfMoreBandsThanProgressCounts)
{
    // Paper of 2^31 - 1 tenths at 254 dpi: a page of 2^31 x 2^31 pixels. With the minimum buffer,
    // s = 73 gives 2^31 / 73 = 29417584 bands a side (74 x 74 pixels, 224 * 74 + 40 = 16616 bytes,
    // so one column more on the tie): some 8.7 * 10^14 bands, more than a progress count holds.
    StandInPrinter printer(10, 10);
    ASSERT_TRUE(printer.ok());
    const PrinterInfo info = HostInfo(printer.dc(), INT_MAX, INT_MAX, {0, 0, 9, 9}, {0, 0}, {0, 0, 9, 9});
    PrintJob job(BeginPrint(&info, Host::DrawBand, nullptr, 254));
    ASSERT_TRUE(job);
    Host host;
    EXPECT_EQ(PrintPage(job.get(), host.user(), nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_TRUE(host.bands.empty());
}

TEST_F(WendaxTest, BeginPrintFailsCleanlyWithoutMemoryOrDc)
{
#if WX_HAVE_SOFTGDI
    StandInPrinter printer(10, 10);
    ASSERT_TRUE(printer.ok());
    const PrinterInfo info = HostInfo(printer.dc(), 99, 99, {0, 0, 9, 9}, {0, 0}, {0, 0, 9, 9});
    for (int n = 1;; ++n) {
        softgdi::FailNthAlloc(n);
        HPRINTCONTEXT context = BeginPrint(&info, Host::DrawBand, nullptr, 254);
        softgdi::FailNthAlloc(0);
        if (context) {
            EndPrint(context);
            break;
        }
        ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
    }
    ASSERT_TRUE(softgdi::FailNthGdiCall("CreateCompatibleDC", 1));
    EXPECT_EQ(BeginPrint(&info, Host::DrawBand, nullptr, 254), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -2);   // the fixture sees that the context was freed
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// ---- SetPrinterInfo ----------------------------------------------------------------------------

TEST_F(WendaxTest, SetPrinterInfoRefusesBadArguments)
{
    StandInPrinter printer(10, 10);
    ASSERT_TRUE(printer.ok());
    PrinterInfo info;
    EXPECT_EQ(SetPrinterInfo(nullptr, &info), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(SetPrinterInfo(printer.dc(), nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    GuardPage guard;
    EXPECT_EQ(SetPrinterInfo(printer.dc(), reinterpret_cast<PrinterInfo*>(guard.Edge(8))), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

#if WX_HAVE_SOFTGDI

// A record filled with a byte that no field takes, so that untouched fields show.
PrinterInfo Untouched()
{
    PrinterInfo info;
    std::memset(&info, 0x5A, sizeof info);
    return info;
}
constexpr LONG kUntouched = 0x5A5A5A5A;

class PrinterDevice {
public:
    explicit PrinterDevice(const softgdi::PrinterConfig& config) : dc_(softgdi::CreatePrinterDC(config)) {}
    ~PrinterDevice()
    {
        if (dc_) DeleteDC(dc_);
    }
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
};

TEST_F(WendaxTest, SetPrinterInfoReadsThePrinter)
{
    // The default printer: an A4 page of 2480 x 3508 pixels at 300 dpi, offset (50, 50), printable
    // 2380 x 3408. Paper: 2480 * 254 / 300 = 2099.7 -> 2100, 3508 * 254 / 300 = 2970.1 -> 2970.
    PrinterDevice printer{softgdi::PrinterConfig{}};
    ASSERT_NE(printer.dc(), nullptr);
    PrinterInfo info = Untouched();
    ASSERT_EQ(SetPrinterInfo(printer.dc(), &info), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(info.printerDC, printer.dc());
    EXPECT_EQ(std::tuple(info.paperWidth, info.paperHeight), std::tuple(2100, 2970));
    EXPECT_EQ(AsTuple(info.physicalPage), Rect4(0, 0, 2479, 3507));
    EXPECT_EQ(std::tuple(info.printingOffset.x, info.printingOffset.y), std::tuple(50, 50));
    EXPECT_EQ(AsTuple(info.printableArea), Rect4(50, 50, 2429, 3457));

    // The offset in tenths of a millimetre, which the job itself never uses: 50 * 254 / 300 = 42.3.
    POINT mm{};
    ASSERT_EQ(wx::GetPrintingOffsetMM(printer.dc(), &mm), 1);
    EXPECT_EQ(std::tuple(mm.x, mm.y), std::tuple(42, 42));
}

// A resolution of 0 (GDI could not tell it) would make every size in tenths of a millimetre -1:
// the call fails with -6 and leaves what it had not filled yet.
TEST_F(WendaxTest, SetPrinterInfoFailsWithoutAResolution)
{
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "LOGPIXELSX 0" : "LOGPIXELSY 0");
        softgdi::PrinterConfig config;
        (horizontal ? config.dpiX : config.dpiY) = 0;
        PrinterDevice printer(config);
        ASSERT_NE(printer.dc(), nullptr);
        PrinterInfo info = Untouched();
        EXPECT_EQ(SetPrinterInfo(printer.dc(), &info), FALSE);
        EXPECT_EQ(GetWXErrorCode(), -6);
        EXPECT_EQ(info.printerDC, printer.dc());
        EXPECT_EQ(std::tuple(info.paperWidth, info.paperHeight), std::tuple(kUntouched, kUntouched));
        EXPECT_EQ(info.physicalPage.left, kUntouched);
    }
}

TEST_F(WendaxTest, SetPrinterInfoRaisesSmallPagesAndNegativeOffsets)
{
    softgdi::PrinterConfig config;
    config.pageWidth = 100;   // below HORZRES 2380: raised
    config.pageHeight = 4000;
    config.offsetX = -7;      // raised to 0
    config.offsetY = 12;
    config.dpiX = 600;
    PrinterDevice printer(config);
    ASSERT_NE(printer.dc(), nullptr);
    PrinterInfo info = Untouched();
    ASSERT_EQ(SetPrinterInfo(printer.dc(), &info), TRUE);
    // 2380 * 254 / 600 = 1007.5 -> 1008; 4000 * 254 / 300 = 3386.7 -> 3387.
    EXPECT_EQ(std::tuple(info.paperWidth, info.paperHeight), std::tuple(1008, 3387));
    EXPECT_EQ(AsTuple(info.physicalPage), Rect4(0, 0, 2379, 3999));
    EXPECT_EQ(std::tuple(info.printingOffset.x, info.printingOffset.y), std::tuple(0, 12));
    EXPECT_EQ(AsTuple(info.printableArea), Rect4(0, 12, 2379, 3419));
}

struct EscapeCase {
    int pageSizeResult, offsetResult;
    BOOL result;
    int code;
};

class SetPrinterInfoEscapeTest : public WendaxTest, public testing::WithParamInterface<EscapeCase> {};

TEST_P(SetPrinterInfoEscapeTest, FailsOnlyForFailureResults)
{
    const EscapeCase c = GetParam();
    softgdi::PrinterConfig config;
    config.physPageSizeResult = c.pageSizeResult;
    config.printingOffsetResult = c.offsetResult;
    PrinterDevice printer(config);
    ASSERT_NE(printer.dc(), nullptr);
    PrinterInfo info = Untouched();
    EXPECT_EQ(SetPrinterInfo(printer.dc(), &info), c.result);
    EXPECT_EQ(GetWXErrorCode(), c.code);
    EXPECT_EQ(info.printerDC, printer.dc());
    const bool sizeWritten = c.pageSizeResult > 0;   // else the size starts at (0, 0): HORZRES x VERTRES
    const bool sizeFailed = c.code != 0 && c.offsetResult > 0;
    if (sizeFailed) {   // nothing but the printer filled
        EXPECT_EQ(std::tuple(info.paperWidth, info.paperHeight), std::tuple(kUntouched, kUntouched));
        EXPECT_EQ(info.physicalPage.right, kUntouched);
        EXPECT_EQ(info.printingOffset.x, kUntouched);
        return;
    }
    // 2380 * 254 / 300 = 2015.1 -> 2015, 3408 * 254 / 300 = 2885.4 -> 2885.
    EXPECT_EQ(std::tuple(info.paperWidth, info.paperHeight),
              sizeWritten ? std::tuple(2100, 2970) : std::tuple(2015, 2885));
    EXPECT_EQ(AsTuple(info.physicalPage), sizeWritten ? Rect4(0, 0, 2479, 3507) : Rect4(0, 0, 2379, 3407));
    if (c.code != 0) {   // the offset failed: the printable area stays unmoved, the offset untouched
        EXPECT_EQ(info.printingOffset.x, kUntouched);
        EXPECT_EQ(AsTuple(info.printableArea), Rect4(0, 0, 2379, 3407));
        return;
    }
    const LONG offset = c.offsetResult > 0 ? 50 : 0;
    EXPECT_EQ(std::tuple(info.printingOffset.x, info.printingOffset.y), std::tuple(offset, offset));
    EXPECT_EQ(AsTuple(info.printableArea), Rect4(offset, offset, 2379 + offset, 3407 + offset));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetPrinterInfoEscapeTest,
    testing::Values(EscapeCase{1, 1, TRUE, 0}, EscapeCase{-1, 1, FALSE, -3}, EscapeCase{-3, 1, FALSE, -3},
                    EscapeCase{-4, 1, FALSE, -3}, EscapeCase{-5, 1, FALSE, -3}, EscapeCase{0, 1, TRUE, 0},
                    EscapeCase{-2, 1, TRUE, 0}, EscapeCase{1, -1, FALSE, -3}, EscapeCase{1, -5, FALSE, -3},
                    EscapeCase{1, 0, TRUE, 0}, EscapeCase{1, -2, TRUE, 0}, EscapeCase{0, 0, TRUE, 0}));

TEST_F(WendaxTest, SetPrinterInfoFailsWithAFailingEscapeCall)
{
    PrinterDevice printer{softgdi::PrinterConfig{}};
    ASSERT_NE(printer.dc(), nullptr);
    for (int n = 1; n <= 3; ++n) {   // GETPHYSPAGESIZE for the paper, again for the pixels, GETPRINTINGOFFSET
        ASSERT_TRUE(softgdi::FailNthGdiCall("Escape", n));
        PrinterInfo info = Untouched();
        EXPECT_EQ(SetPrinterInfo(printer.dc(), &info), FALSE) << "escape " << n;
        EXPECT_EQ(GetWXErrorCode(), -3) << "escape " << n;
    }
    softgdi::FailNthGdiCall(nullptr, 0);
}

#endif  // WX_HAVE_SOFTGDI

}  // namespace
