// composite_draw_test.cpp: DrawDibComposited over memory DCs holding 24-bit DIB sections (the
// same test against the software GDI and Windows GDI).
//
// Blend, per channel: a = A + (A >> 7), w = a (256 - a reversed), c = ((b - s) * w + s * 256) >> 8
// with b the device's byte and s the resampled source value.
#include "composite_fixture.h"
#include "wendax_test.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/last_error.h"
#include "gdi_support.h"
#include "output/composite.h"
#include "quantize/quantizer.h"

namespace {

using Pixels = std::vector<uint32_t>;   // B | G << 8 | R << 16, top row first

using CompositeDrawTest = FreshCodeTest;

using Device = Canvas24;   // a 24-bit device of width x height pixels

// A background that shows which device pixel is which.
uint32_t Pattern(int x, int y) { return Bgr(uint32_t(10 * x + 1), uint32_t(20 * y + 2), 200); }
uint32_t Grey100(int, int) { return Bgr(100, 100, 100); }

BOOL Draw(const Device& device, TestDib& dib, const RECT& dst, const RECT& clip, DWORD flags,
          const wx::CQuantizer* engine = nullptr)
{
    return wx::DrawDibComposited(device.dc(), dib.header(), &dst, &clip, flags, engine);
}

// ---- drawing -----------------------------------------------------------------------------------

TEST_F(CompositeDrawTest, OneTransparentPixelKeepsWhatTheDeviceShowed)
{
    // A 3 x 2 DIB drawn 1:1 at (2, 1): steps ((3 << 14) - 16384) / 2 = 16384 and
    // ((2 << 14) - 16384) / 1 = 16384. Pixel (x, y) is (50 + x, 60 + y, 70), alpha 0 but for
    // (1, 0), alpha 255, which lands on device (3, 1).
    std::vector<Sample> pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pixels.push_back({50 + x, 60 + y, 70, x == 1 && y == 0 ? 255 : 0});
    TestDib dib = MakeSource(32, 3, 2, pixels);
    const RECT dst{2, 1, 4, 2};
    const struct {
        DWORD flags;
        bool reverse;
    } cases[] = {{0, false}, {8, false}, {0x10000, true}, {0x10008, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        Device device(6, 4);
        ASSERT_TRUE(device.ok());
        device.Paint(Pattern);
        Device expected(6, 4);
        expected.Paint(Pattern);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Plain: alpha 0 shows the DIB, 255 the device. Reversed: the other way round.
                const bool shown = (x == 1 && y == 0) == c.reverse;
                if (shown) expected.Put(2 + x, 1 + y, Bgr(uint32_t(50 + x), uint32_t(60 + y), 70));
            }
        EXPECT_EQ(Draw(device, dib, dst, dst, c.flags), TRUE);
        EXPECT_EQ(GetWXErrorCode(), 0);
        EXPECT_EQ(device.Pixels(), expected.Pixels());
    }
}

TEST_F(CompositeDrawTest, FlagsChooseTheFilterInTheOrderTwoOneFourEight)
{
    // A 4 x 1 DIB, blue (0, 200, 200, 0), alpha 0, onto 7 x 2: stepX = ((4 << 14) - 16384) / 6 =
    // 8192, stepY = 0. Device column i sits at x = i / 2, odd i halfway:
    //  nearest:  x 0 0 1 1 2 2 3 -> 0 0 200 200 200 200 0
    //  bilinear: odd i average their two columns -> 0 100 200 200 200 100 0
    //  four-tap: odd i at phase 64 (-124, 636, 636, -124) over clamped columns: i 1 and 5
    //            512 * 200 / 1024 = 100, i 3 1272 * 200 / 1024 -> 248.
    TestDib dib = MakeSource(32, 4, 1, {{0, 0, 0, 0}, {200, 0, 0, 0}, {200, 0, 0, 0}, {0, 0, 0, 0}});
    const std::vector<uint32_t> nearest = {0, 0, 200, 200, 200, 200, 0};
    const std::vector<uint32_t> bilinear = {0, 100, 200, 200, 200, 100, 0};
    const std::vector<uint32_t> fourTap = {0, 100, 200, 248, 200, 100, 0};
    const struct {
        DWORD flags;
        const std::vector<uint32_t>* blue;
    } cases[] = {{0, &nearest},      {8, &nearest},    {16 | 32, &nearest},  {1, &bilinear},
                 {1 | 4, &bilinear}, {1 | 8, &bilinear}, {2, &fourTap},       {2 | 1, &fourTap},
                 {2 | 4 | 8, &fourTap},
                 {0x10000, nullptr}};   // reversed, alpha 0 is transparent: the device stays
    const RECT dst{0, 0, 6, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        Device device(7, 2);
        device.Paint([](int, int) { return Bgr(9, 9, 9); });
        EXPECT_EQ(Draw(device, dib, dst, dst, c.flags), TRUE);
        Pixels expected;
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 7; ++i) expected.push_back(c.blue ? (*c.blue)[i] : Bgr(9, 9, 9));
        EXPECT_EQ(device.Pixels(), expected);
    }
}

