// gdi_objects_test.cpp: memory DCs, selection and what SelectObject returns, deletion while
// selected, stale handles, origins, the named-call fault injection and the live counts.
#include "gdi_fixture.h"

namespace {

// Drives GDI through memory DCs to check handle lifetime: what SelectObject hands back, when a
// delete is refused or put off, and what a dead handle answers. The tests share a cycle of
// creating, selecting, putting the earlier object back and deleting, and compare the returned
// handles on the way. Order matters: on posix the fixture compares the live counts at start and
// end, so an object left behind fails the test that made it. Cases that hold only for the software
// GDI sit under WX_HAVE_SOFTGDI and skip themselves elsewhere.
class GdiObjectsTest : public GdiTest {};

// Needs no DC, because with DIB_RGB_COLORS the colours come from the header and not from a DC's
// palette. The caller owns the bitmap and has to delete it. When bits is left out the pixel
// address lands in a local and is lost, so such callers reach the pixels only through a DC.
HBITMAP NewSection(int bitCount, int width, int height, void** bits = nullptr)
{
    const DibHeader header = MakeHeader(bitCount, width, height);
    void* ignored = nullptr;
    return CreateDIBSection(nullptr, header.info(), DIB_RGB_COLORS, bits ? bits : &ignored, nullptr, 0);
}

TEST_F(GdiObjectsTest, NewMemoryDcHoldsTheOneByOneMonochromeStockBitmap)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(first);   // compatible with a memory DC: the same device
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    HBITMAP section = NewSection(24, 4, 4);
    ASSERT_NE(section, nullptr);
    // GetStockObject has no index for the stock bitmap, so its handle is obtained by selecting
    // something else and keeping what comes back.
    const HGDIOBJ stock = SelectObject(first, section);
    ASSERT_NE(stock, nullptr);
    EXPECT_NE(stock, static_cast<HGDIOBJ>(section));
    // The stock bitmap is shared: the second DC has it too, and selecting it again is allowed.
    EXPECT_EQ(SelectObject(second, stock), stock);
    EXPECT_EQ(SelectObject(first, stock), static_cast<HGDIOBJ>(section));   // the previous one comes back
    // 1 x 1: the pixel at (1, 0) is outside.
    EXPECT_NE(GetPixel(first, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(first, 1, 0), CLR_INVALID);
#if WX_HAVE_SOFTGDI
    // GetPixel above only shows that column 1 is outside; the surface size settles the height as
    // well.
    SIZE size{};
    ASSERT_TRUE(softgdi::GetSurfaceSize(first, &size));
    EXPECT_EQ(size.cx, 1);
    EXPECT_EQ(size.cy, 1);
#endif
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteObject(section));
}

TEST_F(GdiObjectsTest, BitmapIsSelectedIntoOneDcAtATime)
{
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP section = NewSection(24, 2, 2);
    ASSERT_TRUE(a && b && section);
    const HGDIOBJ stockA = SelectObject(a, section);
    ASSERT_NE(stockA, nullptr);
    // The refusal comes from a still holding the section, not from b: the same call on b succeeds
    // once a has its stock bitmap back.
    EXPECT_EQ(SelectObject(b, section), nullptr);
    EXPECT_EQ(SelectObject(a, section), static_cast<HGDIOBJ>(section)) << "selecting it again returns it";
    EXPECT_EQ(SelectObject(a, stockA), static_cast<HGDIOBJ>(section));
    const HGDIOBJ stockB = SelectObject(b, section);   // free again
    EXPECT_NE(stockB, nullptr);
    SelectObject(b, stockB);
    DeleteDC(a);
    DeleteDC(b);
    DeleteObject(section);
}

