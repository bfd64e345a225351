// k_level_sse2_test.cpp: the rescale of the K level's word rows is exact for every brightest word
// and every word below it, in the scalar and the SSE2 form; the SSE2 rows give the portable rows'
// bytes over dense word grids in and outside the 14-bit form, at 48 and 64 bits, from a rectangle
// inside a larger source, at odd and even widths, and in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dib/dib_info.h"
#include "effects/tone/channel_tables.h"
#include "effects/tone/k_level.h"
#include "effects/tone/k_level_words.h"
#include "wendax_test.h"

namespace {

using namespace wx;
using KLevelSse2Test = WendaxTest;

// The K-level word table of `points` (fewer than two: the identity).
std::vector<int32_t> WordTable(const std::vector<ToneCurvePoint>& points)
{
    std::vector<int32_t> table(65536);
    for (size_t v = 0; v < table.size(); ++v) table[v] = int32_t(v) - 32768;
    if (points.size() >= 2) {
        EXPECT_EQ(effects::BuildToneCurve16(points.data(), int32_t(points.size()), table.data()), 0);
    }
    return table;
}

// For every brightest word M and every word w in 0..M, c = floor((M - w) x 16383 / M), here by a
// plain division. The first miss is reported with the count of all of them.
TEST_F(KLevelSse2Test, RescaleIsExactForEveryBrightestWordAndWordBelowIt)
{
    const std::vector<int32_t> table = WordTable({});
    const auto factors = effects::NewWordFactors(table.data());
    ASSERT_TRUE(factors);
    uint64_t scalarMisses = 0, vectorMisses = 0;
    for (int32_t max = 1; max <= 16383; ++max) {
        const effects::WordFactors& f = factors[max];
        ASSERT_TRUE(max * f.scale >= 16384 && max * f.scale < 32768) << "M " << max;
        for (int32_t w = 0; w <= max; ++w) {
            const int32_t expected = (max - w) * 16383 / max;
            const int32_t got = effects::RescaleWord(uint32_t(max - w) * f.scale, f);
            if (got != expected && scalarMisses++ == 0) ADD_FAILURE() << "scalar: M " << max << ", w " << w << ": " << got;
        }
#if defined(__SSE2__)
        const __m128i high = _mm_set1_epi16(int16_t(f.rescaleHigh)), low = _mm_set1_epi16(int16_t(f.rescaleLow));
        for (int32_t w0 = 0; w0 <= max; w0 += 8) {
            alignas(16) uint16_t x[8], c[8];
            for (int32_t lane = 0; lane < 8; ++lane) x[lane] = uint16_t(std::max(max - w0 - lane, 0) * f.scale);
            _mm_store_si128(reinterpret_cast<__m128i*>(c),
                            effects::RescaleWordsSse2(_mm_load_si128(reinterpret_cast<const __m128i*>(x)), high, low));
            for (int32_t lane = 0; lane < 8; ++lane) {
                const int32_t d = std::max(max - w0 - lane, 0);
                if (c[lane] != d * 16383 / max && vectorMisses++ == 0)
                    ADD_FAILURE() << "SSE2: M " << max << ", M - w " << d << ": " << c[lane];
            }
        }
#endif
    }
    EXPECT_EQ(scalarMisses, 0u);
    EXPECT_EQ(vectorMisses, 0u);
}

#if defined(__SSE2__)

using Kernel = bool (*)(const DibInfo&, const RECT&, const DibInfo&, const int32_t*, ProgressCallback);

void PutWord(TestDib& dib, int y, int index, int32_t word)
{
    const auto w = uint16_t(word);
    std::memcpy(dib.row(y) + 2 * index, &w, 2);
}

// The output bytes of `kernel` over `work` of `src` into a new DIB of the rectangle's size.
std::vector<uint8_t> From(Kernel kernel, TestDib& src, const RECT& work, const std::vector<int32_t>& table)
{
    DibInfo in, out;
    GetDibInfo(src.dib(), &in);
    TestDib result(in.bitCount, work.right - work.left + 1, work.bottom - work.top + 1);
    GetDibInfo(result.dib(), &out);
    EXPECT_TRUE(kernel(in, work, out, table.data(), nullptr));
    return std::vector<uint8_t>(result.bits(), result.bits() + (result.size() - result.bitsOffset()));
}

// The pixel bytes of a copy of `src` after `kernel` ran on all of it in place.
std::vector<uint8_t> InPlace(Kernel kernel, const TestDib& src, const std::vector<int32_t>& table)
{
    TestDib copy = src;
    DibInfo info;
    GetDibInfo(copy.dib(), &info);
    EXPECT_TRUE(kernel(info, WholeRect(info.width, info.height), info, table.data(), nullptr));
    return std::vector<uint8_t>(copy.bits(), copy.bits() + (copy.size() - copy.bitsOffset()));
}

const std::vector<std::vector<ToneCurvePoint>> kCurves = {
    {}, {{0, 0}, {16383, 8192}}, {{0, 3000}, {4096, 30000}, {12288, -20000}, {16383, 16383}},
    {{-32768, 32767}, {0, 16383}, {16383, 0}, {32767, -32768}}};

// The rectangle lies inside a border of one pixel. Its row M (M = 0..16383) holds pixels whose
// brightest word is M at place x % 3, the other two words stepping over 0..M at two rates; its
// further rows, and the border's top and bottom, hold noise in the form, and noise in which one
// word in eight lies outside it (pairs of the two kinds side by side). Every fourth word is random.
TEST_F(KLevelSse2Test, DenseWordGridsGiveThePortableBytes)
{
    constexpr int kWidth = 67, kGridRows = 16384, kNoiseRows = 512, kRows = kGridRows + kNoiseRows;
    for (const int bits : {48, 64}) {
        const int channels = bits / 16;
        TestDib src(bits, kWidth + 2, kRows + 2);
        std::mt19937 random{uint32_t(bits)};
        for (int y = 0; y < kRows + 2; ++y)
            for (int x = 0; x < kWidth + 2; ++x) {
                int32_t w[4] = {0, 0, 0, int32_t(random() % 65536) - 32768};
                const int row = y - 1, column = x - 1;
                if (row >= 0 && row < kGridRows && column >= 0) {
                    w[column % 3] = row;
                    w[(column + 1) % 3] = row * column / (kWidth + 1);
                    w[(column + 2) % 3] = row * ((column * 7) % (kWidth + 1)) / (kWidth + 1);
                } else {
                    for (int c = 0; c < 3; ++c) {
                        const bool inForm = row % 2 == 0 || random() % 8 != 0;
                        w[c] = inForm ? int32_t(random() % 16384) : int32_t(random() % 65536) - 32768;
                    }
                }
                for (int c = 0; c < channels; ++c) PutWord(src, y, x * channels + c, w[c]);
            }
        const RECT work{1, 1, kWidth, kRows};
        for (const auto& curve : kCurves) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << curve.size() << " points");
            const std::vector<int32_t> table = WordTable(curve);
            const std::vector<uint8_t> portable = From(effects::ControlKLevelWidePortable, src, work, table);
            EXPECT_TRUE(From(effects::ControlKLevelWideSse2, src, work, table) == portable);
            EXPECT_TRUE(InPlace(effects::ControlKLevelWideSse2, src, table) ==
                        InPlace(effects::ControlKLevelWidePortable, src, table));
        }
    }
}

