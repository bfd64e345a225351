// brightness_contrast_sse2_test.cpp: the SSE2 luminance histogram adds the portable histogram's
// sums: every 24-bit colour, every alpha byte, words over the whole signed range with alpha words
// at and past the ends of 0..16383, every width from 1 to 33 (steps and the pixels after them),
// and padding that is never counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dib/dib_info.h"
#include "effects/tone/brightness_contrast.h"
#include "wendax_test.h"

namespace {

using namespace wx;
using LuminanceHistogramSse2Test = WendaxTest;

#if defined(__SSE2__)

// The first bin where the two histograms of `dib` differ, or -1; false from either form fails.
int FirstDifference(TestDib& dib)
{
    DibInfo info;
    GetDibInfo(dib.dib(), &info);
    const size_t bins = dib.header()->biBitCount >= 48 ? 65536 : 256;
    std::vector<uint64_t> fast(bins), portable(bins);
    EXPECT_TRUE(effects::LuminanceHistogramSse2(info, fast.data()));
    EXPECT_TRUE(effects::LuminanceHistogramPortable(info, portable.data()));
    for (size_t k = 0; k < bins; ++k)
        if (fast[k] != portable[k]) return int(k);
    return -1;
}

void PutWord(TestDib& dib, int y, int index, int32_t word)
{
    const auto w = uint16_t(word);
    std::memcpy(dib.row(y) + 2 * index, &w, 2);
}

// Every 24-bit colour once: a 4096 x 4096 image, pixel x of row y the colour 4096 y + x.
TEST_F(LuminanceHistogramSse2Test, EveryColourAt24Bits)
{
    TestDib dib(24, 4096, 4096);
    for (int y = 0; y < 4096; ++y)
        for (int x = 0; x < 4096; ++x) {
            const uint32_t colour = uint32_t(y) * 4096 + uint32_t(x);
            std::memcpy(dib.row(y) + 3 * x, &colour, 3);
        }
    EXPECT_EQ(FirstDifference(dib), -1);
}

// At 32 bits each of 256 rows holds 4096 colours spread over the colour cube, pixel x of row y
// with the alpha (x + y) & 255, so that every alpha byte weighs many luminances.
TEST_F(LuminanceHistogramSse2Test, EveryAlphaAt32Bits)
{
    TestDib dib(32, 4096, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 4096; ++x) {
            const uint32_t colour = (uint32_t(y) * 65536 + uint32_t(x) * 4099) & 0xFFFFFF;
            const uint32_t pixel = colour | uint32_t((y + x) & 255) << 24;
            std::memcpy(dib.row(y) + 4 * x, &pixel, 4);
        }
    EXPECT_EQ(FirstDifference(dib), -1);
}

// Every width from 1 to 33 at each bit count, the padding (and so any byte read past a row's
// pixels) set to 0xA5 or 0x7F: random samples, words over the whole signed range, and 64-bit
// alpha words drawn from both ends of 0..16383 and past them.
TEST_F(LuminanceHistogramSse2Test, EveryWidthAndBitCount)
{
    std::mt19937 random{19};
    const int32_t alphas[] = {-32768, -16384, -1, 0, 1, 2, 8191, 16382, 16383, 16384, 20000, 32767};
    for (const int bits : {24, 32, 48, 64}) {
        for (int width = 1; width <= 33; ++width) {
            for (const uint8_t pad : {uint8_t(0xA5), uint8_t(0x7F)}) {
                TestDib dib(bits, width, 5);
                std::memset(dib.bits(), pad, dib.size() - dib.bitsOffset());
                for (int y = 0; y < 5; ++y) {
                    if (bits <= 32) {
                        for (int i = 0; i < width * bits / 8; ++i) dib.row(y)[i] = uint8_t(random());
                    } else {
                        const int words = bits / 16;
                        for (int x = 0; x < width; ++x)
                            for (int c = 0; c < words; ++c)
                                PutWord(dib, y, x * words + c,
                                        c == 3 ? alphas[random() % std::size(alphas)] : int32_t(int16_t(random())));
                    }
                }
                ASSERT_EQ(FirstDifference(dib), -1) << bits << " bits, width " << width << ", padding " << int(pad);
            }
        }
    }
}

// The extreme words: luminance -32768 (bin 0) and 32767 (bin 65535), at each place of a row.
TEST_F(LuminanceHistogramSse2Test, ExtremeWordsReachTheEndBins)
{
    for (const int bits : {48, 64}) {
        const int words = bits / 16;
        for (int width = 1; width <= 9; ++width) {
            TestDib dib(bits, width, 2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < words; ++c)
                        PutWord(dib, y, x * words + c, c == 3 ? 16383 : ((x + y) % 2 ? 32767 : -32768));
            DibInfo info;
            GetDibInfo(dib.dib(), &info);
            std::vector<uint64_t> fast(65536);
            ASSERT_TRUE(effects::LuminanceHistogramSse2(info, fast.data()));
            // Each pixel weighs 1 (48 bits) or 16383 (64 bits); `width` of the pixels are at each end.
            const uint64_t weight = bits == 64 ? 16383 : 1;
            EXPECT_EQ(fast[0], uint64_t(width) * weight) << bits << " bits, width " << width;
            EXPECT_EQ(fast[65535], uint64_t(width) * weight) << bits << " bits, width " << width;
            EXPECT_EQ(FirstDifference(dib), -1) << bits << " bits, width " << width;
        }
    }
}

// Other bit counts are not the SSE2 form's: false, and nothing added.
TEST_F(LuminanceHistogramSse2Test, OtherBitCountsAreLeftToThePortableForm)
{
    for (const int bits : {1, 4, 8, 16}) {
        TestDib dib(bits, 9, 2);
        DibInfo info;
        GetDibInfo(dib.dib(), &info);
        std::vector<uint64_t> bins(256);
        EXPECT_FALSE(effects::LuminanceHistogramSse2(info, bins.data())) << bits;
        EXPECT_EQ(bins, std::vector<uint64_t>(256)) << bits;
    }
}

#else

TEST_F(LuminanceHistogramSse2Test, EveryWidthAndBitCount) { GTEST_SKIP() << "no SSE2 in this build"; }

#endif

}  // namespace
