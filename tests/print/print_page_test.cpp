// print_page_test.cpp: PrintPage: the bands a host sees, what reaches the printer (read back from
// a printer stand-in on every target, and from the software GDI's record of sends on posix),
// cancelling, failures and dithering through a quantize engine.
#include <cstring>
#include <set>
#include <vector>

#include "print/print_job.h"
#include "print_fixture.h"

namespace {

using namespace print_test;

// A 100 x 100 page printed 1:1 onto a 100 x 100 printer: paper 99 tenths of a millimetre at
// 254 dpi gives the page (0, 0, 99, 99), and the physical page is the same 100 x 100 pixels. With
// the minimum buffer the grid is 2 x 1: bands (0, 0, 50, 99) and (51, 0, 99, 99), whose
// destinations are the same rectangles (MulDiv(99, 1, 2) = 49.5 -> 50).
class PageTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        ASSERT_TRUE(printer.ok());
    }
    void TearDown() override
    {
        job_.reset();   // EndPrint before the fixture counts the GDI objects
        WendaxTest::TearDown();
    }

    HPRINTCONTEXT Begin(const PrinterInfo& info, HQENGINE engine = nullptr, int dpi = 254)
    {
        job_ = std::make_unique<PrintJob>(BeginPrint(&info, Host::DrawBand, engine, dpi));
        EXPECT_TRUE(*job_);
        return job_->get();
    }
    HPRINTCONTEXT BeginOneToOne() { return Begin(OneToOne()); }
    PrinterInfo OneToOne() const { return HostInfo(printer.dc(), 99, 99, {0, 0, 99, 99}, {0, 0}, {0, 0, 99, 99}); }

    // The stand-in must show `expected(x, y)` at every device pixel.
    template <class Expected>
    void ExpectPage(Expected expected) const
    {
        std::vector<uint8_t> want;
        for (int y = 0; y < printer.height(); ++y)
            for (int x = 0; x < printer.width(); ++x) {
                const uint32_t bgr = expected(x, y);
                want.insert(want.end(), {uint8_t(bgr), uint8_t(bgr >> 8), uint8_t(bgr >> 16)});
            }
        const std::vector<uint8_t> have = printer.Page();
        EXPECT_TRUE(have == want) << PageDifferences(have, want, printer.width());
    }

    StandInPrinter printer{100, 100};

private:
    std::unique_ptr<PrintJob> job_;
};

bool Inside(int x, int y, const RECT& r) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// ---- the bands the host sees ------------------------------------------------------------------

struct GridCase {
    const char* name;
    bool setBuffer;
    DWORD buffer;
    std::vector<RECT> bands;
};

class PageGridTest : public PageTest, public testing::WithParamInterface<GridCase> {};

