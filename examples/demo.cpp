// demo.cpp: an example host. It makes packed DIBs, converts and crops them through the library,
// draws an image with a soft alpha edge over a patterned background with every resampling method
// and through an output mask, prints an A4 test page band by band, plain and dithered through a
// quantize engine, builds a 12000 x 9000 image in a container with a small budget, draws, turns
// and resizes it, and writes every result as a .bmp file (a 14-byte file header followed by the
// packed DIB).
//
//   wendax_demo OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "wendax.h"
#if !defined(_WIN32)
#include "wendax/softgdi.h"   // the printer device the demo prints on
#endif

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

// ---- printing ------------------------------------------------------------------------------------

// Fills the inclusive rectangle (left, top, right, bottom) of the page, cut to the band.
void Fill(HDC dc, const RECT& band, RECT r, COLORREF colour)
{
    r = RECT{r.left > band.left ? r.left : band.left, r.top > band.top ? r.top : band.top,
             r.right < band.right ? r.right : band.right, r.bottom < band.bottom ? r.bottom : band.bottom};
    if (r.left > r.right || r.top > r.bottom) return;
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT fill{r.left, r.top, r.right + 1, r.bottom + 1};   // FillRect leaves out right and bottom
    FillRect(dc, &fill, brush);
    DeleteObject(brush);
}

BYTE Level(int v) { return BYTE(v < 0 ? 0 : v > 255 ? 255 : v); }