// Each refused call has its own failure value: null for handles, FALSE, 0 from GetDeviceCaps and
// CLR_INVALID from GetPixel. The real dc and section stay alive through the first half, so where
// one is paired with a bogus handle, the refusal must come from the bogus one.
TEST_F(GdiObjectsTest, UnknownHandlesFailWithoutHarm)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = NewSection(24, 2, 2);
    ASSERT_TRUE(dc && section);
    const auto bogusDc = reinterpret_cast<HDC>(uintptr_t(0x1234));
    const auto bogusObject = reinterpret_cast<HGDIOBJ>(uintptr_t(0x1234));
    EXPECT_EQ(SelectObject(dc, bogusObject), nullptr);
    EXPECT_EQ(SelectObject(bogusDc, section), nullptr);
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleDC(bogusDc), nullptr);
    EXPECT_FALSE(DeleteDC(bogusDc));
    EXPECT_FALSE(DeleteObject(bogusObject));
    EXPECT_FALSE(DeleteObject(nullptr));
    // The section has to survive this call, since its DeleteObject further down must still
    // succeed.
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(section))) << "a bitmap is no DC";
    EXPECT_EQ(GetDeviceCaps(bogusDc, BITSPIXEL), 0);
    EXPECT_EQ(GetPixel(bogusDc, 0, 0), CLR_INVALID);
    POINT p{};
    EXPECT_FALSE(SetWindowOrgEx(bogusDc, 1, 1, &p));
    EXPECT_FALSE(GetViewportOrgEx(bogusDc, &p));

    // Once deleted, a handle is stale: every call refuses it.
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_FALSE(DeleteObject(section));
    EXPECT_EQ(SelectObject(dc, section), nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
    EXPECT_EQ(SelectObject(dc, section), nullptr);
}

// Windows refuses to delete a bitmap that a DC selects; Wine defers the deletion instead, so the
// library must deselect first on either. The software GDI refuses, so that a deletion out of order
// shows up in the posix tests as a leaked bitmap.
TEST_F(GdiObjectsTest, BitmapSelectedIntoADcCannotBeDeleted)
{
#if WX_HAVE_SOFTGDI
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = NewSection(24, 2, 2);
    ASSERT_TRUE(dc && section);
    // Keeping stock gives the test something to select in the section's place later, which is what
    // makes the section deletable while the DC lives.
    const HGDIOBJ stock = SelectObject(dc, section);
    EXPECT_FALSE(DeleteObject(section));
    // Untouched: still drawable, and deselecting hands back its handle.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(dc, stock), static_cast<HGDIOBJ>(section));
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_FALSE(DeleteObject(section));
    // Deleting the DC deselects its bitmap, which its owner then deletes.
    HBITMAP other = NewSection(24, 2, 2);
    ASSERT_NE(other, nullptr);
    // The stock handle is not kept this time, so the DeleteDC below is the step that frees the
    // bitmap.
    SelectObject(dc, other);
    EXPECT_FALSE(DeleteObject(other));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(other));
#else
    GTEST_SKIP() << "Wine defers the deletion where Windows refuses it";
#endif
}

TEST_F(GdiObjectsTest, DeletingADcLeavesItsBitmapToItsOwner)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = NewSection(24, 2, 2);
    ASSERT_TRUE(dc && section);
    // The handle returned here is the shared stock bitmap's, so dropping it leaks nothing.
    SelectObject(dc, section);
    EXPECT_TRUE(DeleteDC(dc));
    HDC other = CreateCompatibleDC(nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(SelectObject(other, section), nullptr) << "free for another DC";
    // The section is still selected here, so this has to come before DeleteObject, which the
    // software GDI would otherwise refuse.
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteObject(section));
}

