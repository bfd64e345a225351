// color_modes.h: the container's ten colour modes: bytes per pixel, channel order and how a
// pixel reads as 8-bit or 16-bit red, green, blue and alpha. Private to src/container/.
#pragma once

#include <cstdint>

namespace wx {

// Every pixel of a container has one layout; 16-bit words are little-endian over 0..65535.
enum ColorMode : int32_t {
    kModeBgr8 = 0,
    kModeRgb8 = 1,
    kModeBgra8 = 2,
    kModeRgba8 = 4,
    kModeBgr16 = 8,
    kModeRgb16 = 16,
    kModeBgra16 = 32,
    kModeRgba16 = 64,
    kModeGray8 = 128,
    kModeGray16 = 256,
};

// Bytes per pixel of `mode`, or 0 for a value that is no colour mode.
constexpr int32_t BytesPerPixelOfMode(int32_t mode)
{
    switch (mode) {
    case kModeBgr8:
    case kModeRgb8: return 3;
    case kModeBgra8:
    case kModeRgba8: return 4;
    case kModeBgr16:
    case kModeRgb16: return 6;
    case kModeBgra16:
    case kModeRgba16: return 8;
    case kModeGray8: return 1;
    case kModeGray16: return 2;
    default: return 0;
    }
}

// A mode as the fetchers see it: the sample type and the sample index of each channel in
// memory order (kNone: the mode has no such channel; alpha then reads 0).
template <class SampleType, int Red, int Green, int Blue, int Alpha>
struct ModeLayout {
    using Sample = SampleType;
    static constexpr int kRed = Red, kGreen = Green, kBlue = Blue, kAlpha = Alpha;
};
constexpr int kNone = -1;

using LayoutBgr8 = ModeLayout<uint8_t, 2, 1, 0, kNone>;
using LayoutRgb8 = ModeLayout<uint8_t, 0, 1, 2, kNone>;
using LayoutBgra8 = ModeLayout<uint8_t, 2, 1, 0, 3>;
using LayoutRgba8 = ModeLayout<uint8_t, 0, 1, 2, 3>;
using LayoutBgr16 = ModeLayout<uint16_t, 2, 1, 0, kNone>;
using LayoutRgb16 = ModeLayout<uint16_t, 0, 1, 2, kNone>;
using LayoutBgra16 = ModeLayout<uint16_t, 2, 1, 0, 3>;
using LayoutRgba16 = ModeLayout<uint16_t, 0, 1, 2, 3>;
using LayoutGray8 = ModeLayout<uint8_t, 0, 0, 0, kNone>;
using LayoutGray16 = ModeLayout<uint16_t, 0, 0, 0, kNone>;

// Sample `index` of a pixel; words are assembled from their bytes, low byte first.
template <class Sample>
inline Sample ReadSample(const uint8_t* pixel, int index);
template <>
inline uint8_t ReadSample<uint8_t>(const uint8_t* pixel, int index)
{
    return pixel[index];
}
template <>
inline uint16_t ReadSample<uint16_t>(const uint8_t* pixel, int index)
{
    return uint16_t(pixel[2 * index] | pixel[2 * index + 1] << 8);
}

// Samples as 8-bit values: a word keeps its high byte.
inline uint8_t To8(uint8_t value) { return value; }
inline uint8_t To8(uint16_t value) { return uint8_t(value >> 8); }
// Samples as 16-bit words: a byte v becomes v x 256, except 255, which becomes 65535.
inline uint16_t To16(uint8_t value) { return value == 255 ? uint16_t(65535) : uint16_t(value << 8); }
inline uint16_t To16(uint16_t value) { return value; }

// Channel `Index` of a pixel in the output width of `Out`, 0 for a channel the mode lacks.
template <class Layout, int Index, class Out>
inline Out ReadChannel(const uint8_t* pixel)
{
    if constexpr (Index == kNone) {
        return 0;
    } else {
        const auto sample = ReadSample<typename Layout::Sample>(pixel, Index);
        if constexpr (sizeof(Out) == 1)
            return To8(sample);
        else
            return To16(sample);
    }
}

}  // namespace wx
