// gdi_dib_section_test.cpp: CreateDIBSection: which headers make a section, its bits and colour
// table, and reading and writing its pixels through a memory DC (GetPixel, BitBlt).
#include <vector>

#include "gdi_fixture.h"

namespace {

class DibSectionTest : public GdiTest {};

struct HeaderCase {
    int bitCount, width, height, headerBytes;
    DWORD compression;
    bool made;
    const char* what;
};

TEST_F(DibSectionTest, MadeForTheHeadersGdiTakes)
{
    const HeaderCase cases[] = {
        {1, 3, 2, 40, BI_RGB, true, "1 bit"},
        {4, 3, 2, 40, BI_RGB, true, "4 bits"},
        {8, 3, 2, 40, BI_RGB, true, "8 bits"},
        {16, 3, 2, 40, BI_RGB, true, "16 bits, 5-5-5"},
        {24, 3, 2, 40, BI_RGB, true, "24 bits"},
        {32, 3, 2, 40, BI_RGB, true, "32 bits"},
        {24, 3, -2, 40, BI_RGB, true, "top-down"},
        {1, 3, -2, 40, BI_RGB, true, "top-down at 1 bit"},
        {24, 3, 2, 124, BI_RGB, true, "a 124-byte header"},
        {24, 0, 2, 40, BI_RGB, false, "width 0"},
        {24, -3, 2, 40, BI_RGB, false, "negative width"},
        {24, 3, 0, 40, BI_RGB, false, "height 0"},
        {0, 3, 2, 40, BI_RGB, false, "0 bits"},
        {2, 3, 2, 40, BI_RGB, false, "2 bits"},
        {3, 3, 2, 40, BI_RGB, false, "3 bits"},
        {64, 3, 2, 40, BI_RGB, false, "64 bits"},
        {24, 3, 2, 39, BI_RGB, false, "a header under 40 bytes"},
        {24, 3, 2, 0, BI_RGB, false, "biSize 0"},
        {24, 3, 2, 40, BI_BITFIELDS, false, "bit fields at 24 bits"},
        {24, 100000, 100000, 40, BI_RGB, false, "30 GB of pixels"},
    };
    for (const HeaderCase& c : cases) {
        std::vector<uint8_t> bytes(c.headerBytes > 40 ? c.headerBytes + 1024 : sizeof(DibHeader), 0);
        DibHeader header = MakeHeader(c.bitCount, c.width, c.height);
        header.h.biSize = DWORD(c.headerBytes);
        header.h.biCompression = c.compression;
        std::memcpy(bytes.data(), &header.h, sizeof header.h);
        void* bits = reinterpret_cast<void*>(1);
        HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(bytes.data()), DIB_RGB_COLORS, &bits,
                                           nullptr, 0);
        EXPECT_EQ(section != nullptr, c.made) << c.what;
        if (section) {
            EXPECT_NE(bits, nullptr) << c.what;
            EXPECT_TRUE(DeleteObject(section)) << c.what;
        } else {
            EXPECT_EQ(bits, nullptr) << c.what << ": a failure clears the bits pointer";
        }
    }
}

