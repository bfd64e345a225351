// rect.cpp: intersection, emptiness and clipping of inclusive rectangles.
#include "dib/rect.h"

#include <algorithm>
#include <cstdint>

#include "dib/dib_info.h"

namespace wx {

RECT* IntersectRectIncl(RECT* out, const RECT* a, const RECT* b)
{
    if (out == nullptr) return out;
    *out = RECT{0, 0, 0, 0};
    if (a == nullptr || b == nullptr) return out;
    *out = RECT{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom)};
    return out;
}

bool IsRectEmptyIncl(const RECT* rect)
{
    return rect != nullptr && (rect->left > rect->right || rect->top > rect->bottom);
}

bool ClipRectToDib(const void* header, const RECT* rect, RECT* out)
{
    if (header == nullptr || LoadBiSize(header) < sizeof(BITMAPINFOHEADER)) {
        *out = RECT{0, 0, -1, -1};
        return false;
    }
    const BITMAPINFOHEADER h = LoadHeader(header);
    // The last column and row in 64 bits: W - 1 of a width of -2^31 does not fit 32 bits. A
    // negative limit clamps at INT32_MIN, still below the left or top edge, which is at least 0.
    const int64_t lastColumn = int64_t(h.biWidth) - 1;
    const int64_t lastRow = int64_t(h.biHeight) - 1;
    auto clampLow = [](int64_t v) { return LONG(std::max<int64_t>(v, INT32_MIN)); };
    if (rect == nullptr) {
        *out = RECT{0, 0, clampLow(lastColumn), clampLow(lastRow)};
    } else {
        *out = RECT{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
                    clampLow(std::min<int64_t>(rect->right, lastColumn)),
                    clampLow(std::min<int64_t>(rect->bottom, lastRow))};
    }
    return out->left <= out->right && out->top <= out->bottom;
}

}  // namespace wx
