// filter_test_support.h: the small sources the blur-family tests share.
#pragma once

#include <cstdint>
#include <vector>

#include "wendax_test.h"

namespace filters_test {

// Two colours every source form can show: P = (8, 16, 90) and Q = (24, 82, 255) as blue, green,
// red (5-5-5 fields 1, 2, 11 and 3, 10, 31, each widened c x 255 / 31).
struct Colour {
    uint8_t blue, green, red;
};
constexpr Colour kP{8, 16, 90}, kQ{24, 82, 255};

// A 3 x 2 image of the given bit count whose rows both show P, Q, P: palette forms through their
// table (1 bit: entries 0 = P, 1 = Q; 4 bits: 0 and 5; 8 bits: 3 and 7), 5-5-5 words, bytes,
// 14-bit words with the same values; 32 and 64 bits opaque.
inline TestDib PqpSource(int bits)
{
    TestDib dib(bits, 3, 2);
    const auto table = [&](int p, int q) {
        dib.SetColour(p, kP.blue, kP.green, kP.red);
        dib.SetColour(q, kQ.blue, kQ.green, kQ.red);
    };
    for (int y = 0; y < 2; ++y) {
        switch (bits) {
        case 1: table(0, 1); dib.SetRow(y, {0x40}); break;
        case 4: table(0, 5); dib.SetRow(y, {0x05, 0x00}); break;
        case 8: table(3, 7); dib.SetRow(y, {3, 7, 3}); break;
        case 16: dib.SetRowWords(y, {0x2C41, 0x7D43, 0x2C41}); break;
        case 24: dib.SetRow(y, {8, 16, 90, 24, 82, 255, 8, 16, 90}); break;
        case 32: dib.SetRow(y, {8, 16, 90, 255, 24, 82, 255, 255, 8, 16, 90, 255}); break;
        case 48: dib.SetRowWords(y, {8, 16, 90, 24, 82, 255, 8, 16, 90}); break;
        case 64: dib.SetRowWords(y, {8, 16, 90, 16383, 24, 82, 255, 16383, 8, 16, 90, 16383}); break;
        }
    }
    return dib;
}

// Every byte of the pixel rows (padding too) from a seeded generator.
inline void FillNoise(TestDib& dib, uint32_t seed)
{
    uint32_t state = seed;
    const size_t bytes = dib.size() - dib.bitsOffset();
    for (size_t i = 0; i < bytes; ++i) {
        state = state * 1664525u + 1013904223u;
        dib.bits()[i] = uint8_t(state >> 24);
    }
}

// The output's pixel bytes row by row (padding left out).
inline std::vector<uint8_t> PixelBytes(const ResultDib& out)
{
    const BITMAPINFOHEADER* h = out.header();
    const size_t rowBytes = size_t(h->biWidth) * h->biBitCount / 8;
    std::vector<uint8_t> bytes;
    for (int y = 0; y < h->biHeight; ++y) {
        const std::vector<uint8_t> row = out.RowBytes(y, rowBytes);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

}  // namespace filters_test
