// mask_blend_test.cpp: the mask step of the tiled drawing, ApplyMaskToPiece, with its kernels: the
// blend weights, each picture form, the mask resampled to the visible part, and every refusal and
// failure. Weights: a = m + (m >> 7) (256 - a inverted), s = L + (L >> 7), k = ((a (256 - s)) >> 8)
// + s, and each channel v becomes ((v - c) k + (c << 8)) >> 8.
#include "wendax_test.h"

#include <cstring>
#include <vector>

#include "output/mask.h"

namespace {

class MaskBlendTest : public WendaxTest {};

// Owns a mask block made by CreateMaskHandle.
class Mask {
public:
    Mask(const void* image, COLORREF color, int level, BOOL invert = FALSE, BOOL copy = FALSE)
        : handle_(CreateMaskHandle(image, color, level, invert, copy))
    {
    }
    ~Mask()
    {
        if (handle_ != nullptr) DeleteMaskHandle(handle_);
    }
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;
    HGLOBAL get() const { return handle_; }

private:
    HGLOBAL handle_;
};

// An 8-bit mask of width x height, every pixel `value`. The colour table is black throughout: the
// pixel values, not the colours, are the mask.
TestDib UniformMask(int width, int height, uint8_t value)
{
    TestDib mask(8, width, height);
    for (int y = 0; y < height; ++y) std::memset(mask.row(y), value, size_t(width));
    return mask;
}

// The mask step over the whole piece: size and part are the piece's own, so that nearest
// neighbour (flags 0) hands the kernels the mask as it is.
int ApplyWhole(TestDib& picture, int width, int height, HGLOBAL mask, DWORD flags = 0)
{
    const SIZE size{width, height};
    const RECT part = WholeRect(width, height);
    return wx::ApplyMaskToPiece(picture.dib(), mask, &size, &part, flags);
}

std::vector<uint8_t> PixelBytes(TestDib& dib)
{
    return std::vector<uint8_t>(dib.bits(), dib.bits() + (dib.size() - dib.bitsOffset()));
}

std::vector<uint8_t> RowBytes(TestDib& dib, int y, size_t count)
{
    return std::vector<uint8_t>(dib.row(y), dib.row(y) + count);
}

// Fills every pixel byte, padding included, with 0xEE, so that bytes a kernel must not touch show.
void FillEE(TestDib& dib) { std::memset(dib.bits(), 0xEE, dib.size() - dib.bitsOffset()); }

// ---- weights ----------------------------------------------------------------------------------

struct WeightCase {
    const char* name;
    uint8_t maskValue;
    int level;
    BOOL invert;
    COLORREF colour;
    uint8_t blue, green, red;   // the picture's pixel (200, 100, 50) afterwards
};

class MaskWeightTest : public MaskBlendTest, public testing::WithParamInterface<WeightCase> {};

TEST_P(MaskWeightTest, OnePixelOf24Bits)
{
    const WeightCase c = GetParam();
    TestDib image = UniformMask(1, 1, c.maskValue);
    Mask mask(image.dib(), c.colour, c.level, c.invert);
    ASSERT_NE(mask.get(), nullptr);
    TestDib picture(24, 1, 1);
    FillEE(picture);
    picture.SetRow(0, {200, 100, 50});
    ASSERT_EQ(ApplyWhole(picture, 1, 1, mask.get()), 1);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(PixelBytes(picture), (std::vector<uint8_t>{c.blue, c.green, c.red, 0xEE}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskWeightTest, testing::Values(
    // m 255: a = 256, k = 256 whatever s: ((v - c) 256 + 256 c) >> 8 = v.
    WeightCase{"Mask255ShowsThePicture", 255, 0, FALSE, RGB(10, 20, 30), 200, 100, 50},
    // m 0, L 0: a = 0, s = 0, k = 0: every channel becomes c (blue 30, green 20, red 10).
    WeightCase{"Mask0Level0IsTheColour", 0, 0, FALSE, RGB(10, 20, 30), 30, 20, 10},
    // L 255: s = 256, k = 256 also at m 0.
    WeightCase{"Level255KeepsThePicture", 0, 255, FALSE, RGB(10, 20, 30), 200, 100, 50},
    // m 128: a = 129, k = 129; black: 200 * 129 >> 8 = 100, 100 * 129 >> 8 = 50, 50 * 129 >> 8 = 25.
    WeightCase{"Mask128Level0Black", 128, 0, FALSE, RGB(0, 0, 0), 100, 50, 25},
    // L 128: s = 129, m 0: a = 0, k = 129, the same shares.
    WeightCase{"Level128Mask0Black", 0, 128, FALSE, RGB(0, 0, 0), 100, 50, 25},
    // m 64, L 64, white: a = 64, s = 64, k = (64 * 192 >> 8) + 64 = 112; blue
    // (-55 * 112 + 65280) >> 8 = 59120 >> 8 = 230, green 47920 >> 8 = 187, red 42320 >> 8 = 165.
    WeightCase{"MidMaskMidLevelWhite", 64, 64, FALSE, RGB(255, 255, 255), 230, 187, 165},
    // Inverted, m 255: a = 0, k = 0: the colour.
    WeightCase{"InvertedMask255IsTheColour", 255, 0, TRUE, RGB(10, 20, 30), 30, 20, 10},
    // Inverted, m 0: a = 256, k = 256: the picture.
    WeightCase{"InvertedMask0ShowsThePicture", 0, 0, TRUE, RGB(10, 20, 30), 200, 100, 50},
    // Inverted, m 255, L 128: a = 0, k = s = 129.
    WeightCase{"InvertedMask255KeepsTheLevelsShare", 255, 128, TRUE, RGB(0, 0, 0), 100, 50, 25},
    // A level above 255 weighs as 255 (k = 256), one below 0 as 0 (k = 0 at m 0).
    WeightCase{"LevelAbove255WeighsAs255", 0, 300, FALSE, RGB(10, 20, 30), 200, 100, 50},
    WeightCase{"NegativeLevelWeighsAs0", 0, -5, FALSE, RGB(10, 20, 30), 30, 20, 10}),
    [](const testing::TestParamInfo<WeightCase>& info) { return std::string(info.param.name); });

// Mask pixel (x, y) weighs picture pixel (x, y), rows counted from the top in both. Black, level 0:
// k = a, so 200 becomes 200 a >> 8: m 0 -> 0, 128 -> 100, 255 -> 200, 64 -> 50. Row padding stays.
TEST_F(MaskBlendTest, EachMaskPixelWeighsItsOwnPicturePixel)
{
    TestDib image(8, 3, 2);
    image.SetRow(0, {0, 128, 255});
    image.SetRow(1, {255, 64, 0});
    Mask mask(image.dib(), RGB(0, 0, 0), 0);
    TestDib picture(24, 3, 2);
    FillEE(picture);
    for (int y = 0; y < 2; ++y) std::memset(picture.row(y), 200, 9);
    ASSERT_EQ(ApplyWhole(picture, 3, 2, mask.get()), 1);
    const std::vector<uint8_t> expected{
        200, 200, 200, 50, 50, 50, 0, 0, 0, 0xEE, 0xEE, 0xEE,      // bottom row first in memory
        0, 0, 0, 100, 100, 100, 200, 200, 200, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(PixelBytes(picture), expected) << HexGrid(PixelBytes(picture), 12);
}

// ---- picture forms ----------------------------------------------------------------------------

struct FormCase {
    const char* name;
    int bitCount;
    uint8_t maskValue;
    int level;
    COLORREF colour;
    std::vector<int> before, after;   // bytes (16: one word; 48, 64: signed words) of one pixel
};

class MaskFormTest : public MaskBlendTest, public testing::WithParamInterface<FormCase> {};

TEST_P(MaskFormTest, OnePixelBlendsAsItsFormSays)
{
    const FormCase& c = GetParam();
    TestDib image = UniformMask(1, 1, c.maskValue);
    Mask mask(image.dib(), c.colour, c.level);
    TestDib picture(c.bitCount, 1, 1);
    FillEE(picture);
    const bool words = c.bitCount != 24 && c.bitCount != 32;
    const auto store = [&](const std::vector<int>& values, uint8_t* out) {
        for (int v : values) {
            if (words) {
                *out++ = uint8_t(uint16_t(v) & 0xFF);
                *out++ = uint8_t(uint16_t(v) >> 8);
            } else {
                *out++ = uint8_t(v);
            }
        }
    };
    store(c.before, picture.row(0));
    std::vector<uint8_t> expected(size_t(picture.stride()), 0xEE);
    store(c.after, expected.data());
    ASSERT_EQ(ApplyWhole(picture, 1, 1, mask.get()), 1) << GetWXErrorCode();
    EXPECT_EQ(PixelBytes(picture), expected) << HexGrid(PixelBytes(picture), 16);
}

// 14-bit colours: MulDiv(c, 16383, 255), so 255 -> 16383, 128 -> 2097024 / 255 = 8223.6 -> 8224,
// 0 -> 0. The shift right floors: -100 * 129 = -12900, >> 8 = -51.
INSTANTIATE_TEST_SUITE_P(Cases, MaskFormTest, testing::Values(
    // The fourth byte of a 32-bit pixel is left alone.
    FormCase{"Bits32ColourKeepsTheFourthByte", 32, 0, 0, RGB(10, 20, 30), {200, 100, 50, 77}, {30, 20, 10, 77}},
    FormCase{"Bits32Mask128Black", 32, 128, 0, RGB(0, 0, 0), {200, 100, 50, 77}, {100, 50, 25, 77}},
    // Blue 0, green 128, red 255 in 14 bits.
    FormCase{"Bits48ColourIn14Bits", 48, 0, 0, RGB(255, 128, 0), {16383, 8000, -100}, {0, 8224, 16383}},
    // k 129, black: 16383 * 129 = 2113407 >> 8 = 8255; 20000 * 129 = 2580000 >> 8 = 10078; the
    // words are not clamped to 0..16383 on either side.
    FormCase{"Bits48Mask128Black", 48, 128, 0, RGB(0, 0, 0), {16383, -100, 20000}, {8255, -51, 10078}},
    // k 129, white (c = 16383): 0 -> (-16383 * 129 + 16383 * 256) >> 8 = 2080641 >> 8 = 8127;
    // 8000 -> (-8383 * 129 + 4194048) >> 8 = 3112641 >> 8 = 12158.
    FormCase{"Bits48Mask128White", 48, 128, 0, RGB(255, 255, 255), {0, 16383, 8000}, {8127, 16383, 12158}},
    // The alpha word is left alone.
    FormCase{"Bits64ColourKeepsAlpha", 64, 0, 0, RGB(255, 128, 0), {16383, 8000, -100, 1234}, {0, 8224, 16383, 1234}},
    FormCase{"Bits64Mask128KeepsAlpha", 64, 128, 0, RGB(0, 0, 0), {16383, -100, 20000, -1}, {8255, -51, 10078, -1}},
    // White 0x7FFF under mask 0, level 0, red: red 255 >> 3 = 31, green 0, blue 0: 0x7C00. Bit 15
    // of the old word is not carried over: the word is the three packed fields.
    FormCase{"Bits16WhiteToRed", 16, 0, 0, RGB(255, 0, 0), {0x7FFF}, {0x7C00}},
    FormCase{"Bits16Bit15NotCarried", 16, 0, 0, RGB(255, 0, 0), {0xFFFF}, {0x7C00}},
    // Fields red 31, green 0, blue 16 widen to 255, 0, 131; k 129 black: 255 -> 128 -> 16,
    // 131 -> 16899 >> 8 = 66 -> 8: 8 | 16 << 10 = 0x4008.
    FormCase{"Bits16Mask128Black", 16, 128, 0, RGB(0, 0, 0), {0x7C10}, {0x4008}},
    // Fields red 31, green 10, blue 0 widen to 255, 82, 0; k 112 white: blue (-255 * 112 + 65280)
    // >> 8 = 143 -> 17, green (-173 * 112 + 65280) >> 8 = 179 -> 22, red 255 -> 31:
    // 17 | 22 << 5 | 31 << 10 = 0x7ED1.
    FormCase{"Bits16MidMaskMidLevelWhite", 16, 64, 64, RGB(255, 255, 255), {0x7D40}, {0x7ED1}}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// ---- the mask at the picture's scale ----------------------------------------------------------

// As the tiled drawing passes them: size = the destination's, part = the visible part relative to
// it. A 2 x 2 mask (0 64 / 128 255) on a 4 x 4 destination enlarges in both axes: nearest steps
// (2 << 15) / 4 = 16384, so destination column or row d samples d / 2. Part (1, 1, 2, 2) samples
// mask pixels 0 64 / 128 255; black, level 0 turns 200 into 0, 50, 100, 200.
TEST_F(MaskBlendTest, MaskIsResampledToTheVisiblePart)
{
    TestDib image(8, 2, 2);
    image.SetRow(0, {0, 64});
    image.SetRow(1, {128, 255});
    Mask mask(image.dib(), RGB(0, 0, 0), 0);
    TestDib picture(24, 2, 2);
    for (int y = 0; y < 2; ++y) std::memset(picture.row(y), 200, 6);
    const SIZE size{4, 4};
    const RECT part{1, 1, 2, 2};
    ASSERT_EQ(wx::ApplyMaskToPiece(picture.dib(), mask.get(), &size, &part, 0), 1);
    EXPECT_EQ(RowBytes(picture, 0, 6), (std::vector<uint8_t>{0, 0, 0, 50, 50, 50}));
    EXPECT_EQ(RowBytes(picture, 1, 6), (std::vector<uint8_t>{100, 100, 100, 200, 200, 200}));
}

// The flags choose the mask's resampling as the picture's. A 2 x 2 mask (0 255 / 0 255) onto
// 3 x 2 is corner-aligned (the height is not enlarged): stepX = 32768 / 2 = 16384, stepY = 32768.
// Column 1 sits at x 0 with fx = 512: bilinear gives 255 * 512 * 1024 >> 20 = 127, nearest gives
// mask pixel 0. Part (1, 0, 2, 1), black, level 0: bilinear 200 * 127 >> 8 = 99 then 200;
// nearest 0 then 200.
TEST_F(MaskBlendTest, FlagsChooseTheMasksResampling)
{
    TestDib image(8, 2, 2);
    image.SetRow(0, {0, 255});
    image.SetRow(1, {0, 255});
    Mask mask(image.dib(), RGB(0, 0, 0), 0);
    struct Case {
        DWORD flags;
        uint8_t left;
    };
    for (const Case c : {Case{0, 0}, Case{1, 99}, Case{0x10001, 99}}) {
        TestDib picture(24, 2, 2);
        for (int y = 0; y < 2; ++y) std::memset(picture.row(y), 200, 6);
        const SIZE size{3, 2};
        const RECT part{1, 0, 2, 1};
        ASSERT_EQ(wx::ApplyMaskToPiece(picture.dib(), mask.get(), &size, &part, c.flags), 1) << c.flags;
        const std::vector<uint8_t> row{c.left, c.left, c.left, 200, 200, 200};
        EXPECT_EQ(RowBytes(picture, 0, 6), row) << "flags " << c.flags;
        EXPECT_EQ(RowBytes(picture, 1, 6), row) << "flags " << c.flags;
    }
}

// A borrowed image is read at each use; a copy is the image as it was when the block was made.
TEST_F(MaskBlendTest, CopyIsTakenAtCreationBorrowedImageAtUse)
{
    TestDib image = UniformMask(1, 1, 0);
    Mask borrowed(image.dib(), RGB(0, 0, 0), 0, FALSE, FALSE);
    Mask owned(image.dib(), RGB(0, 0, 0), 0, FALSE, TRUE);
    image.row(0)[0] = 255;
    struct Case {
        const Mask* mask;
        uint8_t value;   // m 255 keeps 200; the copy's m 0 gives black
    };
    for (const Case c : {Case{&borrowed, 200}, Case{&owned, 0}}) {
        TestDib picture(24, 1, 1);
        picture.SetRow(0, {200, 200, 200});
        ASSERT_EQ(ApplyWhole(picture, 1, 1, c.mask->get()), 1);
        EXPECT_EQ(RowBytes(picture, 0, 3), std::vector<uint8_t>(3, c.value));
    }
}

// ---- nothing to blend -------------------------------------------------------------------------

// No handle, or a block without an image: 1, the picture unchanged, the code left as it was.
TEST_F(MaskBlendTest, NoMaskOrNoImageLeavesThePicture)
{
    Mask empty(nullptr, RGB(255, 0, 0), 0);
    ASSERT_NE(empty.get(), nullptr);
    for (HGLOBAL handle : {static_cast<HGLOBAL>(nullptr), empty.get()}) {
        TestDib picture(24, 2, 1);
        picture.SetRow(0, {1, 2, 3, 4, 5, 6});
        const std::vector<uint8_t> before = PixelBytes(picture);
        SetStaleCode();
        EXPECT_EQ(ApplyWhole(picture, 2, 1, handle), 1);
        EXPECT_EQ(GetWXErrorCode(), -4);
        EXPECT_EQ(PixelBytes(picture), before);
    }
}

// ---- refusals ---------------------------------------------------------------------------------

// A mask of 1 or 4 bits would be read a byte per pixel past its rows; a picture of 1, 4 or 8 bits
// has no kernel. Both: 0 with -7, the picture unchanged.
TEST_F(MaskBlendTest, RefusesSubByteMasksAndPalettePictures)
{
    struct Case {
        int maskBits, pictureBits;
    };
    for (const Case c : {Case{1, 24}, Case{4, 24}, Case{4, 16}, Case{8, 8}, Case{8, 4}, Case{8, 1}}) {
        SCOPED_TRACE(testing::Message() << "mask " << c.maskBits << " bits, picture " << c.pictureBits);
        TestDib image(c.maskBits, 4, 2);
        Mask mask(image.dib(), RGB(255, 255, 255), 0);
        TestDib picture(c.pictureBits, 4, 2);
        const std::vector<uint8_t> before = PixelBytes(picture);
        ClearCode();
        EXPECT_EQ(ApplyWhole(picture, 4, 2, mask.get()), 0);
        EXPECT_EQ(GetWXErrorCode(), -7);
        EXPECT_EQ(PixelBytes(picture), before);
    }
}

// The resampling's own refusals come back: bilinear takes 8-bit masks only (-7), a size of 0 is
// no size (-4).
TEST_F(MaskBlendTest, ResamplingFailureGivesItsCode)
{
    TestDib colourMask(24, 2, 2);
    Mask colour(colourMask.dib(), RGB(0, 0, 0), 0);
    TestDib greyMask = UniformMask(2, 2, 0);
    Mask grey(greyMask.dib(), RGB(0, 0, 0), 0);
    struct Case {
        const Mask* mask;
        SIZE size;
        DWORD flags;
        int code;
    };
    for (const Case c : {Case{&colour, {2, 2}, 1, -7}, Case{&grey, {0, 2}, 0, -4}}) {
        TestDib picture(24, 2, 2);
        std::memset(picture.bits(), 99, picture.size() - picture.bitsOffset());
        const std::vector<uint8_t> before = PixelBytes(picture);
        const RECT part = WholeRect(2, 2);
        EXPECT_EQ(wx::ApplyMaskToPiece(picture.dib(), c.mask->get(), &c.size, &part, c.flags), 0);
        EXPECT_EQ(GetWXErrorCode(), c.code);
        EXPECT_EQ(PixelBytes(picture), before);
    }
}

// A mask resampled to another size than the piece's would be read apart from it: -4.
TEST_F(MaskBlendTest, RefusesAMaskOfAnotherSizeThanThePiece)
{
    TestDib image = UniformMask(2, 2, 0);
    Mask mask(image.dib(), RGB(0, 0, 0), 0);
    TestDib picture(24, 2, 2);
    std::memset(picture.bits(), 99, picture.size() - picture.bitsOffset());
    const std::vector<uint8_t> before = PixelBytes(picture);
    ClearCode();
    EXPECT_EQ(ApplyWhole(picture, 3, 2, mask.get()), 0);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(PixelBytes(picture), before);
}

// A block that cannot be locked: 0 with -4, as in the mask exports, so that OutputDIB3 does not
// fail with a code of 0. All ones and a discarded block on both targets; a freed block where the
// platform can answer for it.
TEST_F(MaskBlendTest, BlockThatCannotBeLockedIsABadArgument)
{
    std::vector<HGLOBAL> handles{reinterpret_cast<HGLOBAL>(~uintptr_t(0)), GlobalAlloc(GMEM_MOVEABLE, 0)};
    ASSERT_NE(handles[1], nullptr);
#if WX_HAVE_SOFTGDI
    HGLOBAL freed = CreateMaskHandle(nullptr, 0, 0, FALSE, FALSE);
    ASSERT_EQ(DeleteMaskHandle(freed), nullptr);
    handles.push_back(freed);
#endif
    for (HGLOBAL handle : handles) {
        TestDib picture(24, 1, 1);
        picture.SetRow(0, {1, 2, 3});
        ClearCode();
        EXPECT_EQ(ApplyWhole(picture, 1, 1, handle), 0) << handle;
        EXPECT_EQ(GetWXErrorCode(), -4) << handle;
        EXPECT_EQ(RowBytes(picture, 0, 3), (std::vector<uint8_t>{1, 2, 3}));
    }
    EXPECT_EQ(GlobalFree(handles[1]), nullptr);
}

// A block whose own copy does not lock (a host put a discarded block there): -4.
TEST_F(MaskBlendTest, OwnedImageThatCannotBeLockedIsABadArgument)
{
    HGLOBAL mask = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(wx::MaskInfo));
    ASSERT_NE(mask, nullptr);
    wx::MaskInfo info{};
    info.ownedMask = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(info.ownedMask, nullptr);
    std::memcpy(GlobalLock(mask), &info, sizeof info);
    GlobalUnlock(mask);
    TestDib picture(24, 1, 1);
    ClearCode();
    EXPECT_EQ(ApplyWhole(picture, 1, 1, mask), 0);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);   // frees the discarded block with it
}

// Every allocation of the resampled mask fails in turn: 0 with -1, the picture unchanged, nothing
// left behind; then the blend goes through (m 0, level 0, black: all 0).
TEST_F(MaskBlendTest, FailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    TestDib image = UniformMask(3, 2, 0);
    Mask mask(image.dib(), RGB(0, 0, 0), 0, FALSE, TRUE);
    int failures = 0;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 10) << "the call never succeeded";
        TestDib picture(24, 3, 2);
        std::memset(picture.bits(), 99, picture.size() - picture.bitsOffset());
        const std::vector<uint8_t> before = PixelBytes(picture);
        softgdi::FailNthAlloc(n);
        const int result = ApplyWhole(picture, 3, 2, mask.get());
        softgdi::FailNthAlloc(0);
        if (result == 1) {
            EXPECT_EQ(RowBytes(picture, 0, 9), std::vector<uint8_t>(9, 0));
            break;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
        EXPECT_EQ(PixelBytes(picture), before) << "allocation " << n;
        ++failures;
    }
    EXPECT_GE(failures, 1);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
