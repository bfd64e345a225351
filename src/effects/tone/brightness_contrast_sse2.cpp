// brightness_contrast_sse2.cpp: the luminance histogram of a 24-, 32-, 48- or 64-bit DIB with
// SSE2, the portable histogram's sums.
//
// The luminances of a step of pixels come from pmaddwd in 32-bit lanes, exact for every sample
// (|1024 x 32768| < 2^31), then go to the bins one by one: a bin is a scatter SSE2 cannot do.
// Each pixel's bin is packed with its weight into one 32-bit key. The byte forms count into four
// sets of bins in turn, so that a run of one colour does not make each count wait for the one
// before; the 65536 bins of the words are too large to repeat. The part of a row shorter than a
// step goes pixel by pixel, so no byte past the row's pixels is read.
#include "effects/tone/brightness_contrast.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>

#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "effects/tone/byte_pixels_sse2.h"
#include "frame/sse2.h"

namespace wx::effects {

namespace {

// Four pixels of a byte form as 32-bit lanes (blue, green, red, then alpha or anything): each
// lane's key, luminance in the low 16 bits and (32 bits) alpha in the high 16.
template <int kBytes>
inline __m128i ByteKeys(__m128i pixels)
{
    const __m128i blueRed = _mm_and_si128(pixels, _mm_set1_epi32(0x00FF00FF));
    const __m128i green = _mm_and_si128(_mm_srli_epi32(pixels, 8), _mm_set1_epi32(0xFF));
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(blueRed, _mm_set1_epi32(117 | 306 << 16)),
                                      _mm_madd_epi16(green, _mm_set1_epi32(601)));
    const __m128i luminance = _mm_srli_epi32(sum, 10);
    if constexpr (kBytes == 3) return luminance;
    else return _mm_or_si128(luminance, _mm_slli_epi32(_mm_srli_epi32(pixels, 24), 16));
}

// The 32-bit lane kLane of v.
template <int kLane>
inline uint32_t Lane(__m128i v) { return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 4 * kLane))); }

// A key's weight (high 16 bits) added to its bin (low 16 bits).
inline void AddKey(uint64_t* bins, uint32_t key) { bins[key & 0xFFFF] += key >> 16; }
// Two 16-bit bins of weight 1, the low one counted in `low` and the high one in `high`.
inline void CountTwo(uint64_t* low, uint64_t* high, uint32_t bins) { ++low[bins & 0xFFFF], ++high[bins >> 16]; }

// 24 and 32 bits: eight pixels a step. The rows go in memory order (bottom row first), which the
// prefetcher follows best; the sums do not depend on it.
template <int kBytes>
void ByteHistogram(const DibInfo& src, uint64_t* histogram)
{
    uint64_t sets[4][TableSize8] = {};
    const int32_t steps = src.width / 8 * 8;
    for (int32_t y = src.height - 1; y >= 0; --y) {
        const uint8_t* row = RowPtr(src, y);
        for (int32_t x = 0; x < steps; x += 8) {
            const EightPixels pixels = LoadEightPixels<kBytes>(row + x * kBytes);
            const __m128i low = ByteKeys<kBytes>(pixels.low), high = ByteKeys<kBytes>(pixels.high);
            if constexpr (kBytes == 3) {
                // Luminances as 16-bit lanes, two to a 32-bit lane.
                const __m128i both = _mm_packs_epi32(low, high);
                CountTwo(sets[0], sets[1], Lane<0>(both)), CountTwo(sets[2], sets[3], Lane<1>(both));
                CountTwo(sets[0], sets[1], Lane<2>(both)), CountTwo(sets[2], sets[3], Lane<3>(both));
            } else {
                AddKey(sets[0], Lane<0>(low)), AddKey(sets[1], Lane<1>(low));
                AddKey(sets[2], Lane<2>(low)), AddKey(sets[3], Lane<3>(low));
                AddKey(sets[0], Lane<0>(high)), AddKey(sets[1], Lane<1>(high));
                AddKey(sets[2], Lane<2>(high)), AddKey(sets[3], Lane<3>(high));
            }
        }
        for (int32_t x = steps; x < src.width; ++x) {
            const uint8_t* p = row + x * kBytes;
            sets[0][Luminance(p[0], p[1], p[2])] += kBytes == 3 ? 1 : p[3];
        }
    }
    for (int32_t k = 0; k < TableSize8; ++k) histogram[k] += sets[0][k] + sets[1][k] + sets[2][k] + sets[3][k];
}

