// gdi_support.h: DIB headers and DIB sections selected into memory DCs, for tests that draw
// through GDI: the same code runs against the software GDI (posix) and Windows GDI under Wine.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32api.h"

// A BITMAPINFO with room for a full colour table.
struct DibHeader {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];

    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

inline DibHeader MakeHeader(int bitCount, int width, int height, int clrUsed = 0)
{
    DibHeader d;
    std::memset(&d, 0, sizeof d);
    d.h.biSize = sizeof(BITMAPINFOHEADER);
    d.h.biWidth = width;
    d.h.biHeight = height;
    d.h.biPlanes = 1;
    d.h.biBitCount = WORD(bitCount);
    d.h.biClrUsed = DWORD(clrUsed);
    return d;
}

// A DIB section selected into a new memory DC; both go at the end of the scope.
class DibSection {
public:
    explicit DibSection(const DibHeader& header)
        : height_(header.h.biHeight < 0 ? -header.h.biHeight : header.h.biHeight),
          topDown_(header.h.biHeight < 0),
          stride_(((header.h.biBitCount * header.h.biWidth + 31) / 32) * 4)
    {
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, header.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint8_t*>(bits);
        dc_ = CreateCompatibleDC(nullptr);
        if (bitmap_ && dc_) previous_ = SelectObject(dc_, bitmap_);
    }
    DibSection(int bitCount, int width, int height) : DibSection(MakeHeader(bitCount, width, height)) {}
    ~DibSection()
    {
        if (dc_) {
            if (previous_) SelectObject(dc_, previous_);
            DeleteDC(dc_);
        }
        if (bitmap_) DeleteObject(bitmap_);
    }
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    bool ok() const { return bitmap_ && bits_ && dc_ && previous_; }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    uint8_t* bits() const { return bits_; }
    int stride() const { return stride_; }
    // Picture row y, 0 = top.
    uint8_t* Row(int y) const { return bits_ + size_t(topDown_ ? y : height_ - 1 - y) * stride_; }
    void Fill(uint8_t byte) const { std::memset(bits_, byte, size_t(stride_) * height_); }
    uint32_t Pixel32(int x, int y) const
    {
        uint32_t v;
        std::memcpy(&v, Row(y) + 4 * x, 4);
        return v;
    }
    void SetPixel32(int x, int y, uint32_t v) const { std::memcpy(Row(y) + 4 * x, &v, 4); }
    // B | G << 8 | R << 16 of a 24-bit pixel.
    uint32_t Pixel24(int x, int y) const
    {
        const uint8_t* p = Row(y) + 3 * x;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }

    void SetPixel24(int x, int y, uint32_t bgr) const
    {
        uint8_t* p = Row(y) + 3 * x;
        p[0] = uint8_t(bgr);
        p[1] = uint8_t(bgr >> 8);
        p[2] = uint8_t(bgr >> 16);
    }

private:
    int height_;
    bool topDown_;
    int stride_;
    HBITMAP bitmap_ = nullptr;
    uint8_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// A device for drawing tests: a 24-bit DIB section of width x height pixels on a memory DC, whose
// pixels (B | G << 8 | R << 16) a test paints and reads back, GDI's queue flushed first.
class Canvas24 {
public:
    Canvas24(int width, int height) : section_(24, width, height), width_(width), height_(height) {}

    bool ok() const { return section_.ok(); }
    HDC dc() const { return section_.dc(); }
    int width() const { return width_; }
    int height() const { return height_; }
    const DibSection& section() const { return section_; }

    uint32_t Pixel(int x, int y) const
    {
        GdiFlush();
        return section_.Pixel24(x, y);
    }
    void Put(int x, int y, uint32_t bgr) const { section_.SetPixel24(x, y, bgr); }
    // Every pixel from colour(x, y).
    template <class Colour>
    void Paint(Colour colour) const
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) Put(x, y, colour(x, y));
    }
    void Fill(uint32_t bgr) const
    {
        Paint([bgr](int, int) { return bgr; });
    }
    // Every pixel, top row first.
    std::vector<uint32_t> Pixels() const
    {
        GdiFlush();
        std::vector<uint32_t> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) out.push_back(section_.Pixel24(x, y));
        return out;
    }

private:
    DibSection section_;
    int width_, height_;
};