// The band callback: draws its part of a test chart in page coordinates (the band's memory DC has
// its window origin at the band's top-left page pixel). The page is (0, 0, right, bottom).
BOOL WXAPI DrawChart(HDC dc, const RECT* page, const RECT* band, LPARAM)
{
    const int width = page->right + 1, height = page->bottom + 1, margin = width / 12;
    const int inner = width - 2 * margin;
    // Colour ramps: red, green, blue, grey, each a column of FillRects one pixel wide.
    const COLORREF ramps[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    for (int i = 0; i < 4; ++i) {
        const int top = margin + i * height / 20, bottom = top + height / 24;
        if (bottom < band->top || top > band->bottom) continue;
        for (int x = band->left > margin ? band->left : margin; x <= band->right && x < margin + inner; ++x) {
            const int v = (x - margin) * 255 / (inner - 1);
            const COLORREF c = ramps[i];
            Fill(dc, *band, RECT{x, top, x, bottom},
                 RGB(BYTE((c & 0xFF) * v / 255), BYTE((c >> 8 & 0xFF) * v / 255), BYTE((c >> 16 & 0xFF) * v / 255)));
        }
    }
    // A photo-like gradient: sky over a meadow, and a sun, one SetPixel a pixel.
    const int photoTop = margin + height / 5, photoBottom = photoTop + height * 2 / 5, horizon = photoTop + height / 4;
    const int sunX = margin + inner * 2 / 3, sunY = photoTop + height / 10, sunR2 = (width / 18) * (width / 18);
    for (int y = band->top > photoTop ? band->top : photoTop; y <= band->bottom && y < photoBottom; ++y)
        for (int x = band->left > margin ? band->left : margin; x <= band->right && x < margin + inner; ++x) {
            int r, g, b;
            if (y < horizon) {   // sky: deep blue at the top, pale at the horizon
                const int t = (y - photoTop) * 255 / (horizon - photoTop);
                r = 40 + t * 150 / 255, g = 90 + t * 130 / 255, b = 200 + t * 50 / 255;
            } else {             // meadow: light green to dark green, slightly yellow to the left
                const int t = (y - horizon) * 255 / (photoBottom - horizon);
                r = 120 - t * 90 / 255 - (x - margin) * 40 / inner, g = 190 - t * 110 / 255, b = 40 + t * 10 / 255;
            }
            const int dx = x - sunX, dy = y - sunY, d2 = dx * dx + dy * dy;
            if (d2 < 4 * sunR2) {   // glow falling off with the square of the distance
                const int glow = 230 - d2 * 230 / (4 * sunR2);
                r += glow, g += glow * 9 / 10, b += glow / 3;
            }
            SetPixel(dc, int(x), int(y), RGB(Level(r), Level(g), Level(b)));
        }
    // Text-like fine lines: "words" of hairlines two pixels high, by PatBlt.
    const int textTop = photoBottom + margin / 2;
    for (int line = 0; line < 24; ++line) {
        const int y = textTop + line * 14;
        if (y + 1 < band->top || y > band->bottom || y + 1 >= height - margin) continue;
        for (int x = margin, word = line; x < margin + inner; ++word) {
            int length = 12 + (word * 37 + line * 11) % 45;
            if (x + length > margin + inner) length = margin + inner - x;
            PatBlt(dc, int(x), int(y), int(length), 2, BLACKNESS);
            x += length + 6;
        }
    }
    return TRUE;
}

// ---- drawing with alpha ----------------------------------------------------------------------

// A 24-bit canvas: a DIB section selected into a memory DC, painted with a checkerboard.
struct Canvas {
    DibHeader info;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;

    Canvas(int width, int height) : info(Describe(width, height, 24))
    {
        bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        if (bitmap && dc) previous = SelectObject(dc, bitmap);
        if (!previous) return;
        const RECT all{0, 0, width - 1, height - 1};
        for (int y = 0; y < height; y += 16)
            for (int x = 0; x < width; x += 16)
                Fill(dc, all, RECT{x, y, x + 15, y + 15}, (x / 16 + y / 16) % 2 ? RGB(70, 70, 90) : RGB(225, 225, 210));
    }
    ~Canvas()
    {
        if (previous) SelectObject(dc, previous);
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
    }
    bool ok() const { return previous != nullptr; }
    void Save(const char* name)
    {
        GdiFlush();
        ::Save(CreateDib(reinterpret_cast<BITMAPINFO*>(&info), bits), name);
    }
};

// Draws a 32-bit picture whose alpha (transparency: 0 opaque, 255 clear) rises over a soft ring
// around an ellipse, scaled onto a checkerboard once per resampling method, then once more through
// an output mask that fades it toward dark blue from left to right.
void DrawWithAlpha()
{
    const int width = 200, height = 150;
    DibHeader picture = Describe(width, height, 32);
    std::vector<BYTE> pixels(size_t(Stride(width, 32)) * height);
    for (int y = 0; y < height; ++y) {
        BYTE* row = pixels.data() + size_t(height - 1 - y) * Stride(width, 32);
        for (int x = 0; x < width; ++x) {
            const double dx = (x - width / 2.0) / (width * 0.4), dy = (y - height / 2.0) / (height * 0.4);
            const double r = std::sqrt(dx * dx + dy * dy);   // 1 on the ellipse
            const double clear = r < 0.8 ? 0.0 : r > 1.0 ? 1.0 : (r - 0.8) / 0.2;
            row[4 * x + 0] = BYTE(255 - x);
            row[4 * x + 1] = BYTE(y * 255 / (height - 1));
            row[4 * x + 2] = BYTE(x * 255 / (width - 1));
            row[4 * x + 3] = BYTE(std::lround(clear * 255));
        }
    }
    HGLOBAL dib = CreateDib(reinterpret_cast<BITMAPINFO*>(&picture), pixels.data());
    if (dib == nullptr) {
        std::printf("  the alpha picture cannot be made, error code %d\n", GetWXErrorCode());
        ++failures;
        return;
    }
    const void* image = GlobalLock(dib);
    struct Method {
        DWORD flags;
        const char* name;
        RECT dst;   // area average only reduces
    };
    const RECT larger{10, 10, 309, 234}, smaller{60, 50, 179, 139};
    const Method methods[] = {
        {0, "alpha_nearest.bmp", larger},     {1, "alpha_bilinear.bmp", larger},
        {2, "alpha_bicubic.bmp", larger},     {8, "alpha_smooth.bmp", larger},
        {4, "alpha_area_average.bmp", smaller},
    };
    for (const Method& m : methods) {
        Canvas canvas(320, 244);
        if (!canvas.ok() || !OutputDIB(canvas.dc, image, &m.dst, nullptr, m.flags, nullptr)) {
            std::printf("  %-24s failed, error code %d\n", m.name, GetWXErrorCode());
            ++failures;
            continue;
        }
        canvas.Save(m.name);
    }

    // The mask: grey values 255 (picture) at the left to 0 (mask colour) at the right.
    DibHeader ramp = Describe(64, 8, 8);
    for (int i = 0; i < 256; ++i) ramp.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    std::vector<BYTE> levels(size_t(Stride(64, 8)) * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) levels[size_t(y) * Stride(64, 8) + x] = BYTE(255 - x * 255 / 63);
    HGLOBAL mask = CreateMaskHandle(nullptr, RGB(20, 30, 110), 48, FALSE, FALSE);
    HGLOBAL maskImage = CreateDib(reinterpret_cast<BITMAPINFO*>(&ramp), levels.data());
    const void* maskBits = maskImage ? GlobalLock(maskImage) : nullptr;
    Canvas canvas(320, 244);
    const bool masked = mask && maskBits && canvas.ok() &&
                        SetMaskInfo(mask, maskBits, RGB(20, 30, 110), 48, FALSE, TRUE) &&
                        OutputDIB3(canvas.dc, image, &larger, nullptr, 1, 64, mask, nullptr);
    if (masked) {
        canvas.Save("alpha_bilinear_masked.bmp");
    } else {
        std::printf("  %-24s failed, error code %d\n", "alpha_bilinear_masked.bmp", GetWXErrorCode());
        ++failures;
    }
    if (maskBits) GlobalUnlock(maskImage);
    if (maskImage) GlobalFree(maskImage);
    if (mask) DeleteMaskHandle(mask);
    GlobalUnlock(dib);
    GlobalFree(dib);
}

// ---- a large image in a container -------------------------------------------------------------

// The peak resident memory of the process since the last reset, in MB (Linux: VmHWM; resetting
// writes 5 to clear_refs); -1 where it cannot be read.
void ResetPeakMemory()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
double PeakMemoryMb()
{
    double mb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kb = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) mb = kb / 1024.0;
        std::fclose(f);
    }
    return mb;
}

