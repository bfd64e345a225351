// effect_frame_test.cpp: the frame every effect shares, driven by a plain copy kernel: the cut of
// the rectangle, the output's size and bit count, the dispatch by bit count, the refusals, and
// progress with cancel.
#include <gtest/gtest.h>

#include <vector>

#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "wendax_test.h"

namespace {

using namespace wx;

using CopyKernel = bool (*)(const DibInfo& src, const RECT& work, const DibInfo& out, ProgressCallback progress);

// Output pixel (j, i) := source pixel (left + j, top + i), through the form's reader and writer.
template <class Form>
bool CopyRows(const DibInfo& src, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    // One reader serves the whole call. It is made from the source DIB because palette forms need
    // that DIB's colour table to turn indices into colours.
    const typename Form::In reader(src);
    // The result of the row loop is the kernel's own result, so a stop asked for by `progress`
    // reaches the worker as the return value.
    return effects::ForEachOutputRow(out.height, progress, [&](int32_t i) {
        // `work` is in source coordinates while `out` starts at (0, 0), so only the source side
        // gets the offset: with top = 1, output row 0 reads picture row 1.
        const uint8_t* in = RowPtr(src, work.top + i);
        uint8_t* to = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j) {
            int32_t v[Form::kChannels];
            // The column is scaled to the unit the reader expects, which lets the same loop serve
            // forms with several pixels in a byte.
            reader.Read(in, (work.left + j) * Form::In::kOffsetScale, v);
            int64_t wide[Form::kChannels];
            for (int c = 0; c < Form::kChannels; ++c) wide[c] = v[c];
            // The step is the output's pixel size, not the source's: a 4-bit source still advances
            // 3 bytes per pixel here, as its output is 24-bit.
            Form::Out::Write(to + j * out.bytesPerPixel, wide);
        }
    });
}

// Bit counts without an entry have no kernel. 2 and 12 are left out, and the refusal cases below
// expect -4 for both.
constexpr KernelByBits<CopyKernel> kCopy[] = {
    {1, CopyRows<px::Form1Colour>}, {4, CopyRows<px::Form4>}, {8, CopyRows<px::Form8>},
    {16, CopyRows<px::Form555>},    {24, CopyRows<px::Form24>}, {32, CopyRows<px::Form32>},
    {48, CopyRows<px::Form48>},     {64, CopyRows<px::Form64>},
};

// An effect export built on the frame, as every effect export is.
HGLOBAL CopyEffect(const void* dib, const RECT* rect, ProgressCallback progress)
{
    // Has to come before the argument check, or it would wipe the code that a refusal has just
    // set.
    frame::ResetCode();
    RECT work;
    // On success `work` holds the rectangle cut to the image, with right and bottom inclusive:
    // (-5, -5, 10, 10) on a 4 x 3 picture becomes (0, 0, 3, 2).
    if (!effects::CheckEffectArguments(dib, rect, progress, &work)) return nullptr;
    // The worker hands the kernel only the DIBs and the rectangle, so the lambda adds `progress`
    // by capture.
    return effects::RunEffectWorker(dib, work, kCopy, [&](CopyKernel kernel, const DibInfo& src, const RECT& cut,
                                                          const DibInfo& out) { return kernel(src, cut, out, progress); });
}

using EffectFrameTest = WendaxTest;

// A 4 x 3 24-bit picture whose pixel (x, y) is (10x + y, 20 + x, 30 + y).
TestDib Picture24()
{
    TestDib dib(24, 4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = dib.row(y) + 3 * x;
            // With y below 3, 10x + y differs for every pixel, so a copy shifted by a column or a
            // row cannot match: (1, 1) gives 11, (2, 1) gives 21, (1, 2) gives 12.
            p[0] = uint8_t(10 * x + y), p[1] = uint8_t(20 + x), p[2] = uint8_t(30 + y);
        }
    return dib;
}

