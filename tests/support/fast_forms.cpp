// fast_forms.cpp: sweep, fills and the fenced output of the SIMD conformance tests.
#include "fast_forms.h"

#include <cstdio>
#include <cstring>

namespace fast_forms {

// Walks all width pairs while a running counter steps through the 25 height pairs, so sizes vary
// together without multiplying the number of shapes.
std::vector<Shape> WidthSweep(bool reduce)
{
    constexpr int kMaxWidth = 40, kMaxHeight = 5;
    std::vector<Shape> shapes;
    int k = 0;   // the width pairs taken so far: their count picks the heights
    for (int srcW = 1; srcW <= kMaxWidth; ++srcW)
        for (int outW = 1; outW <= kMaxWidth; ++outW) {
            // The skip comes before k advances, so a rejected width pair does not use up a height
            // pair.
            if (reduce && outW >= srcW) continue;
            // Read as two base-5 digits. With k = 7, first is 3 and second is 2: the full sweep
            // takes {1, 3, 8, 2}, the reducing one {5, 5, 2, 3}, whose source height 3 + 2 is
            // above the output height for any digits.
            const int heights = k++ % (kMaxHeight * kMaxHeight);
            const int first = 1 + heights % kMaxHeight, second = 1 + heights / kMaxHeight;
            if (reduce)
                shapes.push_back({srcW, first + second, outW, first});
            else
                shapes.push_back({srcW, first, outW, second});
        }
    return shapes;
}

// Right and bottom are inclusive, hence the - 1: an output one pixel wide has left and right both
// at -3.
RECT Destination(const Shape& shape) { return RECT{-3, 4, -3 + shape.outW - 1, 4 + shape.outH - 1}; }

std::vector<RECT> Parts(const RECT& dest)
{
    const int w = dest.right - dest.left + 1, h = dest.bottom - dest.top + 1;
    // For w = 10, h = 5 the columns run -3..6 and the rows 4..8; the second part starts at (0, 6)
    // and the third ends at column 1, five columns wide. A 1 x 1 destination gives the same pixel
    // three times, so no part is ever empty.
    return {dest, RECT{dest.left + w / 3, dest.top + h / 2, dest.right, dest.bottom},
            RECT{dest.left, dest.top, dest.left + (w - 1) / 2, dest.bottom}};
}

// Fills whole strides, padding included. The seed is passed by value, so equal arguments give
// equal bytes on each run.
void FillPixels(TestDib& dib, int height, Fill fill, uint32_t seed)
{
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < dib.stride(); ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The top byte is used because the low bits of a generator modulo 2^32 repeat after
            // short periods.
            const uint32_t r = seed >> 24;
            // For example r = 66 has low bits 2 and gives 462, cut to 206.
            dib.row(y)[k] = fill == Fill::White ? 255 : (r & 3) == 0 ? 0 : (r & 3) == 1 ? 255 : uint8_t(r * 7);
        }
}

// The pixel size is whole bytes, so bitCount has to be 8 or more: at less, bytesPerPixel_ would be
// 0 and X would divide by it. At 8 bits the pixels begin at 64 + 40 + 1024 = 1128, at 24 bits at
// 104.
FencedDib::FencedDib(int bitCount, int width, int height)
    : width_(width), height_(height), stride_(((bitCount * width + 31) >> 3) & ~3), bytesPerPixel_(bitCount / 8),
      pixelsAt_(kFence + sizeof(BITMAPINFOHEADER) + (bitCount <= 8 ? sizeof(RGBQUAD) << bitCount : 0))
{
    // The colour table keeps the sentinel too; only the header is written over it below.
    bytes_.assign(pixelsAt_ + size_t(stride_) * size_t(height) + kFence, kSentinel);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bitCount);
    std::memcpy(bytes_.data() + kFence, &h, sizeof h);
}

