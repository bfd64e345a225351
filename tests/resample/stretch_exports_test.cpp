// stretch_exports_test.cpp: StretchDib and StretchGrayscale as a host calls them: the frame, the
// request they build and the worker the method bits choose.
#include "wendax_test.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/last_error.h"
#include "resample/stretch.h"

namespace {

// Calls StretchDib and StretchGrayscale with a SIZE, an optional part and method bits, and holds
// what they return against the wx:: worker that should serve the same request, byte for byte. The
// sources are mostly seeded noise, so a sample taken from the wrong place or by another worker
// shows up in the comparison. DibBytes flattens a result for whole-block comparisons, while
// ResultDib gives access to single rows. Refusals are checked as a null handle together with the
// code GetWXErrorCode reports.
class StretchExportsTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        // The code outlives a call, so one left by an earlier test could otherwise be read as this
        // test's result.
        wx::frame::ResetCode();
    }
};

using Export = HGLOBAL(WXAPI*)(const void*, const SIZE*, const RECT*, int, ProgressCallback);
using Worker = HGLOBAL (*)(const void*, const RECT&, const RECT&, ProgressCallback);

// Pixel bytes from a fixed linear congruential sequence: no two neighbours alike.
TestDib Noise(int bitCount, int width, int height, uint32_t seed)
{
    TestDib dib(bitCount, width, height);
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < dib.stride(); ++k) {
            // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run.
            // Seed 7 gives 7 * 1664525 + 1013904223 = 1025555898, whose top byte is 61. The top
            // byte is used because the low bits of such a sequence repeat after a few steps: bit 0
            // merely alternates. The loop runs over the stride, so pad bytes get noise too.
            seed = seed * 1664525u + 1013904223u;
            dib.row(y)[k] = uint8_t(seed >> 24);
        }
    return dib;
}

// An 8-bit DIB whose table holds the 256 greys.
TestDib GreyNoise(int width, int height, uint32_t seed)
{
    TestDib dib = Noise(8, width, height, seed);
    // Entry i is grey i, so a stored index is also its brightness.
    for (int i = 0; i < 256; ++i) dib.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    return dib;
}

// Header, colour table and pixel rows of a result, as many bytes as its header describes; empty
// for a null handle. The handle is freed.
std::vector<uint8_t> DibBytes(HGLOBAL handle)
{
    ResultDib dib(handle);
    // Two failed calls would both give an empty vector and compare equal, so callers check for
    // emptiness first.
    if (!dib) return {};
    const BITMAPINFOHEADER& h = *dib.header();
    // A nonzero biClrUsed wins; otherwise 8 bits imply 256 entries and 24 bits none.
    const size_t colours = h.biClrUsed ? h.biClrUsed : h.biBitCount <= 8 ? size_t(1) << h.biBitCount : 0;
    // A 20 x 15 result takes 40 + 0 + 60 * 15 = 940 bytes at 24 bits, and 40 + 1024 + 20 * 15 =
    // 1364 at 8 bits with a full table. The height must be positive: the cast would turn a
    // negative one into a huge count.
    const size_t bytes = h.biSize + 4 * colours + size_t(dib.stride()) * size_t(h.biHeight);
    const auto* data = static_cast<const uint8_t*>(dib.dib());
    return std::vector<uint8_t>(data, data + bytes);
}

struct MethodCase {
    int method;
    // Only a label for the failure trace; the choice itself rests on `method`.
    const char* chosen;
    Worker colour, grey;   // the workers StretchDib and StretchGrayscale must hand the request to
};

class MethodChoice : public StretchExportsTest, public testing::WithParamInterface<MethodCase> {};

