// gdi_devices_test.cpp: GetDeviceCaps of memory DCs, screens and printers; escapes; the printer's
// record of sends and its page; reading a surface back (screens, printers and readback posix-only).
#include <vector>

#include "gdi_fixture.h"

namespace {

// Exercises GDI devices through their handles: a test makes a DC, asks for its capabilities or
// draws on it, then compares the answers or the pixels read back with numbers worked out by hand.
// The first two tests run on either target, while the others need softgdi and skip themselves
// without it. Printer tests start from one small configuration, and what they draw passes from
// logical through device to page coordinates, which differ by the viewport origin and the printing
// offset. DCs, bitmaps and global blocks are released by the test that made them, a bitmap only
// after it has left its DC.
class DevicesTest : public GdiTest {};

// The checks before the softgdi block are loose, since a real display may have any size or
// resolution; the exact figures hold only for the software display.
TEST_F(DevicesTest, MemoryDcOfTheDisplayHasNoPalette)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const int raster = GetDeviceCaps(dc, RASTERCAPS);
    EXPECT_EQ(raster & RC_PALETTE, 0);
    // Masking with the three bits and comparing with the same three demands that all of them are
    // set; a plain nonzero test would pass with one.
    EXPECT_EQ(raster & (RC_BITBLT | RC_STRETCHDIB | RC_DIBTODEV), RC_BITBLT | RC_STRETCHDIB | RC_DIBTODEV);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_GT(GetDeviceCaps(dc, BITSPIXEL), 8);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(dc, LOGPIXELSX), 0);
#if WX_HAVE_SOFTGDI
    // What Wine's display reports without a window system.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
#endif
    // The device's capabilities, whatever bitmap the DC holds.
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    DibHeader header = MakeHeader(8, 2, 2);
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, header.info(), DIB_RGB_COLORS, &pixels, nullptr, 0);
    const HGDIOBJ stock = SelectObject(dc, section);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), bits);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(dc, 9999), 0) << "an index that is no capability";
    // The stock bitmap goes back first, because GDI does not delete a bitmap that is still
    // selected into a DC.
    SelectObject(dc, stock);
    DeleteObject(section);
    EXPECT_TRUE(DeleteDC(dc));
    // The handle is used after its deletion on purpose: a stale DC must answer 0, just as a null
    // one does.
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS), 0) << "a deleted DC has no capability";
    EXPECT_EQ(GetDeviceCaps(nullptr, RASTERCAPS), 0);
}

TEST_F(DevicesTest, QueryEscSupportOnAMemoryDc)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // QUERYESCSUPPORT reads the number of the escape in question from its input buffer, hence the
    // pointer to the parameter and its size. A positive result means supported, 0 means not.
    const auto supported = [&](int escape) { return Escape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr); };
    EXPECT_EQ(supported(GETPHYSPAGESIZE), 1);
    EXPECT_EQ(supported(GETPRINTINGOFFSET), 1);
    EXPECT_EQ(supported(QUERYESCSUPPORT), 1);
    EXPECT_EQ(supported(4242), 0);
    EXPECT_EQ(Escape(dc, 4242, 0, nullptr, nullptr), 0) << "not implemented";
    // A display has no physical page: both escapes answer (0, 0).
    POINT size{7, 7}, offset{7, 7};
    EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    DeleteDC(dc);
}

#if WX_HAVE_SOFTGDI
// All eight values differ, so a swapped axis or a mixed-up field shows in the tests. The printable
// area of 34 x 52 starts at (3, 4) and ends before (37, 56), which leaves unprintable margins of 3
// columns and 4 rows on the far sides of the 40 x 60 page.
softgdi::PrinterConfig SmallPrinter()
{
    softgdi::PrinterConfig c;
    c.pageWidth = 40;
    c.pageHeight = 60;
    c.offsetX = 3;
    c.offsetY = 4;
    c.horzRes = 34;
    c.vertRes = 52;
    c.dpiX = 120;
    c.dpiY = 150;
    return c;
}
#endif