TEST_F(CompositeDrawTest, AreaAverageReducesTheVisiblePartThenBlendsOneToOne)
{
    // A 4 x 4 DIB onto the 2 x 2 dst (1, 1, 2, 2): steps 512 / 2 = 256, every span two whole
    // pixels of weight 127, so each pixel is the truncated mean of a 2 x 2 block, alpha too.
    // (Blue, alpha); green and red 0; the device grey 100.
    //  top left     10 20 30 41, alpha 0        -> 101 / 4 = 25, alpha 0: (25, 0, 0)
    //  top right    100 200 50 90, 0 255 255 255 -> 110, 765 / 4 = 191, a = 192:
    //               blue (-10 * 192 + 110 * 256) >> 8 = 26240 >> 8 = 102; green (100 * 192) >> 8 = 75
    //  bottom left  alpha 255                   -> the device
    //  bottom right 60 60 61 60, alpha 0         -> 241 / 4 = 60
    TestDib dib = MakeSource(32, 4, 4,
                             {{10, 0, 0, 0}, {20, 0, 0, 0}, {100, 0, 0, 0}, {200, 0, 0, 255},   //
                              {30, 0, 0, 0}, {41, 0, 0, 0}, {50, 0, 0, 255}, {90, 0, 0, 255},   //
                              {0, 0, 0, 255}, {0, 0, 0, 255}, {60, 0, 0, 0}, {60, 0, 0, 0},     //
                              {0, 0, 0, 255}, {0, 0, 0, 255}, {61, 0, 0, 0}, {60, 0, 0, 0}});
    Device device(4, 4);
    device.Paint(Grey100);
    const RECT dst{1, 1, 2, 2};
    EXPECT_EQ(Draw(device, dib, dst, dst, 4), TRUE);
    Device expected(4, 4);
    expected.Paint(Grey100);
    expected.Put(1, 1, Bgr(25, 0, 0));
    expected.Put(2, 1, Bgr(102, 75, 75));
    expected.Put(2, 2, Bgr(60, 0, 0));
    EXPECT_EQ(device.Pixels(), expected.Pixels());

    // Area average only reduces: a dst as large as the DIB in one axis or both is -4, nothing drawn.
    for (const RECT& notSmaller : {RECT{0, 0, 3, 3}, RECT{0, 0, 3, 1}, RECT{0, 0, 4, 4}}) {
        Device untouched(5, 5);
        untouched.Paint(Pattern);
        const Pixels before = untouched.Pixels();
        wx::frame::ResetCode();
        EXPECT_EQ(Draw(untouched, dib, notSmaller, notSmaller, 4), FALSE);
        EXPECT_EQ(GetWXErrorCode(), -4);
        EXPECT_EQ(untouched.Pixels(), before);
    }
}

TEST_F(CompositeDrawTest, WideAlphaOfHalfAndFullTransparency)
{
    // 64 bits, 1:1: alpha 16383 -> A 255, a 256, the device; 8191 -> 127, a 127: source 0 over
    // white (255 * 127) >> 8 = 126.
    TestDib dib = MakeSource(64, 2, 1, {{0, 0, 0, 16383}, {0, 0, 0, 8191}});
    Device device(2, 1);
    device.Paint([](int, int) { return Bgr(255, 255, 255); });
    const RECT dst{0, 0, 1, 0};
    EXPECT_EQ(Draw(device, dib, dst, dst, 0), TRUE);
    EXPECT_EQ(device.Pixels(), (Pixels{Bgr(255, 255, 255), Bgr(126, 126, 126)}));
}

