// convert_test.cpp: ConvertToRGB8, ConvertToRGB16, UpSamplingToRGB16 and DownSamplingToRGB8 as a
// host calls them, and the per-value channel conversions they share.
#include "wendax_test.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "dib/channel_forms.h"
#include "platform/win32api.h"   // MulDiv, the rounding rule of the 14-bit form

namespace {

using ConvertFn = HGLOBAL(WXAPI*)(const void*, const RECT*);

// One row of the table that drives the ConvertExportTest suite, so each of its tests runs once for
// every export. `run` also serves as the export's identity: tests compare it with a function such
// as DownSamplingToRGB8 to pick what applies to that export.
struct Export {
    const char* name;
    ConvertFn run;
    // Tests that vary something else, such as the rectangle or a header field, build their source
    // at this depth, so a refusal can't be put down to the bit count.
    int acceptedBits;   // a source bit count the export takes
};
const Export kExports[] = {
    {"ConvertToRGB8", ConvertToRGB8, 8},
    {"ConvertToRGB16", ConvertToRGB16, 8},
    {"UpSamplingToRGB16", UpSamplingToRGB16, 8},
    {"DownSamplingToRGB8", DownSamplingToRGB8, 48},
};
// googletest appends this to each test's name, so it has to be unique and made of letters, digits
// or underscores.
std::string ExportName(const testing::TestParamInfo<Export>& info) { return info.param.name; }

// Words as little-endian bytes.
std::vector<uint8_t> WordBytes(const std::vector<int>& words)
{
    std::vector<uint8_t> bytes;
    // The cast to uint16_t comes before the shift, so a negative word is split by its two's
    // complement bits: -64 is 0xFFC0 and gives the bytes C0 FF.
    for (int word : words) bytes.push_back(uint8_t(uint16_t(word) & 0xFF)), bytes.push_back(uint8_t(uint16_t(word) >> 8));
    return bytes;
}

// The whole packed DIB of a result: header (no colour table at 24 bits and more) and pixels.
std::vector<uint8_t> Block(const ResultDib& dib)
{
    // `bits() - first` covers whatever lies before the pixels, and whole strides take in the pad
    // bytes, so two equal blocks agree in header, pixels and padding. Callers establish that the
    // result is not null first.
    const auto* first = static_cast<const uint8_t*>(dib.dib());
    const size_t bytes = size_t(dib.bits() - first) + size_t(dib.stride()) * size_t(dib.header()->biHeight);
    return std::vector<uint8_t>(first, first + bytes);
}

// A new DIB's header: a bare 40-byte header of the given size and bit count.
void ExpectHeader(const ResultDib& dib, int width, int height, int bitCount)
{
    // ASSERT_TRUE leaves only this helper, not the test that called it. That is why callers test
    // the result again, or assert on it, before they read its pixels.
    ASSERT_TRUE(dib) << "code " << GetWXErrorCode();
    const BITMAPINFOHEADER& h = *dib.header();
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, width);
    EXPECT_EQ(h.biHeight, height);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, bitCount);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, 0u);
    EXPECT_EQ(h.biClrUsed, 0u);
}

// Pad bytes of row y past `used` bytes: a new DIB starts white, and no kernel writes them.
void ExpectWhitePad(const ResultDib& dib, int y, size_t used)
{
    // `used` counts bytes, not pixels or words. Three 24-bit pixels use 9 bytes of a 12-byte row,
    // which leaves bytes 9 to 11 to be checked.
    const std::vector<uint8_t> row = dib.RowBytes(y, size_t(dib.stride()));
    for (size_t i = used; i < row.size(); ++i) EXPECT_EQ(row[i], 0xFF) << "pad byte " << i << " of row " << y;
}

// The call under test has already run by the time this is entered, as it is the argument, so the
// error code read here is the one that call left. A result that should not exist is freed, so a
// failed expectation doesn't also leave a block behind. Bad input of every kind is reported as -4;
// a failed allocation is -1 instead.
void ExpectRefused(HGLOBAL result, const std::string& what)
{
    EXPECT_EQ(result, nullptr) << what;
    if (result) GlobalFree(result);
    EXPECT_EQ(GetWXErrorCode(), -4) << what;
}

// ---- the per-value rules ---------------------------------------------------------------------

class ChannelFormsTest : public WendaxTest {};

