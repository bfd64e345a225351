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

// The entry of a table that holds one kernel per bit count.
template <class Kernel>
struct KernelByBits {
    int32_t bitCount;
    Kernel run;
};

// The kernel of `table` for `bitCount`, or null.
template <class Kernel, size_t N>
constexpr Kernel KernelFor(const KernelByBits<Kernel> (&table)[N], int32_t bitCount)
{
    const KernelByBits<Kernel>* entry = FindByBits(table, bitCount);
    return entry != nullptr ? entry->run : nullptr;
}

}  // namespace wx
