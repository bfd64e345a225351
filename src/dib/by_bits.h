// by_bits.h: kernels are chosen once per call from a table keyed by bit count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace wx {

// The entry of `table` for `bitCount` (any struct with a `bitCount` field), or null: a bit count
// without a kernel becomes the caller's own code, never a crash.
template <class Entry>
constexpr const Entry* FindByBits(std::span<const Entry> table, int32_t bitCount)
{
    for (const Entry& entry : table)
        if (entry.bitCount == bitCount) return &entry;
    return nullptr;
}

template <class Entry, size_t N>
constexpr const Entry* FindByBits(const Entry (&table)[N], int32_t bitCount)
{
    return FindByBits(std::span<const Entry>(table), bitCount);
}

}  // namespace wx