// Brushes differ from bitmaps: DeleteObject on a selected brush reports success, yet the handle
// still comes back from the SelectObject that replaces it.
TEST_F(GdiObjectsTest, BrushSelectionReturnsThePreviousBrush)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    ASSERT_TRUE(dc && red && blue);
    const HGDIOBJ stock = SelectObject(dc, red);
    EXPECT_EQ(stock, GetStockObject(WHITE_BRUSH)) << "a new DC has the white stock brush";
    EXPECT_EQ(SelectObject(dc, blue), static_cast<HGDIOBJ>(red));
    // A selected brush deleted lives until it is deselected.
    EXPECT_TRUE(DeleteObject(blue));
    // Deselecting blue completes its pending delete, hence the failure on the next line. Red was
    // deselected earlier and is deleted at once.
    EXPECT_EQ(SelectObject(dc, stock), static_cast<HGDIOBJ>(blue));
    EXPECT_FALSE(DeleteObject(blue));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(stock)) << "deleting a stock object succeeds and does nothing";
    EXPECT_EQ(SelectObject(dc, stock), static_cast<HGDIOBJ>(stock));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiObjectsTest, OriginsReturnTheirPreviousValue)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // Starts at 99 so that the zeros checked next must have been written by the call.
    POINT p{99, 99};
    EXPECT_TRUE(GetWindowOrgEx(dc, &p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_TRUE(SetWindowOrgEx(dc, 5, 6, &p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_TRUE(SetWindowOrgEx(dc, -7, 8, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    // p holds (5, 6) from the call before, so reading (0, 0) shows that the viewport origin is
    // kept apart from the window origin.
    EXPECT_TRUE(SetViewportOrgEx(dc, 2, -3, &p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_TRUE(SetViewportOrgEx(dc, 4, 4, nullptr));   // no previous value wanted
    EXPECT_TRUE(GetWindowOrgEx(dc, &p));
    EXPECT_EQ(p.x, -7);
    EXPECT_EQ(p.y, 8);
    EXPECT_TRUE(GetViewportOrgEx(dc, &p));
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 4);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiObjectsTest, GdiFlushSucceeds)
{
    EXPECT_TRUE(GdiFlush());
}

// Each case arms one named call, makes it once per character of outcome and records how it went.
// With n = 3 and "++-+", two calls work, the third fails and the fourth works again: a fault fires
// once and is then spent.
TEST_F(GdiObjectsTest, NamedCallFailsOnceAtTheNthCall)
{
#if WX_HAVE_SOFTGDI
    struct Case {
        const char* name;
        // Counted from 1; 0 and -1 both leave the call working.
        int n;
        const char* outcome;   // '+' the call worked, '-' it failed, one a call
    };
    const Case cases[] = {
        {"CreateCompatibleDC", 1, "-++"},
        {"CreateCompatibleDC", 3, "++-+"},
        {"CreateCompatibleDC", 0, "+++"},    // 0 disarms
        {"CreateCompatibleDC", -1, "+++"},
        {"CreateDIBSection", 2, "+-+"},
        {"CreateHalftonePalette", 1, "-+"},
        {"CreateSolidBrush", 2, "+-+"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(softgdi::FailNthGdiCall(c.name, c.n));
        std::string outcome;
        for (size_t i = 0; i < std::strlen(c.outcome); ++i) {
            const std::string name = c.name;
            bool made = false;
            if (name == "CreateCompatibleDC") {
                HDC dc = CreateCompatibleDC(nullptr);
                made = dc != nullptr;
                // Freed in the same round to keep the live counts level. DeleteDC is counted under
                // its own name, so it does not use up a fault armed for CreateCompatibleDC.
                if (dc) DeleteDC(dc);
            } else if (name == "CreateDIBSection") {
                // Non-null at first, so the null expected after a failure shows that the call
                // cleared it.
                void* bits = reinterpret_cast<void*>(1);
                HBITMAP b = NewSection(24, 2, 2, &bits);
                made = b != nullptr;
                if (!made) {
                    EXPECT_EQ(bits, nullptr) << "a failed section gives no bits";
                }
                if (b) DeleteObject(b);
            } else if (name == "CreateHalftonePalette") {
                HPALETTE p = CreateHalftonePalette(nullptr);
                made = p != nullptr;
                if (p) DeleteObject(p);
            } else {
                // This branch takes every remaining name, so a case for another call needs its own
                // branch above or it would count brushes instead.
                HBRUSH b = CreateSolidBrush(0);
                made = b != nullptr;
                if (b) DeleteObject(b);
            }
            outcome += made ? '+' : '-';
        }
        EXPECT_EQ(outcome, c.outcome) << c.name << " n = " << c.n;
        // Clears the table of faults so that the next case starts with nothing armed.
        softgdi::FailNthGdiCall(nullptr, 0);
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(GdiObjectsTest, NamedCallsCountOnTheirOwnAndAnUnknownNameIsRefused)
{
#if WX_HAVE_SOFTGDI
    // The name differs from the real one only in the case of one letter, so case counts in the
    // match.
    EXPECT_FALSE(softgdi::FailNthGdiCall("StretchDiBits", 1)) << "misspelt";
    EXPECT_TRUE(softgdi::FailNthGdiCall("SelectObject", 2));
    // Two faults are armed side by side, and each advances only on calls of its own name.
    EXPECT_TRUE(softgdi::FailNthGdiCall("DeleteDC", 1));
    HDC dc = CreateCompatibleDC(nullptr);   // counts for neither
    HBITMAP section = NewSection(24, 1, 1);
    ASSERT_TRUE(dc && section);
    const HGDIOBJ stock = SelectObject(dc, section);     // SelectObject call 1
    EXPECT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(dc, stock), nullptr);         // call 2 fails
    // The failed call changed nothing: the section was still selected and comes back now.
    EXPECT_EQ(SelectObject(dc, stock), static_cast<HGDIOBJ>(section));
    EXPECT_FALSE(DeleteDC(dc));                          // DeleteDC call 1 fails
    // The DC outlived the failed delete, so it has to be deleted again or it would show up in the
    // live count.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(section));

    // A null name disarms every call.
    EXPECT_TRUE(softgdi::FailNthGdiCall("GdiFlush", 1));
    EXPECT_TRUE(softgdi::FailNthGdiCall(nullptr, 0));
    // The first GdiFlush was armed to fail, so success here comes from the disarming.
    EXPECT_TRUE(GdiFlush());
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(GdiObjectsTest, FailingStretchDIBitsReturnsZeroOrTheResultAsked)
{
#if WX_HAVE_SOFTGDI
    DibSection dest(24, 2, 2);
    ASSERT_TRUE(dest.ok());
    TestDib src(24, 2, 2);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(src.header());
    // Source and destination are both 2 x 2, so a working call returns the source height, 2.
    const auto send = [&] { return StretchDIBits(dest.dc(), 0, 0, 2, 2, 0, 0, 2, 2, src.bits(), info, DIB_RGB_COLORS, SRCCOPY); };
    ASSERT_TRUE(softgdi::FailNthGdiCall("StretchDIBits", 1));
    EXPECT_EQ(send(), 0);
    EXPECT_EQ(send(), 2);
    // The third argument replaces the result of the failing call. Counting restarts when a call is
    // armed: send has run twice already, yet the fault hits the second call from here, giving 2,
    // GDI_ERROR, 2.
    ASSERT_TRUE(softgdi::FailNthGdiCall("StretchDIBits", 2, int(GDI_ERROR)));
    EXPECT_EQ(send(), 2);
    EXPECT_EQ(send(), int(GDI_ERROR));
    EXPECT_EQ(send(), 2);
    // With no result given, the failure value depends on the call: GDI_ERROR here, 0 for
    // StretchDIBits above.
    ASSERT_TRUE(softgdi::FailNthGdiCall("RealizePalette", 1));
    EXPECT_EQ(RealizePalette(dest.dc()), GDI_ERROR);
    ASSERT_TRUE(softgdi::FailNthGdiCall("GetDeviceCaps", 1, 77));
    EXPECT_EQ(GetDeviceCaps(dest.dc(), BITSPIXEL), 77);
    // 32 although the selected section has 24 bits: BITSPIXEL describes the device, not the bitmap
    // in the DC.
    EXPECT_EQ(GetDeviceCaps(dest.dc(), BITSPIXEL), 32);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(GdiObjectsTest, LiveCountsFollowCreationAndDeletion)
{
#if WX_HAVE_SOFTGDI
    // Later counts are compared with these two, so objects already alive before the test do not
    // matter.
    const long objects = softgdi::LiveGdiObjects(), dcs = softgdi::LiveDeviceContexts();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = NewSection(8, 2, 2);
    HBRUSH brush = CreateSolidBrush(0);
    HPALETTE palette = CreateHalftonePalette(dc);
    ASSERT_TRUE(dc && section && brush && palette);
    // Three objects are the section, the brush and the palette; the DC is counted separately.
    EXPECT_EQ(softgdi::LiveGdiObjects(), objects + 3);
    EXPECT_EQ(softgdi::LiveDeviceContexts(), dcs + 1);
    SelectObject(dc, section);
    SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(section));   // refused while selected
    DeleteObject(brush);                   // pending: alive while selected
    EXPECT_EQ(softgdi::LiveGdiObjects(), objects + 3);
    DeleteDC(dc);
    // Deleting the DC ends both selections. The pending brush goes with it, so 3 falls to 2, while
    // the section, whose delete was refused, stays alive and needs a second DeleteObject.
    EXPECT_EQ(softgdi::LiveGdiObjects(), objects + 2);
    EXPECT_EQ(softgdi::LiveDeviceContexts(), dcs);
    DeleteObject(section);
    DeleteObject(palette);
    EXPECT_EQ(softgdi::LiveGdiObjects(), objects);
    // A DC deleted through DeleteObject goes as well.
    HDC another = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(DeleteObject(another));
    EXPECT_EQ(softgdi::LiveDeviceContexts(), dcs);
#else
    GTEST_SKIP() << "the live counts are posix-only";
#endif
}

}  // namespace
