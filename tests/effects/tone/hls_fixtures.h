// hls_fixtures.h: what the tests of the HLS rows share: an adjustment as the curves take it and
// the bytes a kernel writes under it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dib/dib_info.h"
#include "effects/tone/hls.h"
#include "wendax_test.h"

namespace tone_test {

struct HlsAdjustment {
    int32_t hue;          // 0..49152
    int64_t lightness;    // of 1024
    int64_t saturation;   // of 1024
};

// The whole pixel buffer, row padding included, that `kernel` writes for the rectangle `work` of
// `dib` into an output whose bytes all start as 0xA5.
inline std::vector<uint8_t> HlsAfter(wx::effects::HlsKernel kernel, const TestDib& dib, const RECT& work,
                                     const HlsAdjustment& a)
{
    const auto table = wx::effects::BuildHlsAdjustTable(a.hue, a.lightness, a.saturation);
    EXPECT_TRUE(table);
    wx::DibInfo in;
    wx::GetDibInfo(dib.dib(), &in);
    TestDib result(in.bitCount, work.right - work.left, work.bottom - work.top);
    std::memset(result.bits(), 0xA5, result.size() - result.bitsOffset());
    wx::DibInfo out;
    wx::GetDibInfo(result.dib(), &out);
    EXPECT_TRUE(kernel(in, *table, work, out, nullptr));
    return std::vector<uint8_t>(result.bits(), result.bits() + (result.size() - result.bitsOffset()));
}

}  // namespace tone_test
