// channel_rows.h: rows of 16- to 64-bit test DIBs written and read as channel values in their
// stored widths: bytes up to 32 bits, signed 16-bit words at 48 and 64 (16 bits: whole words).
#pragma once

#include <cstdint>
#include <vector>

#include "wendax_test.h"

// Bytes per stored value of a bit count: 2 for the word forms (16, 48, 64), else 1.
inline int ValueBytes(int bitCount) { return bitCount == 16 || bitCount >= 48 ? 2 : 1; }

// Writes `values` into picture row y of `dib` from its first byte on.
inline void PutValues(TestDib& dib, int bitCount, int y, const std::vector<int>& values)
{
    uint8_t* out = dib.row(y);
    for (int v : values) {
        *out++ = uint8_t(v & 0xFF);
        if (ValueBytes(bitCount) == 2) *out++ = uint8_t((v >> 8) & 0xFF);
    }
}

// `count` values from `row`, words sign-extended.
inline std::vector<int> ReadValues(const uint8_t* row, int bitCount, size_t count)
{
    std::vector<int> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = ValueBytes(bitCount) == 2 ? int(int16_t(uint16_t(row[2 * i] | (row[2 * i + 1] << 8)))) : row[i];
    return values;
}

// Repeats one pixel's values `times` times.
inline std::vector<int> Repeat(const std::vector<int>& pixel, int times)
{
    std::vector<int> values;
    for (int i = 0; i < times; ++i) values.insert(values.end(), pixel.begin(), pixel.end());
    return values;
}
