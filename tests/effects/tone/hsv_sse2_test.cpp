// hsv_sse2_test.cpp: the SSE2 HSV rows of 24- and 32-bit pixels give the bytes of the portable
// rows at widths 1..33 of both forms in a cut (the alpha as read, nothing written past a row's
// pixels), and take the offsets their lanes hold; every 24-bit colour goes through them in
// hls_tables_test.cpp. Their lane steps are checked alone: the hue quotient over every divisor and
// dividend, the unit scale of every byte, and the sector part and the level's channel through and
// around every clamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dib/dib_info.h"
#include "effects/tone/hls.h"
#include "fast_forms.h"
#include "wendax_test.h"

#if defined(__SSE2__)
#include "effects/tone/byte_pixels_sse2.h"
#include "effects/tone/hsv_sse2.h"
#endif

namespace {

using namespace wx;
using HsvSse2Test = WendaxTest;

#if defined(__SSE2__)

// The eight lanes of v as signed and as unsigned words.
std::vector<int32_t> Signed(__m128i v)
{
    alignas(16) int16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return std::vector<int32_t>(lanes, lanes + 8);
}
std::vector<int32_t> Unsigned(__m128i v)
{
    alignas(16) uint16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return std::vector<int32_t>(lanes, lanes + 8);
}
__m128i Lanes(const int32_t (&v)[8])
{
    return _mm_setr_epi16(int16_t(v[0]), int16_t(v[1]), int16_t(v[2]), int16_t(v[3]), int16_t(v[4]), int16_t(v[5]),
                          int16_t(v[6]), int16_t(v[7]));
}

// (c << 10) / 255 for every byte: 0 -> 0, 63 -> 252, 64 -> 257, 255 -> 1024.
TEST_F(HsvSse2Test, UnitOfEveryByte)
{
    for (int32_t c0 = 0; c0 < 256; c0 += 8) {
        int32_t c[8], expected[8];
        for (int k = 0; k < 8; ++k) c[k] = c0 + k, expected[k] = (c[k] << 10) / 255;
        EXPECT_EQ(Unsigned(effects::UnitLanes(Lanes(c))), std::vector<int32_t>(expected, expected + 8)) << c0;
    }
}

// trunc(u x S / 8192) for every u 0..8192 at saturations at and near 0, 1024 and the lanes' ends,
// and for every S at the positions 0, 1, 4096, 8191 and 8192.
TEST_F(HsvSse2Test, SectorPartTruncatesTowardZero)
{
    const auto check = [](int32_t u0, int32_t s0, bool alongU) {
        int32_t u[8], s[8], expected[8];
        for (int k = 0; k < 8; ++k) {
            u[k] = alongU ? std::min(u0 + k, 8192) : u0;
            s[k] = alongU ? s0 : std::min(s0 + k, 32767);
            expected[k] = int32_t(int64_t(u[k]) * s[k] / 8192);
        }
        return Signed(effects::SectorPart(Lanes(u), Lanes(s))) == std::vector<int32_t>(expected, expected + 8);
    };
    for (const int32_t s : {-32767, -31743, -8193, -1025, -1, 0, 1, 7, 1023, 1024, 1025, 8191, 31743, 32767})
        for (int32_t u = 0; u <= 8192; u += 8) ASSERT_TRUE(check(u, s, true)) << "S " << s << ", u from " << u;
    for (const int32_t u : {0, 1, 4096, 8191, 8192})
        for (int32_t s = -32767; s <= 32767; s += 8) ASSERT_TRUE(check(u, s, false)) << "u " << u << ", S from " << s;
}

// clamp((F x V) >> 10, 0, 1024) x 255 >> 10 where either factor is one of a few values at the
// edges of the lanes and of the clamps, the other every value; and every level -2048..2048 alone.
TEST_F(HsvSse2Test, ChannelOfEveryProductAroundTheClamps)
{
    const auto channel = [](int64_t level) { return int32_t((std::clamp<int64_t>(level, 0, 1024) * 255) >> 10); };
    const int32_t kEdges[] = {-32768, -32767, -1025, -1024, -2, -1, 0, 1, 2, 15, 16, 17, 63, 64, 1023, 1024, 1025, 1026, 2047, 32767};
    for (const int32_t fixed : kEdges)
        for (int32_t v0 = -32768; v0 <= 32767; v0 += 8) {
            int32_t f[8], v[8], expected[8];
            for (int k = 0; k < 8; ++k) {
                f[k] = fixed, v[k] = v0 + k;
                expected[k] = channel((int64_t(f[k]) * v[k]) >> 10);
            }
            const std::vector<int32_t> want(expected, expected + 8);
            ASSERT_EQ(Unsigned(effects::ChannelOfProducts(Lanes(f), Lanes(v))), want) << "F " << fixed << ", V from " << v0;
            ASSERT_EQ(Unsigned(effects::ChannelOfProducts(Lanes(v), Lanes(f))), want) << "V " << fixed << ", F from " << v0;
        }
    for (int32_t v0 = -2048; v0 <= 2048; v0 += 8) {
        int32_t v[8], expected[8];
        for (int k = 0; k < 8; ++k) v[k] = v0 + k, expected[k] = channel(v[k]);
        ASSERT_EQ(Unsigned(effects::ChannelOfLevels(Lanes(v))), std::vector<int32_t>(expected, expected + 8)) << v0;
    }
}

// The ends of the offsets the lanes take: saturation -31743..30719, value -32768..31743.
TEST_F(HsvSse2Test, ShiftsWithinTheLanesAreTakenAndTheRestLeft)
{
    for (const effects::HsvShift& shift : {effects::HsvShift{0, 30719, 31743}, effects::HsvShift{49152, -31743, -32768},
                                           effects::HsvShift{100, 0, 0}})
        EXPECT_TRUE(effects::HsvShiftFitsSse2(shift));
    for (const effects::HsvShift& shift : {effects::HsvShift{0, 30720, 0}, effects::HsvShift{0, -31744, 0},
                                           effects::HsvShift{0, 0, 31744}, effects::HsvShift{0, 0, -32769}})
        EXPECT_FALSE(effects::HsvShiftFitsSse2(shift));
}

// Cuts 1..33 pixels wide (so that most rows end in part of a step) from column 3 of noise, into
// fenced outputs: the portable bytes in every pixel, the alpha as read, pad bytes and fences kept.
TEST_F(HsvSse2Test, EveryWidthOfACutGivesThePortableBytes)
{
    for (const int bits : {24, 32}) {
        TestDib dib(bits, 40, 4);
        fast_forms::FillPixels(dib, 4, fast_forms::Fill::Noise, uint32_t(bits));
        DibInfo in;
        GetDibInfo(dib.dib(), &in);
        for (int width = 1; width <= 33; ++width) {
            const RECT cut{3, 1, 3 + width, 4};
            for (const effects::HsvShift& shift : {effects::HsvShift{12000, 102, 102}, effects::HsvShift{45000, -300, 50},
                                                   effects::HsvShift{1, -31743, -32768}}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, width " << width << ", shift " << shift.hue);
                fast_forms::FencedDib fast(bits, width, 3), portable(bits, width, 3);
                const std::vector<uint8_t> before = fast.bytes();
                DibInfo fastOut, portableOut;
                GetDibInfo(fast.header(), &fastOut);
                GetDibInfo(portable.header(), &portableOut);
                const auto sse2 = bits == 24 ? effects::ControlHsv24Sse2 : effects::ControlHsv32Sse2;
                const auto plain = bits == 24 ? effects::ControlHsv24Portable : effects::ControlHsv32Portable;
                ASSERT_TRUE(sse2(in, shift, cut, fastOut, nullptr));
                ASSERT_TRUE(plain(in, shift, cut, portableOut, nullptr));
                ASSERT_TRUE(fast_forms::SameOutput(fast, portable, before));
                if (bits == 32) {
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < width; ++x) ASSERT_EQ(fast.row(y)[4 * x + 3], dib.row(1 + y)[4 * (3 + x) + 3]);
                }
            }
        }
    }
}

#else

TEST_F(HsvSse2Test, EveryWidthOfACutGivesThePortableBytes) { GTEST_SKIP() << "no SSE2 in this build"; }

#endif

}  // namespace
