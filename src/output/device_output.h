// device_output.h: drawing packed DIBs on device contexts: the output flags, the two draw
// routines and the choice between them from the alpha of the part that will be seen, the tile
// grid of the tiled exports.
#pragma once

#include <cstdint>

#include "platform/win32api.h"

namespace wx {

class CQuantizer;

// OutputFlags, as a caller passes them. The draw routines test the resampling bits in the order
// 2, 1, 4, 8; none of them is nearest neighbour.
constexpr DWORD kOutputBilinear = 1;
constexpr DWORD kOutputBicubic = 2;        // four-tap, sharp table
constexpr DWORD kOutputAreaAverage = 4;    // reduction in both axes only
constexpr DWORD kOutputSmooth = 8;         // four-tap smoothing table; nearest when compositing
constexpr DWORD kOutputOrderedDither = 16; // with an engine
constexpr DWORD kOutputDiffusion = 32;     // with an engine, without 16
constexpr DWORD kOutputReverseAlpha = 0x10000;   // alpha 255 (16383) opaque, 0 transparent

// A draw routine: the whole DIB mapped onto `dst` (inclusive device rectangle), the part `clip`
// of it drawn. 1 on success (also when nothing is visible), 0 with the code set.
using DrawRoutine = BOOL (*)(HDC device, const BITMAPINFOHEADER* dib, const RECT* dst, const RECT* clip,
                             DWORD flags, const CQuantizer* engine);

// Resamples the visible part dst ∩ clip onto dst and copies it to the device.
BOOL DrawDibToDevice(HDC device, const BITMAPINFOHEADER* dib, const RECT* dst, const RECT* clip, DWORD flags,
                     const CQuantizer* engine);

// The routine for drawing `part` of a DIB mapped onto `dst`: DrawDibToDevice for DIBs without
// alpha or wholly opaque over the part, DrawDibComposited for mixed alpha, null when the part is
// wholly transparent (nothing to draw).
DrawRoutine ChooseDrawRoutine(const BITMAPINFOHEADER* dib, const RECT* dst, const RECT* part, DWORD flags);

// The source pixels under `part` of `dst`, widened by the 4-pixel filter margin and cut to the
// picture; false for a destination one pixel wide or high.
bool MapPartToSource(const BITMAPINFOHEADER* dib, const RECT* dst, const RECT* part, RECT* out);

// The alpha scan over the source rectangle `source` (rows from the picture's top).
DrawRoutine ChooseAlphaRoutine32(const BITMAPINFOHEADER* dib, const RECT* source, DWORD flags);
DrawRoutine ChooseAlphaRoutine64(const BITMAPINFOHEADER* dib, const RECT* source, DWORD flags);

// DrawBitmap's resampling for a destination of width x height and an image of imageWidth x
// imageHeight: enlarging in either axis four-tap sharp, under half in both area average, smaller in
// both bilinear, else (equal in an axis) nearest neighbour.
DWORD ChooseBitmapMethod(int64_t width, int64_t height, int64_t imageWidth, int64_t imageHeight);

// Square tiles of side `tileSide` over `visible`; a side below 1 becomes the larger of its width
// and height (written back). In 64 bits, as a visible part may span more than 2^31 pixels. An
// empty part has no tiles (and its side is left alone).
struct TileGrid {
    int64_t columns;
    int64_t rows;
};
TileGrid CountTiles(const RECT* visible, int64_t* tileSide);

}  // namespace wx