bool FencedDib::IsPixelByte(size_t at) const
{
    // Must come first: at is unsigned, and the subtraction below would wrap for a byte ahead of
    // the pixels.
    if (at < pixelsAt_ || at >= pixelsAt_ + size_t(stride_) * size_t(height_)) return false;
    // A 24-bit row of width 5 has stride 16: bytes 0 to 14 are pixels, byte 15 is padding.
    return (at - pixelsAt_) % size_t(stride_) < size_t(width_) * size_t(bytesPerPixel_);
}

// X and Y hold only for offsets that IsPixelByte accepts. The division maps every byte of a pixel
// to the same x: byte 7 of a 24-bit row belongs to x = 2.
int FencedDib::X(size_t at) const { return int((at - pixelsAt_) % size_t(stride_)) / bytesPerPixel_; }
// Rows are stored bottom-up, so the first stored row is y = height_ - 1.
int FencedDib::Y(size_t at) const { return height_ - 1 - int((at - pixelsAt_) / size_t(stride_)); }
size_t FencedDib::PixelAt(int x, int y) const
{
    return pixelsAt_ + size_t(height_ - 1 - y) * size_t(stride_) + size_t(x) * size_t(bytesPerPixel_);
}

std::string FencedDib::Describe(size_t at) const
{
    // The tests go in ascending order of offset, so each subtraction further down stays
    // non-negative.
    if (at < kFence) return "byte " + std::to_string(kFence - at) + " before the header";
    if (at < pixelsAt_) return "header or colour-table byte " + std::to_string(at - kFence);
    if (at >= pixelsAt_ + size_t(stride_) * size_t(height_))
        return "byte " + std::to_string(at - pixelsAt_ - size_t(stride_) * size_t(height_)) + " past the pixels";
    const size_t inRow = (at - pixelsAt_) % size_t(stride_);
    const std::string row = "row " + std::to_string(Y(at));
    if (!IsPixelByte(at)) return "pad byte " + std::to_string(inRow) + " of " + row;
    return "pixel (" + std::to_string(X(at)) + ", " + std::to_string(Y(at)) + ")";
}

namespace {

std::string Hex(const uint8_t* bytes, int count)
{
    std::string text;
    char cell[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(cell, sizeof cell, "%02X", bytes[i]);
        text += (i ? " " : "") + std::string(cell);
    }
    return text;
}

}  // namespace

testing::AssertionResult SameOutput(const FencedDib& have, const FencedDib& expected,
                                    const std::vector<uint8_t>& before)
{
    const std::vector<uint8_t>& h = have.bytes();
    const std::vector<uint8_t>& e = expected.bytes();
    if (h.size() != e.size() || h.size() != before.size())
        return testing::AssertionFailure() << "blocks of different sizes";
    // This pass covers the whole block before any pixel is compared, so a stray write is reported
    // even when a wrong pixel lies ahead of it.
    for (size_t at = 0; at < h.size(); ++at)
        if (!have.IsPixelByte(at) && h[at] != before[at])
            return testing::AssertionFailure() << have.Describe(at) << " written: " << Hex(&before[at], 1) << " became "
                                               << Hex(&h[at], 1);
    for (size_t at = 0; at < h.size(); ++at)
        if (h[at] != e[at]) {
            // Outside the pixels, have is already known to equal before, so a difference here can
            // only come from expected.
            if (!have.IsPixelByte(at))
                return testing::AssertionFailure() << "the reference wrote " << have.Describe(at) << ": "
                                                   << Hex(&before[at], 1) << " became " << Hex(&e[at], 1);
            const int x = have.X(at), y = have.Y(at), bpp = have.bytesPerPixel();
            // Steps back to the pixel's first byte, so that the message shows the whole pixel even
            // if only its last byte differs.
            const size_t pixel = have.PixelAt(x, y);
            return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") of the part: have "
                                               << Hex(&h[pixel], bpp) << ", expected " << Hex(&e[pixel], bpp);
        }
    return testing::AssertionSuccess();
}

}  // namespace fast_forms
