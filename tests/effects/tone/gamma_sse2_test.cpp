// gamma_sse2_test.cpp: the SSE2 scan of a 48- or 64-bit DIB's word range gives the portable
// scan's range: every width from 1 to 33, an extreme word at every place of a row, alpha words and
// row padding never counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "dib/dib_info.h"
#include "effects/tone/gamma.h"
#include "wendax_test.h"

namespace {

using namespace wx;
using GammaScanTest = WendaxTest;

#if defined(__SSE2__)

void PutWord(TestDib& dib, int y, int index, int32_t word)
{
    const auto w = uint16_t(word);
    std::memcpy(dib.row(y) + 2 * index, &w, 2);
}

// Both scans of `dib`, as (lo, hi) pairs.
std::pair<std::pair<int, int>, std::pair<int, int>> Scans(TestDib& dib)
{
    DibInfo info;
    GetDibInfo(dib.dib(), &info);
    const effects::WordRange fast = effects::ScanWordRangeSse2(info), portable = effects::ScanWordRangePortable(info);
    return {{fast.lo, fast.hi}, {portable.lo, portable.hi}};
}

TEST_F(GammaScanTest, SameRangeAsThePortableScan)
{
    std::mt19937 random{3};
    for (const int bits : {48, 64}) {
        const int channels = bits / 16;
        for (int width = 1; width <= 33; ++width) {
            TestDib dib(bits, width, 3);
            // Words in the form everywhere, and the padding (and every alpha) at the extremes.
            std::memset(dib.bits(), 0x80, dib.size() - dib.bitsOffset());
            for (int y = 0; y < 3; ++y)
                for (int i = 0; i < width * channels; ++i)
                    PutWord(dib, y, i, i % 4 == 3 && channels == 4 ? (i % 8 == 3 ? -32768 : 32767) : int32_t(random() % 16384));
            EXPECT_EQ(Scans(dib).first, std::make_pair(0, 16383)) << bits << " bits, width " << width;
            // An extreme word at each colour place in turn, low and high.
            for (int i = 0; i < width * channels; ++i) {
                if (channels == 4 && i % 4 == 3) continue;
                for (const int32_t extreme : {-32768, -5, 16384, 32767}) {
                    TestDib one = dib;
                    PutWord(one, 1, i, extreme);
                    const auto scans = Scans(one);
                    ASSERT_EQ(scans.first, scans.second) << bits << " bits, width " << width << ", word " << i;
                    ASSERT_EQ(extreme < 0 ? scans.first.first : scans.first.second, extreme);
                }
            }
        }
    }
}

#else

TEST_F(GammaScanTest, SameRangeAsThePortableScan) { GTEST_SKIP() << "no SSE2 in this build"; }

#endif

}  // namespace
