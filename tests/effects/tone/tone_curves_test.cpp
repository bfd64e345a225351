// tone_curves_test.cpp: tone tables through points (GetToneCurve), and the three channel tables
// applied by ControlRGBTone, ControlRGBTone2 and ControlRGBLinear over every bit count.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tone_fixtures.h"
#include "wendax_test.h"

namespace {

using tone_test::Colour;
using tone_test::IsWide;
using tone_test::OutBits;
using tone_test::PixelBytes;
using tone_test::TwoPixels;

using ToneCurveTest = WendaxTest;

// The 256 entries of a GetToneCurve block, the block freed.
std::vector<int> ToneTable(const std::vector<ToneCurvePoint>& points)
{
    HGLOBAL block = GetToneCurve(points.data(), int(points.size()));
    // A refused point list becomes an empty vector, so a caller must check the size before it
    // indexes. GlobalLock is not reached with a null handle.
    if (block == nullptr) return {};
    const int* entries = static_cast<const int*>(GlobalLock(block));
    // The entries are copied while the block is still locked; after GlobalUnlock and GlobalFree
    // the pointer is dead. The copy reads 256 ints, the block size that a separate test below
    // checks.
    std::vector<int> table(entries, entries + 256);
    GlobalUnlock(block);
    GlobalFree(block);
    return table;
}

// Each case checks chosen entries instead of the whole table: the points themselves, values
// between them, and the ends of 0..255, where the level of the nearest point holds.
TEST_F(ToneCurveTest, GetToneCurveWorkedExamples)
{
    struct Case {
        const char* what;
        std::vector<ToneCurvePoint> points;
        std::vector<std::pair<int, int>> entries;   // index, expected
    };
    // In the last case the points cover just 50..60. Entry 55 is 90 + MulDiv(5, -80, 10) = 50,
    // entries 0 and 49 keep the first level 90, and entry 255 keeps the last level 10. A falling
    // line is therefore as valid as a rising one; x has to increase, y does not.
    const Case cases[] = {
        // A line: 20 + MulDiv(v - 10, 220, 190) between the points: 105 -> 20 + 110, 199 -> 20 + 219.
        {"two points", {{10, 20}, {200, 240}}, {{0, 20}, {10, 20}, {105, 130}, {199, 239}, {200, 240}, {255, 240}}},
        // Slopes 102400 and 28381 (16.16), sigma(1) = (28381 - 102400) / 510 = -145: entry 64 is
        // (116352 x 64) >> 16 = 113, entry 192 is (13107200 + 42043 x 64) >> 16 = 241.
        {"three points", {{0, 0}, {128, 200}, {255, 255}}, {{64, 113}, {128, 200}, {192, 241}, {255, 255}}},
        // The slopes truncate, so the inner points come out one level low.
        {"four points", {{0, 0}, {100, 37}, {200, 180}, {255, 255}}, {{0, 0}, {100, 36}, {200, 179}, {255, 255}}},
        // Levels outside 0..255 are clamped: -100 + MulDiv(v, 500, 255) is 0 at 51 (-100 + 100)
        // and 2 at 52 (-100 + 102), 253 at 180 (-100 + 353), 255 from 181 (-100 + 355) on.
        {"clamped", {{0, -100}, {255, 400}}, {{0, 0}, {51, 0}, {52, 2}, {180, 253}, {181, 255}, {255, 255}}},
        {"inner range only", {{50, 90}, {60, 10}}, {{0, 90}, {49, 90}, {55, 50}, {60, 10}, {255, 10}}},
    };
    for (const Case& c : cases) {
        const std::vector<int> table = ToneTable(c.points);
        // ASSERT, not EXPECT: a refused list gives an empty table, and the indexing in the next
        // line would read past its end.
        ASSERT_EQ(table.size(), 256u) << c.what;
        for (const auto& [index, expected] : c.entries) EXPECT_EQ(table[size_t(index)], expected) << c.what << " @" << index;
    }
}

TEST_F(ToneCurveTest, GetToneCurveKeepsTheCodeAndGivesAnUnlockedBlock)
{
    // An error code is left standing before a call that succeeds. GetToneCurve must not touch it,
    // so the same -4 is expected afterwards; a caller therefore cannot read success from the code
    // and has to look at the handle.
    SetStaleCode();
    const ToneCurvePoint points[] = {{0, 0}, {255, 255}};
    HGLOBAL block = GetToneCurve(points, 2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);   // no reset
    // GMEM_LOCKCOUNT masks the lock count out of the flags. Zero means that every lock taken while
    // the table was filled was released again, so the caller's GlobalFree gets an unlocked block.
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    ExpectBlockBytes(block, 256 * sizeof(int));
    GlobalFree(block);
}

TEST_F(ToneCurveTest, GetToneCurveRefusesPointListsItCannotUse)
{
    GuardPage guard;
    // One readable point stands behind the counts 0, 1 and -3, so the refusal comes from the count
    // and not from the pointer.
    const ToneCurvePoint one[] = {{0, 0}};
    const ToneCurvePoint equal[] = {{0, 0}, {100, 5}, {100, 9}};
    const ToneCurvePoint falling[] = {{0, 0}, {200, 5}, {100, 9}};
    // This list and the next go one step outside 0..255, at the first x and at the last, so each
    // end of the range is tested by itself.
    const ToneCurvePoint below[] = {{-1, 0}, {255, 255}};
    const ToneCurvePoint above[] = {{0, 0}, {256, 255}};
    struct Case {
        const char* what;
        const ToneCurvePoint* points;
        int count;
    };
    // Two points take 16 bytes. The last case offers 15 readable ones, so the whole list has to be
    // checked for reading, not just its first point.
    const Case cases[] = {
        {"no points", one, 0},
        {"one point", one, 1},
        {"negative count", one, -3},
        {"equal x", equal, 3},
        {"falling x", falling, 3},
        {"x below 0", below, 2},
        {"x above 255", above, 2},
        {"null", nullptr, 2},
        {"15 of 16 bytes readable", reinterpret_cast<const ToneCurvePoint*>(guard.Edge(15)), 2},
    };
    for (const Case& c : cases) {
        // Every case expects the same -4. Without clearing, a call that returned null but set no
        // code would pass on the code of the case before it.
        ClearCode();
        EXPECT_EQ(GetToneCurve(c.points, c.count), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), -4) << c.what;
    }
}

