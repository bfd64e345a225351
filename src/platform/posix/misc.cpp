// misc.cpp: MulDiv and the rectangle functions.
#include <cstdint>

#include "platform/win32api.h"

namespace {

// Two's-complement wrap, as the 32-bit additions of Windows behave; no signed overflow.
LONG AddWrapping(LONG value, int delta)
{
    return static_cast<LONG>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

}  // namespace

extern "C" {

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * b;   // |product| <= 2^62
    const uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
    const uint64_t divisor = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
    const uint64_t quotient = (magnitude + divisor / 2) / divisor;   // halves away from zero
    // -2^31 is refused like any overflow: Windows returns -1 for it as well.
    if (quotient > uint64_t(INT32_MAX)) return -1;
    const bool negative = (product < 0) != (c < 0);
    return negative ? -int(quotient) : int(quotient);
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* dst, const RECT* src)
{
    if (dst == nullptr || src == nullptr) return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (rect == nullptr) return FALSE;
    rect->left = AddWrapping(rect->left, dx);
    rect->right = AddWrapping(rect->right, dx);
    rect->top = AddWrapping(rect->top, dy);
    rect->bottom = AddWrapping(rect->bottom, dy);
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    if (a == nullptr || b == nullptr) return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

}  // extern "C"
