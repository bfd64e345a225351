// device_helpers_test.cpp: the capture of a device rectangle into a 24-bit DIB and the logical
// palette of a DIB's colour table, against the software GDI and Windows GDI.
#include "wendax_test.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/last_error.h"
#include "gdi_support.h"
#include "output/device_helpers.h"

namespace {

using DeviceHelpersTest = FreshCodeTest;
using Device = Canvas24;   // a 24-bit device of width x height pixels

// A background that shows which device pixel is which.
uint32_t Pattern(int x, int y) { return Bgr(uint32_t(10 * x + 1), uint32_t(20 * y + 2), 200); }

// ---- capture -----------------------------------------------------------------------------------

TEST_F(DeviceHelpersTest, CaptureCopiesTheDevicePixelsOfTheRectangle)
{
    Device device(5, 4);
    device.Paint(Pattern);
    // RECT edges are inclusive here, so the cases are a 3 x 2 interior piece, the whole 5 x 4
    // device and its last pixel alone. Their rows hold 9, 15 and 3 bytes of pixels, none a
    // multiple of 4, so each row needs padding.
    for (const RECT& rect : {RECT{1, 1, 3, 2}, RECT{0, 0, 4, 3}, RECT{4, 3, 4, 3}}) {
        const int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
        HGLOBAL handle = wx::CaptureDeviceRect(device.dc(), &rect);
        ASSERT_NE(handle, nullptr);
        // Read before ResultDib takes the handle, so the lock count is the one the capture itself
        // left.
        EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 0u) << "unlocked";
        ResultDib dib(handle);
        ExpectBareHeader(dib, w, h, 24);
        for (int y = 0; y < h; ++y) {
            std::vector<uint8_t> expected;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = Pattern(rect.left + x, rect.top + y);
                // Blue comes first in memory, then green, then red: device pixel (1, 1) is
                // expected as the bytes 11, 22, 200.
                expected.insert(expected.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
            }
            // Only the 3 * w pixel bytes are compared; the padding behind them is left open.
            EXPECT_EQ(dib.RowBytes(y, expected.size()), expected) << "row " << y;
        }
    }
    EXPECT_EQ(GetWXErrorCode(), 0);
}