// Widths 1..9, so that rows end on a whole step and on a single pixel; the alpha words stay. Words
// are noise in the form, every fourth (alpha at 64 bits) also below it, and the bottom row has a
// word of -7 in every pixel's green or its neighbour's.
TEST_F(KLevelSse2Test, EveryRowEndGivesThePortableBytesAndKeepsAlpha)
{
    const std::vector<int32_t> table = WordTable(kCurves[2]);
    std::mt19937 random{9};
    for (const int bits : {48, 64})
        for (int width = 1; width <= 9; ++width) {
            const int channels = bits / 16;
            TestDib src(bits, width, 16);
            for (int y = 0; y < 16; ++y)
                for (int i = 0; i < width * channels; ++i)
                    PutWord(src, y, i, y == 15 && i % 4 == 1 ? -7 : int32_t(random() % 16384) - (i % 4 == 3 ? 8192 : 0));
            const RECT work = WholeRect(width, 16);
            const std::vector<uint8_t> fast = From(effects::ControlKLevelWideSse2, src, work, table);
            ASSERT_EQ(fast, From(effects::ControlKLevelWidePortable, src, work, table)) << bits << " bits, width " << width;
            for (int y = 0; channels == 4 && y < 16; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t* alpha = fast.data() + size_t(15 - y) * size_t(src.stride()) + size_t(x) * 8 + 6;
                    ASSERT_EQ(std::memcmp(alpha, src.row(y) + x * 8 + 6, 2), 0) << "width " << width << ", pixel " << x;
                }
        }
}

#else

TEST_F(KLevelSse2Test, DenseWordGridsGiveThePortableBytes) { GTEST_SKIP() << "no SSE2 in this build"; }

#endif

}  // namespace