TEST_P(PageGridTest, CallsTheHostForEachBand)
{
    const GridCase& c = GetParam();
    HPRINTCONTEXT job = BeginOneToOne();
    if (c.setBuffer) SetBufferSize(job, c.buffer);
    Host host;
    EXPECT_EQ(PrintPage(job, host.user(), Host::Progress), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(AsTuples(host.bands), AsTuples(c.bands));
    const int total = int(c.bands.size());
    for (size_t i = 0; i < host.bands.size(); ++i) {
        EXPECT_EQ(AsTuple(host.pages[i]), Rect4(0, 0, 99, 99));
        EXPECT_EQ(host.users[i], host.user());
        // The window origin is the band's top-left page pixel.
        EXPECT_EQ(std::tuple(host.windowOrigins[i].x, host.windowOrigins[i].y),
                  std::tuple(host.bands[i].left, host.bands[i].top));
    }
    std::vector<std::pair<int, int>> progress;
    for (int done = 1; done <= total; ++done) progress.emplace_back(done, total);
    EXPECT_EQ(host.progress, progress);   // also for bands that stay white
}

// A page printed before any SetBufferSize uses the minimum buffer, like SetBufferSize(0); 30040
// bytes hold the whole 100 x 100 page (300 * 100 + 40), one byte fewer does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageGridTest,
    testing::Values(GridCase{"NoBufferSet", false, 0, {{0, 0, 50, 99}, {51, 0, 99, 99}}},
                    GridCase{"BufferZero", true, 0, {{0, 0, 50, 99}, {51, 0, 99, 99}}},
                    GridCase{"WholePage", true, 30040, {{0, 0, 99, 99}}},
                    GridCase{"OneByteShort", true, 30039, {{0, 0, 50, 99}, {51, 0, 99, 99}}}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST_F(PageTest, BandsOfAGridOfRowsAndColumns)
{
    // A 100 x 300 page (paper 299 high) and a 100 x 300 printer: the grid is 2 x 4. Rows:
    // MulDiv(299, r, 4) = 75 (74.75), 150 (149.5), 224 (224.25), 299; columns as above.
    StandInPrinter tall(100, 300);
    ASSERT_TRUE(tall.ok());
    HPRINTCONTEXT job = Begin(HostInfo(tall.dc(), 99, 299, {0, 0, 99, 299}, {0, 0}, {0, 0, 99, 299}));
    Host host;
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    const std::vector<RECT> expected = {{0, 0, 50, 75},     {51, 0, 99, 75},    {0, 76, 50, 150},
                                        {51, 76, 99, 150},  {0, 151, 50, 224},  {51, 151, 99, 224},
                                        {0, 225, 50, 299},  {51, 225, 99, 299}};
    EXPECT_EQ(AsTuples(host.bands), AsTuples(expected));
}

// ---- what reaches the printer -----------------------------------------------------------------

// Every page pixel gets its own colour, none of them white: B = 2x, G = 2y, R = x + y.
uint32_t ChartColour(int x, int y) { return Bgr(uint32_t(2 * x), uint32_t(2 * y), uint32_t(x + y)); }

void DrawChart(HDC dc, const RECT& band)
{
    for (int y = band.top; y <= band.bottom; ++y)
        for (int x = band.left; x <= band.right; ++x) SetPagePixel(dc, x, y, ChartColour(x, y));
}

TEST_F(PageTest, BandsLandOnTheirPartOfThePage)
{
    HPRINTCONTEXT job = BeginOneToOne();
    Host host;
    host.draw = DrawChart;
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    ExpectPage(ChartColour);
}

// Ink boxes in the middle of both bands, each darker from its top row down, so that rows read from
// the wrong place or in the wrong order show: band 1 has (10..19, 20..29), band 2 (70..79, 60..69).
const RECT kInk1{10, 20, 19, 29}, kInk2{70, 60, 79, 69};
uint32_t InkColour(int x, int y)
{
    for (const RECT& r : {kInk1, kInk2})
        if (Inside(x, y, r)) return Bgr(uint32_t(10 * (y - r.top)), uint32_t(10 * (x - r.left)), 100);
    return kWhite;
}

void DrawInk(HDC dc, const RECT& band)
{
    for (int y = band.top; y <= band.bottom; ++y)
        for (int x = band.left; x <= band.right; ++x)
            if (InkColour(x, y) != kWhite) SetPagePixel(dc, x, y, InkColour(x, y));
}

TEST_F(PageTest, OnlyTheInkBoxIsSentWithItsRowsInPlace)
{
    HPRINTCONTEXT job = BeginOneToOne();
    Host host;
    host.draw = DrawInk;
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    ExpectPage(InkColour);
}

TEST_F(PageTest, WhiteBandsAreNotSent)
{
    // Paint the stand-in grey first: a white band that was sent would whiten its part.
    HPRINTCONTEXT job = BeginOneToOne();
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    const RECT all{0, 0, 100, 100};
    FillRect(printer.dc(), &all, grey);
    DeleteObject(grey);
    Host host;
    host.draw = [](HDC dc, const RECT& band) {
        if (band.left > 0) FillPageRect(dc, {60, 5, 62, 7}, kBlack);   // ink in the second band only
    };
    EXPECT_EQ(PrintPage(job, host.user(), Host::Progress), TRUE);
    EXPECT_EQ(host.progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    ExpectPage([](int x, int y) { return Inside(x, y, {60, 5, 62, 7}) ? kBlack : Bgr(128, 128, 128); });
}

TEST_F(PageTest, TheInkBoxGoesToTheMatchingPartOfAScaledDestination)
{
    // Page 100 x 100 (paper 198 at 127 dpi: MulDiv(198, 127, 254) = 99) onto 200 x 200 printer
    // pixels. Band 1 (0, 0, 50, 99) goes to (0, 0, 100, 199) (MulDiv(199, 1, 2) = 99.5 -> 100);
    // its ink (10, 20, 19, 29) to x 2v: 20..38, y v * 199 / 99: 40.2 -> 40, 58.3 -> 58.
    StandInPrinter large(200, 200);
    ASSERT_TRUE(large.ok());
    HPRINTCONTEXT job = Begin(HostInfo(large.dc(), 198, 198, {0, 0, 199, 199}, {0, 0}, {0, 0, 199, 199}), nullptr, 127);
    Host host;
    host.draw = [](HDC dc, const RECT& band) {
        if (band.left == 0) FillPageRect(dc, kInk1, kBlack);
    };
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    EXPECT_EQ(AsTuples(host.bands), AsTuples({{0, 0, 50, 99}, {51, 0, 99, 99}}));
    const std::vector<uint8_t> page = large.Page();
    std::vector<uint8_t> want;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint8_t v = Inside(x, y, {20, 40, 38, 58}) ? 0 : 255;
            want.insert(want.end(), {v, v, v});
        }
    EXPECT_TRUE(page == want) << PageDifferences(page, want, 200);
}

TEST_F(PageTest, BandsOutsideThePrintableAreaAreNotSent)
{
    // Printable area (0, 0, 49, 99): band 1's destination (0, 0, 50, 99) is cut to it (its part
    // (0, 0, 49, 99) of the band goes), band 2's (51, 0, 99, 99) lies outside and is not sent.
    HPRINTCONTEXT job = Begin(HostInfo(printer.dc(), 99, 99, {0, 0, 99, 99}, {0, 0}, {0, 0, 49, 99}));
    Host host;
    host.draw = [](HDC dc, const RECT& band) { FillPageRect(dc, band, Bgr(128, 128, 128)); };
    EXPECT_EQ(PrintPage(job, host.user(), Host::Progress), TRUE);
    EXPECT_EQ(host.progress.size(), 2u);
    ExpectPage([](int x, int) { return x <= 49 ? Bgr(128, 128, 128) : kWhite; });
}

TEST_F(PageTest, APrintableAreaOfZerosClipsNothing)
{
    HPRINTCONTEXT job = Begin(HostInfo(printer.dc(), 99, 99, {0, 0, 99, 99}, {0, 0}, {0, 0, 0, 0}));
    Host host;
    host.draw = DrawChart;
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    ExpectPage(ChartColour);
}

TEST_F(PageTest, ThePrintingOffsetMovesTheViewport)
{
    // Offset (10, 5), printable area (10, 5, 99, 99): device pixel = physical-page pixel - offset.
    // Band 1 has ink at (20, 30) (device (10, 25)); band 2's destination (51, 0, 99, 99) is cut to
    // (51, 5, 99, 99), so its part (0, 5, 48, 99) goes, and its ink at page (60, 50), band pixel
    // (9, 50), maps back to (60, 50): device (50, 45). A dot at page (5, 2) lies left of and above
    // the printable area: cut off with it.
    HPRINTCONTEXT job = Begin(HostInfo(printer.dc(), 99, 99, {0, 0, 99, 99}, {10, 5}, {10, 5, 99, 99}));
    Host host;
    host.draw = [](HDC dc, const RECT&) {
        SetPagePixel(dc, 20, 30, kBlack);
        SetPagePixel(dc, 60, 50, kBlack);
        SetPagePixel(dc, 5, 2, kBlack);
    };
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    POINT origin{};
    GetViewportOrgEx(printer.dc(), &origin);
    EXPECT_EQ(std::tuple(origin.x, origin.y), std::tuple(-10, -5));
    ExpectPage([](int x, int y) { return (x == 10 && y == 25) || (x == 50 && y == 45) ? kBlack : kWhite; });
}

TEST_F(PageTest, TwoPagesOnOneContext)
{
    HPRINTCONTEXT job = BeginOneToOne();
    Host first;
    first.draw = DrawChart;
    EXPECT_EQ(PrintPage(job, first.user(), nullptr), TRUE);
    ExpectPage(ChartColour);
    printer.Clear();
    Host second;
    second.draw = DrawInk;
    EXPECT_EQ(PrintPage(job, second.user(), nullptr), TRUE);
    ExpectPage(InkColour);
}

TEST_F(PageTest, StretchDibToDeviceSkipsWhiteBandsAndSendsOtherBitCountsWhole)
{
    // A grey page shows what was sent. A white 24-bit band is not sent; an 8-bit band is never read
    // as 24-bit pixels and goes whole, here its 4 x 4 pixels of index 0 (red) onto (10, 10, 13, 13).
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    const RECT all{0, 0, 100, 100};
    FillRect(printer.dc(), &all, grey);
    DeleteObject(grey);
    const RECT destination{10, 10, 13, 13}, noClip{0, 0, 0, 0}, band{0, 0, 3, 3};
    TestDib white(24, 4, 4);
    std::memset(white.bits(), 0xFF, size_t(white.stride()) * 4);
    EXPECT_EQ(wx::StretchDibToDevice(printer.dc(), &destination, &noClip, white.header(), white.bits(), &band), 1);
    TestDib indexed(8, 4, 4);
    indexed.SetColour(0, 0, 0, 255);
    EXPECT_EQ(wx::StretchDibToDevice(printer.dc(), &destination, &noClip, indexed.header(), indexed.bits(), &band), 1);
    ExpectPage([&](int x, int y) { return Inside(x, y, destination) ? Bgr(0, 0, 255) : Bgr(128, 128, 128); });
}

// ---- cancelling --------------------------------------------------------------------------------

TEST_F(PageTest, TheBandCallbackStopsThePageWithCodeZero)
{
    for (int stop = 0; stop < 2; ++stop) {
        printer.Clear();
        HPRINTCONTEXT job = BeginOneToOne();
        Host host;
        host.draw = DrawChart;
        host.stopAtBand = stop;
        EXPECT_EQ(PrintPage(job, host.user(), Host::Progress), FALSE);
        EXPECT_EQ(GetWXErrorCode(), 0);
        EXPECT_EQ(int(host.bands.size()), stop + 1);
        EXPECT_EQ(int(host.progress.size()), stop);
        // The bands before the stop stay on the printer.
        ExpectPage([stop](int x, int y) { return stop == 1 && x <= 50 ? ChartColour(x, y) : kWhite; });
    }
}

TEST_F(PageTest, TheProgressCallbackCancelsWithMinusFive)
{
    HPRINTCONTEXT job = BeginOneToOne();
    Host host;
    host.draw = DrawChart;
    host.stopAtProgress = 0;
    EXPECT_EQ(PrintPage(job, host.user(), Host::Progress), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(host.bands.size(), 1u);
    EXPECT_EQ(host.progress, (std::vector<std::pair<int, int>>{{1, 2}}));
    ExpectPage([](int x, int y) { return x <= 50 ? ChartColour(x, y) : kWhite; });
}

// ---- the software GDI's record of sends -------------------------------------------------------

#if WX_HAVE_SOFTGDI

class PrinterRecordTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        softgdi::PrinterConfig config;
        config.pageWidth = 100;
        config.pageHeight = 100;
        config.offsetX = 0;
        config.offsetY = 0;
        config.horzRes = 100;
        config.vertRes = 100;
        config.dpiX = 254;
        config.dpiY = 254;
        printer_ = softgdi::CreatePrinterDC(config);
        ASSERT_NE(printer_, nullptr);
    }
    void TearDown() override
    {
        job_.reset();
        if (printer_) DeleteDC(printer_);
        WendaxTest::TearDown();
    }

    // The printer's own record, through SetPrinterInfo: page 100 x 100, paper 100 * 254 / 254.
    HPRINTCONTEXT Begin(HQENGINE engine = nullptr)
    {
        PrinterInfo info;
        EXPECT_EQ(SetPrinterInfo(printer_, &info), TRUE);
        info.paperWidth = info.paperHeight = 99;   // a page of (0, 0, 99, 99) at 254 dpi
        job_ = std::make_unique<PrintJob>(BeginPrint(&info, Host::DrawBand, engine, 254));
        EXPECT_TRUE(*job_);
        return job_->get();
    }

    std::vector<softgdi::PrinterSend> Sends() const
    {
        std::vector<softgdi::PrinterSend> sends(size_t(std::max(softgdi::PrinterSendCount(printer_), 0)));
        for (size_t i = 0; i < sends.size(); ++i) softgdi::GetPrinterSend(printer_, int(i), &sends[i]);
        return sends;
    }

    HDC printer_ = nullptr;
    std::unique_ptr<PrintJob> job_;
};

using Send = std::tuple<int, int, int, int, int, int, int, int, int>;
Send SendTuple(const softgdi::PrinterSend& s)
{
    return Send(s.destX, s.destY, s.destWidth, s.destHeight, s.srcX, s.srcY, s.srcWidth, s.srcHeight, s.bitCount);
}
std::vector<Send> SendTuples(const std::vector<softgdi::PrinterSend>& sends)
{
    std::vector<Send> out;
    for (const auto& s : sends) out.push_back(SendTuple(s));
    return out;
}

TEST_F(PrinterRecordTest, SendsTheInkBoxCountingSourceRowsFromTheBottom)
{
    // Band 1's ink (10, 20, 19, 29): the band is 100 rows high, so the lower edge of rows 20..29
    // lies 100 - 1 - 29 = 70 rows above its bottom row. Band 2's (70, 60, 79, 69) is band pixels
    // (19, 60, 28, 69): source y 100 - 1 - 69 = 30.
    HPRINTCONTEXT job = Begin();
    Host host;
    host.draw = DrawInk;
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    EXPECT_EQ(SendTuples(Sends()), (std::vector<Send>{Send(10, 20, 10, 10, 10, 70, 10, 10, 24),
                                                    Send(70, 60, 10, 10, 19, 30, 10, 10, 24)}));
}

TEST_F(PrinterRecordTest, WhiteBandsAreNotSent)
{
    HPRINTCONTEXT job = Begin();
    Host host;
    EXPECT_EQ(PrintPage(job, host.user(), Host::Progress), TRUE);
    EXPECT_EQ(softgdi::PrinterSendCount(printer_), 0);
    EXPECT_EQ(host.progress.size(), 2u);
}

TEST_F(PrinterRecordTest, AFullBandGoesWhole)
{
    HPRINTCONTEXT job = Begin();
    Host host;
    host.draw = DrawChart;
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    EXPECT_EQ(SendTuples(Sends()), (std::vector<Send>{Send(0, 0, 51, 100, 0, 0, 51, 100, 24),
                                                    Send(51, 0, 49, 100, 0, 0, 49, 100, 24)}));
}

TEST_F(PrinterRecordTest, EveryFailureLeavesNothingBehind)
{
    struct Case {
        const char* call;
        int n;
        bool integerResult;
        int result;
        int code;
        int bandsSent;
    };
    const Case cases[] = {
        {"CreateDIBSection", 1, false, 0, -1, 0},   // the first band's bitmap
        {"CreateDIBSection", 2, false, 0, -1, 1},   // the second's: the first band is on the page
        {"SelectObject", 1, false, 0, -6, 0},       // the band cannot be selected
        {"SetWindowOrgEx", 1, false, 0, -6, 0},
        {"SetViewportOrgEx", 1, false, 0, -6, 0},   // the printer's origin, before any band
        {"StretchDIBits", 1, false, 0, -6, 0},      // fails with 0, as GDI mostly does
        {"StretchDIBits", 2, true, int(GDI_ERROR), -6, 1},
    };
    for (const Case& c : cases) {
        HPRINTCONTEXT job = Begin();
        softgdi::ResetPrinterPage(printer_);
        Host host;
        host.draw = DrawChart;
        ASSERT_TRUE(c.integerResult ? softgdi::FailNthGdiCall(c.call, c.n, c.result)
                                    : softgdi::FailNthGdiCall(c.call, c.n));
        EXPECT_EQ(PrintPage(job, host.user(), Host::Progress), FALSE) << c.call << " " << c.n;
        softgdi::FailNthGdiCall(nullptr, 0);
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.call << " " << c.n;
        EXPECT_EQ(softgdi::PrinterSendCount(printer_), c.bandsSent) << c.call << " " << c.n;
        EXPECT_EQ(int(host.progress.size()), c.bandsSent) << c.call << " " << c.n;
        job_.reset();   // EndPrint: the fixture counts the GDI objects
    }
}

// ---- with a quantize engine --------------------------------------------------------------------

class Engine {
public:
    Engine() : engine_(CreateQuantizeEngine(nullptr)) {}
    ~Engine()
    {
        if (engine_) DeleteQuantizeEngine(engine_);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    HQENGINE get() const { return engine_; }

private:
    HQENGINE engine_;
};

TEST_F(PrinterRecordTest, BandsGoDitheredAsEightBitDibs)
{
    Engine engine;
    ASSERT_NE(engine.get(), nullptr);
    HPRINTCONTEXT job = Begin(engine.get());
    Host host;
    host.draw = DrawInk;
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    // The ink box is found on the 24-bit band, before dithering.
    EXPECT_EQ(SendTuples(Sends()), (std::vector<Send>{Send(10, 20, 10, 10, 10, 70, 10, 10, 8),
                                                    Send(70, 60, 10, 10, 19, 30, 10, 10, 8)}));
}

TEST_F(PrinterRecordTest, ABandWhoseDitheringFailsGoesAtTwentyFourBits)
{
    Engine engine;
    ASSERT_NE(engine.get(), nullptr);
    HPRINTCONTEXT job = Begin(engine.get());
    Host host;
    host.draw = DrawChart;
    softgdi::FailNthAlloc(1);   // the first band's 8-bit DIB
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), TRUE);
    softgdi::FailNthAlloc(0);
    EXPECT_EQ(GetWXErrorCode(), -1);   // the conversion's code stands
    const std::vector<softgdi::PrinterSend> sends = Sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].bitCount, 24);
    EXPECT_EQ(sends[1].bitCount, 8);
}