TEST_F(EffectFrameTest, RectangleIsCutToTheImage)
{
    const TestDib dib = Picture24();
    struct Case {
        const char* what;
        RECT rect;
        bool whole;
        RECT expected;
    };
    // Edges are inclusive, so {3, 2, 3, 2} is the single bottom right pixel. `whole` stands for a
    // null rectangle, which a RECT value cannot express.
    const Case cases[] = {
        {"null: the whole image", {}, true, {0, 0, 3, 2}},
        {"inside", {1, 1, 2, 1}, false, {1, 1, 2, 1}},
        {"reaching out on every side", {-5, -5, 10, 10}, false, {0, 0, 3, 2}},
        {"one pixel", {3, 2, 3, 2}, false, {3, 2, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultDib out(CopyEffect(dib.dib(), c.whole ? nullptr : &c.rect, nullptr));
        ASSERT_TRUE(out);
        // The + 1 follows from the inclusive edges: 0 to 3 is 4 columns, and {1, 1, 2, 1} is 2 x
        // 1.
        const int width = c.expected.right - c.expected.left + 1, height = c.expected.bottom - c.expected.top + 1;
        ExpectBareHeader(out, width, height, 24);
        for (int i = 0; i < height; ++i) {
            std::vector<uint8_t> expected;
            for (int j = 0; j < width; ++j) {
                // Expected values are computed from source coordinates. For the "inside" case the
                // row is (11, 21, 31), (21, 22, 31).
                const int x = c.expected.left + j, y = c.expected.top + i;
                expected.insert(expected.end(), {uint8_t(10 * x + y), uint8_t(20 + x), uint8_t(30 + y)});
            }
            EXPECT_EQ(out.RowBytes(i, expected.size()), expected) << "row " << i;
        }
    }
}

// Palette and 5-5-5 sources give 24-bit outputs of the colours they show; deeper forms keep theirs.
TEST_F(EffectFrameTest, OutputBitCountIsAtLeast24)
{
    TestDib four(4, 2, 1, 16);
    four.SetColour(3, 1, 2, 3);
    four.SetColour(12, 4, 5, 6);
    // The high nibble is the left pixel: 0x3C is index 3, then index 12.
    four.SetRow(0, {0x3C});
    ResultDib fromFour(CopyEffect(four.dib(), nullptr, nullptr));
    ASSERT_TRUE(fromFour);
    ExpectBareHeader(fromFour, 2, 1, 24);
    EXPECT_EQ(fromFour.RowBytes(0, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    TestDib word(16, 1, 1);
    word.SetRowWords(0, {0x7FFF});   // white: each field 31 -> 255
    ResultDib fromWord(CopyEffect(word.dib(), nullptr, nullptr));
    ASSERT_TRUE(fromWord);
    ExpectBareHeader(fromWord, 1, 1, 24);
    EXPECT_EQ(fromWord.RowBytes(0, 3), (std::vector<uint8_t>{255, 255, 255}));

    // Only the header is compared for these depths; the pixels are left unset.
    for (int bits : {32, 48, 64}) {
        TestDib deep(bits, 1, 1);
        ResultDib out(CopyEffect(deep.dib(), nullptr, nullptr));
        ASSERT_TRUE(out) << bits;
        ExpectBareHeader(out, 1, 1, bits);
    }
}

TEST_F(EffectFrameTest, Refusals)
{
    const TestDib dib = Picture24();
    GuardPage guard;
    TestDib topDown(24, 2, -2);
    TestDib compressed(8, 2, 2);
    compressed.header()->biCompression = 1;
    TestDib twoBits(2, 4, 2, 4);
    TestDib twelveBits(12, 2, 2);
    const RECT outside{10, 10, 12, 12};
    // Never meant to run: the address cannot be read, and the call is expected to refuse it before
    // any row is reported.
    const auto notCode = reinterpret_cast<ProgressCallback>(guard.Unreadable());
    struct Case {
        const char* what;
        const void* dib;
        const RECT* rect;
        ProgressCallback progress;
        int code;
    };
    // The guarded sizes sit just below a limit: 15 bytes are one short of a 16-byte RECT, while 43
    // bytes do hold a 40-byte BITMAPINFOHEADER and must still be refused.
    const Case cases[] = {
        {"null DIB", nullptr, nullptr, nullptr, -4},
        {"43 readable bytes", guard.Edge(43), nullptr, nullptr, -4},
        {"unreadable rectangle", dib.dib(), reinterpret_cast<const RECT*>(guard.Edge(15)), nullptr, -4},
        {"callback that is no code", dib.dib(), nullptr, notCode, -4},
        {"rectangle outside the image", dib.dib(), &outside, nullptr, -4},
        {"top-down", topDown.dib(), nullptr, nullptr, -4},
        {"compressed", compressed.dib(), nullptr, nullptr, -7},
        {"2 bits", twoBits.dib(), nullptr, nullptr, -4},
        {"12 bits", twelveBits.dib(), nullptr, nullptr, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyEffect(c.dib, c.rect, c.progress), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
    }
}

// The callback has no context argument, so its count and stopping point are globals, which the
// test sets before each run.
int g_calls = 0;
int g_stopAfter = 0;
BOOL WXAPI CountRows(int done, int total)
{
    EXPECT_EQ(total, 3);
    EXPECT_EQ(done, ++g_calls);
    // The count is at least 1 by now, so a g_stopAfter of 0 never stops the run.
    return g_calls != g_stopAfter;
}

TEST_F(EffectFrameTest, ProgressAfterEachRowAndCancel)
{
    const TestDib dib = Picture24();
    g_calls = 0;
    g_stopAfter = 0;
    ResultDib out(CopyEffect(dib.dib(), nullptr, CountRows));
    EXPECT_TRUE(out);
    EXPECT_EQ(g_calls, 3);
    g_calls = 0;
    // Stopping at the first of three rows must leave the count at 1, which shows that no further
    // row was reported after the cancel.
    g_stopAfter = 1;
    EXPECT_EQ(CopyEffect(dib.dib(), nullptr, CountRows), nullptr);   // the fixture sees the output freed
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(g_calls, 1);
}

TEST_F(EffectFrameTest, FailedOutputIsMinusOne)
{
#if WX_HAVE_SOFTGDI
    const TestDib dib = Picture24();
    // Armed after the picture is built, so the allocation that fails is one made inside
    // CopyEffect.
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(CopyEffect(dib.dib(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