TEST_F(ChannelFormsTest, EightBitValuesWidenToFourteenBitsRoundedToNearest)
{
    EXPECT_EQ(wx::Channel8To14(0), 0);
    EXPECT_EQ(wx::Channel8To14(1), 64);       // 64.25
    EXPECT_EQ(wx::Channel8To14(128), 8224);   // 8223.62
    // The ends of both ranges meet exactly: 255 * 16383 / 255 has no remainder, so full white
    // stays full white.
    EXPECT_EQ(wx::Channel8To14(255), 16383);
    // Every value against the platform's MulDiv, whose rounding the rule is.
    for (int value = 0; value < 256; ++value) {
        // MulDiv adds half the divisor before it divides. For 128: 128 * 16383 = 2097024, plus 127
        // is 2097151, and divided by 255 that gives 8224.
        EXPECT_EQ(wx::Channel8To14(uint8_t(value)), MulDiv(value, 16383, 255)) << value;
        // The function and the lookup table hold the same rule in two forms, so both are held to
        // it for every index.
        EXPECT_EQ(wx::kChannel8To14[size_t(value)], MulDiv(value, 16383, 255)) << value;
    }
}

TEST_F(ChannelFormsTest, FourteenBitWordsShiftRightWithSignAndClamp)
{
    // The shift is by 6 bits, then the result is clamped to 0..255. 16320 >> 6 is exactly 255,
    // 16384 >> 6 is 256 and clamps to 255, and 8224 >> 6 drops a half to give 128. -1 >> 6 stays
    // -1 because the sign is kept, and clamps to 0; an unsigned shift would turn it into a large
    // value and so into 255.
    const struct {
        int word, value;
    } cases[] = {
        {16383, 255}, {16320, 255}, {16384, 255}, {20000, 255}, {32767, 255}, {8224, 128},
        {64, 1},      {63, 0},      {0, 0},       {-1, 0},      {-64, 0},     {-32768, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(wx::Channel14To8(int16_t(c.word)), c.value) << c.word;
}

// This holds although one direction rounds and the other truncates. The widened value is never
// below 64 * v, and its excess over that grows only to 63 at v = 255 (16383 - 16320), so the shift
// by 6 always drops the excess and lands on v.
TEST_F(ChannelFormsTest, EveryEightBitValueSurvivesTheRoundTrip)
{
    for (int value = 0; value < 256; ++value)
        EXPECT_EQ(wx::Channel14To8(wx::Channel8To14(uint8_t(value))), value) << value;
}

// ---- every source form through every export ------------------------------------------------

struct FormCase {
    // Becomes the suffix of the test name, so it must be unique among the forms.
    const char* name;
    int bits;
    int width;                     // one row of pixels
    // The leftmost pixel sits in the highest bits. At 1 bit, 0x40 is the indices 0, 1, 0; at 4
    // bits, 0x29 0x20 is 2, 9, 2, with the last nibble unused.
    std::vector<uint8_t> row;      // the source row's bytes (from `words` for 16, 48 and 64 bits)
    // When this is not empty it is used in place of `row`, so a case fills one of the two.
    std::vector<int> words;
    // Index and entry, with the entry in RGBQUAD order: blue, green, red, reserved. {1, 128, 255,
    // 0} is therefore blue 1 and red 255, the same order as the expected pixel bytes. The Bits8
    // case uses index 0 without setting an entry for it and expects black.
    std::vector<std::pair<int, RGBQUAD>> colours;
    // Three values a pixel, or four for the 32- and 64-bit forms. The length also tells the tests
    // where the pad bytes begin.
    std::vector<uint8_t> rgb8;     // ConvertToRGB8 (and DownSamplingToRGB8): bytes of the row
    // For 48- and 64-bit sources this equals `words`: the conversion passes words through as they
    // are, so -1 and 20000 are expected back unclamped.
    std::vector<int> rgb16;        // ConvertToRGB16 (and UpSamplingToRGB16): words of the row
};

// 8 to 14 bits: 0 -> 0, 1 -> 64, 64 -> 4112, 128 -> 8224, 131 -> 8416, 200 -> 12849, 255 -> 16383.
// 14 to 8 bits: 16383, 16320 -> 255; 63, -1, -64 -> 0; 20000, 16384 -> 255; 8224 -> 128; 64 -> 1; 4112 -> 64.
const FormCase kForms[] = {
    {"Bits1", 1, 3, {0x40}, {}, {{0, {1, 128, 255, 0}}, {1, {255, 0, 64, 0}}},
     {1, 128, 255, 255, 0, 64, 1, 128, 255},
     {64, 8224, 16383, 16383, 0, 4112, 64, 8224, 16383}},
    {"Bits4", 4, 3, {0x29, 0x20}, {}, {{2, {0, 1, 128, 0}}, {9, {255, 200, 64, 0}}},
     {0, 1, 128, 255, 200, 64, 0, 1, 128},
     {0, 64, 8224, 16383, 12849, 4112, 0, 64, 8224}},
    {"Bits8", 8, 3, {7, 200, 0}, {}, {{7, {1, 128, 255, 0}}, {200, {64, 0, 200, 0}}},
     {1, 128, 255, 64, 0, 200, 0, 0, 0},
     {64, 8224, 16383, 4112, 0, 12849, 0, 0, 0}},
    // 5-5-5 fields widen to 8 bits first (16 -> 131, 1 -> 8); bit 15 is ignored.
    {"Bits16", 16, 4, {}, {0x7C00, 0x0010, 0x03E0, 0x8421}, {},
     {0, 0, 255, 131, 0, 0, 0, 255, 0, 8, 8, 8},
     {0, 0, 16383, 8416, 0, 0, 0, 16383, 0, 514, 514, 514}},
    {"Bits24", 24, 3, {0, 128, 255, 1, 64, 200, 255, 0, 1}, {}, {},
     {0, 128, 255, 1, 64, 200, 255, 0, 1},
     {0, 8224, 16383, 64, 4112, 12849, 16383, 0, 64}},
    // Alpha converts like a colour channel.
    {"Bits32", 32, 3, {0, 1, 128, 255, 255, 64, 200, 0, 128, 255, 0, 1}, {}, {},
     {0, 1, 128, 255, 255, 64, 200, 0, 128, 255, 0, 1},
     {0, 64, 8224, 16383, 16383, 4112, 12849, 0, 8224, 16383, 0, 64}},
    {"Bits48", 48, 3, {}, {16383, 16320, 63, -1, 20000, 8224, 64, 0, 16384}, {},
     {255, 255, 0, 0, 255, 128, 1, 0, 255},
     {16383, 16320, 63, -1, 20000, 8224, 64, 0, 16384}},
    {"Bits64", 64, 3, {}, {16383, 16320, 63, -64, -1, 20000, 8224, 16383, 64, 0, 16384, 4112}, {},
     {255, 255, 0, 0, 0, 255, 128, 255, 1, 0, 255, 64},
     {16383, 16320, 63, -64, -1, 20000, 8224, 16383, 64, 0, 16384, 4112}},
};

// Runs each entry of kForms through all four exports, one test an export. Source() builds the DIB
// anew for each test, and the bit-count helpers say what output depth the form should lead to.
class ConvertFormTest : public WendaxTest, public testing::WithParamInterface<FormCase> {
protected:
    TestDib Source() const
    {
        const FormCase& c = GetParam();
        TestDib dib(c.bits, c.width, 1);
        const std::vector<uint8_t> bytes = c.words.empty() ? c.row : WordBytes(c.words);
        // Only the pixel bytes are copied, so the case's bytes must not be longer than the DIB's
        // row.
        std::memcpy(dib.row(0), bytes.data(), bytes.size());
        for (const auto& [index, entry] : c.colours) dib.SetColour(index, entry.rgbBlue, entry.rgbGreen, entry.rgbRed);
        return dib;
    }
    // Output keeps a fourth channel only where the source has one. A 16-bit source gives 24 bits,
    // not 32, and a colour table's reserved byte never becomes an alpha.
    int Rgb8Bits() const { return GetParam().bits == 32 || GetParam().bits == 64 ? 32 : 24; }
    int Rgb16Bits() const { return GetParam().bits == 32 || GetParam().bits == 64 ? 64 : 48; }
    // Divides the forms into those with 8-bit channels or less and those with 14-bit words. The
    // first are what UpSamplingToRGB16 takes, the second what DownSamplingToRGB8 takes.
    bool IsWide() const { return GetParam().bits >= 48; }
};

TEST_P(ConvertFormTest, ConvertToRGB8GivesEightBitChannels)
{
    const FormCase& c = GetParam();
    TestDib src = Source();
    EXPECT_EQ(ConvertToRGB8(nullptr, nullptr), nullptr);   // leaves -4 for the reset to clear
    ResultDib out(ConvertToRGB8(src.dib(), nullptr));
    ExpectHeader(out, c.width, 1, Rgb8Bits());
    if (!out) return;
    // Since the refused call above left -4, a 0 here shows that a successful call resets the code
    // and doesn't merely leave it alone.
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(out.RowBytes(0, c.rgb8.size()), c.rgb8) << HexGrid(out.RowBytes(0, c.rgb8.size()), 16);
    ExpectWhitePad(out, 0, c.rgb8.size());
}

TEST_P(ConvertFormTest, ConvertToRGB16GivesFourteenBitWords)
{
    const FormCase& c = GetParam();
    TestDib src = Source();
    ResultDib out(ConvertToRGB16(src.dib(), nullptr));
    ExpectHeader(out, c.width, 1, Rgb16Bits());
    if (!out) return;
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(out.RowWords(0, c.rgb16.size()), c.rgb16);
    // Two bytes a word: three 48-bit pixels are 9 words, 18 bytes, in a 20-byte row.
    ExpectWhitePad(out, 0, 2 * c.rgb16.size());
}

TEST_P(ConvertFormTest, UpSamplingTakesOnlyEightBitForms)
{
    const FormCase& c = GetParam();
    TestDib src = Source();
    // ConvertToRGB16 accepts these same sources and passes their words through; UpSamplingToRGB16
    // has to refuse them instead.
    if (IsWide()) return ExpectRefused(UpSamplingToRGB16(src.dib(), nullptr), c.name);
    ResultDib out(UpSamplingToRGB16(src.dib(), nullptr));
    ExpectHeader(out, c.width, 1, Rgb16Bits());
    if (!out) return;
    EXPECT_EQ(out.RowWords(0, c.rgb16.size()), c.rgb16);
    ExpectWhitePad(out, 0, 2 * c.rgb16.size());
}

TEST_P(ConvertFormTest, DownSamplingTakesOnlyTheFourteenBitForm)
{
    const FormCase& c = GetParam();
    TestDib src = Source();
    // The counterpart of the up-sampling test: ConvertToRGB8 takes the narrow forms, while
    // DownSamplingToRGB8 refuses them.
    if (!IsWide()) return ExpectRefused(DownSamplingToRGB8(src.dib(), nullptr), c.name);
    ResultDib out(DownSamplingToRGB8(src.dib(), nullptr));
    ExpectHeader(out, c.width, 1, Rgb8Bits());
    if (!out) return;
    EXPECT_EQ(out.RowBytes(0, c.rgb8.size()), c.rgb8) << HexGrid(out.RowBytes(0, c.rgb8.size()), 16);
    ExpectWhitePad(out, 0, c.rgb8.size());
}

INSTANTIATE_TEST_SUITE_P(Forms, ConvertFormTest, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// ---- behaviour shared by the four exports --------------------------------------------------

class ConvertTest : public WendaxTest {};

// A pattern source of any bit count: byte k of row y is 37 k + 101 y + 11, and so is each
// colour-table byte k (37 k + 5), so sources hold varied indices, entries and words.
TestDib PatternDib(int bits, int width, int height)
{
    TestDib dib(bits, width, height);
    auto* table = reinterpret_cast<uint8_t*>(dib.colourTable());
    // The loop covers whatever lies between the 40-byte header and the pixels, so it does nothing
    // for a depth without a colour table. The sums wrap at 256: k = 7 gives 264, stored as 8.
    // Reserved bytes of the entries are filled too, so they hold varied values that must not reach
    // the output.
    for (size_t k = 0; k < dib.bitsOffset() - 40; ++k) table[k] = uint8_t(37 * k + 5);
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < dib.stride(); ++k) dib.row(y)[k] = uint8_t(37 * k + 101 * y + 11);
    return dib;
}

TEST_F(ConvertTest, ConvertToRGB8OfTheFourteenBitFormIsDownSampling)
{
    // Both corners belong to the rectangle: columns 1 to 3 and rows 1 to 2, so 3 x 2 pixels.
    // Starting at (1, 1) makes both exports skip a row and a column.
    const RECT rect{1, 1, 3, 2};
    for (int bits : {48, 64}) {
        SCOPED_TRACE(bits);
        TestDib src = PatternDib(bits, 5, 4);
        ResultDib converted(ConvertToRGB8(src.dib(), &rect));
        ResultDib downSampled(DownSamplingToRGB8(src.dib(), &rect));
        ExpectHeader(converted, 3, 2, bits == 64 ? 32 : 24);
        ASSERT_TRUE(downSampled);
        EXPECT_EQ(Block(converted), Block(downSampled));
    }
}

TEST_F(ConvertTest, ConvertToRGB16OfEightBitFormsIsUpSampling)
{
    const RECT rect{1, 1, 3, 2};
    // At 1 and 4 bits the rectangle's left edge of 1 falls inside a byte, so the comparison
    // includes an unaligned start.
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        TestDib src = PatternDib(bits, 5, 4);
        ResultDib converted(ConvertToRGB16(src.dib(), &rect));
        ResultDib upSampled(UpSamplingToRGB16(src.dib(), &rect));
        ExpectHeader(converted, 3, 2, bits == 32 ? 64 : 48);
        ASSERT_TRUE(upSampled);
        EXPECT_EQ(Block(converted), Block(upSampled));
    }
}

// Up to the 14-bit form and back gives every 8-bit value unchanged.
TEST_F(ConvertTest, EveryEightBitValueComesBackFromTheFourteenBitForm)
{
    TestDib src(24, 256, 1);
    for (int v = 0; v < 256; ++v) {
        src.row(0)[3 * v] = uint8_t(v);
        src.row(0)[3 * v + 1] = uint8_t(255 - v);
        // 7 is odd, so v * 7 modulo 256 also takes each of the 256 values once. All three channels
        // thus cover the full range, in different orders, and swapped channels would show.
        src.row(0)[3 * v + 2] = uint8_t(v * 7);
    }
    ResultDib wide(UpSamplingToRGB16(src.dib(), nullptr));
    ExpectHeader(wide, 256, 1, 48);
    if (!wide) return;
    const std::vector<int> words = wide.RowWords(0, 3 * 256);
    for (int i = 0; i < 3 * 256; ++i) ASSERT_EQ(words[size_t(i)], MulDiv(src.row(0)[i], 16383, 255)) << "channel " << i;

    // The first result is itself the source here, so `wide` has to stay alive until this call is
    // done. It also shows that a DIB made by one export is accepted by another.
    ResultDib back(DownSamplingToRGB8(wide.dib(), nullptr));
    ExpectHeader(back, 256, 1, 24);
    if (!back) return;
    EXPECT_EQ(back.RowBytes(0, 3 * 256), std::vector<uint8_t>(src.row(0), src.row(0) + 3 * 256));
}

// Pixel (x, y) of a 100 x 100 24-bit image holds blue x, green y, red 7.
TestDib CoordinateDib()
{
    // Each pixel carries its own position, so a wrong crop shows in the pixel values and not just
    // in the size. 100 columns and rows fit in a byte without wrapping.
    TestDib dib(24, 100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            dib.row(y)[3 * x] = uint8_t(x);
            dib.row(y)[3 * x + 1] = uint8_t(y);
            dib.row(y)[3 * x + 2] = 7;
        }
    return dib;
}

TEST_F(ConvertTest, RectangleIsCutToTheImage)
{
    TestDib src = CoordinateDib();
    // Corners are inclusive in both columns, so {0, 0, 0, 0} is the single top left pixel and not
    // an empty rectangle. In the INT_MIN to INT_MAX case, right - left + 1 doesn't fit in 32 bits,
    // so a size can't be taken from the given corners before they are cut.
    const struct {
        RECT given, cut;
    } cases[] = {
        {{-10, -10, 4, 4}, {0, 0, 4, 4}},
        {{95, 97, 200, 300}, {95, 97, 99, 99}},
        {{-5, -5, 1000, 1000}, {0, 0, 99, 99}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 99, 99}},
        {{50, 20, 50, 20}, {50, 20, 50, 20}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.given.left << ", " << c.given.top << ", " << c.given.right
                                        << ", " << c.given.bottom << ")");
        ResultDib out(ConvertToRGB8(src.dib(), &c.given));
        // For {95, 97, 200, 300} this gives 99 - 95 + 1 = 5 columns and 99 - 97 + 1 = 3 rows, and
        // the first pixel expected is 95, 97, 7.
        const int width = c.cut.right - c.cut.left + 1, height = c.cut.bottom - c.cut.top + 1;
        ExpectHeader(out, width, height, 24);
        if (!out) continue;
        for (int y = 0; y < height; ++y) {
            std::vector<uint8_t> expected;
            for (int x = 0; x < width; ++x)
                expected.insert(expected.end(), {uint8_t(c.cut.left + x), uint8_t(c.cut.top + y), 7});
            ASSERT_EQ(out.RowBytes(y, expected.size()), expected) << "row " << y;
        }
    }
}

