// hls_sse2_test.cpp: the SSE2 rows of the 24- and 32-bit HLS adjustment give the bytes of the
// table rows and of the rows that convert each pixel there and back: every 24-bit colour under hue
// turns and lightness and saturation adjustments at and past their ends, every width from 1 to 19
// with a cut of the source (the fourth byte of 32 bits as read, row padding untouched), and their
// hue quotient exact for every divisor and dividend.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dib/dib_info.h"
#include "effects/tone/hls.h"
#include "effects/tone/hls_byte_rows.h"
#include "hls_fixtures.h"
#include "tone_fixtures.h"
#include "wendax_test.h"

namespace {

using namespace wx;
using HlsSse2Test = WendaxTest;

#if defined(__SSE2__)

using tone_test::HlsAdjustment;
using tone_test::HlsAfter;

// No turn or change; a half turn; lightness and saturation each at both ends and past them; mixes.
constexpr HlsAdjustment kAdjustments[] = {
    {0, 0, 0},     {24576, 0, 0},  {0, 1024, 0},      {0, -1024, 0},        {0, 0, 1024},
    {0, 0, -1024}, {0, 4000, -4000}, {49152, -3000, 3000}, {1000, -300, 600}, {40000, 500, -200},
};

TEST_F(HlsSse2Test, HueQuotientIsExactForEveryDivisorAndDividend)
{
    // floor(a x 8192 / d) for 0 <= a <= d <= 1024, and 0 for a = d = 0; eight dividends a call.
    for (int32_t d = 0; d <= 1024; ++d) {
        const effects::HueDivisor divisor = effects::HueDivisorOf(d);
        for (int32_t first = 0; first <= d; first += 8) {
            alignas(16) int16_t a[8], q[8];
            for (int k = 0; k < 8; ++k) a[k] = int16_t(first + k <= d ? first + k : d);
            const __m128i quotients = effects::HueQuotients(_mm_load_si128(reinterpret_cast<const __m128i*>(a)), _mm_set1_epi16(int16_t(d)),
                                                            _mm_set1_epi16(divisor.scale), _mm_set1_epi16(divisor.reciprocal));
            _mm_store_si128(reinterpret_cast<__m128i*>(q), quotients);
            for (int k = 0; k < 8; ++k)
                ASSERT_EQ(uint16_t(q[k]), d == 0 ? 0 : (a[k] << 13) / d) << a[k] << " x 8192 / " << d;
        }
    }
}

TEST_F(HlsSse2Test, EveryColourGivesTheTableAndConvertingBytes)
{
    const TestDib dib = tone_test::EveryColour24();
    const RECT all{0, 0, 4096, 4096};
    for (const HlsAdjustment& a : kAdjustments) {
        SCOPED_TRACE(testing::Message() << a.hue << " " << a.lightness << " " << a.saturation);
        const std::vector<uint8_t> fast = HlsAfter(effects::ControlHls24Sse2, dib, all, a);
        EXPECT_TRUE(fast == HlsAfter(effects::ControlHls24Tables, dib, all, a));
        EXPECT_TRUE(fast == HlsAfter(effects::ControlHls24Portable, dib, all, a));
    }
}

// Noise, cut at a left edge of 3 pixels, at every width from 1 to 19 (whole steps of 8 and the
// rest): the same bytes as both portable forms, padding left at 0xA5, the fourth byte of each
// 32-bit pixel as read.
TEST_F(HlsSse2Test, EveryWidthOfACutGivesTheSameBytes)
{
    std::mt19937 random(19);
    for (const int bits : {24, 32}) {
        const int bytes = bits / 8;
        const auto fastKernel = bits == 24 ? effects::ControlHls24Sse2 : effects::ControlHls32Sse2;
        const auto tableKernel = bits == 24 ? effects::ControlHls24Tables : effects::ControlHls32Tables;
        const auto convertingKernel = bits == 24 ? effects::ControlHls24Portable : effects::ControlHls32Portable;
        for (int width = 1; width <= 19; ++width) {
            TestDib dib(bits, width + 5, 4);
            for (size_t i = 0; i < dib.size() - dib.bitsOffset(); ++i) dib.bits()[i] = uint8_t(random());
            const RECT cut{3, 1, 3 + width, 4};
            for (const HlsAdjustment& a : kAdjustments) {
                SCOPED_TRACE(testing::Message() << bits << " bits, width " << width << ", " << a.hue << " " << a.lightness
                                                << " " << a.saturation);
                const std::vector<uint8_t> fast = HlsAfter(fastKernel, dib, cut, a);
                ASSERT_EQ(fast, HlsAfter(tableKernel, dib, cut, a));
                ASSERT_EQ(fast, HlsAfter(convertingKernel, dib, cut, a));
                const size_t stride = fast.size() / 3;
                for (int y = 0; y < 3; ++y) {
                    const uint8_t* row = fast.data() + size_t(2 - y) * stride;   // rows stored bottom-up
                    for (size_t k = size_t(width) * bytes; k < stride; ++k) ASSERT_EQ(row[k], 0xA5) << "padding, row " << y;
                    for (int x = 0; bits == 32 && x < width; ++x)
                        ASSERT_EQ(row[x * 4 + 3], dib.row(1 + y)[(3 + x) * 4 + 3]) << "row " << y;
                }
            }
        }
    }
}

#else

TEST_F(HlsSse2Test, HueQuotientIsExactForEveryDivisorAndDividend) { GTEST_SKIP() << "no SSE2 in this build"; }

#endif

}  // namespace
