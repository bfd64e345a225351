// plane_boxes.cpp: the box numbers of a run of colours held as three planes and the bytes of their
// entries, portable and with SSE2 sixteen colours a step (the same values).
#include <algorithm>

#include "quantize/plane_boxes_sse2.h"
#include "quantize/quantizer.h"

namespace wx {

void PlaneBoxesPortable(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count, uint32_t* boxes)
{
    for (int i = 0; i < count; ++i) boxes[i] = BoxOf(red[i], green[i], blue[i]);
}

void EntryBytesPortable(const uint32_t* entries, int count, uint8_t* bytes)
{
    for (int i = 0; i < count; ++i) bytes[i] = uint8_t(std::min<uint32_t>(entries[i], 255));
}

#if WX_QUANTIZE_SSE2

void PlaneBoxesSse2(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int count, uint32_t* boxes)
{
    for (int i = 0; i < count; i += 16)
        quantize::SixteenBoxes(sse2::Load16(red + i), sse2::Load16(green + i), sse2::Load16(blue + i), boxes + i);
}

// Entries up to 0xFFFF: the signed pack keeps those below kPairBox and saturates the others to
// 0x7FFF, the unsigned one keeps 0..255 and saturates the rest to 255.
void EntryBytesSse2(const uint32_t* entries, int count, uint8_t* bytes)
{
    for (int i = 0; i < count; i += 16) {
        const __m128i low = _mm_packs_epi32(sse2::Load16(entries + i), sse2::Load16(entries + i + 4));
        const __m128i high = _mm_packs_epi32(sse2::Load16(entries + i + 8), sse2::Load16(entries + i + 12));
        sse2::Store16(bytes + i, _mm_packus_epi16(low, high));
    }
}

#endif

}  // namespace wx
