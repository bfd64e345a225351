// colour_fixture.h: what the colour-adjustment tests share: small DIBs from flat lists of bytes or
// words, the whole picture of a result read back, a callback that cancels after the first row,
// the refusals every such export makes, and the sweep of allocation failures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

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

// Counts its calls and asks to stop at the first.
inline int g_rowsReported = 0;
inline BOOL WXAPI StopAfterFirstRow(int, int)
{
    ++g_rowsReported;
    return FALSE;
}

using EffectCall = std::function<HGLOBAL(const void* dib, const RECT* rect, ProgressCallback progress)>;

// The frame's and worker's refusals, with `compressedCode` for a compressed DIB (-7, or -4 for the
// colour balance).
inline void ExpectRefusals(const EffectCall& call, int compressedCode = -7)
{
    TestDib dib(24, 2, 2);
    TestDib topDown(24, 2, -2);
    TestDib compressed(8, 2, 2);
    compressed.header()->biCompression = 1;
    TestDib twelveBits(12, 2, 2);
    const RECT outside{5, 5, 6, 6};
    struct Case {
        const char* what;
        const void* dib;
        const RECT* rect;
        int code;
    };
    const Case cases[] = {
        {"null DIB", nullptr, nullptr, -4},
        {"rectangle outside the image", dib.dib(), &outside, -4},
        {"top-down", topDown.dib(), nullptr, -4},
        {"compressed", compressed.dib(), nullptr, compressedCode},
        {"12 bits", twelveBits.dib(), nullptr, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.dib, c.rect, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
    }
}

// Cancel after the first of two rows: 0, -5, and (the fixture checks) nothing left allocated.
inline void ExpectCancel(const EffectCall& call, const void* twoRowDib)
{
    g_rowsReported = 0;
    EXPECT_EQ(call(twoRowDib, nullptr, StopAfterFirstRow), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(g_rowsReported, 1);
}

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
