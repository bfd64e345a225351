// print_fixture.h: what the print-job tests share: a printer stand-in (a memory DC holding a 24-bit
// DIB section, which works against the software GDI and against Windows GDI alike), host-filled
// printer records and a host that draws and records bands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/win32api.h"
#include "gdi_support.h"
#include "wendax_test.h"

namespace print_test {

using ::Bgr;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;

// A printer stand-in: a white 24-bit DIB section of width x height device pixels selected into a
// memory DC. Its pixels are what the "printer" received.
class StandInPrinter : public Canvas24 {
public:
    StandInPrinter(int width, int height) : Canvas24(width, height)
    {
        if (section().bits()) Clear();
    }

    // Every pixel, top row first, as bytes without padding.
    std::vector<uint8_t> Page() const
    {
        GdiFlush();
        std::vector<uint8_t> page;
        for (int y = 0; y < height(); ++y)
            page.insert(page.end(), section().Row(y), section().Row(y) + 3 * size_t(width()));
        return page;
    }
    void Clear() const { section().Fill(0xFF); }
};

// A record that a host fills itself.
inline PrinterInfo HostInfo(HDC printer, LONG paperWidth, LONG paperHeight, RECT physicalPage, POINT offset,
                            RECT printableArea)
{
    PrinterInfo info;
    std::memset(&info, 0, sizeof info);
    info.printerDC = printer;
    info.paperWidth = paperWidth;
    info.paperHeight = paperHeight;
    info.physicalPage = physicalPage;
    info.printingOffset = offset;
    info.printableArea = printableArea;
    return info;
}

// A rectangle as a tuple, which GoogleTest compares and prints.
using Rect4 = std::tuple<LONG, LONG, LONG, LONG>;
inline Rect4 AsTuple(const RECT& r) { return Rect4(r.left, r.top, r.right, r.bottom); }
inline std::vector<Rect4> AsTuples(const std::vector<RECT>& rects)
{
    std::vector<Rect4> out;
    for (const RECT& r : rects) out.push_back(AsTuple(r));
    return out;
}

// Fills the inclusive page rectangle `r` with one colour (FillRect leaves out right and bottom).
inline void FillPageRect(HDC dc, const RECT& r, uint32_t bgr)
{
    HBRUSH brush = CreateSolidBrush(RGB(bgr >> 16 & 0xFF, bgr >> 8 & 0xFF, bgr & 0xFF));
    const RECT fill{r.left, r.top, r.right + 1, r.bottom + 1};
    FillRect(dc, &fill, brush);
    DeleteObject(brush);
}

inline void SetPagePixel(HDC dc, int x, int y, uint32_t bgr)
{
    SetPixel(dc, x, y, RGB(bgr >> 16 & 0xFF, bgr >> 8 & 0xFF, bgr & 0xFF));
}

// The host's side of a page: what it draws into each band and what it saw. Its address is the
// `user` value of PrintPage; the progress callback finds it through Host::current.
struct Host {
    std::function<void(HDC dc, const RECT& band)> draw;   // paints in page coordinates
    int stopAtBand = -1;       // drawBand returns 0 for this band (0 = the first)
    int stopAtProgress = -1;   // progress returns 0 at this call (0 = the first)

    std::vector<RECT> bands;
    std::vector<RECT> pages;
    std::vector<POINT> windowOrigins;
    std::vector<LPARAM> users;
    std::vector<std::pair<int, int>> progress;

    static inline Host* current = nullptr;

    Host() { current = this; }
    ~Host() { current = nullptr; }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    LPARAM user() { return reinterpret_cast<LPARAM>(this); }

    static BOOL WXAPI DrawBand(HDC dc, const RECT* page, const RECT* band, LPARAM user)
    {
        Host* host = reinterpret_cast<Host*>(user);
        POINT origin{0, 0};
        GetWindowOrgEx(dc, &origin);
        host->windowOrigins.push_back(origin);
        host->pages.push_back(*page);
        host->bands.push_back(*band);
        host->users.push_back(user);
        if (int(host->bands.size()) - 1 == host->stopAtBand) return FALSE;
        if (host->draw) host->draw(dc, *band);
        return TRUE;
    }

    static BOOL WXAPI Progress(int done, int total)
    {
        current->progress.emplace_back(done, total);
        return int(current->progress.size()) - 1 == current->stopAtProgress ? FALSE : TRUE;
    }
};

// Closes a print context at the end of a scope.
class PrintJob {
public:
    explicit PrintJob(HPRINTCONTEXT context) : context_(context) {}
    ~PrintJob()
    {
        if (context_) EndPrint(context_);
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    HPRINTCONTEXT get() const { return context_; }
    explicit operator bool() const { return context_ != nullptr; }

private:
    HPRINTCONTEXT context_;
};

// The first differing pixels of two pages of `width` pixels a row, for a failure message.
inline std::string PageDifferences(const std::vector<uint8_t>& have, const std::vector<uint8_t>& expected, int width)
{
    std::string text;
    int shown = 0;
    for (size_t i = 0; i + 2 < have.size() && i + 2 < expected.size() && shown < 8; i += 3) {
        if (std::memcmp(&have[i], &expected[i], 3) == 0) continue;
        const size_t pixel = i / 3;
        char line[96];
        std::snprintf(line, sizeof line, "  (%zu, %zu): have %02x%02x%02x, expected %02x%02x%02x\n",
                      pixel % size_t(width), pixel / size_t(width), have[i + 2], have[i + 1], have[i], expected[i + 2],
                      expected[i + 1], expected[i]);
        text += line;
        ++shown;
    }
    return text;
}

}  // namespace print_test
