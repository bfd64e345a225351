// output_exports.cpp: the device-output exports: OutputDIB draws the visible part in one piece,
// OutputDIB2 in tiles, OutputDIB3 resamples first, masks, then tiles, and DrawBitmap picks the
// resampling from the scale.
#include <algorithm>
#include <cstring>

#include "dib/convert.h"
#include "dib/dib_info.h"
#include "dib/rect.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "output/device_output.h"
#include "output/mask.h"
#include "quantize/quantizer.h"
#include "wendax.h"

using namespace wx;

namespace {

// The checks every drawing export makes, then its visible part: dst, cut to the clip when there
// is one. False with -4 for a null device, an unreadable dst, DIB header or clip, a DIB whose
// colour table or pixels cannot be read, a top-down DIB (its rows would be addressed before its
// pixels) and an engine handle of all ones.
bool DrawFrame(HDC device, const void* dib, const RECT* dst, const RECT* clip, HQENGINE engine, RECT* dstCopy,
               RECT* visible)
{
    if (device == nullptr || !frame::ProbeRect(dst) || !frame::ProbeDib(dib) || !frame::ProbeRectOrNull(clip) ||
        LoadHeader(dib).biHeight < 0 || !DibBytesReadable(dib) || (engine != nullptr && frame::IsBadHandle(engine)))
        return frame::Fail<bool>(Err::BadArgument);
    std::memcpy(dstCopy, dst, sizeof *dstCopy);
    *visible = *dstCopy;
    if (clip != nullptr) {
        RECT clipCopy;
        std::memcpy(&clipCopy, clip, sizeof clipCopy);
        IntersectRectIncl(visible, dstCopy, &clipCopy);
    }
    return true;
}

const CQuantizer* EngineOf(HQENGINE engine) { return reinterpret_cast<const CQuantizer*>(engine); }

// The columns (or rows) [first, last] of tiles of `side` starting at `origin` that meet the
// half-open span [begin, end); first > last when none does.
struct TileSpan {
    int64_t first, last;
};
TileSpan TilesMeeting(int64_t origin, int64_t side, int64_t count, int64_t begin, int64_t end)
{
    if (end <= begin || end <= origin) return TileSpan{0, -1};
    const int64_t first = begin > origin ? (begin - origin) / side : 0;
    return TileSpan{first, std::min(count - 1, (end - 1 - origin) / side)};
}

// Draws the tiles of `visible`, rows from the top and left to right, each by the routine its own
// part asks for; the OR of the results of the tiles drawn (0 when none is). Tiles that lie wholly
// outside what the device can show (its clip box) are skipped: they would draw nothing, and a
// destination far larger than the device would otherwise take hours of resampling. The grid
// keeps its place, so every tile drawn is the one it would have been; when no tile lies on the
// device nothing can be seen, which counts as drawn (1), as an empty visible part does. Without a
// box the first tile that fails ends the drawing: a device that neither says what it shows nor
// takes a tile (a stale handle, say) would otherwise fail every tile of a grid that may hold 2^60.
BOOL DrawTiles(HDC device, const BITMAPINFOHEADER* dib, const RECT& dst, const RECT& visible, int tileSide,
               DWORD flags, const CQuantizer* engine)
{
    int64_t side = tileSide;
    const TileGrid grid = CountTiles(&visible, &side);
    TileSpan columns{0, grid.columns - 1}, rows{0, grid.rows - 1};
    RECT box;
    const bool boxed = GetClipBox(device, &box) != 0;   // 0 is ERROR: without a box every tile is drawn
    if (boxed) {
        columns = TilesMeeting(visible.left, side, grid.columns, box.left, box.right);
        rows = TilesMeeting(visible.top, side, grid.rows, box.top, box.bottom);
        if (columns.first > columns.last || rows.first > rows.last) return TRUE;
    }
    BOOL result = FALSE;
    for (int64_t r = rows.first; r <= rows.last; ++r) {
        for (int64_t c = columns.first; c <= columns.last; ++c) {
            const int64_t left = visible.left + c * side, top = visible.top + r * side;
            const RECT tile{LONG(left), LONG(top), LONG(std::min<int64_t>(left + side - 1, visible.right)),
                            LONG(std::min<int64_t>(top + side - 1, visible.bottom))};
            const DrawRoutine routine = ChooseDrawRoutine(dib, &dst, &tile, flags);
            if (routine == nullptr) continue;
            const BOOL drawn = routine(device, dib, &dst, &tile, flags, engine);
            if (!drawn && !boxed) return result;
            result |= drawn;
        }
    }
    return result;
}

}  // namespace

