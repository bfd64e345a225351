// demo.cpp: an example host. It makes packed DIBs, converts and crops them through the library
// and writes every result as a .bmp file (a 14-byte file header followed by the packed DIB).
//
//   wendax_demo OUTPUT_FOLDER
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "wendax.h"

namespace {

std::string folder;
int failures = 0;

// Writes a DIB handle returned by the library as a .bmp file, then frees the handle.
void Save(HGLOBAL dib, const char* name)
{
    if (dib == nullptr) {
        std::printf("  %-24s failed, error code %d\n", name, GetWXErrorCode());
        ++failures;
        return;
    }
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    SIZE size{};
    DWORD bytes = 0;
    GetImageSizes(header, &size, &bytes);
    DWORD colours = header->biClrUsed;
    if (colours == 0 && header->biBitCount <= 8) colours = 1u << header->biBitCount;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;   // "BM"
    file.bfSize = DWORD(sizeof file) + bytes;
    file.bfOffBits = DWORD(sizeof file) + header->biSize + colours * 4;

    const std::string path = folder + "/" + name;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(header, 1, bytes, out);
        std::fclose(out);
        std::printf("  %-24s %ld x %ld, %u bits\n", path.c_str(), long(size.cx), long(size.cy), unsigned(header->biBitCount));
    } else {
        std::printf("  %-24s cannot be written\n", path.c_str());
        ++failures;
    }
    GlobalUnlock(dib);
    GlobalFree(dib);
}

// A DIB description with room for a 256-entry colour table.
struct DibHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

DibHeader Describe(int width, int height, int bitCount)
{
    DibHeader info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bitCount);
    return info;
}

int Stride(int width, int bitCount) { return ((width * bitCount + 31) >> 3) & ~3; }

}  // namespace

int main(int argc, char** argv)
{
    folder = argc > 1 ? argv[1] : "out";
    std::printf("Wendax demo: writing images to %s/\n", folder.c_str());

    // A 24-bit colour ramp: red grows to the right, green downwards (rows are stored bottom-up).
    const int width = 256, height = 192;
    DibHeader ramp = Describe(width, height, 24);
    std::vector<BYTE> pixels(size_t(Stride(width, 24)) * height);
    for (int y = 0; y < height; ++y) {
        BYTE* row = pixels.data() + size_t(height - 1 - y) * Stride(width, 24);
        for (int x = 0; x < width; ++x) {
            row[3 * x + 0] = BYTE(255 - (x + y) / 2);   // blue
            row[3 * x + 1] = BYTE(y * 255 / (height - 1));
            row[3 * x + 2] = BYTE(x);
        }
    }
    HGLOBAL rampDib = CreateDib(reinterpret_cast<BITMAPINFO*>(&ramp), pixels.data());
    if (rampDib == nullptr) {
        std::printf("CreateDib failed, error code %d\n", GetWXErrorCode());
        return 1;
    }
    const void* rampBits = GlobalLock(rampDib);
    Save(CloneDib(rampBits), "ramp24.bmp");

    // Cropping: the middle of the ramp as 24 bits.
    const RECT middle{64, 48, 191, 143};
    Save(ConvertToRGB8(rampBits, &middle), "ramp24_crop.bmp");

    // Through the 14-bit form and back: 8-bit values survive the round trip unchanged.
    if (HGLOBAL wide = ConvertToRGB16(rampBits, nullptr)) {
        Save(DownSamplingToRGB8(GlobalLock(wide), nullptr), "ramp24_via48.bmp");
        GlobalUnlock(wide);
        GlobalFree(wide);
    }
    GlobalUnlock(rampDib);
    GlobalFree(rampDib);

    // An 8-bit palette image: 16 grey bands, then widened to 24 bits.
    DibHeader bands = Describe(160, 64, 8);
    for (int i = 0; i < 256; ++i) bands.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    std::vector<BYTE> indices(size_t(Stride(160, 8)) * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 160; ++x) indices[size_t(y) * Stride(160, 8) + x] = BYTE(x / 10 * 17);
    if (HGLOBAL grey = CreateDib(reinterpret_cast<BITMAPINFO*>(&bands), indices.data())) {
        const void* greyBits = GlobalLock(grey);
        Save(CloneDib(greyBits), "bands8.bmp");
        Save(ConvertToRGB8(greyBits, nullptr), "bands8_to24.bmp");
        GlobalUnlock(grey);
        GlobalFree(grey);
    }

    // A 4-bit image with a 16-colour table, converted to 24 bits.
    DibHeader checks = Describe(64, 64, 4);
    for (int i = 0; i < 16; ++i) checks.colours[i] = RGBQUAD{BYTE(i * 17), BYTE(255 - i * 17), BYTE(i * 8), 0};
    std::vector<BYTE> nibbles(size_t(Stride(64, 4)) * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; x += 2) {
            const int left = ((x / 8) + (y / 8)) % 16, right = ((x + 1) / 8 + (y / 8)) % 16;
            nibbles[size_t(y) * Stride(64, 4) + x / 2] = BYTE(left << 4 | right);
        }
    if (HGLOBAL four = CreateDib(reinterpret_cast<BITMAPINFO*>(&checks), nibbles.data())) {
        Save(ConvertToRGB8(GlobalLock(four), nullptr), "checks4_to24.bmp");
        GlobalUnlock(four);
        GlobalFree(four);
    }

    // A 16-bit 5-5-5 image, widened to 24 bits (each 5-bit field as c * 255 / 31).
    DibHeader fives = Describe(96, 32, 16);
    std::vector<BYTE> words(size_t(Stride(96, 16)) * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x) {
            const int field = x / 3;   // 0..31
            const WORD word = WORD(y < 11 ? field << 10 : y < 22 ? field << 5 : field);
            words[size_t(y) * Stride(96, 16) + 2 * x] = BYTE(word & 0xFF);
            words[size_t(y) * Stride(96, 16) + 2 * x + 1] = BYTE(word >> 8);
        }
    if (HGLOBAL five = CreateDib(reinterpret_cast<BITMAPINFO*>(&fives), words.data())) {
        Save(ConvertToRGB8(GlobalLock(five), nullptr), "fields555_to24.bmp");
        GlobalUnlock(five);
        GlobalFree(five);
    }

    if (failures) {
        std::printf("Done, with %d failures.\n", failures);
        return 1;
    }
    std::printf("Done: the .bmp files are in %s/\n", folder.c_str());
    return 0;
}
