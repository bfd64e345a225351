// quantize_test.cpp: the Quantize export: its result DIB, the method choice, the source's colour
// table, and every refusal and failure. The methods on each source form have files of their own.
#include "quantize_fixture.h"

#include <cstring>
#include <memory>
#include <vector>

#include "frame/alloc.h"
#include "quantize/quantizer.h"

namespace {

// The built-in palette as its table gives it, 0xRRGGBB per index.
std::vector<uint32_t> BuiltinPalette()
{
    std::vector<uint32_t> palette;
    const auto cube = [&](std::initializer_list<uint32_t> levels) {
        for (uint32_t r : levels)
            for (uint32_t g : levels)
                for (uint32_t b : levels) palette.push_back(r << 16 | g << 8 | b);
    };
    cube({0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF});
    cube({0xD9, 0xE6, 0xF3});
    cube({0x77, 0x88});
    for (uint32_t v : {0x08u, 0x11u, 0x19u, 0x22u, 0x2Au}) palette.push_back(v << 16 | v << 8 | v);
    return palette;
}

// The 2 x 2 picture of the form tests as 24 bits: A B over B B, with A = (255, 82, 8) and
// B = (41, 164, 230) as (R, G, B). Nearest gives 192 59 59 59, ordered dither at (0, 0)
// 186 59 59 58, error diffusion 192 59 58 23 (worked in quantize_forms_test.cpp).
TestDib Picture24()
{
    TestDib dib(24, 2, 2);
    dib.SetRow(0, {8, 82, 255, 230, 164, 41});
    dib.SetRow(1, {230, 164, 41, 230, 164, 41});
    return dib;
}
const std::vector<uint8_t> kNearestPicture{192, 59, 59, 59};
const std::vector<uint8_t> kOrderedPicture{186, 59, 59, 58};
const std::vector<uint8_t> kDiffusedPicture{192, 59, 58, 23};

HQENGINE Handle(wx::CQuantizer* engine) { return reinterpret_cast<HQENGINE>(engine); }

// ---- result -------------------------------------------------------------------------------------

TEST_F(QuantizeTest, ResultCarriesTheBuiltinPaletteInIndexOrder)
{
    TestDib src = Picture24();
    ResultDib out(Quantize(builtin_, src.dib(), kNearest, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(ColourTable(out), BuiltinPalette());
}

TEST_F(QuantizeTest, GreyResultCarriesTheGreys)
{
    TestDib src = Picture24();
    ResultDib out(Quantize(grey_, src.dib(), kNearest, nullptr));
    ASSERT_TRUE(out);
    std::vector<uint32_t> greys;
    for (uint32_t i = 0; i < 256; ++i) greys.push_back(i << 16 | i << 8 | i);
    EXPECT_EQ(ColourTable(out), greys);
}

// No pixel rows (height 0) or no columns (width 0): a header and the colour table, nothing more.
TEST_F(QuantizeTest, EmptyPictureGivesHeaderAndTableOnly)
{
    struct Case {
        int bitCount, width, height;
    };
    for (const Case c : {Case{24, 3, 0}, Case{8, 5, 0}, Case{64, 2, 0}, Case{24, 0, 4}}) {
        for (int flags : {kNearest, kOrdered, kDiffused}) {
            TestDib src(c.bitCount, c.width, c.height);
            HGLOBAL handle = Quantize(builtin_, src.dib(), flags, nullptr);
            ASSERT_NE(handle, nullptr) << c.bitCount << " bits, " << c.width << " x " << c.height;
            EXPECT_EQ(GetWXErrorCode(), 0);
            ExpectBlockBytes(handle, 40 + 1024);
            ResultDib out(handle);
            ExpectBareHeader(out, c.width, c.height, 8);
            EXPECT_EQ(ColourTable(out), BuiltinPalette());
        }
    }
}

// An engine of three colours: its entries lead the table and the other 253 are zero.
TEST_F(QuantizeTest, ShortPaletteLeavesTheRestOfTheTableZero)
{
    auto engine = std::make_unique<wx::CQuantizer>();
    engine->paletteCount = 3;
    engine->searchPalette = wx::NewArray<wx::SearchPaletteEntry>(3);
    engine->outputPalette = wx::NewArray<RGBQUAD>(3);
    ASSERT_TRUE(engine->searchPalette && engine->outputPalette);
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};   // red, blue, green
    for (uint8_t i = 0; i < 3; ++i) {
        engine->searchPalette[i] = wx::SearchPaletteEntry{colours[i][0], colours[i][1], colours[i][2], i};
        engine->outputPalette[i] = RGBQUAD{colours[i][2], colours[i][1], colours[i][0], 0};
    }
    ASSERT_EQ(engine->BuildColorCells(), 1);

    // (200, 30, 30) is nearest red, (10, 20, 240) blue, (0, 250, 5) green.
    TestDib src(24, 3, 1);
    src.SetRow(0, {30, 30, 200, 240, 20, 10, 5, 250, 0});
    ResultDib out(Quantize(Handle(engine.get()), src.dib(), kNearest, nullptr));
    ASSERT_TRUE(out) << GetWXErrorCode();
    EXPECT_EQ(Indices(out, 3, 1), (std::vector<uint8_t>{0, 1, 2}));
    std::vector<uint32_t> table(256, 0);
    table[0] = 0xFF0000, table[1] = 0x0000FF, table[2] = 0x00FF00;
    EXPECT_EQ(ColourTable(out), table);
}

// ---- method choice --------------------------------------------------------------------------------

// Only bits 16 and 32 count; 16 wins over 32.
TEST_F(QuantizeTest, FlagsChooseTheMethod)
{
    struct Case {
        int flags;
        const std::vector<uint8_t>* expected;
    };
    const Case cases[] = {
        {0, &kNearestPicture},          {16, &kOrderedPicture},       {32, &kDiffusedPicture},
        {16 | 32, &kOrderedPicture},    {1 | 2 | 4 | 8, &kNearestPicture}, {0x10000, &kNearestPicture},
        {0x10000 | 32, &kDiffusedPicture}, {-1, &kOrderedPicture},
    };
    TestDib src = Picture24();
    for (const Case& c : cases) {
        ResultDib out(Quantize(builtin_, src.dib(), c.flags, nullptr));
        ASSERT_TRUE(out) << "flags " << c.flags;
        EXPECT_EQ(Indices(out, 2, 2), *c.expected) << "flags " << c.flags;
    }
}

// The grey engine maps by luminance whatever the flags: (306 * 255) >> 10 = 76 for red,
// (601 * 255) >> 10 = 149 for green, (117 * 255) >> 10 = 29 for blue, 255 for white.
TEST_F(QuantizeTest, GreyEngineIgnoresTheMethodBits)
{
    TestDib src(24, 4, 1);
    src.SetRow(0, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});
    for (int flags : {16, 32, 16 | 32, 0}) {
        ResultDib out(Quantize(grey_, src.dib(), flags, nullptr));
        ASSERT_TRUE(out) << "flags " << flags;
        EXPECT_EQ(Indices(out, 4, 1), (std::vector<uint8_t>{76, 149, 29, 255})) << "flags " << flags;
    }
}

// The 14-bit luminance is scaled by 255 / 16383 and clamped: words of 32767 give 510 -> 255,
// words of -100 give -100 * 255 / 16383 = -1 -> 0, red 16383 gives 4895 * 255 / 16383 = 76.
TEST_F(QuantizeTest, GreyOfWideWordsIsClamped)
{
    TestDib src(48, 3, 1);
    src.SetRowWords(0, {32767, 32767, 32767, -100, -100, -100, 0, 0, 16383});
    ResultDib out(Quantize(grey_, src.dib(), kNearest, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(Indices(out, 3, 1), (std::vector<uint8_t>{255, 0, 76}));
}

// ---- nearest colour through the cells ----------------------------------------------------------------

// Black and white are 0 and 215, (17, 17, 17) is the grey 252. (4, 4, 4) lies 48 from black and
// from the grey (8, 8, 8): the grey, nearest the centre (8, 8, 8) of its cell, is the cell's first
// candidate, and black, at the same distance, comes later and does not replace it.
TEST_F(QuantizeTest, NearestColourKeepsTheEarlierCandidateOfATie)
{
    TestDib src(24, 4, 1);
    src.SetRow(0, {0, 0, 0, 255, 255, 255, 17, 17, 17, 4, 4, 4});
    ResultDib out(Quantize(builtin_, src.dib(), kNearest, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(Indices(out, 4, 1), (std::vector<uint8_t>{0, 215, 252, 251}));
}

// Words below 0 and above 16383 clamp to 0 and 255 before the search: (0, 255, 0) is index 30.
TEST_F(QuantizeTest, NearestOfWideWordsIsClamped)
{
    TestDib src(64, 2, 1);
    src.SetRowWords(0, {-5, 20000, -5, 0, 16383, 32767, 16383, 0});
    ResultDib out(Quantize(builtin_, src.dib(), kNearest, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(Indices(out, 2, 1), (std::vector<uint8_t>{30, 215}));
}

// ---- the source's colour table ----------------------------------------------------------------------

// Sub-byte rows past their first byte: 1 bit, most significant bit first; 4 bits, high nibble
// first. Entries: black 0, white 215, red 180, green 30, blue 5.
TEST_F(QuantizeTest, SubByteRowsReadEveryPixel)
{
    TestDib bits1(1, 11, 1);
    bits1.SetColour(0, 0, 0, 0);
    bits1.SetColour(1, 255, 255, 255);
    bits1.SetRow(0, {0xA5, 0xC0});   // 1010 0101 110
    ResultDib out1(Quantize(builtin_, bits1.dib(), kNearest, nullptr));
    ASSERT_TRUE(out1);
    EXPECT_EQ(Indices(out1, 11, 1), (std::vector<uint8_t>{215, 0, 215, 0, 0, 215, 0, 215, 215, 215, 0}));

    TestDib bits4(4, 5, 1);
    bits4.SetColour(0, 0, 0, 0);
    bits4.SetColour(1, 255, 255, 255);
    bits4.SetColour(2, 0, 0, 255);
    bits4.SetColour(3, 0, 255, 0);
    bits4.SetColour(4, 255, 0, 0);
    bits4.SetRow(0, {0x12, 0x34, 0x0F});
    ResultDib out4(Quantize(builtin_, bits4.dib(), kNearest, nullptr));
    ASSERT_TRUE(out4);
    EXPECT_EQ(Indices(out4, 5, 1), (std::vector<uint8_t>{215, 180, 30, 5, 0}));
}

// Indices at or past the table's biClrUsed entries read as black (index 0).
TEST_F(QuantizeTest, IndicesPastTheTableReadBlack)
{
    TestDib bits8(8, 4, 1, 2);
    bits8.SetColour(0, 255, 255, 255);
    bits8.SetColour(1, 0, 0, 255);
    bits8.SetRow(0, {0, 1, 2, 255});
    TestDib bits4(4, 3, 1, 3);
    bits4.SetColour(0, 255, 255, 255);
    bits4.SetColour(1, 0, 0, 255);
    bits4.SetColour(2, 0, 255, 0);
    bits4.SetRow(0, {0x12, 0x90});
    for (int flags : {kNearest, kOrdered, kDiffused}) {
        ResultDib out8(Quantize(builtin_, bits8.dib(), flags, nullptr));
        ASSERT_TRUE(out8);
        EXPECT_EQ(Indices(out8, 4, 1), (std::vector<uint8_t>{215, 180, 0, 0})) << "flags " << flags;
        ResultDib out4(Quantize(builtin_, bits4.dib(), flags, nullptr));
        ASSERT_TRUE(out4);
        EXPECT_EQ(Indices(out4, 3, 1), (std::vector<uint8_t>{180, 30, 0})) << "flags " << flags;
    }
}

// The table lies behind the header's biSize bytes. The bytes 40 onwards of the longer headers
// hold 0x33, which as an entry at 40 would read (51, 51, 51), index 43.
TEST_F(QuantizeTest, ColourTableFollowsALongerHeader)
{
    for (int headerBytes : {56, 108, 124}) {
        TestDib src(8, 2, 1, 2, headerBytes);
        std::memset(static_cast<uint8_t*>(src.dib()) + 40, 0x33, size_t(headerBytes - 40));
        src.SetColour(0, 0, 0, 255);   // red
        src.SetColour(1, 255, 0, 0);   // blue
        src.SetRow(0, {0, 1});
        ResultDib out(Quantize(builtin_, src.dib(), kNearest, nullptr));
        ASSERT_TRUE(out) << headerBytes;
        ExpectBareHeader(out, 2, 1, 8);
        EXPECT_EQ(Indices(out, 2, 1), (std::vector<uint8_t>{180, 5})) << headerBytes;
    }
}

// The print job hands over a band's header and the pixels of its DIB section apart: a bare
// 40-byte header (nothing readable behind it) and, for a 1-bit source, a header with its table.
TEST_F(QuantizeTest, HeaderAndPixelsMayLieApart)
{
    const auto* engine = reinterpret_cast<const wx::CQuantizer*>(builtin_);
    GuardPage guard;
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(guard.Edge(40));
    *header = BITMAPINFOHEADER{};
    header->biSize = 40, header->biWidth = 2, header->biHeight = 2, header->biPlanes = 1, header->biBitCount = 24;
    TestDib pixels = Picture24();
    ResultDib out(engine->Quantize(header, pixels.bits(), 32, nullptr));
    ASSERT_TRUE(out) << GetWXErrorCode();
    EXPECT_EQ(Indices(out, 2, 2), kDiffusedPicture);

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD table[2];
    } info{};
    info.header = *header;
    info.header.biBitCount = 1, info.header.biWidth = 3, info.header.biHeight = 1;
    info.table[0] = RGBQUAD{0, 255, 0, 0};   // green
    info.table[1] = RGBQUAD{255, 0, 0, 0};   // blue
    const uint8_t bits1[4] = {0x40, 0, 0, 0};
    ResultDib out1(engine->Quantize(&info.header, bits1, kNearest, nullptr));
    ASSERT_TRUE(out1) << GetWXErrorCode();
    EXPECT_EQ(Indices(out1, 3, 1), (std::vector<uint8_t>{30, 5, 30}));
}

// ---- refusals -----------------------------------------------------------------------------------------

TEST_F(QuantizeTest, BadEngineHandlesAreRefused)
{
    TestDib src = Picture24();
    for (HQENGINE bad : {static_cast<HQENGINE>(nullptr), reinterpret_cast<HQENGINE>(~uintptr_t(0))}) {
        EXPECT_EQ(Quantize(bad, src.dib(), kNearest, nullptr), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
}

// An engine with no palette, or a colour engine without its search palette, converts nothing.
TEST_F(QuantizeTest, EngineWithoutPaletteIsRefused)
{
    TestDib src = Picture24();
    auto empty = std::make_unique<wx::CQuantizer>();
    auto noSearch = std::make_unique<wx::CQuantizer>();
    noSearch->paletteCount = 1;
    noSearch->outputPalette = wx::NewArray<RGBQUAD>(1);
    ASSERT_TRUE(noSearch->outputPalette);
    for (wx::CQuantizer* engine : {empty.get(), noSearch.get()}) {
        for (int flags : {kNearest, kOrdered, kDiffused}) {
            EXPECT_EQ(Quantize(Handle(engine), src.dib(), flags, nullptr), nullptr);
            EXPECT_EQ(GetWXErrorCode(), -8) << "flags " << flags;
        }
    }
}

// Sources that cannot be read as a DIB header, or whose table or pixels cannot be read: -4.
TEST_F(QuantizeTest, UnreadableOrShortSourcesAreRefused)
{
    GuardPage guard;
    // 40 readable bytes: the DIB probe asks for 44.
    uint8_t* edge40 = guard.Edge(40);
    TestDib src24 = Picture24();
    std::memcpy(edge40, src24.dib(), 40);
    // 44 readable bytes: an 8-bit header whose table runs into the unreadable page, and a 24-bit
    // 2 x 2 header with 4 of its 16 pixel bytes readable.
    TestDib src8(8, 2, 2);
    uint8_t* edge44 = guard.Edge(44);

    EXPECT_EQ(Quantize(builtin_, nullptr, kNearest, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(Quantize(builtin_, edge40, kNearest, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    for (TestDib* src : {&src8, &src24}) {
        std::memcpy(edge44, src->dib(), 44);
        EXPECT_EQ(Quantize(builtin_, edge44, kNearest, nullptr), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4) << src->header()->biBitCount << " bits";
    }
    // biSize below 40: an old core header (12) or a cut one (39).
    for (DWORD biSize : {12u, 39u}) {
        TestDib shortHeader = Picture24();
        shortHeader.header()->biSize = biSize;
        EXPECT_EQ(Quantize(builtin_, shortHeader.dib(), kNearest, nullptr), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4) << "biSize " << biSize;
    }
    // An origin that cannot be read.
    EXPECT_EQ(Quantize(builtin_, src24.dib(), kOrdered, reinterpret_cast<const POINT*>(guard.Unreadable())), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

// Compressed sources and bit counts without a kernel: -7, and no result is left behind.
TEST_F(QuantizeTest, UnsupportedFormsAreRefused)
{
    struct Case {
        int bitCount;
        DWORD compression;
    };
    for (const Case c : {Case{8, 1}, Case{4, 2}, Case{16, 3}, Case{32, 3}, Case{24, 1}, Case{0, 0}, Case{2, 0},
                         Case{12, 0}, Case{128, 0}}) {
        TestDib src(c.bitCount, 2, 2, c.bitCount <= 8 ? 2 : 0);
        src.header()->biCompression = c.compression;
        for (HQENGINE engine : {builtin_, grey_}) {
            for (int flags : {kNearest, kOrdered, kDiffused}) {
                EXPECT_EQ(Quantize(engine, src.dib(), flags, nullptr), nullptr);
                EXPECT_EQ(GetWXErrorCode(), -7) << c.bitCount << " bits, compression " << c.compression;
            }
        }
    }
}

// A 44-byte header of 1,610,612,736 rows of width 0 holds no pixel byte: the empty result comes at
// once (no pass over its rows), and a bit count without kernel is refused before any result is
// made. A slow path here would show as a test that takes seconds.
TEST_F(QuantizeTest, RowsWithoutBytesCostNothing)
{
    struct Case {
        int bitCount;
        int code;
    };
    for (const Case c : {Case{24, 0}, Case{8, 0}, Case{0, -7}}) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits");
        std::vector<uint8_t> bytes(44, 0);
        const BITMAPINFOHEADER h{40, 0, 1610612736, 1, WORD(c.bitCount), 0, 0, 0, 0, 0, 0};
        std::memcpy(bytes.data(), &h, sizeof h);
        HGLOBAL result = Quantize(builtin_, bytes.data(), kNearest, nullptr);
        EXPECT_EQ(GetWXErrorCode(), c.code);
        if (c.code != 0) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        ResultDib dib(result);
        ASSERT_TRUE(dib);
        ExpectBareHeader(dib, 0, 1610612736, 8);
    }
}

// A top-down source (negative height) gets no result: -1, as for any result that cannot be made.
TEST_F(QuantizeTest, TopDownSourceGetsNoResult)
{
    TestDib src(24, 2, -2);
    EXPECT_EQ(Quantize(builtin_, src.dib(), kNearest, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
}

// A successful call leaves the code at 0 after a failing one.
TEST_F(QuantizeTest, SuccessResetsTheCode)
{
    TestDib src = Picture24();
    EXPECT_EQ(Quantize(nullptr, src.dib(), kNearest, nullptr), nullptr);
    ASSERT_EQ(GetWXErrorCode(), -4);
    ResultDib out(Quantize(builtin_, src.dib(), kNearest, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(GetWXErrorCode(), 0);
}

// Every allocation fails in turn: the result DIB, and for error diffusion its two error rows
// (one block). Each failure returns null with -1; the fixture checks that nothing was left.
TEST_F(QuantizeTest, FailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    struct Case {
        HQENGINE engine;
        int flags;
        int allocations;
    };
    TestDib src = Picture24();
    for (const Case c : {Case{builtin_, kNearest, 1}, Case{builtin_, kOrdered, 1}, Case{builtin_, kDiffused, 2},
                         Case{grey_, kDiffused, 1}}) {
        int n = 1;
        for (;; ++n) {
            softgdi::FailNthAlloc(n);
            HGLOBAL handle = Quantize(c.engine, src.dib(), c.flags, nullptr);
            softgdi::FailNthAlloc(0);
            if (handle != nullptr) {
                GlobalFree(handle);
                break;
            }
            ASSERT_EQ(GetWXErrorCode(), -1) << "flags " << c.flags << ", allocation " << n;
        }
        EXPECT_EQ(n - 1, c.allocations) << "flags " << c.flags;
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
