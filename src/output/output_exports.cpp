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
#include "output/quantizer.h"
#include "wendax.h"

using namespace wx;

namespace {

// The checks every drawing export makes, then its visible part: dst, cut to the clip when there
// is one. False with -4 for a null device, dst or DIB, an unreadable DIB header or clip, and a
// top-down DIB (its rows would be addressed before its pixels). dst itself is read as given.
bool DrawFrame(HDC device, const void* dib, const RECT* dst, const RECT* clip, RECT* dstCopy, RECT* visible)
{
    if (device == nullptr || dst == nullptr || !frame::ProbeDib(dib) || !frame::ProbeRectOrNull(clip) ||
        LoadHeader(dib).biHeight < 0)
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

// Draws the tiles of `visible`, rows from the top and left to right, each by the routine its own
// part asks for; the OR of the results of the tiles drawn (0 when none is).
BOOL DrawTiles(HDC device, const BITMAPINFOHEADER* dib, const RECT& dst, const RECT& visible, int tileSide,
               DWORD flags, const CQuantizer* engine)
{
    int64_t side = tileSide;
    const TileGrid grid = CountTiles(&visible, &side);
    BOOL result = FALSE;
    for (int64_t r = 0; r < grid.rows; ++r) {
        for (int64_t c = 0; c < grid.columns; ++c) {
            const int64_t left = visible.left + c * side, top = visible.top + r * side;
            const RECT tile{LONG(left), LONG(top), LONG(std::min<int64_t>(left + side - 1, visible.right)),
                            LONG(std::min<int64_t>(top + side - 1, visible.bottom))};
            const DrawRoutine routine = ChooseDrawRoutine(dib, &dst, &tile, flags);
            if (routine != nullptr) result |= routine(device, dib, &dst, &tile, flags, engine);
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
    if (!DrawFrame(device, dib, dst, clip, &target, &visible)) return FALSE;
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
    if (!DrawFrame(device, dib, dst, clip, &target, &visible)) return FALSE;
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
    if (!DrawFrame(device, dib, dst, clip, &target, &visible)) return FALSE;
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
