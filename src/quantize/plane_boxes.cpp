// plane_boxes.cpp: the box numbers of a run of colours held as three planes and the bytes of their
// entries, portable and with SSE2 sixteen colours a step (the same values).
#include <algorithm>
#include <cstring>

#include "quantize/plane_boxes_sse2.h"
#include "quantize/quantizer.h"

namespace wx {

void PlaneBoxesPortable(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count, uint32_t* boxes)
{
    for (int i = 0; i < count; ++i) boxes[i] = BoxOf(red[i], green[i], blue[i]);
}

int EntryBytesPortable(const uint32_t* entries, int count, uint8_t* bytes, uint8_t* rest)
{
    int left = 0;
    for (int i = 0; i < count; ++i) {
        bytes[i] = uint8_t(std::min<uint32_t>(entries[i], 255));
        rest[left] = uint8_t(i);   // written at every step, kept where the entry names a pair or cell
        left += entries[i] >= kPairBox;
    }
    return left;
}

#if WX_QUANTIZE_SSE2

void PlaneBoxesSse2(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count, uint32_t* boxes)
{
    for (int i = 0; i < count; i += 16)
        quantize::SixteenBoxes(sse2::Load16(red + i), sse2::Load16(green + i), sse2::Load16(blue + i), boxes + i);
}

namespace {

// For each byte m, the positions of its set bits, lowest first, one a byte of `at`, and their count:
// the positions of eight entries that a mask of them names, written eight at a time without a branch.
struct SetBits {
    uint64_t at[256];
    uint8_t count[256];
};
constexpr SetBits MakeSetBits()
{
    SetBits bits{};
    for (int m = 0; m < 256; ++m)
        for (int b = 0; b < 8; ++b)
            if ((m >> b & 1) != 0) bits.at[m] |= uint64_t(b) << (8 * bits.count[m]++);
    return bits;
}
constexpr SetBits kSetBits = MakeSetBits();

}  // namespace

// The signed pack keeps palette indices and saturates the entries from kPairBox to 0x7FFF, which
// no palette index is; the unsigned one keeps 0..255 and saturates 0x7FFF to 255.
// The positions of the saturated ones go into `rest` eight at a time from a table, each group
// adding its base to every byte, so that a run's few pairs and cells cost no branch to find.
int EntryBytesSse2(const uint32_t* entries, int count, uint8_t* bytes, uint8_t* rest)
{
    const __m128i named = _mm_set1_epi16(0x7FFF);
    int left = 0;
    for (int i = 0; i < count; i += 16) {
        const __m128i low = _mm_packs_epi32(sse2::Load16(entries + i), sse2::Load16(entries + i + 4));
        const __m128i high = _mm_packs_epi32(sse2::Load16(entries + i + 8), sse2::Load16(entries + i + 12));
        sse2::Store16(bytes + i, _mm_packus_epi16(low, high));
        uint32_t mask = uint32_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(low, named), _mm_cmpeq_epi16(high, named))));
        if (count - i < 16) mask &= (1u << (count - i)) - 1;
        for (int half = 0; half < 2; ++half) {
            const uint32_t m = mask >> (8 * half) & 0xFF;
            const uint64_t at = kSetBits.at[m] + uint64_t(i + 8 * half) * 0x0101010101010101ull;
            std::memcpy(rest + left, &at, 8);
            left += kSetBits.count[m];
        }
    }
    return left;
}

#endif

}  // namespace wx
