// draw_io_test.cpp: Draw with its four render kernels, and whole images into and out of
// containers: DIBToImageContainer, ConvertToImageContainer, GetDibData, GetDibHandle, GetPicture
// and Clone.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "container/color_modes.h"
#include "container_fixture.h"
#include "gdi_support.h"

namespace {

using namespace wx;

class DrawTest : public ContainerTest {};
class ImportExportTest : public ContainerTest {};

// The pixel rows of a packed DIB (bottom-up) as rows from the top, `bytes` per pixel, no padding.
std::vector<uint8_t> TopDownPixels(const void* dib)
{
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    const size_t stride = ((size_t(h.biBitCount) * size_t(h.biWidth) + 31) >> 3) & ~size_t(3);
    const size_t rowBytes = size_t(h.biWidth) * (h.biBitCount / 8);
    const auto* bits = static_cast<const uint8_t*>(dib) + h.biSize;
    std::vector<uint8_t> out;
    for (int y = 0; y < h.biHeight; ++y) {
        const uint8_t* row = bits + size_t(h.biHeight - 1 - y) * stride;
        out.insert(out.end(), row, row + rowBytes);
    }
    return out;
}

std::vector<uint8_t> HandlePixels(HGLOBAL handle)
{
    ResultDib dib(handle);
    if (!dib) return {};
    return TopDownPixels(dib.dib());
}

// A 100 x 100 BGR image whose pixel (x, y) is (x, y, x + y).
std::vector<uint8_t> Ramp(int width, int height)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.insert(pixels.end(), {uint8_t(x), uint8_t(y), uint8_t(x + y)});
    return pixels;
}

// The clip (50, 50, 200, 200) meets dst (0, 0, 99, 99) in its bottom-right quarter: a 50 x 50 DIB of
// the image's bottom-right quarter (nearest at 1:1 is a copy), drawn at (50, 50).
TEST_F(DrawTest, OnlyThePartInsideTheClipIsRenderedAndDrawnInPlace)
{
    const std::vector<uint8_t> pixels = Ramp(100, 100);
    Container source = FilledContainer(100, 100, 30, 40, 2, kModeBgr8, pixels);
    ASSERT_TRUE(source);
    Canvas24 canvas(120, 110);
    ASSERT_TRUE(canvas.ok());
    canvas.Fill(Bgr(1, 1, 1));
    const RECT dst{0, 0, 99, 99}, clip{50, 50, 200, 200};
    for (int method : {0, 1, 2, 3}) {
        HGLOBAL out = nullptr;
        ASSERT_TRUE(Draw(source.get(), canvas.dc(), &dst, &clip, method, nullptr, &out)) << GetWXErrorCode();
        ASSERT_NE(out, nullptr);
        std::vector<uint8_t> expected;
        for (int y = 50; y < 100; ++y)
            expected.insert(expected.end(), pixels.begin() + (y * 100 + 50) * 3, pixels.begin() + (y * 100 + 100) * 3);
        // Four-tap and bilinear at 1:1 (step 16384, fraction 0) copy as well.
        EXPECT_EQ(HandlePixels(out), expected) << "method " << method;
        EXPECT_EQ(canvas.Pixel(50, 50), Bgr(50, 50, 100));
        EXPECT_EQ(canvas.Pixel(99, 99), Bgr(99, 99, 198));
        EXPECT_EQ(canvas.Pixel(49, 50), Bgr(1, 1, 1));
        EXPECT_EQ(canvas.Pixel(100, 99), Bgr(1, 1, 1));
    }
}

