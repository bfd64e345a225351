// channel_tables.h: the lookup-table side of the tone effects: three channel tables (blue, green,
// red) applied to a DIB, into a new DIB or in place, and the tone-curve builders that fill them.
// Private to src/effects/.
//
// A channel table holds int32 entries: 256 for the 8-bit forms (entry v for level v), 65536 for
// 48- and 64-bit sources (entry w + 32768 for the signed word w). A kernel stores the low byte or
// the low 16 bits of an entry, unclamped.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "frame/constants.h"
#include "wendax.h"

namespace wx::effects {

struct ChannelTables {
    const int32_t* blue;
    const int32_t* green;
    const int32_t* red;
};

// 48- and 64-bit sources take the 65536-entry tables of the 14-bit form.
constexpr bool UsesWideTables(int32_t bitCount) { return bitCount == 48 || bitCount == 64; }
constexpr int32_t ChannelTableSize(int32_t bitCount) { return UsesWideTables(bitCount) ? TableSize16 : TableSize8; }

// The work rectangle of `src` through the tables into a new DIB of max(24, source) bits: -7
// compressed, -4 a rectangle not inside the image or a bit count without a kernel, -1, -5 on
// cancel. The caller has probed the DIB. Returns the unlocked DIB or 0.
HGLOBAL ApplyChannelTables(const DibInfo& src, const ChannelTables& tables, const RECT& work,
                           ProgressCallback progress);

// The whole DIB through the tables in place (1, 4 and 8 bits: its colour table): -7 compressed,
// -4 a bit count without a kernel, the DIB then unchanged. No progress.
bool ApplyChannelTablesInPlace(const DibInfo& dib, const ChannelTables& tables);

// Whether `count` points at `points` make a curve the builders take: at least two, count x 8
// readable bytes, x strictly increasing and inside the table's index range (0..255, or
// -32768..32767 for `wide`). False with -4 otherwise.
bool CheckToneCurvePoints(const ToneCurvePoint* points, int32_t count, bool wide);

// The tone table through checked points: 256 entries clamped to 0..255 (8), or 65536 entries
// over -32768..32767 (16). -1 when a working array cannot be made, the table then untouched;
// else 0.
int32_t BuildToneCurve8(const ToneCurvePoint* points, int32_t count, int32_t* table);
int32_t BuildToneCurve16(const ToneCurvePoint* points, int32_t count, int32_t* table);

}  // namespace wx::effects