// The first set bit of 1, 2, 4, 8 chooses; without one it is nearest neighbour; other bits do not
// count. The export's result equals the worker's on the same request: dest (0, 0, 19, 14) and
// the part, cut to it.
TEST_P(MethodChoice, HandsTheRequestToTheWorkerOfTheFirstSetBit)
{
    const MethodCase c = GetParam();
    SCOPED_TRACE(c.chosen);
    TestDib colour = Noise(24, 41, 31, 7);
    TestDib grey = GreyNoise(41, 31, 11);
    const SIZE size{20, 15};
    // RECT edges are inclusive, so a SIZE of 20 x 15 becomes (0, 0, 19, 14). The part reaches to
    // column 40 and is cut at 19, leaving 17 x 8 pixels.
    const RECT dest{0, 0, 19, 14}, part{3, 2, 40, 9}, cut{3, 2, 19, 9};

    const std::vector<uint8_t> whole = DibBytes(StretchDib(colour.dib(), &size, nullptr, c.method, nullptr));
    ASSERT_FALSE(whole.empty()) << "code " << GetWXErrorCode();
    EXPECT_EQ(whole, DibBytes(c.colour(colour.dib(), dest, dest, nullptr)));
    EXPECT_EQ(DibBytes(StretchDib(colour.dib(), &size, &part, c.method, nullptr)),
              DibBytes(c.colour(colour.dib(), dest, cut, nullptr)));

    const std::vector<uint8_t> greyWhole = DibBytes(StretchGrayscale(grey.dib(), &size, nullptr, c.method, nullptr));
    ASSERT_FALSE(greyWhole.empty()) << "code " << GetWXErrorCode();
    EXPECT_EQ(greyWhole, DibBytes(c.grey(grey.dib(), dest, dest, nullptr)));
    EXPECT_EQ(DibBytes(StretchGrayscale(grey.dib(), &size, &part, c.method, nullptr)),
              DibBytes(c.grey(grey.dib(), dest, cut, nullptr)));
    EXPECT_EQ(GetWXErrorCode(), 0);
}

// The lowest of the four bits wins: 3 holds 1 and 2 and goes to bilinear, 0x1E holds 2, 4, 8 and
// 16 and goes to bicubic, 12 holds 4 and 8 and goes to area averaging. Tests are named by index
// because labels such as "all but 1, 2, 4, 8" contain characters a test name may not have.
INSTANTIATE_TEST_SUITE_P(
    Bits, MethodChoice,
    testing::Values(MethodCase{0, "none", wx::StretchDibNearest, wx::StretchDibNearest},
                    MethodCase{0x10, "0x10", wx::StretchDibNearest, wx::StretchDibNearest},
                    MethodCase{int(0xFFFFFFF0u), "all but 1, 2, 4, 8", wx::StretchDibNearest, wx::StretchDibNearest},
                    MethodCase{1, "1", wx::StretchDibBilinear, wx::StretchGrayscaleBilinear},
                    MethodCase{3, "3", wx::StretchDibBilinear, wx::StretchGrayscaleBilinear},
                    MethodCase{-1, "all bits", wx::StretchDibBilinear, wx::StretchGrayscaleBilinear},
                    MethodCase{2, "2", wx::StretchDibBicubic, wx::StretchGrayscaleBicubic},
                    MethodCase{0x1E, "0x1E", wx::StretchDibBicubic, wx::StretchGrayscaleBicubic},
                    MethodCase{4, "4", wx::StretchDibAreaAverage, wx::StretchGrayscaleAreaAverage},
                    MethodCase{12, "12", wx::StretchDibAreaAverage, wx::StretchGrayscaleAreaAverage},
                    MethodCase{8, "8", wx::StretchDibSmooth, wx::StretchGrayscaleSmooth},
                    MethodCase{0x18, "0x18", wx::StretchDibSmooth, wx::StretchGrayscaleSmooth}),
    [](const testing::TestParamInfo<MethodCase>& info) { return "Method" + std::to_string(info.index); });

