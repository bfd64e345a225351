// noise_dib.h: bottom-up packed DIBs of seeded noise, the inputs that every benchmark shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wendax.h"

namespace bench {

// A 40-byte header and rows of 24- or 32-bit noise padded to 4 bytes, in memory that the
// benchmark owns (never a global block, so that nothing of it is counted as our cost).
class NoiseDib {
public:
    NoiseDib(int bitCount, int width, int height, uint64_t seed)
        : width_(width), height_(height),
          stride_(int((int64_t(width) * bitCount + 31) / 32 * 4)),
          words_((kHeaderBytes + size_t(stride_) * size_t(height) + 7) / 8)
    {
        BITMAPINFOHEADER header{};
        header.biSize = kHeaderBytes;
        header.biWidth = width;
        header.biHeight = height;   // positive: rows stored bottom-up
        header.biPlanes = 1;
        header.biBitCount = WORD(bitCount);
        header.biSizeImage = DWORD(size_t(stride_) * size_t(height));
        std::memcpy(words_.data(), &header, sizeof header);

        // splitmix64: every byte of every pixel (padding too) varies, so no row or channel is flat.
        uint64_t state = seed;
        uint8_t* out = bits();
        const size_t count = size_t(stride_) * size_t(height);
        for (size_t i = 0; i < count; i += 8) {
            uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            std::memcpy(out + i, &z, count - i < 8 ? count - i : 8);
        }
    }

    const void* dib() const { return words_.data(); }
    // Pixel rows as the peers see them: the same bytes, 8-byte aligned behind the 40-byte header.
    uint8_t* bits() { return reinterpret_cast<uint8_t*>(words_.data()) + kHeaderBytes; }
    const uint8_t* bits() const { return reinterpret_cast<const uint8_t*>(words_.data()) + kHeaderBytes; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    size_t pixelBytes() const { return size_t(stride_) * size_t(height_); }

private:
    static constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
    int width_;
    int height_;
    int stride_;
    std::vector<uint64_t> words_;
};

}  // namespace bench