TEST_F(ToneCurveTest, GetToneCurveFailsCleanlyAtEveryAllocation)
{
    // Three points bring in the bend terms of the worked example above, which a plain line between
    // two points does not have.
    const ToneCurvePoint points[] = {{0, 0}, {128, 200}, {255, 255}};
    tone_test::SweepAllocationFailures([&] {
        HGLOBAL block = GetToneCurve(points, 3);
        if (block == nullptr) return false;
        // The callback frees what it got and tells by its result whether the call succeeded, so a
        // successful round leaves no block behind.
        GlobalFree(block);
        return true;
    });
}

// ---- ControlRGBTone -------------------------------------------------------------------------------

// 8-bit forms: blue (0, 255)-(255, 0) gives 255 - v; green (0, 0)-(255, 128) gives
// MulDiv(v, 128, 255); red (10, 0)-(20, 255) gives 0 up to 10 and 255 from 20 on.
// Words: blue (0, 16383)-(16383, 0) gives 16383 - w inside 0..16383, 16383 below, 0 above; green
// (-32768, -32768)-(32767, 32767) is the identity; red (0, 0)-(16383, 8192) gives
// MulDiv(w, 8192, 16383), 0 below, 8192 from 16383 on.
TEST_F(ToneCurveTest, ControlRGBToneMapsEachChannelAtEveryBitCount)
{
    // Each channel has a curve of its own, so tables applied to the wrong channel change the
    // expected bytes. Blue falls, green halves, and red is a steep step whose flat ends show that
    // the end levels hold.
    const ToneCurvePoint blue8[] = {{0, 255}, {255, 0}}, green8[] = {{0, 0}, {255, 128}}, red8[] = {{10, 0}, {20, 255}};
    const ToneCurvePoint blue16[] = {{0, 16383}, {16383, 0}}, green16[] = {{-32768, -32768}, {32767, 32767}},
                         red16[] = {{0, 0}, {16383, 8192}};
    struct Case {
        int bits;
        Colour expected[2];
    };
    // The 16-bit row differs because its 5-bit fields do not hold the same levels. Its results
    // belong to the levels 8, 16, 24 and 255, 98, 0: blue 255 - 8 = 247, green MulDiv(98, 128,
    // 255) = 49. In the word rows, 20000 passes the green identity unchanged, although it is above
    // 16383.
    const Case cases[] = {
        {1, {{245, 10, 255, 0}, {55, 50, 0, 0}}},   {4, {{245, 10, 255, 0}, {55, 50, 0, 0}}},
        {8, {{245, 10, 255, 0}, {55, 50, 0, 0}}},   {16, {{247, 8, 255, 0}, {0, 49, 0, 0}}},
        {24, {{245, 10, 255, 0}, {55, 50, 0, 0}}},  {32, {{245, 10, 255, 77}, {55, 50, 0, 0}}},
        {48, {{15383, 8192, 8192, 0}, {16383, 20000, 0, 0}}},
        {64, {{15383, 8192, 8192, 12345}, {16383, 20000, 0, -7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const tone_test::Source s = TwoPixels(c.bits);
        const bool wide = IsWide(c.bits);
        // The bit count of the source decides how x is read: 0..255 up to 32 bits, signed words at
        // 48 and 64. The curves have to be chosen to match; the counts follow in the order blue,
        // green, red.
        ResultDib out(ControlRGBTone(s.dib.dib(), wide ? blue16 : blue8, wide ? green16 : green8, wide ? red16 : red8,
                                     2, 2, 2, nullptr, nullptr));
        ASSERT_TRUE(out) << GetWXErrorCode();
        ExpectBareHeader(out, 2, 1, OutBits(c.bits));
        const std::vector<uint8_t> expected = PixelBytes(OutBits(c.bits), {c.expected[0], c.expected[1]});
        EXPECT_EQ(out.RowBytes(0, expected.size()), expected);
    }
}

// Collinear points make a spline with no bend: (0, 0), (8192, 8192), (16383, 16383) have slopes of
// exactly 256 (24.8), so every word of 0..16383 maps to itself, and the ends hold outside.
TEST_F(ToneCurveTest, ControlRGBToneSplineOverWords)
{
    const ToneCurvePoint line[] = {{0, 0}, {8192, 8192}, {16383, 16383}};
    TestDib dib(48, 3, 1);
    // 8191 lies just below the inner point and 16000 in the second segment, so both segments are
    // checked. -40 and 30000 lie outside the points and take the end levels 0 and 16383.
    dib.SetRowWords(0, {1, 8191, 16000, -40, 16383, 30000, 0, 0, 0});
    ResultDib out(ControlRGBTone(dib.dib(), line, line, line, 3, 3, 3, nullptr, nullptr));
    ASSERT_TRUE(out) << GetWXErrorCode();
    EXPECT_EQ(out.RowWords(0, 9), (std::vector<int>{1, 8191, 16000, 0, 16383, 16383, 0, 0, 0}));
}

TEST_F(ToneCurveTest, ControlRGBToneRefusals)
{
    const tone_test::Source s24 = TwoPixels(24), s48 = TwoPixels(48);
    const ToneCurvePoint good[] = {{0, 0}, {255, 255}};
    const ToneCurvePoint wide[] = {{-1000, 0}, {20000, 255}};   // fine for words, not for bytes
    const ToneCurvePoint backwards[] = {{0, 0}, {200, 10}, {150, 255}};
    // -40000 does not fit a signed 16-bit word, so even the wide range of the word forms cannot
    // take it.
    const ToneCurvePoint tooLow[] = {{-40000, 0}, {0, 0}};
    struct Case {
        const char* what;
        const void* dib;
        const ToneCurvePoint* green;
        int greenCount;
        int code;
    };
    // Only green varies while blue and red stay valid, so a refusal shows that the middle list is
    // checked too. A count of 1 is refused here, whereas ControlKLevel takes it as the identity.
    const Case cases[] = {
        {"one point", s24.dib.dib(), good, 1, -4},
        {"x outside 0..255", s24.dib.dib(), wide, 2, -4},
        {"x not increasing", s24.dib.dib(), backwards, 3, -4},
        {"x below -32768", s48.dib.dib(), tooLow, 2, -4},
        {"null DIB", nullptr, good, 2, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlRGBTone(c.dib, good, c.green, good, 2, c.greenCount, 2, nullptr, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
    }
    // The very list that was refused for 24 bits is accepted for 48, so the limits on x depend on
    // the source and not on the points alone.
    ResultDib out(ControlRGBTone(s48.dib.dib(), good, wide, good, 2, 2, 2, nullptr, nullptr));
    EXPECT_TRUE(out) << "the word range takes -1000..20000";
}

TEST_F(ToneCurveTest, ControlRGBToneFailsCleanlyAtEveryAllocation)
{
    const tone_test::Source s = TwoPixels(64);
    // The x values go beyond 255, which suits the 64-bit source; a source of 32 bits or fewer
    // would refuse this curve before the sweep tested anything.
    const ToneCurvePoint curve[] = {{0, 0}, {8000, 12000}, {16383, 16383}};
    tone_test::SweepAllocationFailures([&] {
        HGLOBAL out = ControlRGBTone(s.dib.dib(), curve, curve, curve, 3, 3, 3, nullptr, nullptr);
        if (out == nullptr) return false;
        GlobalFree(out);
        return true;
    });
}

// ---- ControlRGBTone2 --------------------------------------------------------------------------------

// The caller's tables: blue 255 - v, green v / 2, red v + 300 (stored as its low byte, v + 44);
// for words blue 16383 - w, green w / 2, red w + 70000 (low 16 bits: w + 4464).
struct CallerTables {
    // The parentheses matter: std::vector<int>{256} would be a single entry of value 256, not 256
    // entries.
    std::vector<int> blue8 = std::vector<int>(256), green8 = std::vector<int>(256), red8 = std::vector<int>(256);
    std::vector<int> blue16 = std::vector<int>(65536), green16 = std::vector<int>(65536), red16 = std::vector<int>(65536);
    CallerTables()
    {
        // Red leaves the byte range on purpose: 30 + 300 = 330 is stored as 330 - 256 = 74.
        // Clamping would give 255 instead, so the two behaviours cannot be confused.
        for (int v = 0; v < 256; ++v) blue8[size_t(v)] = 255 - v, green8[size_t(v)] = v / 2, red8[size_t(v)] = v + 300;
        for (int w = -32768; w < 32768; ++w) {
            // Word tables start at the lowest signed word: the entry for w is at w + 32768, so
            // word 0 is at index 32768.
            const size_t i = size_t(w + 32768);
            blue16[i] = 16383 - w, green16[i] = w / 2, red16[i] = w + 70000;
        }
    }
};

TEST_F(ToneCurveTest, ControlRGBTone2StoresTheLowBitsOfTheCallersEntries)
{
    const CallerTables t;
    struct Case {
        int bits;
        Colour expected[2];
    };
    // Traced for red: the word -5 gives -5 + 70000 = 69995, and 69995 - 65536 = 4459. For 16 bits,
    // level 24 gives 24 + 44 = 68. Alpha passes by the tables: 77, 12345 and -7 come out as they
    // went in.
    const Case cases[] = {
        {1, {{245, 10, 74, 0}, {55, 50, 44, 0}}},   {4, {{245, 10, 74, 0}, {55, 50, 44, 0}}},
        {8, {{245, 10, 74, 0}, {55, 50, 44, 0}}},   {16, {{247, 8, 68, 0}, {0, 49, 44, 0}}},
        {24, {{245, 10, 74, 0}, {55, 50, 44, 0}}},  {32, {{245, 10, 74, 77}, {55, 50, 44, 0}}},
        {48, {{15383, 4096, 20847, 0}, {16383, 10000, 4459, 0}}},
        {64, {{15383, 4096, 20847, 12345}, {16383, 10000, 4459, -7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const tone_test::Source s = TwoPixels(c.bits);
        const bool wide = IsWide(c.bits);
        // No entry count is passed, so the table length has to follow from the bit count: 256
        // entries up to 32 bits, 65536 for words. A short table with a word source would be read
        // past its end.
        ResultDib out(ControlRGBTone2(s.dib.dib(), (wide ? t.blue16 : t.blue8).data(), (wide ? t.green16 : t.green8).data(),
                                      (wide ? t.red16 : t.red8).data(), nullptr, nullptr));
        ASSERT_TRUE(out) << GetWXErrorCode();
        ExpectBareHeader(out, 2, 1, OutBits(c.bits));
        const std::vector<uint8_t> expected = PixelBytes(OutBits(c.bits), {c.expected[0], c.expected[1]});
        EXPECT_EQ(out.RowBytes(0, expected.size()), expected);
    }
}

// A rectangle from column 1 of a 24-bit row of four pixels gives pixels 1 and 2 only.
TEST_F(ToneCurveTest, ControlRGBTone2WorksOnTheRectangle)
{
    const CallerTables t;
    TestDib dib(24, 4, 2);
    dib.SetRow(1, {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Right and bottom are inclusive, so columns 1 to 2 make a width of 2. Bottom 5 is past the
    // last row and is cut to row 1, which leaves one row: 1, 2, 3 becomes 254, 1, 47.
    const RECT rect{1, 1, 2, 5};
    ResultDib out(ControlRGBTone2(dib.dib(), t.blue8.data(), t.green8.data(), t.red8.data(), &rect, nullptr));
    ASSERT_TRUE(out);
    ExpectBareHeader(out, 2, 1, 24);
    EXPECT_EQ(out.RowBytes(0, 6), (std::vector<uint8_t>{254, 1, 47, 251, 2, 50}));
}

// The progress callback has no argument for caller data, so the row count reaches the test through
// this global, which has to be reset before the call.
int g_rows = 0;
BOOL WXAPI StopAfterFirstRow(int done, int total)
{
    EXPECT_EQ(total, 3);
    g_rows = done;
    // A report with 0 rows done would still let the work go on; the first finished row cancels it.
    return done < 1;
}

TEST_F(ToneCurveTest, ControlRGBTone2CancelFreesTheOutput)
{
    const CallerTables t;
    TestDib dib(24, 2, 3);
    g_rows = 0;
    EXPECT_EQ(ControlRGBTone2(dib.dib(), t.blue8.data(), t.green8.data(), t.red8.data(), nullptr, StopAfterFirstRow),
              nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    // The callback overwrites the count at each report, so 1 also shows that no report followed
    // the cancel.
    EXPECT_EQ(g_rows, 1);
}

TEST_F(ToneCurveTest, ControlRGBTone2RefusesWhatTheFrameRefuses)
{
    const CallerTables t;
    TestDib compressed(24, 2, 2);
    compressed.header()->biCompression = 1;
    TestDib twelve(12, 2, 2);
    // This rectangle shares no pixel with the 2 x 2 picture and is refused, unlike one that merely
    // sticks out, which is cut to the picture.
    const RECT outside{5, 5, 9, 9};
    TestDib dib(24, 2, 2);
    struct Case {
        const char* what;
        const void* dib;
        const RECT* rect;
        int code;
    };
    const Case cases[] = {
        {"compressed", compressed.dib(), nullptr, -7},
        {"12 bits", twelve.dib(), nullptr, -4},
        {"outside", dib.dib(), &outside, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlRGBTone2(c.dib, t.blue8.data(), t.green8.data(), t.red8.data(), c.rect, nullptr), nullptr)
            << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
    }
}

// ---- ControlRGBLinear --------------------------------------------------------------------------------

// (64, 0)-(192, 255) extended and clamped: 0 up to 64, MulDiv(v - 64, 255, 128) between
// (100 -> 72, 128 -> 128), 255 from 192 on.
TEST_F(ToneCurveTest, ControlRGBLinearExtendsAndClampsTheLine)
{
    // All three channels share one line, so the six bytes of the row are six samples of it. 128
    // gives 64 x 255 / 128 = 127.5, which MulDiv rounds up to 128.
    const LinearSegment line{64, 0, 192, 255};
    TestDib dib(24, 2, 1);
    dib.SetRow(0, {0, 64, 100, 128, 192, 255});
    ResultDib out(ControlRGBLinear(dib.dib(), &line, &line, &line, nullptr, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out.RowBytes(0, 6), (std::vector<uint8_t>{0, 0, 72, 128, 255, 255}));

    // Words: (0, 16383)-(16383, 0) extended over the signed words: -200 -> 16583, 20000 -> -3617;
    // alpha copied.
    const LinearSegment invert{0, 16383, 16383, 0};
    // Word results are not limited to 0..16383: 16383 + 200 = 16583 and 16383 - 20000 = -3617 are
    // stored as they are. ControlRGBTone differs here, as it holds the end levels outside its
    // points.
    TestDib wide(64, 1, 1);
    wide.SetRowWords(0, {1000, -200, 20000, 4321});
    ResultDib words(ControlRGBLinear(wide.dib(), &invert, &invert, &invert, nullptr, nullptr));
    ASSERT_TRUE(words);
    EXPECT_EQ(words.RowWords(0, 4), (std::vector<int>{15383, 16583, -3617, 4321}));
}

TEST_F(ToneCurveTest, ControlRGBLinearRefusesBadSegments)
{
    GuardPage guard;
    TestDib dib(24, 2, 1);
    // The line's slope divides by x1 - x0, which is 0 for the vertical segment, so no table can be
    // made from it.
    const LinearSegment good{0, 0, 255, 255}, vertical{10, 0, 10, 255};
    const auto* unreadable = reinterpret_cast<const LinearSegment*>(guard.Edge(15));
    struct Case {
        const char* what;
        const LinearSegment* blue;
        const LinearSegment* red;
    };
    // The bad segment stands once in blue and twice in red, with green always valid, so checking
    // just the first segment would not be enough.
    const Case cases[] = {
        {"x0 = x1", &good, &vertical},
        {"null segment", nullptr, &good},
        {"15 readable bytes", &good, unreadable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlRGBLinear(dib.dib(), c.blue, &good, c.red, nullptr, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), -4) << c.what;
    }
}

}  // namespace
