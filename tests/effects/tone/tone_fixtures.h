// tone_fixtures.h: small source pictures of every bit count for the tone-effect tests, with the
// colours each pixel shows, and a sweep over allocation failures.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "wendax_test.h"

namespace tone_test {

// Blue, green, red (and alpha) as a pixel shows them: 8-bit levels or words of the 14-bit form.
using Colour = std::array<int, 4>;

// A 2 x 1 picture of `bits` bits whose pixels show `colours`[0] and [1]. The palette forms hold
// them in their colour tables (at indices 1 / 3, 12 / 7, 250), the 5-5-5 form as fields that widen
// to them; alpha (32 and 64 bits) as given.
struct Source {
    int bits;
    TestDib dib;
    Colour shown[2];
};

inline Source TwoPixels(int bits)
{
    switch (bits) {
    case 1: {
        Source s{1, TestDib(1, 2, 1), {{10, 20, 30, 255}, {200, 100, 0, 255}}};
        s.dib.SetColour(0, 10, 20, 30), s.dib.SetColour(1, 200, 100, 0);
        s.dib.SetRow(0, {0x40});   // pixel 0 index 0, pixel 1 index 1
        return s;
    }
    case 4: {
        Source s{4, TestDib(4, 2, 1), {{10, 20, 30, 255}, {200, 100, 0, 255}}};
        s.dib.SetColour(3, 10, 20, 30), s.dib.SetColour(12, 200, 100, 0);
        s.dib.SetRow(0, {0x3C});
        return s;
    }
    case 8: {
        Source s{8, TestDib(8, 2, 1), {{10, 20, 30, 255}, {200, 100, 0, 255}}};
        s.dib.SetColour(7, 10, 20, 30), s.dib.SetColour(250, 200, 100, 0);
        s.dib.SetRow(0, {7, 250});
        return s;
    }
    case 16: {
        // Fields (1, 2, 3) widen to (8, 16, 24); (31, 12, 0) to (255, 98, 0).
        Source s{16, TestDib(16, 2, 1), {{8, 16, 24, 255}, {255, 98, 0, 255}}};
        s.dib.SetRowWords(0, {3 << 10 | 2 << 5 | 1, 12 << 5 | 31});
        return s;
    }
    case 24: {
        Source s{24, TestDib(24, 2, 1), {{10, 20, 30, 255}, {200, 100, 0, 255}}};
        s.dib.SetRow(0, {10, 20, 30, 200, 100, 0});
        return s;
    }
    case 32: {
        Source s{32, TestDib(32, 2, 1), {{10, 20, 30, 77}, {200, 100, 0, 0}}};
        s.dib.SetRow(0, {10, 20, 30, 77, 200, 100, 0, 0});
        return s;
    }
    case 48: {
        Source s{48, TestDib(48, 2, 1), {{1000, 8192, 16383, 16383}, {0, 20000, -5, 16383}}};
        s.dib.SetRowWords(0, {1000, 8192, 16383, 0, 20000, -5});
        return s;
    }
    default: {
        Source s{64, TestDib(64, 2, 1), {{1000, 8192, 16383, 12345}, {0, 20000, -5, -7}}};
        s.dib.SetRowWords(0, {1000, 8192, 16383, 12345, 0, 20000, -5, -7});
        return s;
    }
    }
}

// 4096 x 4096 pixels of 24 bits holding each of the 2^24 colours once: blue the low byte of
// y x 4096 + x, green the next, red the top.
inline TestDib EveryColour24()
{
    TestDib dib(24, 4096, 4096);
    for (int y = 0; y < 4096; ++y)
        for (int x = 0; x < 4096; ++x) {
            const uint32_t colour = uint32_t(y) * 4096 + uint32_t(x);
            uint8_t* p = dib.row(y) + 3 * x;
            p[0] = uint8_t(colour), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour >> 16);
        }
    return dib;
}

inline bool IsWide(int bits) { return bits == 48 || bits == 64; }
inline int OutBits(int bits) { return bits < 24 ? 24 : bits; }

// The bytes of one output row of pixels of `outBits` bits: bytes or words, alpha where it has one.
inline std::vector<uint8_t> PixelBytes(int outBits, std::initializer_list<Colour> pixels)
{
    std::vector<uint8_t> bytes;
    const int channels = (outBits == 32 || outBits == 64) ? 4 : 3;
    for (const Colour& p : pixels)
        for (int c = 0; c < channels; ++c) {
            if (outBits >= 48) {
                const auto w = uint16_t(p[size_t(c)]);
                bytes.push_back(uint8_t(w & 0xFF)), bytes.push_back(uint8_t(w >> 8));
            } else {
                bytes.push_back(uint8_t(p[size_t(c)]));
            }
        }
    return bytes;
}

// Fails the 1st, 2nd, ... allocation of `call` until it succeeds; each failure must give `failed`
// (a null or false result checked by the caller's lambda) with code -1 and, the fixture checks,
// no block left. Posix only.
inline void SweepAllocationFailures(const std::function<bool()>& call)
{
#if WX_HAVE_SOFTGDI
    for (int n = 1; n < 64; ++n) {
        softgdi::FailNthAlloc(n);
        const bool done = call();
        softgdi::FailNthAlloc(0);
        if (done) return;
        ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
    }
    FAIL() << "the call never succeeded";
#else
    (void)call;
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace tone_test