// Area average only reduces: dst larger than the image in one axis is -4 and draws nothing; half
// the image in both axes gives the truncated mean of each 2 x 2 block.
TEST_F(DrawTest, AreaAverageReducesOnly)
{
    Container source = FilledContainer(4, 2, 2, 2, 1, kModeGray8, {10, 20, 30, 41, 50, 61, 70, 83});
    ASSERT_TRUE(source);
    Canvas24 canvas(8, 8);
    ASSERT_TRUE(canvas.ok());
    const RECT tooBig{0, 0, 1, 2}, half{0, 0, 1, 0};
    HGLOBAL out = reinterpret_cast<HGLOBAL>(1);
    EXPECT_FALSE(Draw(source.get(), canvas.dc(), &tooBig, &tooBig, 4, nullptr, &out));
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(Draw(source.get(), canvas.dc(), &half, &half, 4, nullptr, &out));
    // (10 + 20 + 50 + 61) / 4 = 35; (30 + 41 + 70 + 83) / 4 = 56; grey gives B = G = R.
    EXPECT_EQ(HandlePixels(out), (std::vector<uint8_t>{35, 35, 35, 56, 56, 56}));
}

// Nearest drawing re-tiles the container into full-width strips and back: afterwards it has its
// tile size, and every change made before the draw is in its file.
TEST_F(DrawTest, NearestGivesTheTilesBackWithTheChangesInTheFile)
{
    const std::vector<uint8_t> pixels = Pattern(9 * 7 * 3);
    Container source = FilledContainer(9, 7, 4, 3, 8, kModeRgb8, pixels);
    ASSERT_TRUE(source);
    Canvas24 canvas(20, 20);
    ASSERT_TRUE(canvas.ok());
    const RECT dst{0, 0, 17, 13};
    ASSERT_TRUE(Draw(source.get(), canvas.dc(), &dst, &dst, 0, nullptr, nullptr));
    EXPECT_EQ(Inside(source)->GetTileSize().cx, 4);
    EXPECT_EQ(Inside(source)->GetTileSize().cy, 3);
    EXPECT_EQ(SwapFileBytes(source), pixels);
    // Enlarging on both axes takes the plain step (9 << 14) / 18 = 8192: output (17, 13) samples (8, 6).
    const size_t last = (6 * 9 + 8) * 3;   // R, G, B in mode 1
    EXPECT_EQ(canvas.Pixel(17, 13), Bgr(pixels[last + 2], pixels[last + 1], pixels[last]));
}

// A mode-32 container draws through a 32-bit DIB whose alpha bytes are the high bytes of its words.
TEST_F(DrawTest, AlphaModesRenderThirtyTwoBits)
{
    Container source = FilledContainer(1, 1, 1, 1, 1, kModeBgra16, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00, 0xFF});
    ASSERT_TRUE(source);
    Canvas24 canvas(4, 4);
    ASSERT_TRUE(canvas.ok());
    const RECT dst{0, 0, 1, 1};
    HGLOBAL out = nullptr;
    ASSERT_TRUE(Draw(source.get(), canvas.dc(), &dst, &dst, 1, nullptr, &out));
    ResultDib dib(out);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.header()->biBitCount, 32);
    EXPECT_EQ(TopDownPixels(dib.dib()), (std::vector<uint8_t>{0x22, 0x44, 0x66, 0xFF, 0x22, 0x44, 0x66, 0xFF,   //
                                                              0x22, 0x44, 0x66, 0xFF, 0x22, 0x44, 0x66, 0xFF}));
}

TEST_F(DrawTest, RefusalsStoreNoDib)
{
    Container source = FilledContainer(3, 3, 3, 3, 1, kModeBgr8, Pattern(27));
    ASSERT_TRUE(source);
    Canvas24 canvas(4, 4);
    ASSERT_TRUE(canvas.ok());
    const RECT dst{0, 0, 2, 2}, away{5, 5, 9, 9};
    HGLOBAL out = reinterpret_cast<HGLOBAL>(1);
    EXPECT_FALSE(Draw(source.get(), canvas.dc(), &dst, &away, 1, nullptr, &out));
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(Draw(source.get(), canvas.dc(), &dst, nullptr, 1, nullptr, &out));
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_FALSE(Draw(source.get(), canvas.dc(), nullptr, &dst, 1, nullptr, &out));
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_FALSE(Draw(nullptr, canvas.dc(), &dst, &dst, 1, nullptr, &out));
    EXPECT_EQ(GetWXErrorCode(), -4);
}