TEST_F(CompositeDrawTest, TilesOfTheClipDrawWhatTheWholeDraws)
{
    // Enlarged 3 x 3 -> 7 x 6 with mixed alpha: each filter positions a clip's pixels from dst's
    // corner, so four clips together leave the same device as one.
    std::vector<Sample> pixels;
    for (int k = 0; k < 9; ++k) pixels.push_back({30 * k, 255 - 20 * k, 7 * k, (k * 97) % 256});
    TestDib dib = MakeSource(32, 3, 3, pixels);
    const RECT dst{1, 1, 7, 6};
    const RECT tiles[] = {{1, 1, 3, 3}, {4, 1, 7, 3}, {1, 4, 3, 6}, {4, 4, 7, 6}};
    for (DWORD flags : {0u, 1u, 2u, 0x10002u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        Device whole(9, 8), tiled(9, 8);
        whole.Paint(Pattern);
        tiled.Paint(Pattern);
        EXPECT_EQ(Draw(whole, dib, dst, dst, flags), TRUE);
        for (const RECT& tile : tiles) EXPECT_EQ(Draw(tiled, dib, dst, tile, flags), TRUE);
        EXPECT_EQ(tiled.Pixels(), whole.Pixels());
        EXPECT_NE(whole.Pixels(), [] {
            Device fresh(9, 8);
            fresh.Paint(Pattern);
            return fresh.Pixels();
        }()) << "something was drawn";
    }
}

// ---- nothing to draw, refusals -----------------------------------------------------------------

TEST_F(CompositeDrawTest, ClipThatMissesDstDrawsNothing)
{
    TestDib dib = MakeSource(32, 2, 2, {{0, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    Device device(6, 6);
    device.Paint(Pattern);
    const Pixels before = device.Pixels();
    const RECT dst{0, 0, 1, 1};
#if WX_HAVE_SOFTGDI
    // A capture would meet this fault; none is made.
    softgdi::FailNthGdiCall("CreateDIBSection", 1);
#endif
    for (const RECT& clip : {RECT{3, 3, 5, 5}, RECT{2, 0, 5, 1}, RECT{1, 1, 0, 0}}) {
        EXPECT_EQ(Draw(device, dib, dst, clip, 0), TRUE);
        EXPECT_EQ(GetWXErrorCode(), 0);
        EXPECT_EQ(device.Pixels(), before);
    }
#if WX_HAVE_SOFTGDI
    DibSection probe(24, 1, 1);
    EXPECT_FALSE(probe.ok()) << "the fault is still armed: nothing was captured";
#endif
}

TEST_F(CompositeDrawTest, RefusesDibsItCannotRead)
{
    struct Case {
        const char* name;
        int bitCount;
        LONG height;
        DWORD compression;
        int code;
    };
    const Case cases[] = {
        {"top-down 32 bits", 32, -2, BI_RGB, -4}, {"top-down 64 bits", 64, -2, BI_RGB, -4},
        {"24 bits", 24, 2, BI_RGB, -4},           {"8 bits", 8, 2, BI_RGB, -4},
        {"48 bits", 48, 2, BI_RGB, -4},           {"32 bits, bit fields", 32, 2, BI_BITFIELDS, -7},
    };
    Device device(4, 4);
    device.Paint(Pattern);
    const Pixels before = device.Pixels();
    const RECT dst{0, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDib dib(c.bitCount, 2, 2);
        dib.header()->biHeight = c.height;
        dib.header()->biCompression = c.compression;
        for (DWORD flags : {0u, 1u, 2u, 4u}) {
            wx::frame::ResetCode();
            EXPECT_EQ(Draw(device, dib, dst, dst, flags), FALSE);
            EXPECT_EQ(GetWXErrorCode(), c.code);
        }
    }
    TestDib dib(32, 2, 2);
    wx::frame::ResetCode();
    EXPECT_EQ(wx::DrawDibComposited(device.dc(), nullptr, &dst, &dst, 0, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    wx::frame::ResetCode();
    EXPECT_EQ(wx::DrawDibComposited(device.dc(), dib.header(), nullptr, &dst, 0, nullptr), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4) << "no dst to map onto";
    EXPECT_EQ(device.Pixels(), before);
}

// ---- failures ----------------------------------------------------------------------------------

TEST_F(CompositeDrawTest, GdiFailuresReturnZeroAndLeaveTheDevice)
{
#if WX_HAVE_SOFTGDI
    TestDib dib = MakeSource(32, 2, 2, {{0, 0, 0, 0}, {0, 0, 0, 128}, {9, 9, 9, 0}, {0, 0, 0, 0}});
    const struct {
        const char* call;
        int code;
    } cases[] = {{"CreateDIBSection", -1}, {"CreateCompatibleDC", -2}, {"BitBlt", -6}, {"SetDIBitsToDevice", -6}};
    const RECT dst{1, 1, 2, 2};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Device device(4, 4);
        device.Paint(Pattern);
        const Pixels before = device.Pixels();
        wx::frame::ResetCode();
        softgdi::FailNthGdiCall(c.call, 1);
        EXPECT_EQ(Draw(device, dib, dst, dst, 0), FALSE);
        EXPECT_EQ(GetWXErrorCode(), c.code);
        softgdi::FailNthGdiCall(nullptr, 0);
        EXPECT_EQ(device.Pixels(), before);
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(CompositeDrawTest, EveryAllocationFailureReturnsZeroAndLeavesNothing)
{
#if WX_HAVE_SOFTGDI
    // The scene of the area-average test, so that flags 4 reduces; the other filters enlarge
    // nothing here but run the same steps.
    TestDib dib = MakeSource(32, 4, 4,
                             {{10, 0, 0, 0}, {20, 0, 0, 0}, {100, 0, 0, 0}, {200, 0, 0, 255},   //
                              {30, 0, 0, 0}, {41, 0, 0, 0}, {50, 0, 0, 255}, {90, 0, 0, 255},   //
                              {0, 0, 0, 255}, {0, 0, 0, 255}, {60, 0, 0, 0}, {60, 0, 0, 0},     //
                              {0, 0, 0, 255}, {0, 0, 0, 255}, {61, 0, 0, 0}, {60, 0, 0, 0}});
    const RECT dst{1, 1, 2, 2};
    for (DWORD flags : {0u, 1u, 2u, 4u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        Device device(4, 4);
        device.Paint(Grey100);
        const Pixels before = device.Pixels();
        const long blocks = softgdi::LiveGlobalBlocks();
        int n = 1;
        for (;; ++n) {
            wx::frame::ResetCode();
            softgdi::FailNthAlloc(n);
            if (Draw(device, dib, dst, dst, flags)) break;
            ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
            ASSERT_EQ(softgdi::LiveGlobalBlocks(), blocks) << "allocation " << n;
            ASSERT_EQ(device.Pixels(), before) << "allocation " << n;
        }
        softgdi::FailNthAlloc(0);
        // The capture and the column table, and for 4 the reduction's own allocations.
        EXPECT_GE(n, flags == 4 ? 4 : 3);
        EXPECT_EQ(GetWXErrorCode(), 0);
        EXPECT_NE(device.Pixels(), before);
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(CompositeDrawTest, QuantizedOntoAPaletteScreen)
{
#if WX_HAVE_SOFTGDI
    // An 8-bit screen (halftone palette, white), its own engine, nearest palette colour. Every
    // blend is a colour of the palette's 6 x 6 x 6 cube (steps of 51): black and red opaque, white
    // left by alpha 255, and black at alpha 103: a = 103, (255 * 103) >> 8 = 26265 >> 8 = 102.
    HDC screen = softgdi::CreateScreenDC(4, 1, 8);
    ASSERT_NE(screen, nullptr);
    HQENGINE handle = CreateQuantizeEngine(screen);
    ASSERT_NE(handle, nullptr);
    const auto* engine = reinterpret_cast<const wx::CQuantizer*>(handle);
    TestDib dib = MakeSource(32, 4, 1, {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}, {0, 0, 0, 103}});
    const RECT dst{0, 0, 3, 0};
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 255, 255, 255, 255, 102, 102, 102};

    wx::frame::ResetCode();
    EXPECT_EQ(wx::DrawDibComposited(screen, dib.header(), &dst, &dst, 0, engine), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    std::vector<uint8_t> shown(12);
    ASSERT_EQ(softgdi::ReadSurface(screen, 24, shown.data(), shown.size()), shown.size());
    EXPECT_EQ(shown, expected);

    // The quantized picture carries a palette: when it cannot be made, the picture is drawn
    // without it and the -1 stands.
    PatBlt(screen, 0, 0, 4, 1, WHITENESS);
    softgdi::FailNthGdiCall("CreatePalette", 1);
    EXPECT_EQ(wx::DrawDibComposited(screen, dib.header(), &dst, &dst, 0, engine), TRUE);
    EXPECT_EQ(GetWXErrorCode(), -1);
    ASSERT_EQ(softgdi::ReadSurface(screen, 24, shown.data(), shown.size()), shown.size());
    EXPECT_EQ(shown, expected);

    DeleteQuantizeEngine(handle);
    DeleteDC(screen);
#else
    GTEST_SKIP() << "screen devices are posix-only";
#endif
}

}  // namespace