TEST_F(ConvertTest, NullRectangleMeansTheWholeImage)
{
    TestDib src = CoordinateDib();
    // The right and bottom edges are 99, not 100, as the last column and row are included.
    const RECT whole{0, 0, 99, 99};
    ResultDib byNull(UpSamplingToRGB16(src.dib(), nullptr));
    ResultDib byRect(UpSamplingToRGB16(src.dib(), &whole));
    ExpectHeader(byNull, 100, 100, 48);
    ASSERT_TRUE(byRect);
    EXPECT_EQ(Block(byNull), Block(byRect));
}

// The corner (-10, -10, 4, 4) of a 100 x 100 image is the 5 x 5 pixels at the top left, in
// every export: the same DIB as the rectangle (0, 0, 4, 4).
class ConvertExportTest : public WendaxTest, public testing::WithParamInterface<Export> {};

TEST_P(ConvertExportTest, CornerRectangleConvertsTheFiveByFiveCorner)
{
    const Export e = GetParam();
    TestDib src = PatternDib(e.acceptedBits, 100, 100);
    const RECT corner{-10, -10, 4, 4}, inside{0, 0, 4, 4};
    ResultDib clipped(e.run(src.dib(), &corner));
    ResultDib exact(e.run(src.dib(), &inside));
    ASSERT_TRUE(clipped) << "code " << GetWXErrorCode();
    ASSERT_TRUE(exact);
    // The given corners span 4 + 10 + 1 = 15 pixels each way. A width of 5 shows that the part
    // outside is dropped, not moved into the image.
    EXPECT_EQ(clipped.header()->biWidth, 5);
    EXPECT_EQ(clipped.header()->biHeight, 5);
    EXPECT_EQ(Block(clipped), Block(exact));
}