struct ContainerOwner {
    HIMAGECONTAINER handle;
    ~ContainerOwner() { DeleteImageContainer(handle); }
};

// A 12000 x 9000 picture (309 MiB) built row strip by row strip in a container whose budget holds
// four tiles of 12000 x 44 pixels, drawn scaled onto a 1200 x 900 screen by each method, turned by
// 30 degrees and resized to a quarter, with the peak memory of the whole run beside the image's
// size: the image itself never is in memory.
void LargeContainer()
{
    const int width = 12000, height = 9000;
    ResetPeakMemory();
    const SIZE image{width, height}, tile{width, 44};
    ContainerOwner large{CreateImageContainer(&image, &tile, 4, 0)};
    if (large.handle == nullptr) {
        std::printf("  the large container cannot be made, error code %d\n", GetWXErrorCode());
        ++failures;
        return;
    }
    // Rings around the centre over a colour gradient, written 44 rows at a time.
    std::vector<BYTE> strip(size_t(width) * 3 * 44);
    for (int top = 0; top < height; top += 44) {
        const int rows = height - top < 44 ? height - top : 44;
        for (int r = 0; r < rows; ++r) {
            BYTE* row = strip.data() + size_t(r) * width * 3;
            const int y = top + r;
            for (int x = 0; x < width; ++x) {
                const double dx = x - width / 2.0, dy = y - height / 2.0;
                const int ring = int(std::sqrt(dx * dx + dy * dy)) / 150 % 2;
                row[3 * x + 0] = BYTE(ring ? 230 : y * 255 / height);
                row[3 * x + 1] = BYTE(ring ? 200 : 128);
                row[3 * x + 2] = BYTE(ring ? 40 : x * 255 / width);
            }
        }
        if (!WriteLines(large.handle, strip.data(), top, rows)) {
            std::printf("  writing the large container failed, error code %d\n", GetWXErrorCode());
            ++failures;
            return;
        }
    }
    struct Method {
        int method;
        const char* name;
    };
    const Method methods[] = {{0, "large_nearest.bmp"}, {1, "large_bilinear.bmp"}, {2, "large_bicubic.bmp"},
                              {4, "large_area_average.bmp"}};
    const RECT screen{0, 0, 1199, 899};
    for (const Method& m : methods) {
#if defined(_WIN32)
        Canvas canvas(1200, 900);
        HDC dc = canvas.ok() ? canvas.dc : nullptr;
#else
        HDC dc = softgdi::CreateScreenDC(1200, 900, 24);
#endif
        if (dc == nullptr || !Draw(large.handle, dc, &screen, &screen, m.method, nullptr, nullptr)) {
            std::printf("  %-24s failed, error code %d\n", m.name, GetWXErrorCode());
            ++failures;
        } else {
#if defined(_WIN32)
            canvas.Save(m.name);
#else
            Save(softgdi::SurfaceToPackedDib(dc, 24), m.name);
#endif
        }
#if !defined(_WIN32)
        if (dc != nullptr) DeleteDC(dc);
#endif
    }
    // Turned by 30 degrees (bilinear, onto a white transparent box) and seen as a 1200-wide picture.
    ContainerOwner turned{RotateImage(large.handle, 3000, 1, nullptr, 4, nullptr)};
    SIZE turnedSize{0, 0};
    if (turned.handle != nullptr && GetImageSize(turned.handle, &turnedSize)) {
        const SIZE view{1200, LONG(int64_t(turnedSize.cy) * 1200 / turnedSize.cx)};
        void* picture = GetPicture(turned.handle, &view, nullptr);
        HGLOBAL copy = picture ? CreateDib(static_cast<BITMAPINFO*>(picture), static_cast<BYTE*>(picture) + 40) : nullptr;
        DeletePicture(picture);
        std::printf("  turned by 30 degrees: %ld x %ld\n", long(turnedSize.cx), long(turnedSize.cy));
        Save(copy, "large_turned30.bmp");
    } else {
        std::printf("  turning the large container failed, error code %d\n", GetWXErrorCode());
        ++failures;
    }
    // Resized to a quarter of each side by area average.
    const SIZE quarter{width / 4, height / 4};
    ContainerOwner resized{ResizeImage(large.handle, &quarter, 4, nullptr, 4, nullptr)};
    if (resized.handle != nullptr) {
        Save(GetDibHandle(resized.handle, nullptr), "large_quarter.bmp");
    } else {
        std::printf("  resizing the large container failed, error code %d\n", GetWXErrorCode());
        ++failures;
    }
    const double imageMb = double(width) * height * 3 / (1024 * 1024);
    const double peak = PeakMemoryMb();
    if (peak >= 0)
        std::printf("  large container: %d x %d image of %.0f MiB, peak memory of the run %.0f MiB\n", width, height,
                    imageMb, peak);
    else
        std::printf("  large container: %d x %d image of %.0f MiB\n", width, height, imageMb);
}

