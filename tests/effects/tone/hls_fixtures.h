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

// The whole pixel buffer, row padding included, that call(in, out) writes for the rectangle
// `work` of `dib` into an output of the source's bit count whose bytes all start as 0xA5.
template <class Call>
std::vector<uint8_t> BytesAfter(const TestDib& dib, const RECT& work, const Call& call)
{
    wx::DibInfo in;
    wx::GetDibInfo(dib.dib(), &in);
    TestDib result(in.bitCount, work.right - work.left, work.bottom - work.top);
    std::memset(result.bits(), 0xA5, result.size() - result.bitsOffset());
    wx::DibInfo out;
    wx::GetDibInfo(result.dib(), &out);
    EXPECT_TRUE(call(in, out));
    return std::vector<uint8_t>(result.bits(), result.bits() + (result.size() - result.bitsOffset()));
}

// The bytes an HLS kernel writes under the adjustment `a`, and an HSV kernel under `shift`.
inline std::vector<uint8_t> HlsAfter(wx::effects::HlsKernel kernel, const TestDib& dib, const RECT& work,
                                     const HlsAdjustment& a)
{
    const auto table = wx::effects::BuildHlsAdjustTable(a.hue, a.lightness, a.saturation);
    EXPECT_TRUE(table);
    return BytesAfter(dib, work, [&](const wx::DibInfo& in, const wx::DibInfo& out) {
        return table && kernel(in, *table, work, out, nullptr);
    });
}
inline std::vector<uint8_t> HsvAfter(wx::effects::HsvKernel kernel, const TestDib& dib, const RECT& work,
                                     const wx::effects::HsvShift& shift)
{
    return BytesAfter(dib, work, [&](const wx::DibInfo& in, const wx::DibInfo& out) { return kernel(in, shift, work, out, nullptr); });
}

// Expects each pixel's fourth byte in `written` (the bytes a kernel wrote for the rectangle `cut`
// of the 32-bit `dib`, as BytesAfter gives them) to be that of the source pixel, as read.
inline void ExpectAlphaAsRead(const std::vector<uint8_t>& written, TestDib& dib, const RECT& cut)
{
    const int width = cut.right - cut.left, height = cut.bottom - cut.top;
    for (int y = 0; y < height; ++y)   // rows stored bottom-up, 4 bytes a pixel, no padding
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(written[size_t(height - 1 - y) * size_t(width) * 4 + size_t(x) * 4 + 3], dib.row(cut.top + y)[(cut.left + x) * 4 + 3])
                << "pixel " << x << ", " << y;
}

}  // namespace tone_test