TEST_P(ConvertExportTest, RefusesWhatItCannotRead)
{
    const Export e = GetParam();
    // Supplies memory that ends at an unreadable page: Edge(n) leaves n readable bytes before it.
    // A call that reads beyond what it has checked would fault here and not just return a wrong
    // code.
    GuardPage guard;

    ExpectRefused(e.run(nullptr, nullptr), "null DIB");
    ExpectRefused(e.run(guard.Unreadable(), nullptr), "unreadable DIB");
    {
        TestDib dib(e.acceptedBits, 4, 4);
        // The 20 bytes reach through biCompression, so the size, planes and bit count can all be
        // read and are valid. What must cause the refusal is that the rest of the announced 40
        // bytes can't be read.
        std::memcpy(guard.Edge(20), dib.dib(), 20);   // biSize says 40, 20 can be read
        ExpectRefused(e.run(guard.Edge(20), nullptr), "header cut short");
    }
    {
        // A 40-byte header whose pixels (or colour table) lie in unreadable memory.
        TestDib dib(e.acceptedBits == 8 ? 24 : 48, 4, 4);
        // The 24- and 48-bit forms have no colour table, so the pixels start at byte 40, exactly
        // where the readable memory ends.
        std::memcpy(guard.Edge(40), dib.dib(), 40);
        ExpectRefused(e.run(guard.Edge(40), nullptr), "pixels unreadable");
    }
    // Each entry spoils one field of a 4 x 4 DIB that would otherwise be accepted, so the refusal
    // comes from that field. The change is made after the DIB is built, which leaves its buffer at
    // the full size.
    const struct {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    } spoilt[] = {
        {"biSize 12", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"width 0", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"width -4", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }},
        {"height 0", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"top-down", [](BITMAPINFOHEADER& h) { h.biHeight = -4; }},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
        {"bit count 0", [](BITMAPINFOHEADER& h) { h.biBitCount = 0; }},
    };
    for (const auto& s : spoilt) {
        TestDib dib(e.acceptedBits, 4, 4);
        s.spoil(*dib.header());
        ExpectRefused(e.run(dib.dib(), nullptr), s.what);
    }
    // For the 4 x 4 source, the first two begin just past the last column or row and the third
    // ends before the first. The last two are inverted by one: {3, 0, 2, 3} is 2 - 3 + 1 = 0
    // columns wide, which must not be taken for a swapped pair of corners.
    const RECT outside[] = {{4, 0, 9, 3}, {0, 4, 3, 9}, {-9, -9, -1, -1}, {2, 2, 1, 1}, {3, 0, 2, 3}};
    for (const RECT& r : outside) {
        TestDib dib(e.acceptedBits, 4, 4);
        ExpectRefused(e.run(dib.dib(), &r), "nothing left of (" + std::to_string(r.left) + ", " +
                                                std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
                                                std::to_string(r.bottom) + ")");
    }
    {
        TestDib dib(e.acceptedBits, 4, 4);
        ExpectRefused(e.run(dib.dib(), reinterpret_cast<const RECT*>(guard.Unreadable())), "unreadable RECT");
        // Eight bytes hold only left and top, so checking the start of the RECT isn't enough; all
        // 16 bytes have to be readable.
        ExpectRefused(e.run(dib.dib(), reinterpret_cast<const RECT*>(guard.Edge(8))), "RECT half readable");
    }
}