TEST_F(PrinterRecordTest, AStopAfterAFailedDitherStillReportsCodeZero)
{
    Engine engine;
    ASSERT_NE(engine.get(), nullptr);
    HPRINTCONTEXT job = Begin(engine.get());
    Host host;
    host.draw = DrawChart;
    host.stopAtBand = 1;
    softgdi::FailNthAlloc(1);   // the first band's dithering fails (-1), then the host stops the page
    EXPECT_EQ(PrintPage(job, host.user(), nullptr), FALSE);
    softgdi::FailNthAlloc(0);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(softgdi::PrinterSendCount(printer_), 1);
}

#endif  // WX_HAVE_SOFTGDI

// ---- dithering, on every target ---------------------------------------------------------------

TEST_F(WendaxTest, TheDitherPatternRunsOnAcrossBandBorders)
{
    // A flat grey (128, 128, 128) dithers among the built-in palette's greys. Printed as a 2 x 4
    // grid of bands, whose corners sit at x 51 and y 76, 151 and 225 (51, 151 and 225 are no
    // multiples of 4), and printed as one band, the page must be the same pixel for pixel.
    HQENGINE engine = CreateQuantizeEngine(nullptr);
    ASSERT_NE(engine, nullptr);
    std::vector<uint8_t> pages[2];
    for (int i = 0; i < 2; ++i) {
        StandInPrinter tall(100, 300);
        ASSERT_TRUE(tall.ok());
        const PrinterInfo info = HostInfo(tall.dc(), 99, 299, {0, 0, 99, 299}, {0, 0}, {0, 0, 99, 299});
        PrintJob job(BeginPrint(&info, Host::DrawBand, engine, 254));
        ASSERT_TRUE(job);
        SetBufferSize(job.get(), i == 0 ? 16384 : 300 * 300 + 40);
        Host host;
        host.draw = [](HDC dc, const RECT& band) { FillPageRect(dc, band, Bgr(128, 128, 128)); };
        EXPECT_EQ(PrintPage(job.get(), host.user(), nullptr), TRUE);
        EXPECT_EQ(host.bands.size(), i == 0 ? 8u : 1u);
        pages[i] = tall.Page();
    }
    DeleteQuantizeEngine(engine);
    EXPECT_TRUE(pages[0] == pages[1]) << PageDifferences(pages[0], pages[1], 100);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < pages[1].size(); i += 3)
        colours.insert(Bgr(pages[1][i], pages[1][i + 1], pages[1][i + 2]));
    EXPECT_GE(colours.size(), 2u) << "the grey did not dither";
    EXPECT_EQ(colours.count(kWhite), 0u);
}

}  // namespace