TEST_F(StretchExportsTest, WithoutMethodBitsEnlargesByNearestNeighbour)
{
    // 100 x 50 to 200 x 100: steps 16384, so output columns 198 and 199 of rows 98 and 99 show
    // source pixel (99, 49), column 197 shows column 98.
    TestDib src(24, 100, 50);
    // The one pixel that is set; the expected zeros below rely on the rest of the source being 0.
    uint8_t* lastPixel = src.row(49) + 3 * 99;
    lastPixel[0] = 1, lastPixel[1] = 2, lastPixel[2] = 3;
    const SIZE size{200, 100};
    ResultDib dib(StretchDib(src.dib(), &size, nullptr, 0, nullptr));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.header()->biBitCount, 24);
    const std::vector<uint8_t> row = dib.RowBytes(99, 600);
    // Byte 591 = 3 * 197 starts the last three columns: 197 * 16384 >> 15 = 98, while 198 and 199
    // both give 99.
    EXPECT_EQ(std::vector<uint8_t>(row.begin() + 591, row.end()), (std::vector<uint8_t>{0, 0, 0, 1, 2, 3, 1, 2, 3}));
}

TEST_F(StretchExportsTest, APartEqualsThatRegionOfTheWholeResultForEveryMethod)
{
    // 150 x 120 to 100 x 100 reduces both axes, which every method takes.
    TestDib src = Noise(24, 150, 120, 3);
    const SIZE size{100, 100};
    // Inclusive edges: 19 - 10 + 1 = 10 pixels each way. Sample positions must follow from the 100
    // x 100 size, not from the part's own size, or the piece would show a different picture.
    const RECT part{10, 10, 19, 19};
    for (const int method : {0, 1, 2, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        ResultDib whole(StretchDib(src.dib(), &size, nullptr, method, nullptr));
        ResultDib piece(StretchDib(src.dib(), &size, &part, method, nullptr));
        ASSERT_TRUE(whole);
        ASSERT_TRUE(piece);
        ASSERT_EQ(piece.header()->biWidth, 10);
        ASSERT_EQ(piece.header()->biHeight, 10);
        for (int y = 0; y < 10; ++y) {
            // The first 20 pixels of the row are 60 bytes; bytes 30 to 59 are columns 10 to 19,
            // the part's columns.
            const std::vector<uint8_t> row = whole.RowBytes(10 + y, 3 * 20);
            EXPECT_EQ(piece.RowBytes(y, 30), std::vector<uint8_t>(row.begin() + 30, row.end())) << "row " << y;
        }
    }
}

TEST_F(StretchExportsTest, RefusesASizeOrPartWithoutPixels)
{
    TestDib src = Noise(24, 8, 8, 5);
    // The output's columns are 0 to 99, so `outside` starts one past the last and `left` ends one
    // before the first. `inverted` spans 4 - 5 + 1 = 0 pixels.
    const RECT outside{100, 0, 120, 10}, left{-20, 0, -1, 99}, inverted{5, 5, 4, 4};
    // A null part asks for the whole output, which leaves only the size to refuse in the first
    // four cases. INT_MIN has no positive counterpart in an int.
    const struct {
        const char* name;
        SIZE size;
        const RECT* part;
    } cases[] = {
        {"SIZE (0, 10)", {0, 10}, nullptr},
        {"SIZE (10, 0)", {10, 0}, nullptr},
        {"negative width", {-3, 10}, nullptr},
        {"most negative height", {10, INT_MIN}, nullptr},
        {"part right of the output", {100, 100}, &outside},
        {"part left of the output", {100, 100}, &left},
        {"inverted part", {100, 100}, &inverted},
    };
    for (const Export stretch : {StretchDib, StretchGrayscale})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(stretch(src.dib(), &c.size, c.part, 0, nullptr), nullptr);
            EXPECT_EQ(GetWXErrorCode(), -4);
        }
}