TEST_P(ConvertExportTest, RefusesBitCountsOutsideItsSet)
{
    const Export e = GetParam();
    // No export takes these. Several sit beside valid depths (15 by 16, 40 and 56 around 48), so a
    // range test in place of an exact match would be caught.
    std::vector<int> refused = {2, 3, 7, 15, 40, 56, 128};
    if (e.run == UpSamplingToRGB16) refused.insert(refused.end(), {48, 64});
    if (e.run == DownSamplingToRGB8) refused.insert(refused.end(), {1, 4, 8, 16, 24, 32});
    for (int bits : refused) {
        TestDib dib(bits, 4, 4);
        ExpectRefused(e.run(dib.dib(), nullptr), "bit count " + std::to_string(bits));
    }
}

// An output past the model's 2^31 - 1 pixel bytes is refused before any pixel is read: the
// source's pixels lie in unreadable memory, so reading one would fault. A 1-bit source
// 2^31 - 1 pixels wide and 7 rows high fits the model (2^28 bytes a row); its 24- or 48-bit
// output would need 3 or 6 times 2^31 bytes a row. (A down-sampled output is always smaller
// than its source.)
TEST_F(ConvertTest, RefusesAnOutputTooLargeForTheModel)
{
    GuardPage guard;
    TestDib dib(1, 1, 1);
    // The header is changed after the DIB was built for one pixel, so the huge image exists only
    // as a claim in the header.
    dib.header()->biWidth = INT_MAX;
    dib.header()->biHeight = 7;
    const size_t head = dib.bitsOffset();
    // Only the header and colour table are copied, which puts the first pixel byte on the
    // unreadable page.
    std::memcpy(guard.Edge(head), dib.dib(), head);
    for (const Export& e : kExports) {
        // This export refuses a 1-bit source for its bit count, so its -4 would say nothing about
        // the size limit.
        if (e.run == DownSamplingToRGB8) continue;
        ExpectRefused(e.run(guard.Edge(head), nullptr), e.name);
    }
}