// Device capabilities and escapes are two routes to the same configuration, so both must give the
// same page size and offset.
TEST_F(DevicesTest, PrinterReportsItsConfiguration)
{
#if WX_HAVE_SOFTGDI
    HDC printer = softgdi::CreatePrinterDC(SmallPrinter());
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 34);
    EXPECT_EQ(GetDeviceCaps(printer, VERTRES), 52);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 120);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 150);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), 40);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALHEIGHT), 60);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), 3);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETY), 4);
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(printer, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(printer, RASTERCAPS) & RC_PALETTE, 0);
    POINT size{}, offset{};
    EXPECT_EQ(Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    EXPECT_EQ(size.x, 40);
    EXPECT_EQ(size.y, 60);
    EXPECT_EQ(Escape(printer, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
    EXPECT_EQ(offset.x, 3);
    EXPECT_EQ(offset.y, 4);
    EXPECT_EQ(Escape(printer, GETPHYSPAGESIZE, 0, nullptr, nullptr), SP_ERROR) << "nowhere to write";
    // A memory DC made from the printer has the printer's capabilities and its own bitmap.
    HDC memory = CreateCompatibleDC(printer);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSX), 120);
    EXPECT_EQ(GetDeviceCaps(memory, HORZRES), 34);
    EXPECT_EQ(softgdi::PrinterSendCount(memory), -1) << "no printer itself";
    // The printer goes first here: the memory DC must keep answering with the printer's resolution
    // after the DC it was made from is gone.
    EXPECT_TRUE(DeleteDC(printer));
    EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), 150);
    EXPECT_TRUE(DeleteDC(memory));
    // The output pointer is valid this time, so SP_ERROR can only come from the deleted handle.
    EXPECT_EQ(Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &size), SP_ERROR) << "stale DC";
#else
    GTEST_SKIP() << "printers of a chosen configuration are posix-only";
#endif
}

TEST_F(DevicesTest, PrinterEscapeResultsAreConfigurable)
{
#if WX_HAVE_SOFTGDI
    struct Case {
        int result;
        bool written;
    };
    // The configured result is returned as it is, and its sign decides about the output: a
    // positive one, 5 as well as 1, fills the point, while 0 and the negative ones leave it alone.
    const Case cases[] = {{1, true}, {5, true}, {0, false}, {-1, false}, {-2, false}, {-3, false}};
    for (const Case& c : cases) {
        softgdi::PrinterConfig config = SmallPrinter();
        config.physPageSizeResult = c.result;
        config.printingOffsetResult = c.result;
        HDC printer = softgdi::CreatePrinterDC(config);
        ASSERT_NE(printer, nullptr);
        // -9 is neither a page size nor an offset of this printer, so finding it afterwards proves
        // that the escape wrote nothing.
        POINT size{-9, -9}, offset{-9, -9};
        EXPECT_EQ(Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &size), c.result);
        EXPECT_EQ(Escape(printer, GETPRINTINGOFFSET, 0, nullptr, &offset), c.result);
        EXPECT_EQ(size.x, c.written ? 40 : -9) << "result " << c.result;
        EXPECT_EQ(offset.y, c.written ? 4 : -9) << "result " << c.result;
        DeleteDC(printer);
    }
    EXPECT_EQ(Escape(reinterpret_cast<HDC>(uintptr_t(0x1234)), GETPHYSPAGESIZE, 0, nullptr, nullptr), SP_ERROR)
        << "an unknown DC";
#else
    GTEST_SKIP() << "printers are posix-only";
#endif
}