TEST_F(DibSectionTest, BitsStartZeroedAndTheBitsPointerMayBeNull)
{
    const DibHeader header = MakeHeader(24, 3, 2);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, header.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    const auto* p = static_cast<const uint8_t*>(bits);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 2 * 12), std::vector<uint8_t>(2 * 12, 0));   // rows of 9 bytes padded to 12
    EXPECT_TRUE(DeleteObject(section));
    HBITMAP unseen = CreateDIBSection(nullptr, header.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    EXPECT_NE(unseen, nullptr);
    DeleteObject(unseen);
    // The DC argument does not matter for DIB_RGB_COLORS, not even an unknown one.
    HBITMAP any = CreateDIBSection(reinterpret_cast<HDC>(uintptr_t(0x1234)), header.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(any, nullptr);
    DeleteObject(any);
}

TEST_F(DibSectionTest, PixelsWrittenThroughTheBitsReadBackThroughTheDc)
{
    // Bottom-up 24 bits: memory row 0 is the bottom row of the picture.
    DibSection bottomUp(24, 2, 2);
    ASSERT_TRUE(bottomUp.ok());
    uint8_t* bits = bottomUp.bits();
    bits[0] = 0x01, bits[1] = 0x02, bits[2] = 0x03;   // (0, 1): B, G, R
    bits[8 + 3] = 0x04, bits[8 + 4] = 0x05, bits[8 + 5] = 0x06;   // (1, 0)
    EXPECT_EQ(GetPixel(bottomUp.dc(), 0, 1), RGB(3, 2, 1));
    EXPECT_EQ(GetPixel(bottomUp.dc(), 1, 0), RGB(6, 5, 4));
    EXPECT_EQ(GetPixel(bottomUp.dc(), 2, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(bottomUp.dc(), 0, -1), CLR_INVALID);

    // Top-down: memory row 0 is the top row.
    DibSection topDown(MakeHeader(32, 2, -2));
    ASSERT_TRUE(topDown.ok());
    const uint32_t top = 0xAA0A0B0C;   // the fourth byte is not part of the colour
    std::memcpy(topDown.bits(), &top, 4);
    EXPECT_EQ(GetPixel(topDown.dc(), 0, 0), RGB(0x0A, 0x0B, 0x0C));
}

TEST_F(DibSectionTest, IndexedPixelsReadThroughTheirColourTable)
{
    // 4 bits: the high nibble is the left pixel; biClrUsed 3, so index 7 reads black.
    DibHeader header = MakeHeader(4, 3, 1, 3);
    header.colours[0] = RGBQUAD{1, 1, 1, 0};
    header.colours[1] = RGBQUAD{2, 2, 2, 0};
    header.colours[2] = RGBQUAD{0x30, 0x20, 0x10, 0};
    DibSection section(header);
    ASSERT_TRUE(section.ok());
    section.Row(0)[0] = 0x21;
    section.Row(0)[1] = 0x70;
    EXPECT_EQ(GetPixel(section.dc(), 0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetPixel(section.dc(), 1, 0), RGB(2, 2, 2));
    EXPECT_EQ(GetPixel(section.dc(), 2, 0), RGB(0, 0, 0));

    // 1 bit: the top bit is the left pixel.
    DibHeader mono = MakeHeader(1, 9, 1);
    mono.colours[1] = RGBQUAD{255, 255, 255, 0};
    DibSection one(mono);
    ASSERT_TRUE(one.ok());
    one.Row(0)[0] = 0x40;
    one.Row(0)[1] = 0x80;
    EXPECT_EQ(GetPixel(one.dc(), 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(one.dc(), 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(one.dc(), 8, 0), RGB(255, 255, 255));

    // The colour table sits behind biSize bytes of header, here 108.
    std::vector<uint8_t> big(108 + 8, 0);
    DibHeader large = MakeHeader(1, 1, 1);
    large.h.biSize = 108;
    std::memcpy(big.data(), &large.h, sizeof large.h);
    const RGBQUAD entries[2] = {{9, 8, 7, 0}, {6, 5, 4, 0}};
    std::memcpy(big.data() + 108, entries, sizeof entries);
    void* bits = nullptr;
    HBITMAP wide = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(big.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(wide, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ stock = SelectObject(dc, wide);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(7, 8, 9));
    SelectObject(dc, stock);
    DeleteDC(dc);
    DeleteObject(wide);
}

TEST_F(DibSectionTest, SixteenBitsReadAsFiveBitFieldsWidened)
{
    DibSection section(16, 3, 1);
    ASSERT_TRUE(section.ok());
    const uint16_t words[3] = {0x7C00, 0x0201, 0x801F};   // red 31; green 16, blue 1; blue 31 and the top bit
    std::memcpy(section.Row(0), words, sizeof words);
    EXPECT_EQ(GetPixel(section.dc(), 0, 0), RGB(0xFF, 0, 0));
    EXPECT_EQ(GetPixel(section.dc(), 1, 0), RGB(0, 0x84, 0x08));
    EXPECT_EQ(GetPixel(section.dc(), 2, 0), RGB(0, 0, 0xFF));
}

TEST_F(DibSectionTest, BitBltCopiesBetweenMemoryDcsThroughBothOrigins)
{
    DibSection src(24, 4, 3);
    DibSection dst(24, 4, 3);
    ASSERT_TRUE(src.ok() && dst.ok());
    for (int i = 0; i < 36; ++i) src.bits()[i] = uint8_t(i);   // memory row 0 is the bottom row
    ASSERT_TRUE(SetViewportOrgEx(src.dc(), 1, 1, nullptr));
    // Source logical (0, 0) is device (1, 1): memory row 1, bytes 15.. of the source.
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(std::vector<uint8_t>(dst.Row(0), dst.Row(0) + 6), (std::vector<uint8_t>{15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(std::vector<uint8_t>(dst.Row(1), dst.Row(1) + 6), (std::vector<uint8_t>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(std::vector<uint8_t>(dst.Row(2), dst.Row(2) + 12), std::vector<uint8_t>(12, 0));

    // Pixels outside either surface are skipped; here every visible destination pixel would read
    // outside the source.
    dst.Fill(0xEE);
    EXPECT_TRUE(BitBlt(dst.dc(), -1, 0, 3, 2, src.dc(), 2, 1, SRCCOPY));
    EXPECT_EQ(dst.Row(0)[0], 0xEE);
    EXPECT_EQ(dst.Row(1)[3], 0xEE);

    EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 1, 1, reinterpret_cast<HDC>(uintptr_t(0x1234)), 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(reinterpret_cast<HDC>(uintptr_t(0x1234)), 0, 0, 1, 1, src.dc(), 0, 0, SRCCOPY));
}

TEST_F(DibSectionTest, BitBltWithinOneSurfaceReadsThePixelsAsTheyWere)
{
    DibSection s(32, 4, 1);
    ASSERT_TRUE(s.ok());
    for (int x = 0; x < 4; ++x) s.SetPixel32(x, 0, uint32_t(x + 1));
    EXPECT_TRUE(BitBlt(s.dc(), 1, 0, 3, 1, s.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(s.Pixel32(0, 0), 1u);
    EXPECT_EQ(s.Pixel32(1, 0), 1u);
    EXPECT_EQ(s.Pixel32(2, 0), 2u);
    EXPECT_EQ(s.Pixel32(3, 0), 3u);
}

TEST_F(DibSectionTest, BitBltConvertsBetweenFormats)
{
    DibHeader table = MakeHeader(8, 2, 1, 3);
    table.colours[1] = RGBQUAD{0, 0, 200, 0};
    table.colours[2] = RGBQUAD{0, 0, 100, 0};
    DibSection indexed(table);
    DibSection rgb(24, 1, 1);
    ASSERT_TRUE(indexed.ok() && rgb.ok());
    // A colour onto a table: red 151, cut to 148, is nearest red 100.
    rgb.Row(0)[2] = 151;
    EXPECT_TRUE(BitBlt(indexed.dc(), 0, 0, 1, 1, rgb.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(indexed.Row(0)[0], 2);
    // An index to a colour.
    indexed.Row(0)[1] = 1;
    EXPECT_TRUE(BitBlt(rgb.dc(), 0, 0, 1, 1, indexed.dc(), 1, 0, SRCCOPY));
    EXPECT_EQ(Hex(rgb.Pixel24(0, 0)), Hex(0xC80000));
}

}  // namespace
