// cell_search_sse2.cpp: the cell search with SSE2, four candidates a step: the answer of
// NearestCandidatePortable.
//
// Each candidate gets the key (d << 8) | i, d its squared distance (below 2^18) and i its place
// in the list (below 256, a cell holding each palette colour at most once): the least key is the
// first candidate at the least distance. The candidate arrays hold a multiple of 32 entries, so the
// last step's four reads stay inside the array; places at or past the count get the largest key.
#include "quantize/quantizer.h"

#if WX_QUANTIZE_SSE2

#include <emmintrin.h>

#include "frame/sse2.h"

namespace wx {
namespace {

// The lesser of a and b in each signed 32-bit lane (SSE2 has no pminsd).
inline __m128i Min32(__m128i a, __m128i b)
{
    const __m128i aLess = _mm_cmplt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aLess, a), _mm_andnot_si128(aLess, b));
}

}  // namespace

const SearchPaletteEntry* NearestCandidateSse2(const ColorCell& cell, int red, int green, int blue)
{
    const SearchPaletteEntry* candidates = cell.candidates.get();
    const int count = int(cell.candidateCount);
    if (count == 0 || candidates == nullptr) return nullptr;   // an engine not set up
    if (count < 2) return candidates;

    const __m128i zero = _mm_setzero_si128();
    // The colour as 16-bit red, green, blue, 0, twice; the candidates' fourth byte (the palette
    // index) is masked to 0 before the difference.
    const __m128i colour = _mm_unpacklo_epi8(_mm_cvtsi32_si128(red | green << 8 | blue << 16), zero);
    const __m128i pair = _mm_unpacklo_epi64(colour, colour);
    const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
    const __m128i countV = _mm_set1_epi32(count);
    const __m128i step = _mm_set1_epi32(4);
    __m128i place = _mm_setr_epi32(0, 1, 2, 3);
    __m128i best = _mm_set1_epi32(INT32_MAX);
    for (int i = 0; i < count; i += 4) {
        const __m128i four = _mm_and_si128(sse2::Load16(candidates + i), channels);
        const __m128i low = _mm_sub_epi16(_mm_unpacklo_epi8(four, zero), pair);    // candidates i, i + 1
        const __m128i high = _mm_sub_epi16(_mm_unpackhi_epi8(four, zero), pair);   // i + 2, i + 3
        // Per candidate two lanes: red^2 + green^2 and blue^2 + 0.
        const __m128 lowSums = _mm_castsi128_ps(_mm_madd_epi16(low, low));
        const __m128 highSums = _mm_castsi128_ps(_mm_madd_epi16(high, high));
        const __m128i distance = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(lowSums, highSums, _MM_SHUFFLE(2, 0, 2, 0))),
                                               _mm_castps_si128(_mm_shuffle_ps(lowSums, highSums, _MM_SHUFFLE(3, 1, 3, 1))));
        const __m128i inList = _mm_cmplt_epi32(place, countV);
        const __m128i key = _mm_or_si128(_mm_slli_epi32(distance, 8), place);
        best = Min32(best, _mm_or_si128(_mm_and_si128(inList, key), _mm_andnot_si128(inList, _mm_set1_epi32(INT32_MAX))));
        place = _mm_add_epi32(place, step);
    }
    best = Min32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = Min32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
    return candidates + (_mm_cvtsi128_si32(best) & 255);
}

}  // namespace wx

#endif