// Two pixels of the words, each as a 64-bit lane whose fourth word is the alpha (64 bits) or
// anything (48 bits): 32-bit lane 0 of each pixel its key, bin in the low 16 bits and (64 bits)
// weight in the high 16; lane 1 is left unspecified.
template <int kWords>
inline __m128i WordKeys(__m128i pixels)
{
    const __m128i products = _mm_madd_epi16(pixels, _mm_set_epi16(0, 306, 601, 117, 0, 306, 601, 117));
    const __m128i sum = _mm_add_epi32(products, _mm_srli_epi64(products, 32));
    const __m128i bin = _mm_add_epi32(_mm_srai_epi32(sum, 10), _mm_set1_epi32(32768));
    if constexpr (kWords == 3) return bin;
    // The alpha words held to 0..16383, moved from word 3 of each pixel to word 1.
    const __m128i weight = _mm_min_epi16(_mm_max_epi16(pixels, _mm_setzero_si128()), _mm_set1_epi16(MaxValue14));
    return _mm_or_si128(bin, _mm_slli_epi64(_mm_srli_epi64(weight, 48), 16));
}

// 48 and 64 bits: four pixels a step, two to a register. A 48-bit pair is read as 16 bytes from
// its first pixel (four bytes past the second), the second pixel moved to word 4.
template <int kWords>
void WordHistogram(const DibInfo& src, uint64_t* histogram)
{
    constexpr int32_t kBytes = 2 * kWords;
    const size_t rowBytes = size_t(src.width) * kBytes;
    // Whole steps of four pixels whose last 16-byte read ends inside the row's pixels.
    int32_t steps = src.width / 4 * 4;
    if (kWords == 3 && steps > 0 && size_t(steps - 2) * kBytes + 16 > rowBytes) steps -= 4;
    const auto pair = [](const uint8_t* p) {
        const __m128i v = sse2::Load16(p);
        return kWords == 4 ? v : _mm_unpacklo_epi64(v, _mm_srli_si128(v, 6));
    };
    for (int32_t y = src.height - 1; y >= 0; --y) {   // memory order, as the byte forms go
        const uint8_t* row = RowPtr(src, y);
        for (int32_t x = 0; x < steps; x += 4) {
            const uint8_t* p = row + size_t(x) * kBytes;
            const __m128i front = WordKeys<kWords>(pair(p)), back = WordKeys<kWords>(pair(p + 2 * kBytes));
            if constexpr (kWords == 3) {
                ++histogram[Lane<0>(front)], ++histogram[Lane<2>(front)];
                ++histogram[Lane<0>(back)], ++histogram[Lane<2>(back)];
            } else {
                AddKey(histogram, Lane<0>(front)), AddKey(histogram, Lane<2>(front));
                AddKey(histogram, Lane<0>(back)), AddKey(histogram, Lane<2>(back));
            }
        }
        for (int32_t x = steps; x < src.width; ++x) {
            const uint8_t* p = row + size_t(x) * kBytes;
            const int32_t bin = Luminance(px::LoadWord(p), px::LoadWord(p + 2), px::LoadWord(p + 4)) + 32768;
            histogram[bin] += kWords == 3 ? 1 : uint64_t(std::clamp(px::LoadWord(p + 6), 0, MaxValue14));
        }
    }
}

constexpr KernelByBits<LuminanceHistogramRoutine> kHistograms[] = {
    {24, ByteHistogram<3>}, {32, ByteHistogram<4>}, {48, WordHistogram<3>}, {64, WordHistogram<4>},
};

}  // namespace

bool LuminanceHistogramSse2(const DibInfo& src, uint64_t* histogram)
{
    return RunLuminanceHistogram(kHistograms, src, histogram);
}

}  // namespace wx::effects

#endif
