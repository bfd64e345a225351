// wendax_test.h: the fixture and DIB helpers every test suite shares.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "wendax.h"
#include "wendax/softgdi.h"

// Checks after every test that no global-memory block, GDI object, device context or file handle
// was leaked, and turns fault injection off around it.
class WendaxTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    long blocksAtStart_ = 0;
    long gdiObjectsAtStart_ = 0;
    long deviceContextsAtStart_ = 0;
    long fileHandlesAtStart_ = 0;
};

// A packed DIB in test-owned memory: a 40-byte header (or `headerBytes`), `colours` table entries
// and zeroed, bottom-up pixel rows.
class TestDib {
public:
    TestDib(int bitCount, int width, int height, int colours = -1, int headerBytes = 40);

    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes_.data()); }
    const void* dib() const { return bytes_.data(); }
    void* dib() { return bytes_.data(); }
    RGBQUAD* colourTable() { return reinterpret_cast<RGBQUAD*>(bytes_.data() + headerBytes_); }
    uint8_t* bits() { return bytes_.data() + bitsOffset_; }
    // Row y of the picture (0 = top).
    uint8_t* row(int y) { return bits() + size_t(height_ - 1 - y) * stride_; }
    int stride() const { return stride_; }
    size_t size() const { return bytes_.size(); }
    size_t bitsOffset() const { return bitsOffset_; }

    // Writes the bytes of picture row y from its first byte on.
    void SetRow(int y, std::initializer_list<uint8_t> values);
    // Writes 16-bit words into picture row y from its first byte on.
    void SetRowWords(int y, std::initializer_list<int> words);
    void SetColour(int index, uint8_t blue, uint8_t green, uint8_t red);

private:
    std::vector<uint8_t> bytes_;
    int headerBytes_;
    int height_;
    int stride_;
    size_t bitsOffset_;
};

// Locks a DIB handle returned by the library for a test and frees it at the end.
class ResultDib {
public:
    explicit ResultDib(HGLOBAL handle);
    ~ResultDib();
    ResultDib(const ResultDib&) = delete;
    ResultDib& operator=(const ResultDib&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    const BITMAPINFOHEADER* header() const { return static_cast<const BITMAPINFOHEADER*>(data_); }
    const void* dib() const { return data_; }
    const uint8_t* bits() const;
    const uint8_t* row(int y) const;
    int stride() const;
    std::vector<uint8_t> RowBytes(int y, size_t count) const;
    std::vector<int> RowWords(int y, size_t count) const;   // signed 16-bit words

private:
    HGLOBAL handle_;
    void* data_;
};

// A page of memory that faults on access (PROT_NONE / PAGE_NOACCESS), with a readable page in
// front of it: `Edge(n)` gives an address whose first n bytes are readable and the next are not.
class GuardPage {
public:
    GuardPage();
    ~GuardPage();
    GuardPage(const GuardPage&) = delete;
    GuardPage& operator=(const GuardPage&) = delete;

    uint8_t* Edge(size_t readableBytes) const { return unreadable_ - readableBytes; }
    uint8_t* Unreadable() const { return unreadable_; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* unreadable_ = nullptr;
};

// B | G << 8 | R << 16: a 24-bit pixel's bytes in stored order, read as one value.
constexpr uint32_t Bgr(uint32_t blue, uint32_t green, uint32_t red) { return blue | green << 8 | red << 16; }

// Leaves the last error at -4 (a null CloneDib), so that a test sees whether a call resets it.
// Inline, as the ABI tests link this support without the library.
inline void SetStaleCode()
{
    CloneDib(nullptr);
    ASSERT_EQ(GetWXErrorCode(), -4);
}
// Leaves the last error at 0 (GetImageSizes of a null DIB resets it and sets none), so that a
// test sees a call set its own code.
inline void ClearCode()
{
    GetImageSizes(nullptr, nullptr, nullptr);
    ASSERT_EQ(GetWXErrorCode(), 0);
}

// The fixture of tests of internal routines that set a code only where they fail: each test
// starts from code 0.
class FreshCodeTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        ClearCode();
    }
};

// The whole picture of a width x height image as an inclusive rectangle.
inline RECT WholeRect(int width, int height) { return RECT{0, 0, width - 1, height - 1}; }

// The header of a DIB the library made from a bare template: 40 bytes, the given size and bit
// count, one plane, every other field 0.
void ExpectBareHeader(const ResultDib& dib, int width, int height, int bitCount);

// The size of a global block: exact on posix; Windows may round a block up.
void ExpectBlockBytes(HGLOBAL block, size_t bytes);

// Bytes as a hex grid, one row a line, for failure messages.
std::string HexGrid(const std::vector<uint8_t>& bytes, size_t perRow);