TEST_F(DevicesTest, PrinterRecordsEachSendAndRendersItOnItsPage)
{
#if WX_HAVE_SOFTGDI
    HDC printer = softgdi::CreatePrinterDC(SmallPrinter());
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(softgdi::PrinterSendCount(printer), 0);
    // The print job's viewport: logical coordinates are physical-page pixels.
    ASSERT_TRUE(SetViewportOrgEx(printer, -3, -4, nullptr));
    TestDib band(8, 2, 2, 2);
    band.SetColour(0, 0, 0, 0);
    band.SetColour(1, 0, 0, 255);   // red
    band.SetRow(0, {1, 0});
    band.SetRow(1, {0, 1});
    const auto* info = reinterpret_cast<const BITMAPINFO*>(band.header());
    // The result is the number of scan lines in the source DIB, 2, not the 4 rows covered on the
    // page. The next call returns 2 as well, although it takes only one source pixel.
    EXPECT_EQ(StretchDIBits(printer, 10, 20, 4, 4, 0, 0, 2, 2, band.bits(), info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(StretchDIBits(printer, 0, 0, 1, 1, 1, 0, 1, 1, band.bits(), info, DIB_RGB_COLORS, SRCCOPY), 2);
    // Source position (9, 9) lies outside the 2 x 2 image, so the call returns 0 and the record
    // stays at two sends.
    EXPECT_EQ(StretchDIBits(printer, 0, 0, 1, 1, 9, 9, 1, 1, band.bits(), info, DIB_RGB_COLORS, SRCCOPY), 0)
        << "a failed call sends nothing";
    ASSERT_EQ(softgdi::PrinterSendCount(printer), 2);
    softgdi::PrinterSend send{};
    ASSERT_TRUE(softgdi::GetPrinterSend(printer, 0, &send));
    // The destination is recorded in device coordinates, after the viewport: 10 - 3 = 7 and 20 - 4
    // = 16. The source rectangle is kept as passed.
    EXPECT_EQ(std::vector<int>({send.destX, send.destY, send.destWidth, send.destHeight}), (std::vector<int>{7, 16, 4, 4}));
    EXPECT_EQ(std::vector<int>({send.srcX, send.srcY, send.srcWidth, send.srcHeight}), (std::vector<int>{0, 0, 2, 2}));
    EXPECT_EQ(send.bitCount, 8);
    ASSERT_TRUE(softgdi::GetPrinterSend(printer, 1, &send));
    EXPECT_EQ(std::vector<int>({send.destX, send.destY, send.srcX, send.srcY}), (std::vector<int>{-3, -4, 1, 0}));
    // Valid indexes run from 0 to the send count less one, so with two sends both 2 and -1 are
    // refused.
    EXPECT_FALSE(softgdi::GetPrinterSend(printer, 2, &send));
    EXPECT_FALSE(softgdi::GetPrinterSend(printer, -1, &send));

    // The page: white but for the 4 x 4 band at device (7, 16), which lies at page pixel (10, 20)
    // (device + the printing offset (3, 4)), red top-left and bottom-right.
    std::vector<uint8_t> page(40 * 60 * 3);
    ASSERT_EQ(softgdi::ReadSurface(printer, 24, page.data(), page.size()), page.size());
    const auto at = [&](int x, int y) {
        // Rows are packed top-down with 3 bytes per pixel, blue first, which is why the bytes are
        // handed to RGB in reverse. Pixel (10, 20) starts at (20 * 40 + 10) * 3 = 2430.
        const uint8_t* p = &page[(size_t(y) * 40 + x) * 3];
        return RGB(p[2], p[1], p[0]);
    };
    // Each source pixel covers 2 x 2 page pixels, so (10, 20) and (11, 21) both show the red
    // top-left one and (12, 20) the black one beside it. (9, 20) and (10, 24) lie just outside the
    // band and must stay white.
    EXPECT_EQ(at(10, 20), RGB(255, 0, 0));
    EXPECT_EQ(at(11, 21), RGB(255, 0, 0));
    EXPECT_EQ(at(12, 20), RGB(0, 0, 0));
    EXPECT_EQ(at(13, 23), RGB(255, 0, 0));
    EXPECT_EQ(at(9, 20), RGB(255, 255, 255));
    EXPECT_EQ(at(10, 24), RGB(255, 255, 255));
    EXPECT_EQ(at(0, 0), RGB(255, 255, 255)) << "the second send lies outside the printable area";
    // GetPixel takes logical coordinates and so goes through the viewport: (10, 20) becomes device
    // (7, 16), the band's first pixel.
    EXPECT_EQ(GetPixel(printer, 7 + 3, 16 + 4), RGB(255, 0, 0)) << "logical = device + offset";

    // A new page is white with an empty record.
    EXPECT_TRUE(softgdi::ResetPrinterPage(printer));
    EXPECT_EQ(softgdi::PrinterSendCount(printer), 0);
    EXPECT_EQ(GetPixel(printer, 10, 20), RGB(255, 255, 255));
    EXPECT_TRUE(DeleteDC(printer));
    EXPECT_EQ(softgdi::PrinterSendCount(printer), -1);
    EXPECT_FALSE(softgdi::ResetPrinterPage(printer));
#else
    GTEST_SKIP() << "printers are posix-only";
#endif
}

// The print job's use: a band section in a memory DC made from the printer, drawn in page
// coordinates through the window origin, then sent from its own bits through the printer's viewport.
TEST_F(DevicesTest, BandDrawnInPageCoordinatesLandsOnThePage)
{
#if WX_HAVE_SOFTGDI
    HDC printer = softgdi::CreatePrinterDC(SmallPrinter());
    ASSERT_NE(printer, nullptr);
    HDC memory = CreateCompatibleDC(printer);
    ASSERT_NE(memory, nullptr);
    const DibHeader header = MakeHeader(24, 4, 3);   // the band (10, 5) .. (13, 7) of the page
    void* bits = nullptr;
    HBITMAP band = CreateDIBSection(printer, header.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(band, nullptr);
    // Makes the band white. A row of 4 pixels takes 12 bytes, already a multiple of 4, so there is
    // no padding and 3 rows are 36 bytes.
    std::memset(bits, 0xFF, 12 * 3);
    const HGDIOBJ previous = SelectObject(memory, band);
    // Logical (10, 5) now falls on the bitmap's pixel (0, 0), so page coordinates can be used for
    // drawing: the ink's corner (12, 6) lands on column 2, row 1. FillRect leaves out the right
    // and bottom edges, 14 and 8.
    ASSERT_TRUE(SetWindowOrgEx(memory, 10, 5, nullptr));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    const RECT ink{12, 6, 14, 8};   // page pixels: band columns 2..3, rows 1..2
    ASSERT_NE(FillRect(memory, &ink, black), 0);
    DeleteObject(black);
    ASSERT_TRUE(SetViewportOrgEx(printer, -3, -4, nullptr));
    // Band rows 1..2 (srcY 0: counted from the band's bottom) at page (20, 10), twice the size.
    EXPECT_EQ(StretchDIBits(printer, 20, 10, 8, 4, 0, 0, 4, 2, bits, header.info(), DIB_RGB_COLORS, SRCCOPY), 3);
    SelectObject(memory, previous);
    DeleteObject(band);
    DeleteDC(memory);
    // Logical (20, 10) is device (17, 6) and so page pixel (20, 10) again: the printing offset
    // undoes the viewport. Band columns 2..3 become page columns 24..27, rows 1..2 page rows 10..13.
    std::vector<uint8_t> page(40 * 60 * 3);
    ASSERT_EQ(softgdi::ReadSurface(printer, 24, page.data(), page.size()), page.size());
    // Draws the surroundings of the band as text, '#' where the blue byte is 0. The window reaches
    // past the 8 x 4 destination on every side, so a shift or a wrong scale shows up: five dots
    // for columns 19 to 23, four '#' for 24 to 27, two dots for 28 and 29.
    std::string rows;
    for (int y = 9; y <= 14; ++y) {
        for (int x = 19; x <= 29; ++x) rows += page[(size_t(y) * 40 + x) * 3] == 0 ? '#' : '.';
        rows += '/';
    }
    EXPECT_EQ(rows, ".........../.....####../.....####../.....####../.....####../.........../");
    DeleteDC(printer);
#else
    GTEST_SKIP() << "printers are posix-only";
#endif
}

TEST_F(DevicesTest, PrinterAndScreenSizesAreChecked)
{
#if WX_HAVE_SOFTGDI
    softgdi::PrinterConfig config = SmallPrinter();
    config.pageWidth = 0;
    EXPECT_EQ(softgdi::CreatePrinterDC(config), nullptr);
    // 40000 * 40000 * 3 bytes is more than 32 bits can hold, so a size computed in 32 bits would
    // wrap to a smaller one; creation has to refuse it instead.
    config.pageWidth = 40000;
    config.pageHeight = 40000;   // 4.8 GB of pixels
    EXPECT_EQ(softgdi::CreatePrinterDC(config), nullptr);
    EXPECT_EQ(softgdi::CreateScreenDC(0, 10, 32), nullptr);
    EXPECT_EQ(softgdi::CreateScreenDC(10, 10, 4), nullptr);
    EXPECT_EQ(softgdi::CreateScreenDC(10, 10, 1), nullptr);
    for (int bits : {16, 24, 32}) {
        HDC screen = softgdi::CreateScreenDC(5, 3, bits);
        ASSERT_NE(screen, nullptr) << bits;
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), bits);
        EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 5);
        EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 3);
        EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
        EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 0);
        // (4, 2) is the last pixel of a 5 x 3 screen, so this shows that the surface starts out
        // white up to its far corner.
        EXPECT_EQ(GetPixel(screen, 4, 2), RGB(255, 255, 255));
        // No bitmap can be selected into a screen.
        HBITMAP section = CreateDIBSection(nullptr, MakeHeader(24, 1, 1).info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
        // The refused selection leaves the section outside any DC, so it can be deleted without
        // putting an old bitmap back.
        EXPECT_EQ(SelectObject(screen, section), nullptr);
        DeleteObject(section);
        DeleteDC(screen);
    }
