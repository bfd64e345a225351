// colour_balance.h: ControlColorBalance's worker, its table and the in-place apply steps.
#pragma once

#include <cstdint>
#include <memory>

#include "dib/dib_info.h"
#include "wendax.h"

namespace wx::effects {

// One entry per channel value: the balanced blue, green and red for it. 256 entries for the
// 8-bit forms (entry k is the value k, each column clamp(k + offset, 0, 255)); 65536 for 48 and
// 64 bits (entry k is the word k - 32768, each column clamp(k - 32768 + 64 x offset, -32768,
// 32767)).
struct BalanceEntry {
    int32_t column[3];
};
struct BalanceTable {
    std::unique_ptr<BalanceEntry[]> entries;
    bool wide;   // 48 and 64 bits: indexed by word + 32768
};

// The table for the source's form, or one with no entries when it cannot be allocated.
BalanceTable BuildBalanceTable(const DibInfo& src, int32_t blue, int32_t green, int32_t red);

// Rewrite the first three channels of every pixel of `out` through the table, rows from the top,
// progress after each; a 32-bit alpha byte or 64-bit alpha word stays. False with -5 on cancel,
// the rows done staying balanced.
bool ApplyBalanceTableRgb(const DibInfo& out, const BalanceTable& table, ProgressCallback progress);
bool ApplyBalanceTableWide(const DibInfo& out, const BalanceTable& table, ProgressCallback progress);

// The rectangle (cut here to the image) copied into a new DIB of max(24, source) bits and
// balanced there. -4 for a DIB under 44 readable bytes, a compressed one, a bit count outside 1,
// 4, 8, 16, 24, 32, 48, 64 or a rectangle that cuts to nothing; -1 when the table or the output
// cannot be allocated; -5 on cancel. The unlocked output, or 0 with nothing left allocated.
HGLOBAL ColorBalanceDib(const void* dib, int32_t blue, int32_t green, int32_t red, const RECT& work,
                        ProgressCallback progress);

}  // namespace wx::effects