TEST_P(ConvertExportTest, FailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    const Export e = GetParam();
    TestDib src = PatternDib(e.acceptedBits, 7, 5);
    const RECT rect{1, 1, 5, 3};
    // Each pass makes a later allocation fail until the call gets through. If a call allocates
    // twice, n = 1 and n = 2 must fail, and n = 3 is never reached inside the call, so it succeeds
    // and ends the loop.
    for (int n = 1;; ++n) {
        softgdi::FailNthAlloc(n);
        if (HGLOBAL h = e.run(src.dib(), &rect)) {
            GlobalFree(h);
            break;
        }
        ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;   // the fixture checks the block count
        // Bounds the loop, which would otherwise run for ever if the call failed for some other
        // reason with the same code.
        ASSERT_LT(n, 10) << "never succeeded";
    }
    // The last pass left a failure armed that was never used up; it is switched off so it can't
    // hit a later allocation.
    softgdi::FailNthAlloc(0);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

INSTANTIATE_TEST_SUITE_P(Exports, ConvertExportTest, testing::ValuesIn(kExports), ExportName);

// ---- sub-byte sources -------------------------------------------------------------------------

// Widths 1..33 from left edges 0..8 over rows 1 and 2, for 1 and 4 bits: each pixel is the
// colour-table entry of index (byte sx / perByte >> (perByte - 1 - sx mod perByte) * bits) & mask,
// as 24 bits by ConvertToRGB8 and as 14-bit words by UpSamplingToRGB16. Pad bytes stay white.
TEST_F(ConvertTest, SubByteSourcesAtEveryWidthAndLeftEdge)
{
    for (int bits : {1, 4}) {
        const int perByte = 8 / bits, mask = (1 << bits) - 1;
        // Left edges 0 to 7 start at each bit of a byte at 1 bit a pixel, and 8 starts cleanly on
        // the second byte. At 4 bits they alternate between the high and low nibble.
        for (int left = 0; left <= 8; ++left) {
            for (int width = 1; width <= 33; ++width) {
                SCOPED_TRACE(testing::Message() << bits << " bits, left " << left << ", width " << width);
                // Three spare columns keep the right edge inside the image, so the rectangle is
                // never cut and `width` is the output's true width.
                TestDib src = PatternDib(bits, left + width + 3, 3);
                const RGBQUAD* table = src.colourTable();
                const RECT rect{left, 1, left + width - 1, 2};
                ResultDib narrow(ConvertToRGB8(src.dib(), &rect));
                ResultDib wide(UpSamplingToRGB16(src.dib(), &rect));
                ExpectHeader(narrow, width, 2, 24);
                ExpectHeader(wide, width, 2, 48);
                // Leaves the whole test, not just this size, so one failure isn't repeated for
                // hundreds of combinations.
                if (!narrow || !wide) return;
                for (int y = 0; y < 2; ++y) {
                    // The rectangle starts at row 1, so output row 0 comes from source row 1.
                    const uint8_t* in = src.row(1 + y);
                    std::vector<uint8_t> bytes;
                    std::vector<int> words;
                    for (int x = 0; x < width; ++x) {
                        const int sx = left + x;
                        // At 1 bit, sx = 10 reads byte 1 shifted right by 7 - 2 = 5. At 4 bits, sx
                        // = 3 reads byte 1 shifted by 0, its low nibble.
                        const int index = (in[sx / perByte] >> ((perByte - 1 - sx % perByte) * bits)) & mask;
                        const RGBQUAD entry = table[index];
                        bytes.insert(bytes.end(), {entry.rgbBlue, entry.rgbGreen, entry.rgbRed});
                        for (int channel : {entry.rgbBlue, entry.rgbGreen, entry.rgbRed})
                            words.push_back(MulDiv(channel, 16383, 255));
                    }
                    ASSERT_EQ(narrow.RowBytes(y, bytes.size()), bytes) << "row " << y;
                    ASSERT_EQ(wide.RowWords(y, words.size()), words) << "row " << y;
                    ExpectWhitePad(narrow, y, bytes.size());
                    ExpectWhitePad(wide, y, 2 * words.size());
                }
            }
        }
    }
}

TEST_F(ConvertTest, IndicesPastTheTableReadBlack)
{
    // With three entries the valid indices are 0 to 2. In a packed DIB the pixels follow the table
    // directly, so an unchecked lookup of index 3 would take the first pixel bytes as a colour.
    TestDib nibbles(4, 4, 1, /*colours=*/3);
    nibbles.SetColour(2, 255, 128, 1);
    nibbles.SetRow(0, {0x23, 0xF2});   // indices 2 3 F 2
    ResultDib fromNibbles(UpSamplingToRGB16(nibbles.dib(), nullptr));
    ExpectHeader(fromNibbles, 4, 1, 48);
    if (fromNibbles) {
        EXPECT_EQ(fromNibbles.RowWords(0, 12), (std::vector<int>{16383, 8224, 64, 0, 0, 0, 0, 0, 0, 16383, 8224, 64}));
    }

    // With a single entry, index 1 is the first one past the table and 255 the furthest an 8-bit
    // pixel can reach.
    TestDib indexed(8, 3, 1, /*colours=*/1);
    indexed.SetColour(0, 1, 2, 3);
    indexed.SetRow(0, {0, 1, 255});
    ResultDib fromIndexed(ConvertToRGB8(indexed.dib(), nullptr));
    ExpectHeader(fromIndexed, 3, 1, 24);
    if (fromIndexed) {
        EXPECT_EQ(fromIndexed.RowBytes(0, 9), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0, 0}));
    }
}

