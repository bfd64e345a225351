// quantize_fixture.h: what the quantize tests share: a fixture holding the built-in and the grey
// engine, and readers of a result's indices.
#pragma once

#include "wendax_test.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Each test gets a built-in engine (the fixed 256-colour palette) and a grey engine, made and
// deleted through the exports.
class QuantizeTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        builtin_ = CreateQuantizeEngine(nullptr);
        grey_ = CreateGrayscaleQEngine();
        ASSERT_NE(builtin_, nullptr);
        ASSERT_NE(grey_, nullptr);
    }
    void TearDown() override
    {
        DeleteQuantizeEngine(builtin_);
        DeleteQuantizeEngine(grey_);
        WendaxTest::TearDown();
    }

    HQENGINE builtin_ = nullptr;
    HQENGINE grey_ = nullptr;
};

// Method flags of Quantize.
constexpr int kNearest = 0;
constexpr int kOrdered = 16;
constexpr int kDiffused = 32;

// The indices of a width x height result, top row first, each row without its padding.
inline std::vector<uint8_t> Indices(const ResultDib& result, int width, int height)
{
    std::vector<uint8_t> all;
    for (int y = 0; y < height; ++y) {
        const std::vector<uint8_t> row = result.RowBytes(y, size_t(width));
        all.insert(all.end(), row.begin(), row.end());
    }
    return all;
}

// The result's colour table, entry i as 0xRRGGBB with the reserved byte on top.
inline std::vector<uint32_t> ColourTable(const ResultDib& result)
{
    std::vector<uint32_t> table(256);
    const auto* entries = static_cast<const uint8_t*>(result.dib()) + 40;
    for (size_t i = 0; i < table.size(); ++i) {
        const uint8_t* e = entries + 4 * i;
        table[i] = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
    }
    return table;
}
