// effect_checks.h: the checks every effect export shares: the refusals of the effect frame and
// worker, and a cancel after the first row.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "wendax_test.h"

namespace effecttest {

// One effect export with its own arguments bound.
using EffectCall = std::function<HGLOBAL(const void* dib, const RECT* rect, ProgressCallback progress)>;

// The frame's and worker's refusals, with `compressedCode` for a compressed DIB (-7, or -4 where the
// effect refuses it as a bad argument). Each starts from a stale code, so the call must set its own.
inline void ExpectRefusals(const EffectCall& call, int compressedCode = -7)
{
    TestDib dib(24, 2, 2);
    TestDib topDown(24, 2, -2);
    TestDib compressed(8, 2, 2);
    compressed.header()->biCompression = 1;
    TestDib twoBits(2, 4, 2, 4);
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
        {"2 bits", twoBits.dib(), nullptr, -4},
        {"12 bits", twelveBits.dib(), nullptr, -4},
    };
    for (const Case& c : cases) {
        SetStaleCode();
        EXPECT_EQ(call(c.dib, c.rect, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.what;
    }
}

// Counts its calls and asks to stop at the first.
inline int g_rowsReported = 0;
inline BOOL WXAPI StopAfterFirstRow(int, int)
{
    ++g_rowsReported;
    return FALSE;
}

// Cancel after the first of two rows: 0, -5, and (the fixture checks) nothing left allocated.
inline void ExpectCancel(const EffectCall& call, const void* twoRowDib)
{
    g_rowsReported = 0;
    EXPECT_EQ(call(twoRowDib, nullptr, StopAfterFirstRow), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -5);
    EXPECT_EQ(g_rowsReported, 1);
}

// Records every progress call, (done, total), and asks to stop at call number g_stopAt (0: never).
inline int g_calls = 0;
inline int g_stopAt = 0;
inline std::vector<std::pair<int, int>> g_seen;
inline BOOL WXAPI Record(int done, int total)
{
    g_seen.emplace_back(done, total);
    return ++g_calls != g_stopAt;
}

}  // namespace effecttest