TEST_F(DrawTest, AnUnreadableTileStopsTheRenderingWithItsCode)
{
#if WX_HAVE_SOFTGDI
    const std::vector<uint8_t> pixels = Pattern(6 * 6 * 4);
    Container source = FilledContainer(6, 6, 3, 3, 1, kModeRgba8, pixels);
    ASSERT_TRUE(source);
    DeactivateImageContainer(source.get());
    Canvas24 canvas(8, 8);
    ASSERT_TRUE(canvas.ok());
    const RECT dst{0, 0, 4, 4};
    for (int method : {0, 1, 2, 4}) {
        softgdi::FailNthFileIo(1);
        HGLOBAL out = nullptr;
        EXPECT_FALSE(Draw(source.get(), canvas.dc(), &dst, &dst, method, nullptr, &out)) << method;
        EXPECT_EQ(GetWXErrorCode(), -11) << method;
        EXPECT_EQ(out, nullptr);
        softgdi::FailNthFileIo(0);
        EXPECT_EQ(Inside(source)->GetTileSize().cx, 3);
    }
    EXPECT_EQ(AllPixels(source), pixels);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// ---- import ---------------------------------------------------------------------------------

TEST_F(ImportExportTest, DibToImageContainerTilesAndBudget)
{
    TestDib dib(24, 5, 3);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 15; ++i) dib.row(y)[i] = uint8_t(y * 15 + i + 1);
    Container whole(DIBToImageContainer(dib.dib(), 45));
    ASSERT_TRUE(whole);
    EXPECT_EQ(GetColorMode(whole.get()), kModeBgr8);
    EXPECT_EQ(Inside(whole)->GetTileSize().cx, 5);
    EXPECT_EQ(Inside(whole)->GetTileSize().cy, 3);
    EXPECT_EQ(Inside(whole)->GetBufferCount(), 1);
    EXPECT_EQ(AllPixels(whole), Pattern(45));
    Container strips(DIBToImageContainer(dib.dib(), 0));
    ASSERT_TRUE(strips);
    EXPECT_EQ(Inside(strips)->GetTileSize().cx, 5);
    EXPECT_EQ(Inside(strips)->GetTileSize().cy, 105125);   // MulDiv(725, 725, 5)
    EXPECT_EQ(Inside(strips)->GetBufferCount(), 1);
    EXPECT_EQ(AllPixels(strips), Pattern(45));
}

// 257 rows: a second band of one row. 32 bits keep their fourth byte in mode 2.
TEST_F(ImportExportTest, BandsOfRowsImportExactly)
{
    TestDib dib(32, 3, 257);
    for (int y = 0; y < 257; ++y)
        for (int i = 0; i < 12; ++i) dib.row(y)[i] = uint8_t(y * 12 + i);
    Container container(DIBToImageContainer(dib.dib(), 100));
    ASSERT_TRUE(container);
    EXPECT_EQ(GetColorMode(container.get()), kModeBgra8);
    std::vector<uint8_t> expected(257 * 12);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = uint8_t(i);
    EXPECT_EQ(AllPixels(container), expected);
}