int bandsPrinted = 0;
BOOL WXAPI CountBand(int done, int) { bandsPrinted = done; return TRUE; }

// Prints the chart on an A4 page at 150 dpi, plain and through the built-in quantize engine.
void PrintChart()
{
    const int dpi = 150;
#if defined(_WIN32)
    // A memory DC holding a 24-bit DIB section stands in for an A4 printer of 300 dpi.
    const int pageWidth = 2480, pageHeight = 3508;
    DibHeader sheet = Describe(pageWidth, pageHeight, 24);
    void* sheetBits = nullptr;
    HBITMAP sheetBitmap =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&sheet), DIB_RGB_COLORS, &sheetBits, nullptr, 0);
    HDC printer = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(printer, sheetBitmap);
    const RECT wholeSheet{0, 0, pageWidth - 1, pageHeight - 1};
    PrinterInfo info{printer, 2100, 2970, wholeSheet, POINT{0, 0}, wholeSheet};
    const size_t sheetBytes = size_t(Stride(pageWidth, 24)) * pageHeight;
#else
    HDC printer = softgdi::CreatePrinterDC(softgdi::PrinterConfig{});   // A4 at 300 dpi
    PrinterInfo info;
    if (printer == nullptr || !SetPrinterInfo(printer, &info)) {
        std::printf("  the printer cannot be set up, error code %d\n", GetWXErrorCode());
        ++failures;
        if (printer) DeleteDC(printer);
        return;
    }
#endif
    HQENGINE engine = CreateQuantizeEngine(nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        const char* name = pass == 0 ? "page_a4_150dpi.bmp" : "page_a4_150dpi_dithered.bmp";
#if defined(_WIN32)
        std::memset(sheetBits, 0xFF, sheetBytes);
#else
        softgdi::ResetPrinterPage(printer);
#endif
        // The band loop: the library calls DrawChart for each band and sends what it drew.
        HPRINTCONTEXT job = BeginPrint(&info, DrawChart, pass == 0 ? nullptr : engine, dpi);
        if (job == nullptr || (pass == 1 && engine == nullptr)) {
            std::printf("  %-24s cannot start, error code %d\n", name, GetWXErrorCode());
            ++failures;
            if (job) EndPrint(job);
            continue;
        }
        SetBufferSize(job, GetStdBufferSize());
        bandsPrinted = 0;
        const BOOL printed = PrintPage(job, 0, CountBand);
        const int code = GetWXErrorCode();
        EndPrint(job);
        if (!printed) {
            std::printf("  %-24s failed, error code %d\n", name, code);
            ++failures;
            continue;
        }
        std::printf("  printed in %d bands of at most %u bytes:\n", bandsPrinted, unsigned(GetStdBufferSize()));
#if defined(_WIN32)
        Save(CreateDib(reinterpret_cast<BITMAPINFO*>(&sheet), sheetBits), name);
#else
        Save(softgdi::SurfaceToPackedDib(printer, 24), name);
#endif
    }
    if (engine) DeleteQuantizeEngine(engine);
#if defined(_WIN32)
    SelectObject(printer, previous);
    DeleteDC(printer);
    DeleteObject(sheetBitmap);
#else
    DeleteDC(printer);
#endif
}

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

    DrawWithAlpha();
    PrintChart();
    LargeContainer();

    if (failures) {
        std::printf("Done, with %d failures.\n", failures);
        return 1;
    }
    std::printf("Done: the .bmp files are in %s/\n", folder.c_str());
    return 0;
}
