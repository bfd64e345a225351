// fast_forms.h: what the conformance tests of the SIMD kernels share: the sweep of sizes, the
// source fills, an output DIB fenced by sentinel bytes and the comparison that names the first
// differing pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wendax.h"
#include "wendax_test.h"

namespace fast_forms {

// A source of srcW x srcH mapped onto an output of outW x outH.
struct Shape {
    int srcW, srcH, outW, outH;
};

// Every source width 1..40 against every output width 1..40. The heights 1..5 of source and
// output go round their 25 pairs as the widths advance, so each pair of heights meets 64 pairs of
// widths. `reduce`: only outputs smaller than the source in both axes (the area average), the
// source then outH + 1..5 rows high.
std::vector<Shape> WidthSweep(bool reduce);

// The destination of a shape (its origin away from 0, which is free) and the parts the kernels
// are run on: the whole, one from a third across and halfway down to the far corner, and the left
// half (rounded up) over all rows.
RECT Destination(const Shape& shape);
std::vector<RECT> Parts(const RECT& dest);

enum class Fill {
    Noise,   // seeded bytes, a quarter of them 0 and a quarter 255, so that clamps are reached
    White,   // every byte 255: the largest sums
};
void FillPixels(TestDib& dib, int height, Fill fill, uint32_t seed);

// An output DIB of a kernel under test: a bottom-up packed DIB (40-byte header, a full colour
// table up to 8 bits) between two fences of sentinel bytes. Every byte starts as the sentinel; a kernel may change
// the pixel bytes of its rows and nothing else.
class FencedDib {
public:
    static constexpr uint8_t kSentinel = 0xEE;
    static constexpr size_t kFence = 64;

    FencedDib(int bitCount, int width, int height);

    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes_.data() + kFence); }
    // Row y of the picture (0 = top).
    uint8_t* row(int y) { return bytes_.data() + pixelsAt_ + size_t(height_ - 1 - y) * size_t(stride_); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // Where the kernel may write: the pixel bytes of a row, not its padding.
    bool IsPixelByte(size_t at) const;
    // What a byte of the block is, for messages: "pixel (x, y)", "pad byte k of row y", ...
    std::string Describe(size_t at) const;
    // The picture position of a pixel byte, and the first byte of pixel (x, y).
    int X(size_t at) const;
    int Y(size_t at) const;
    size_t PixelAt(int x, int y) const;
    int bytesPerPixel() const { return bytesPerPixel_; }

private:
    int width_, height_, stride_, bytesPerPixel_;
    size_t pixelsAt_;
    std::vector<uint8_t> bytes_;
};

// Success when `have` changed from `before` only in pixel bytes and equals `expected` in every
// byte. Otherwise the first byte outside the pixels that changed, or the first differing pixel
// with its position and both values.
testing::AssertionResult SameOutput(const FencedDib& have, const FencedDib& expected,
                                    const std::vector<uint8_t>& before);

}  // namespace fast_forms
