// colour_fixture.h: what the colour-adjustment tests share: small DIBs from flat lists of bytes or
// words, the whole picture of a result read back, a callback that cancels after the first row,
// the refusals every such export makes, and the sweep of allocation failures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "../effect_checks.h"
#include "wendax_test.h"

namespace colourtest {

// A width x height DIB whose picture rows, top first, hold `bytes` (each row width x bytes per
// pixel long); a colour table of `colours` entries where the bit count has one.
inline TestDib BytesDib(int bits, int width, int height, const std::vector<uint8_t>& bytes, int colours = -1)
{
    TestDib dib(bits, width, height, colours);
    const size_t rowBytes = bytes.size() / size_t(height);
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < rowBytes; ++i) dib.row(y)[i] = bytes[size_t(y) * rowBytes + i];
    return dib;
}

// The same with 16-bit words (48 and 64 bits; 16 for 5-5-5 words).
inline TestDib WordsDib(int bits, int width, int height, const std::vector<int>& words)
{
    TestDib dib(bits, width, height);
    const size_t rowWords = words.size() / size_t(height);
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < rowWords; ++i) {
            const auto w = uint16_t(words[size_t(y) * rowWords + i]);
            dib.row(y)[2 * i] = uint8_t(w & 0xFF);
            dib.row(y)[2 * i + 1] = uint8_t(w >> 8);
        }
    return dib;
}

// Every picture row of a result, top first, without the padding.
inline std::vector<uint8_t> PictureBytes(const ResultDib& dib)
{
    const BITMAPINFOHEADER* h = dib.header();
    std::vector<uint8_t> bytes;
    for (int y = 0; y < h->biHeight; ++y) {
        const std::vector<uint8_t> row = dib.RowBytes(y, size_t(h->biWidth) * h->biBitCount / 8);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}
inline std::vector<int> PictureWords(const ResultDib& dib)
{
    const BITMAPINFOHEADER* h = dib.header();
    std::vector<int> words;
    for (int y = 0; y < h->biHeight; ++y) {
        const std::vector<int> row = dib.RowWords(y, size_t(h->biWidth) * h->biBitCount / 16);
        words.insert(words.end(), row.begin(), row.end());
    }
    return words;
}

using effecttest::EffectCall;
using effecttest::ExpectCancel;
using effecttest::ExpectRefusals;
using effecttest::g_rowsReported;
using effecttest::StopAfterFirstRow;

// Allocation 1, 2, ... fails until the call succeeds: each time 0 and -1 (the fixture checks
// that no block is left).
inline void ExpectAllocationFailuresClean(const EffectCall& call, const void* dib)
{
#if WX_HAVE_SOFTGDI
    for (int n = 1;; ++n) {
        softgdi::FailNthAlloc(n);
        if (HGLOBAL h = call(dib, nullptr, nullptr)) {
            GlobalFree(h);
            EXPECT_GT(n, 1) << "the call allocates nothing";
            break;
        }
        ASSERT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
    }
    softgdi::FailNthAlloc(0);
#else
    (void)call, (void)dib;
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace colourtest