// The colour table sits right behind the header's biSize bytes, not at 40 bytes.
TEST_F(ConvertTest, ColourTableFollowsALargerHeader)
{
    for (int headerBytes : {56, 108, 124}) {
        SCOPED_TRACE(headerBytes);
        TestDib src(8, 2, 1, -1, headerBytes);
        // Fills the extra header bytes with a recognisable value: a colour table wrongly read at
        // byte 40 would give channels of 119, which none of the entries below contain.
        std::memset(reinterpret_cast<uint8_t*>(src.dib()) + 40, 0x77, size_t(headerBytes - 40));
        src.SetColour(0, 255, 0, 128);
        src.SetColour(1, 1, 2, 3);
        src.SetRow(0, {1, 0});
        ResultDib narrow(ConvertToRGB8(src.dib(), nullptr));
        ResultDib wide(ConvertToRGB16(src.dib(), nullptr));
        // The larger source header isn't carried over: the new DIB still has the bare 40-byte one.
        ExpectHeader(narrow, 2, 1, 24);
        ExpectHeader(wide, 2, 1, 48);
        if (!narrow || !wide) continue;
        // The pixels are the indices 1, 0, so the second entry comes out first; that tells a real
        // lookup from a copy of the table.
        EXPECT_EQ(narrow.RowBytes(0, 6), (std::vector<uint8_t>{1, 2, 3, 255, 0, 128}));
        EXPECT_EQ(wide.RowWords(0, 6), (std::vector<int>{64, 128, 193, 16383, 0, 8224}));
    }
}

// Rows keep their order: the top row of the rectangle is the top row of the new DIB.
TEST_F(ConvertTest, RowsKeepTheirOrder)
{
    TestDib src(32, 1, 3);
    src.SetRow(0, {10, 11, 12, 13});
    src.SetRow(1, {20, 21, 22, 23});
    src.SetRow(2, {30, 31, 32, 33});
    // One column, rows 1 and 2. Since each value's tens digit names its row, a flipped result
    // would begin with 30 and one taken from the wrong edge with 10.
    const RECT lower{0, 1, 0, 2};
    ResultDib copy(ConvertToRGB8(src.dib(), &lower));
    ExpectHeader(copy, 1, 2, 32);
    if (!copy) return;
    EXPECT_EQ(copy.RowBytes(0, 4), (std::vector<uint8_t>{20, 21, 22, 23}));
    EXPECT_EQ(copy.RowBytes(1, 4), (std::vector<uint8_t>{30, 31, 32, 33}));
}

}  // namespace