// A grey palette in reversed order imports as mode 128, each pixel its entry's grey; a palette with
// one grey twice or one colour entry is -7, as are 16 bits and compression.
TEST_F(ImportExportTest, GreyPalettesAndRefusedFormats)
{
    TestDib grey(8, 3, 1);
    for (int i = 0; i < 256; ++i) grey.SetColour(i, uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i));
    grey.SetRow(0, {0, 1, 200});
    Container container(DIBToImageContainer(grey.dib(), 0));
    ASSERT_TRUE(container);
    EXPECT_EQ(GetColorMode(container.get()), kModeGray8);
    EXPECT_EQ(AllPixels(container), (std::vector<uint8_t>{255, 254, 55}));

    TestDib twice = grey;
    twice.SetColour(7, 3, 3, 3);   // 3 is entry 252's grey too
    TestDib coloured = grey;
    coloured.SetColour(9, 1, 2, 3);
    TestDib sixteen(16, 2, 2), compressed(24, 2, 2);
    compressed.header()->biCompression = 1;
    for (TestDib* dib : {&twice, &coloured, &sixteen, &compressed}) {
        SetStaleCode();
        EXPECT_EQ(DIBToImageContainer(dib->dib(), 0), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -7);
    }
    TestDib topDown(24, 2, 2);
    topDown.header()->biHeight = -2;
    EXPECT_EQ(DIBToImageContainer(topDown.dib(), 0), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -15);
    EXPECT_EQ(DIBToImageContainer(nullptr, 0), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(SwapFilesLeft(), 1);
}

// Headers the DIB model cannot hold are refused before a byte behind them is read: a biSize below
// 40 describes no pixel array (-4, as wherever a packed DIB is read; a grey table behind 40 bytes
// does not make such an 8-bit DIB grey), and a colour table that carries the 5 x 3 pixels (48 bytes
// at 24 bits) past 2^32 - 1 lies in no block a caller can pass (-15):
// 40 + 4 x 0x3FFFFFF0 + 48 = 2^32 + 24, while the table alone would fit.
TEST_F(ImportExportTest, HeadersOutsideTheModelAreRefused)
{
    struct Case {
        int bits;
        uint32_t biSize, clrUsed;
        int code;
    };
    for (const Case c : {Case{24, 12, 0, -4}, Case{32, 0, 0, -4}, Case{8, 12, 0, -4}, Case{24, 40, 0x3FFFFFF0, -15},
                         Case{32, 40, 0x40000000, -15}, Case{24, 40, 0xFFFFFFFF, -15}}) {
        TestDib dib(c.bits, 5, 3);
        if (c.bits == 8)
            for (int i = 0; i < 256; ++i) dib.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
        dib.header()->biSize = c.biSize;
        dib.header()->biClrUsed = c.clrUsed;
        SetStaleCode();
        EXPECT_EQ(DIBToImageContainer(dib.dib(), 0), nullptr) << c.bits << " " << c.biSize << " " << c.clrUsed;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.bits << " " << c.biSize << " " << c.clrUsed;
    }
    EXPECT_EQ(SwapFilesLeft(), 0);
}

// A DIB file: its 40-byte header, then the rows (bottom row first, padded to 4 bytes).
std::string WriteDibFile(const std::string& dir, int bitCount, int width, int height, int rowsWritten,
                         std::vector<uint8_t>* rowsTopDown)
{
    const std::string path = dir + "picture.dib";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return path;
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bitCount);
    std::fwrite(&h, sizeof h, 1, f);
    const size_t stride = ((size_t(bitCount) * size_t(width) + 31) >> 3) & ~size_t(3);
    const size_t rowBytes = size_t(width) * size_t(bitCount / 8);
    rowsTopDown->assign(rowBytes * size_t(height), 0);
    for (int r = 0; r < rowsWritten; ++r) {   // file row r is picture row height - 1 - r
        std::vector<uint8_t> row(stride, 0xEE);
        for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(r * 7 + i + 1);
        std::memcpy(rowsTopDown->data() + size_t(height - 1 - r) * rowBytes, row.data(), rowBytes);
        std::fwrite(row.data(), 1, stride, f);
    }
    std::fclose(f);
    return path;
}