extern "C" {

WX_PUBLIC BOOL WXAPI OutputDIB(HDC device, const void* dib, const RECT* dst, const RECT* clip, DWORD flags,
                               HQENGINE engine)
{
    frame::ResetCode();
    RECT target, visible;
    if (!DrawFrame(device, dib, dst, clip, engine, &target, &visible)) return FALSE;
    if (IsRectEmptyIncl(&visible)) return TRUE;   // nothing is visible: nothing to draw
    const auto* header = static_cast<const BITMAPINFOHEADER*>(dib);
    const DrawRoutine routine = ChooseDrawRoutine(header, &target, &visible, flags);
    if (routine == nullptr) return TRUE;   // wholly transparent
    return routine(device, header, &target, &visible, flags, EngineOf(engine));
}

WX_PUBLIC BOOL WXAPI OutputDIB2(HDC device, const void* dib, const RECT* dst, const RECT* clip, DWORD flags,
                                int tileSide, HQENGINE engine)
{
    frame::ResetCode();
    RECT target, visible;
    if (!DrawFrame(device, dib, dst, clip, engine, &target, &visible)) return FALSE;
    // An empty visible part has no tile grid; nothing is to be drawn, as for OutputDIB.
    if (IsRectEmptyIncl(&visible)) return TRUE;
    return DrawTiles(device, static_cast<const BITMAPINFOHEADER*>(dib), target, visible, tileSide, flags,
                     EngineOf(engine));
}

WX_PUBLIC BOOL WXAPI OutputDIB3(HDC device, const void* dib, const RECT* dst, const RECT* clip, DWORD flags,
                                int tileSide, HGLOBAL mask, HQENGINE engine)
{
    frame::ResetCode();
    RECT target, visible;
    if (!DrawFrame(device, dib, dst, clip, engine, &target, &visible)) return FALSE;
    if (IsRectEmptyIncl(&visible)) return TRUE;
    // The destination's size and the visible part relative to it; a size past 32 bits has no DIB.
    const int64_t width = int64_t(target.right) - target.left + 1, height = int64_t(target.bottom) - target.top + 1;
    if (width > INT32_MAX || height > INT32_MAX) return frame::Fail<BOOL>(Err::BadArgument);
    const SIZE size{LONG(width), LONG(height)};
    const RECT part{LONG(int64_t(visible.left) - target.left), LONG(int64_t(visible.top) - target.top),
                    LONG(int64_t(visible.right) - target.left), LONG(int64_t(visible.bottom) - target.top)};
    GlobalBlock piece(StretchDib(dib, &size, &part, int(flags), nullptr));
    if (!piece) return FALSE;
    // Palette pieces (nearest neighbour keeps the bit count) go to the 14-bit form.
    HGLOBAL wide = nullptr;
    {
        GlobalLockScope locked(piece.get());
        if (locked.get() == nullptr) return frame::Fail<BOOL>(Err::OutOfMemory);
        if (LoadHeader(locked.get()).biBitCount < 16 && (wide = UpSampleDibTo16(locked.get(), nullptr)) == nullptr)
            return FALSE;
    }
    if (wide != nullptr) piece.Reset(wide);
    GlobalLockScope locked(piece.get());
    if (locked.get() == nullptr) return frame::Fail<BOOL>(Err::OutOfMemory);
    if (!ApplyMaskToPiece(locked.get(), mask, &size, &part, flags)) return FALSE;
    // The piece covers the visible part one to one; only the low byte of the flags goes on.
    return DrawTiles(device, static_cast<const BITMAPINFOHEADER*>(locked.get()), visible, visible, tileSide,
                     flags & 0xFF, EngineOf(engine));
}

WX_PUBLIC BOOL WXAPI DrawBitmap(HDC device, const void* dib, const RECT* dst)
{
    frame::ResetCode();
    if (device == nullptr || dib == nullptr || dst == nullptr || !frame::CanRead(dib, sizeof(BITMAPINFOHEADER)) ||
        !frame::CanRead(dst, sizeof(RECT)))
        return frame::Fail<BOOL>(Err::BadArgument);
    const BITMAPINFOHEADER header = LoadHeader(dib);
    RECT target;
    std::memcpy(&target, dst, sizeof target);
    DWORD flags = ChooseBitmapMethod(int64_t(target.right) - target.left + 1, int64_t(target.bottom) - target.top + 1,
                                     header.biWidth, header.biHeight);
    // A palette device dithers through its halftone palette; another gets no engine (its -9 is
    // cleared by OutputDIB).
    std::unique_ptr<CQuantizer> engine(reinterpret_cast<CQuantizer*>(CreateQuantizeEngine(device)));
    if (engine) flags |= kOutputOrderedDither;
    return OutputDIB(device, dib, &target, &target, flags, reinterpret_cast<HQENGINE>(engine.get()));
}

}  // extern "C"