TEST_F(StretchExportsTest, GrayscaleTakesAnyBitCountOnlyByNearestNeighbour)
{
    TestDib src = Noise(24, 9, 7, 13);
    const SIZE size{5, 4};
    const RECT dest{0, 0, 4, 3};
    const std::vector<uint8_t> nearest = DibBytes(StretchGrayscale(src.dib(), &size, nullptr, 0, nullptr));
    // Must stop the test here: the next check reads a header out of this vector.
    ASSERT_FALSE(nearest.empty());
    EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(nearest.data())->biBitCount, 24);
    EXPECT_EQ(nearest, DibBytes(wx::StretchDibNearest(src.dib(), dest, dest, nullptr)));
    // Both values have bit 1 set and so reach the bilinear worker, which refuses 24 bits with -7.
    for (const int method : {1, 3}) {
        EXPECT_EQ(StretchGrayscale(src.dib(), &size, nullptr, method, nullptr), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -7);
    }
}

// Global because the callback receives only two ints and has no argument to carry state.
int progressCalls = 0;
BOOL WXAPI StopAtOnce(int, int)
{
    ++progressCalls;
    return FALSE;
}

TEST_F(StretchExportsTest, PassesTheProgressCallbackOn)
{
    TestDib src = Noise(24, 6, 6, 17);
    const SIZE size{3, 3};
    progressCalls = 0;
    EXPECT_EQ(StretchDib(src.dib(), &size, nullptr, 0, StopAtOnce), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    // The output has three rows, so a single call shows that the work stopped at the first zero.
    EXPECT_EQ(progressCalls, 1);
}

TEST_F(StretchExportsTest, TheFrameRefusesWhatItCannotReadOrCall)
{
    GuardPage dibGuard, sizeGuard, partGuard;
    TestDib src = Noise(24, 8, 8, 19);
    // A genuine beginning of a DIB, whole 40-byte header included, so the refusal comes from the
    // readable length and not from bad fields.
    std::memcpy(dibGuard.Edge(43), src.dib(), 43);
    const SIZE size{4, 4};
    // A SIZE is 8 bytes and a RECT 16: here cy, and below it bottom, lie beyond the readable
    // bytes.
    const auto* unreadableSize = reinterpret_cast<const SIZE*>(sizeGuard.Edge(4));
    const auto* unreadablePart = reinterpret_cast<const RECT*>(partGuard.Edge(12));
    // Heap memory is readable but not code.
    auto notCode = std::make_unique<uint8_t[]>(64);
    const auto heapCallback = reinterpret_cast<ProgressCallback>(notCode.get());
    // Each case spoils one argument and keeps the others valid, so its refusal can be traced to
    // that argument.
    const struct {
        const char* name;
        const void* dib;
        const SIZE* size;
        const RECT* part;
        ProgressCallback progress;
    } cases[] = {
        {"null DIB", nullptr, &size, nullptr, nullptr},
        {"43 readable DIB bytes", dibGuard.Edge(43), &size, nullptr, nullptr},
        {"null SIZE", src.dib(), nullptr, nullptr, nullptr},
        {"4 readable SIZE bytes", src.dib(), unreadableSize, nullptr, nullptr},
        {"12 readable part bytes", src.dib(), &size, unreadablePart, nullptr},
        {"callback that is not code", src.dib(), &size, nullptr, heapCallback},
    };
    for (const Export stretch : {StretchDib, StretchGrayscale})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            wx::frame::SetCode(wx::Err::Cancelled);   // the frame resets, then sets its own code
            EXPECT_EQ(stretch(c.dib, c.size, c.part, 0, c.progress), nullptr);
            EXPECT_EQ(GetWXErrorCode(), -4);
        }

    // Starting from a nonzero code, the 0 below can only come from the call itself.
    wx::frame::SetCode(wx::Err::Cancelled);
    ResultDib dib(StretchDib(src.dib(), &size, nullptr, 0, nullptr));
    EXPECT_TRUE(dib);
    EXPECT_EQ(GetWXErrorCode(), 0) << "a successful call resets the code";
}

}  // namespace