TEST_F(ImportExportTest, ConvertToImageContainerReadsADibFile)
{
    for (int bits : {24, 32}) {
        std::vector<uint8_t> expected;
        const std::string path = WriteDibFile(TempDir(), bits, 5, 300, 300, &expected);
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        Container container(ConvertToImageContainer(file, 0));
        CloseHandle(file);
        ASSERT_TRUE(container) << GetWXErrorCode();
        EXPECT_EQ(GetColorMode(container.get()), bits == 32 ? kModeBgra8 : kModeBgr8);
        EXPECT_EQ(AllPixels(container), expected);
        container.reset();
        DeleteFileA(path.c_str());
    }
}

// A file that ends before its last row is refused with -11 (decided: missing rows are no copy of
// the file); a 16- or 48-bit header is -7; a handle of 0 or all ones -4.
TEST_F(ImportExportTest, ConvertToImageContainerRefusals)
{
    struct Case {
        int bits, rowsWritten, code;
    };
    for (const Case c : {Case{24, 3, -11}, Case{16, 4, -7}, Case{48, 4, -7}}) {
        std::vector<uint8_t> unused;
        const std::string path = WriteDibFile(TempDir(), c.bits, 3, 4, c.rowsWritten, &unused);
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(ConvertToImageContainer(file, 0), nullptr);
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.bits;
        CloseHandle(file);
        DeleteFileA(path.c_str());
    }
    EXPECT_EQ(ConvertToImageContainer(nullptr, 0), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(ConvertToImageContainer(INVALID_HANDLE_VALUE, 0), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

// ---- export ---------------------------------------------------------------------------------

TEST_F(ImportExportTest, GetDibDataAndHandleGiveTheEightBitView)
{
    Container rgb = FilledContainer(2, 1, 1, 1, 1, kModeRgb8, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(rgb);
    void* data = GetDibData(rgb.get(), nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<BITMAPINFOHEADER*>(data)->biBitCount, 24);
    EXPECT_EQ(TopDownPixels(data), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
    DeleteDibData(data);
    EXPECT_EQ(HandlePixels(GetDibHandle(rgb.get(), nullptr)), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));

    Container words = FilledContainer(1, 2, 1, 1, 1, kModeBgra16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    ASSERT_TRUE(words);
    data = GetDibData(words.get(), nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<BITMAPINFOHEADER*>(data)->biBitCount, 32);
    EXPECT_EQ(static_cast<BITMAPINFOHEADER*>(data)->biSize, 40u);
    EXPECT_EQ(TopDownPixels(data), (std::vector<uint8_t>{2, 4, 6, 8, 10, 12, 14, 16}));
    DeleteDibData(data);
    DeleteDibData(nullptr);
    EXPECT_EQ(GetDibData(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
}

std::vector<std::pair<int, int>> progressSeen;
int stopAfter = INT_MAX;
BOOL WXAPI Record(int done, int total)
{
    progressSeen.emplace_back(done, total);
    return int(progressSeen.size()) < stopAfter;
}

// At the image's size GetPicture copies (nearest); at half size in both axes it is bilinear, below
// half in both area average; one side kept with the other below half is refused (-4).
TEST_F(ImportExportTest, GetPictureChoosesItsKernelByScale)
{
    Container grey = FilledContainer(4, 4, 2, 2, 1, kModeGray8,
                                     {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150});
    ASSERT_TRUE(grey);
    const SIZE same{4, 4}, half{2, 2}, quarter{1, 1}, odd{4, 1};
    void* picture = GetPicture(grey.get(), &same, nullptr);
    ASSERT_NE(picture, nullptr);
    void* data = GetDibData(grey.get(), nullptr);
    EXPECT_EQ(TopDownPixels(picture), TopDownPixels(data));
    DeletePicture(picture);
    DeleteDibData(data);
    // Half: bilinear with step ((4 << 14) - 16384) / 1 = 49152: pixels 0 and 3 of each axis.
    picture = GetPicture(grey.get(), &half, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(TopDownPixels(picture), (std::vector<uint8_t>{0, 0, 0, 30, 30, 30, 120, 120, 120, 150, 150, 150}));
    DeletePicture(picture);
    // A quarter: area average of the whole image, (0 + 10 + ... + 150) / 16 = 75.
    picture = GetPicture(grey.get(), &quarter, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(TopDownPixels(picture), (std::vector<uint8_t>{75, 75, 75}));
    DeletePicture(picture);
    EXPECT_EQ(GetPicture(grey.get(), &odd, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    const SIZE empty{0, 3};
    EXPECT_EQ(GetPicture(grey.get(), &empty, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(GetPicture(grey.get(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    // Progress per picture row; a cancel is -5.
    progressSeen.clear();
    stopAfter = 1;
    EXPECT_EQ(GetPicture(grey.get(), &half, Record), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(progressSeen, (std::vector<std::pair<int, int>>{{1, 2}}));
    stopAfter = INT_MAX;
}

// A picture of 2^31 bytes or more is -4, also where stride x height would pass 64 bits. At 24 bits:
// 1 x 536870902 is 40 + 4 x 536870902 = 2^31 + 8 bytes; 715827882 x 1 has the stride
// ((24 x 715827882 + 31) >> 3) & ~3 = 2^31; INT32_MAX x (INT32_MAX - 1) has the stride 6442450940,
// which times its height is about 1.4 x 2^63.
TEST_F(ImportExportTest, GetPictureRefusesPicturesOf2To31BytesOrMore)
{
    Container grey = FilledContainer(2, 2, 2, 2, 1, kModeGray8, {1, 2, 3, 4});
    ASSERT_TRUE(grey);
    for (const SIZE size : {SIZE{1, 536870902}, SIZE{715827882, 1}, SIZE{INT32_MAX, 1}, SIZE{INT32_MAX, INT32_MAX - 1},
                            SIZE{INT32_MAX, INT32_MAX}}) {
        SetStaleCode();
        EXPECT_EQ(GetPicture(grey.get(), &size, nullptr), nullptr) << size.cx << " x " << size.cy;
        EXPECT_EQ(GetWXErrorCode(), -4) << size.cx << " x " << size.cy;
    }
}

TEST_F(ImportExportTest, CloneReportsEachTileAndCopiesEveryPixel)
{
    Container source = MakeContainer(5, 3, 2, 2, 2, kModeRgb16);
    ASSERT_TRUE(source);
    const std::vector<uint8_t> row = Pattern(5 * 6);
    ASSERT_TRUE(WriteLines(source.get(), row.data(), 1, 1));   // rows 0 and 2 stay zero
    progressSeen.clear();
    Container copy(Clone(source.get(), Record));
    ASSERT_TRUE(copy);
    EXPECT_EQ(progressSeen, (std::vector<std::pair<int, int>>{{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}));
    EXPECT_EQ(AllPixels(copy), AllPixels(source));
    EXPECT_EQ(Inside(copy)->GetTileSize().cx, 2);
    EXPECT_EQ(Inside(copy)->GetBufferCount(), 2);
    progressSeen.clear();
    stopAfter = 2;
    EXPECT_EQ(Clone(source.get(), Record), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    stopAfter = INT_MAX;
    EXPECT_EQ(SwapFilesLeft(), 2);
}

TEST_F(ImportExportTest, AnUnreadableTileStopsTheExportWithItsCode)
{
#if WX_HAVE_SOFTGDI
    Container source = FilledContainer(4, 4, 2, 2, 1, kModeBgr8, Pattern(48));
    ASSERT_TRUE(source);
    DeactivateImageContainer(source.get());
    softgdi::FailNthFileIo(1);
    EXPECT_EQ(GetDibData(source.get(), nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -11);
    softgdi::FailNthFileIo(1);
    EXPECT_EQ(GetDibHandle(source.get(), nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -11);
    softgdi::FailNthFileIo(1);
    EXPECT_EQ(Clone(source.get(), nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -11);
    softgdi::FailNthFileIo(0);
    EXPECT_EQ(SwapFilesLeft(), 1);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