TEST_F(DeviceHelpersTest, CaptureRefusesRectanglesWithoutASection)
{
    Device device(2, 2);
    EXPECT_EQ(wx::CaptureDeviceRect(device.dc(), nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    // With inclusive edges the first two have width 0 and height 0. The next two are 2^31 and 2^31
    // + 1 wide, past what a 32-bit int holds, and the last is 2^32 high, which would wrap to 0 in
    // 32-bit arithmetic.
    for (const RECT& rect : {RECT{1, 0, 0, 0}, RECT{0, 1, 0, 0}, RECT{0, 0, INT32_MAX, 0}, RECT{-1, 0, INT32_MAX, 0},
                             RECT{0, INT32_MIN, 0, INT32_MAX}}) {
        // Without the reset, the -4 of the previous rectangle could pass for this one's.
        wx::frame::ResetCode();
        EXPECT_EQ(wx::CaptureDeviceRect(device.dc(), &rect), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

TEST_F(DeviceHelpersTest, CaptureFailuresEachHaveTheirCode)
{
#if WX_HAVE_SOFTGDI
    Device device(3, 3);
    device.Paint(Pattern);
    const RECT rect{0, 0, 1, 1};
    const struct {
        const char* call;
        int code;
    } cases[] = {{"CreateDIBSection", -1}, {"CreateCompatibleDC", -2}, {"BitBlt", -6}, {"SelectObject", -6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        wx::frame::ResetCode();
        softgdi::FailNthGdiCall(c.call, 1);
        EXPECT_EQ(wx::CaptureDeviceRect(device.dc(), &rect), nullptr);
        EXPECT_EQ(GetWXErrorCode(), c.code);
        // Disarms the fault even if the capture never reached the named call, so it cannot spill
        // into the next case.
        softgdi::FailNthGdiCall(nullptr, 0);
    }
    // The packed DIB is the one allocation.
    int n = 1;
    // Fails allocation 1, then 2, and so on, until a capture succeeds because it makes fewer than
    // n allocations.
    for (;; ++n) {
        wx::frame::ResetCode();
        softgdi::FailNthAlloc(n);
        if (HGLOBAL handle = wx::CaptureDeviceRect(device.dc(), &rect)) {
            GlobalFree(handle);
            break;
        }
        // A failure with any other code ends the test here.
        ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
    }
    // Success at n = 2 means that exactly one allocation was made.
    EXPECT_EQ(n, 2);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// ---- palettes ----------------------------------------------------------------------------------

TEST_F(DeviceHelpersTest, DibPaletteHoldsTheColourTable)
{
    struct Case {
        const char* name;
        int bitCount;
        int colours;   // table entries, -1 the full table (biClrUsed 0)
        UINT entries;  // of the palette, 0 for none
    };
    const Case cases[] = {
        {"24 bits, biClrUsed 0", 24, -1, 0},  {"32 bits, biClrUsed 0", 32, -1, 0},
        {"24 bits, biClrUsed 16", 24, 16, 16}, {"8 bits, biClrUsed 0", 8, -1, 256},
        {"8 bits, biClrUsed 3", 8, 3, 3},      {"4 bits", 4, -1, 16},
        {"1 bit", 1, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDib dib(c.bitCount, 1, 1, c.colours);
        // Mirrors the DIB rule: an explicit count wins, otherwise 4 bits give 1 << 4 = 16 entries
        // and more than 8 bits give none.
        const UINT tableEntries = c.colours >= 0 ? UINT(c.colours) : (c.bitCount <= 8 ? 1u << c.bitCount : 0u);
        // Each channel gets its own ramp, so swapped channels show: entry 3 is blue 3, green 13,
        // red 197. In the 256-entry table green wraps to 0 at entry 246 and red to 255 at entry
        // 201; the expectations below use the same casts.
        for (UINT e = 0; e < tableEntries; ++e) dib.SetColour(int(e), uint8_t(e), uint8_t(10 + e), uint8_t(200 - e));
        wx::frame::ResetCode();
        HPALETTE palette = wx::CreateDibPalette(dib.header());
        // Holds for the cases without a palette too: a DIB with no colour table gives null, but
        // that is no error.
        EXPECT_EQ(GetWXErrorCode(), 0);
        if (c.entries == 0) {
            EXPECT_EQ(palette, nullptr);
            continue;
        }
        ASSERT_NE(palette, nullptr);
        // With no buffer the call returns the size of the palette, so surplus entries would show
        // as well.
        EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), c.entries);
        std::vector<PALETTEENTRY> got(c.entries);
        ASSERT_EQ(GetPaletteEntries(palette, 0, c.entries, got.data()), c.entries);
        for (UINT e = 0; e < c.entries; ++e) {
            // Red, green, blue from the entry's red, green, blue; flags 0.
            EXPECT_EQ(got[e].peRed, uint8_t(200 - e)) << "entry " << e;
            EXPECT_EQ(got[e].peGreen, uint8_t(10 + e)) << "entry " << e;
            EXPECT_EQ(got[e].peBlue, uint8_t(e)) << "entry " << e;
            EXPECT_EQ(got[e].peFlags, 0) << "entry " << e;
        }
        DeleteObject(palette);
    }
}

TEST_F(DeviceHelpersTest, DibPaletteFailures)
{
    // More entries than a logical palette counts (a WORD): refused before the table is read.
    TestDib huge(24, 1, 1, 0);
    // 65536 is one more than a WORD holds and would truncate to 0. The DIB was built with no table
    // entries, so the header now claims colours that are not there.
    huge.header()->biClrUsed = 0x10000;
    EXPECT_EQ(wx::CreateDibPalette(huge.header()), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
#if WX_HAVE_SOFTGDI
    // Built before a fault is armed, so that the fault falls in CreateDibPalette and not in the
    // setup.
    TestDib dib(8, 1, 1);
    for (const char* failing : {"alloc", "CreatePalette"}) {
        SCOPED_TRACE(failing);
        wx::frame::ResetCode();
        // Allocations have their own fault switch; the other name is that of a GDI call. Both
        // failures report -1.
        if (std::string(failing) == "alloc")
            softgdi::FailNthAlloc(1);
        else
            softgdi::FailNthGdiCall(failing, 1);
        EXPECT_EQ(wx::CreateDibPalette(dib.header()), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -1);
    }
#endif
}

}  // namespace