#else
    GTEST_SKIP() << "screens and printers are posix-only";
#endif
}

// Marks the first and the last pixel of a small surface, so that row order, byte order and padding
// can each be told from where the marked bytes turn up.
TEST_F(DevicesTest, SurfaceReadsBackAsTopDownRowsOrAPackedDib)
{
#if WX_HAVE_SOFTGDI
    DibSection s(32, 3, 2);
    ASSERT_TRUE(s.ok());
    // The top byte is not part of the colour but must survive a 32-bit readback: in memory the
    // value reads 3, 2, 1, 0x80.
    s.SetPixel32(0, 0, 0x80010203);
    s.SetPixel32(2, 1, 0x0A0B0C0D);
    std::vector<uint8_t> rows(3 * 2 * 4, 0xEE);
    EXPECT_EQ(softgdi::ReadSurface(s.dc(), 32, nullptr, 0), rows.size()) << "the size it needs";
    // A buffer one byte short still gets the full size as the result, so a caller has to compare
    // the result with its buffer size to know whether anything was written.
    EXPECT_EQ(softgdi::ReadSurface(s.dc(), 32, rows.data(), rows.size() - 1), rows.size());
    EXPECT_EQ(rows[0], 0xEE) << "nothing written into a short buffer";
    ASSERT_EQ(softgdi::ReadSurface(s.dc(), 32, rows.data(), rows.size()), rows.size());
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 4), (std::vector<uint8_t>{3, 2, 1, 0x80}));
    EXPECT_EQ(std::vector<uint8_t>(rows.end() - 4, rows.end()), (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
    // 24-bit rows come without padding here, 9 bytes each and 18 in all, unlike the packed DIB
    // below. The fourth byte of each pixel is dropped.
    std::vector<uint8_t> rgb(3 * 2 * 3);
    ASSERT_EQ(softgdi::ReadSurface(s.dc(), 24, rgb.data(), rgb.size()), rgb.size());
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3), (std::vector<uint8_t>{3, 2, 1}));
    // 0 means the request cannot be met, here for a depth of 16 and then for a null DC; it is not
    // the answer to a short buffer.
    EXPECT_EQ(softgdi::ReadSurface(s.dc(), 16, rgb.data(), rgb.size()), 0u);
    EXPECT_EQ(softgdi::ReadSurface(nullptr, 24, rgb.data(), rgb.size()), 0u);

    // The result is a global block that the caller has to unlock and free.
    HGLOBAL dib = softgdi::SurfaceToPackedDib(s.dc(), 24);
    ASSERT_NE(dib, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 3);
    EXPECT_EQ(header->biHeight, 2);
    EXPECT_EQ(header->biBitCount, 24);
    // A 24-bit DIB has no colour table here, so the pixels start right behind the 40-byte header.
    const auto* pixels = reinterpret_cast<const uint8_t*>(header + 1);
    // Bottom-up rows of 9 bytes padded to 12: the top row (3, 2, 1 first) is the second.
    EXPECT_EQ(std::vector<uint8_t>(pixels + 12, pixels + 15), (std::vector<uint8_t>{3, 2, 1}));
    // The stored first row is the surface's bottom one; its third pixel, (2, 1), sits at bytes 6
    // to 8, before the 3 bytes of padding.
    EXPECT_EQ(std::vector<uint8_t>(pixels + 6, pixels + 9), (std::vector<uint8_t>{0x0D, 0x0C, 0x0B}));
    GlobalUnlock(dib);
    GlobalFree(dib);
#else
    GTEST_SKIP() << "reading a surface back is posix-only";
#endif
}

}  // namespace
