// band_grid.cpp: how a page is divided into bands that fit the band buffer, and where each band
// of the grid lies on the page and on the physical page.
#include "print/print_job.h"

#include <algorithm>

#include "frame/int_math.h"

namespace wx {

uint64_t BandBytes(int64_t width, int64_t height)
{
    const uint64_t stride = (uint64_t(width + 1) * 3 / 4) * 4;   // the 4-byte-aligned 24-bit row, < 2^33
    return stride * uint64_t(height) + 40;                        // at most 2^31 rows: < 2^64
}

void CalcBandGrid(uint32_t bufferBytes, const RECT* page, int64_t* columns, int64_t* rows)
{
    const uint64_t buffer = std::max(bufferBytes, kMinBufferSize);
    const int64_t w = std::max<int64_t>(int64_t(page->right) - page->left + 1, 1);
    const int64_t h = std::max<int64_t>(int64_t(page->bottom) - page->top + 1, 1);
    *columns = 1;
    *rows = 1;
    if (BandBytes(w, h) <= buffer) return;
    const auto side = int64_t(FloorSqrt((buffer - 40) / 3));   // a square band of this side fits
    *columns = std::max<int64_t>(w / side, 1);
    *rows = std::max<int64_t>(h / side, 1);
    auto ceilDiv = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
    while (BandBytes(ceilDiv(w, *columns), ceilDiv(h, *rows)) > buffer) {
        if (*columns <= *rows)
            ++*columns;
        else
            ++*rows;
    }
}


BandPlacement PlaceBandOfGrid(const RECT& page, const RECT& paper, int64_t columns, int64_t rows, int64_t column,
                              int64_t row)
{
    const int64_t paperWidth = int64_t(paper.right) - paper.left, paperHeight = int64_t(paper.bottom) - paper.top;
    // Each band starts one past where its neighbour ends; the edges are MulDiv's (nearest).
    const auto pageEdge = [](LONG extent, int64_t k, int64_t count) { return MulDiv(extent, int(k), int(count)); };
    const auto paperEdge = [](LONG start, int64_t extent, int64_t k, int64_t count) {
        return Clamp32(start + MulDiv64(extent, k, count));
    };
    BandPlacement placed;
    placed.band = RECT{column == 0 ? 0 : pageEdge(page.right, column, columns) + 1,
                       row == 0 ? 0 : pageEdge(page.bottom, row, rows) + 1, pageEdge(page.right, column + 1, columns),
                       pageEdge(page.bottom, row + 1, rows)};
    placed.destination =
        RECT{column == 0 ? paper.left : Clamp32(int64_t(paperEdge(paper.left, paperWidth, column, columns)) + 1),
             Clamp32(row == 0 ? paper.top : paper.top + MulDiv64(paperHeight, row, rows) + 1),
             paperEdge(paper.left, paperWidth, column + 1, columns), paperEdge(paper.top, paperHeight, row + 1, rows)};
    return placed;
}

}  // namespace wx
