// container_exports.cpp: the export frames of image containers and their pixel access.
#include <algorithm>
#include <cstdint>

#include "container/container_ops.h"
#include "container/image_container.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "wendax.h"

using namespace wx;

namespace {

// The handle is the object's address itself, with no table behind it. The cast checks nothing, so
// an export has to run IsBadHandle before it calls a method on the result.
CImageContainer* FromHandle(HIMAGECONTAINER container) { return reinterpret_cast<CImageContainer*>(container); }
// A null pointer becomes a null handle, so the exports can wrap a method's result directly: a
// failed call reaches the caller as null, with the error code the method left.
HIMAGECONTAINER ToHandle(CImageContainer* container) { return reinterpret_cast<HIMAGECONTAINER>(container); }

// A container handle of 0 or all ones, or a callback that is given but not code.
bool BadHandleOrCallback(HIMAGECONTAINER container, ProgressCallback progress)
{
    return frame::IsBadHandle(container) || !frame::ProbeCallbackOrNull(progress);
}

// A rectangle inside the image, ordered.
bool InsideImage(const RECT& rect, SIZE image)
{
    // Right and bottom are inclusive, hence the strict comparison with the size. In a 100 x 50
    // image {0, 0, 99, 49} is the whole image and {5, 5, 5, 5} a single pixel, while right = 100
    // is refused.
    return rect.left <= rect.right && rect.top <= rect.bottom && rect.left >= 0 && rect.top >= 0 &&
           rect.right < image.cx && rect.bottom < image.cy;
}

}  // namespace

extern "C" {

WX_PUBLIC HIMAGECONTAINER WXAPI CreateImageContainer(const SIZE* image, const SIZE* tile, int bufferCount,
                                                     int colorMode)
{
    frame::ResetCode();
    auto container = NewObject<CImageContainer>();
    if (!container) return frame::Fail<HIMAGECONTAINER>(Err::OutOfMemory);
    // The local owner still holds the container here, so a failed Init also destroys it and the
    // caller has nothing to free.
    if (!container->Init(image, tile, bufferCount, colorMode)) return nullptr;   // Init's code stands
    // Ownership passes to the caller and ends in DeleteImageContainer.
    return reinterpret_cast<HIMAGECONTAINER>(container.release());
}

WX_PUBLIC void WXAPI DeleteImageContainer(HIMAGECONTAINER container)
{
    if (frame::IsBadHandle(container)) return;
    delete FromHandle(container);   // changed tiles go with the file
}

WX_PUBLIC void WXAPI DeactivateImageContainer(HIMAGECONTAINER container)
{
    if (frame::IsBadHandle(container)) return;
    // The export returns nothing, so a failed write-back shows only in the error code.
    FromHandle(container)->FlushAllTiles();   // -11 when a tile cannot be written back
}

WX_PUBLIC DWORD WXAPI ChangeBufferSize(HIMAGECONTAINER container, DWORD bytes)
{
    frame::ResetCode();
    if (frame::IsBadHandle(container)) return frame::Fail<DWORD>(Err::BadArgument);
    CImageContainer* self = FromHandle(container);
    // One tile's buffer at its largest: a nominal tile beyond the image holds only the image's
    // part, so the product stays below 2^31 and cannot wrap.
    const SIZE image = self->GetImageSize();
    const SIZE tile = self->GetTileSize();
    // Example: a 1000 x 800 image at 3 bytes per pixel with 256 x 256 tiles needs 196608 bytes per
    // tile. A request of 1000000 bytes gives 5 buffers and returns 983040; a request of 100000
    // divides to 0, is raised to 1 buffer and returns 196608.
    const uint64_t tileBytes = uint64_t(std::min(tile.cx, image.cx)) * uint64_t(std::min(tile.cy, image.cy)) *
                               uint64_t(self->GetBytesPerPixel());
    // This has to come before the division below, which would otherwise divide by zero.
    if (tileBytes == 0) return frame::Fail<DWORD>(Err::ContainerUnusable);
    // At least one tile, at most every tile of the grid.
    const uint64_t count = std::clamp<uint64_t>(bytes / tileBytes, 1, uint64_t(self->GetTileCount()));
    if (!self->SetBufferCount(int(count))) return 0;
    // The size really granted, which exceeds the request only when that was less than one tile. It
    // fits a DWORD: either it is at most `bytes`, or it is a single tile below 2^31.
    return DWORD(count * tileBytes);
}

WX_PUBLIC BOOL WXAPI ChangeTileSize(HIMAGECONTAINER container, const SIZE* tile)
{
    frame::ResetCode();
    // The null test stands before the reads of cx and cy, and a tile of zero or negative size
    // never reaches SetTileSize.
    if (frame::IsBadHandle(container) || tile == nullptr || tile->cx < 1 || tile->cy < 1)
        return frame::Fail<BOOL>(Err::BadArgument);
    return FromHandle(container)->SetTileSize(tile);
}

WX_PUBLIC BOOL WXAPI GetImageSize(HIMAGECONTAINER container, SIZE* size)
{
    frame::ResetCode();
    // The size is written, so the probe asks for writable bytes.
    if (frame::IsBadHandle(container) || size == nullptr || !frame::CanWrite(size, sizeof *size))
        return frame::Fail<BOOL>(Err::BadArgument);
    *size = FromHandle(container)->GetImageSize();
    return TRUE;
}

WX_PUBLIC int WXAPI GetColorMode(HIMAGECONTAINER container)
{
    frame::ResetCode();
    if (frame::IsBadHandle(container)) {
        frame::SetCode(Err::BadArgument);
        // 0 cannot signal failure here because it is a valid mode, kModeBgr8.
        return -1;
    }
    return FromHandle(container)->GetColorMode();
}

WX_PUBLIC void* WXAPI ReadLines(HIMAGECONTAINER container, int firstRow, int rowCount)
{
    frame::ResetCode();
    if (frame::IsBadHandle(container)) return frame::Fail<void*>(Err::BadArgument);
    // Only the handle is checked at this level; the row range goes on as given.
    return FromHandle(container)->ReadLines(firstRow, rowCount);
}

WX_PUBLIC BOOL WXAPI WriteLines(HIMAGECONTAINER container, const void* rows, int firstRow, int rowCount)
{
    frame::ResetCode();
    if (frame::IsBadHandle(container)) return frame::Fail<BOOL>(Err::BadArgument);
    return FromHandle(container)->WriteLines(rows, firstRow, rowCount);
}

WX_PUBLIC void* WXAPI ReadTile(HIMAGECONTAINER container, const RECT* rect)
{
    frame::ResetCode();
    // The rectangle is probed before InsideImage dereferences it, and the handle is tested before
    // GetImageSize is called on it. Keep the two checks in this order.
    if (frame::IsBadHandle(container) || !frame::ProbeRect(rect)) return frame::Fail<void*>(Err::BadArgument);
    CImageContainer* self = FromHandle(container);
    if (!InsideImage(*rect, self->GetImageSize())) return frame::Fail<void*>(Err::BadArgument);
    return self->ReadRect(rect);
}

WX_PUBLIC BOOL WXAPI WriteTile(HIMAGECONTAINER container, const void* data, const RECT* rect)
{
    frame::ResetCode();
    if (frame::IsBadHandle(container) || !frame::ProbeRect(rect)) return frame::Fail<BOOL>(Err::BadArgument);
    CImageContainer* self = FromHandle(container);
    if (!InsideImage(*rect, self->GetImageSize())) return frame::Fail<BOOL>(Err::BadArgument);
    return self->WriteRect(data, rect);
}

WX_PUBLIC void WXAPI DeleteLines(void* rows)
{
    frame::ResetCode();
    // Takes only memory that came from new uint8_t[]. Null is harmless, since delete[] ignores it.
    delete[] static_cast<uint8_t*>(rows);
}

WX_PUBLIC void WXAPI DeleteTile(void* pixels)
{
    frame::ResetCode();
    delete[] static_cast<uint8_t*>(pixels);
}

WX_PUBLIC HIMAGECONTAINER WXAPI DIBToImageContainer(const void* dib, DWORD bufferBytes)
{
    frame::ResetCode();
    if (frame::IsBadHandle(dib)) return frame::Fail<HIMAGECONTAINER>(Err::BadArgument);
    return ToHandle(DibToImageContainer(dib, bufferBytes));
}

WX_PUBLIC HIMAGECONTAINER WXAPI ConvertToImageContainer(HANDLE file, DWORD bufferBytes)
{
    frame::ResetCode();
    // INVALID_HANDLE_VALUE is all ones, so the result of a failed CreateFile is caught here as
    // well as null.
    if (frame::IsBadHandle(file)) return frame::Fail<HIMAGECONTAINER>(Err::BadArgument);
    return ToHandle(FileToImageContainer(file, bufferBytes));
}

WX_PUBLIC void* WXAPI GetDibData(HIMAGECONTAINER container, ProgressCallback progress)
{
    frame::ResetCode();
    if (BadHandleOrCallback(container, progress)) return frame::Fail<void*>(Err::BadArgument);
    return FromHandle(container)->GetDibData(progress);
}

WX_PUBLIC void WXAPI DeleteDibData(void* dib)
{
    frame::ResetCode();
    delete[] static_cast<uint8_t*>(dib);
}

WX_PUBLIC HGLOBAL WXAPI GetDibHandle(HIMAGECONTAINER container, ProgressCallback progress)
{
    frame::ResetCode();
    if (BadHandleOrCallback(container, progress)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    // The result is a global memory block, not an array from new[], so it must not be passed to
    // DeleteDibData.
    return FromHandle(container)->GetDibHandle(progress);
}

WX_PUBLIC void* WXAPI GetPicture(HIMAGECONTAINER container, const SIZE* size, ProgressCallback progress)
{
    frame::ResetCode();
    if (BadHandleOrCallback(container, progress) || size == nullptr || !frame::CanRead(size, sizeof *size) ||
        size->cx < 1 || size->cy < 1)
        return frame::Fail<void*>(Err::BadArgument);
    return FromHandle(container)->GetPicture(size, progress);
}

WX_PUBLIC void WXAPI DeletePicture(void* picture)
{
    frame::ResetCode();
    delete[] static_cast<uint8_t*>(picture);
}

WX_PUBLIC HIMAGECONTAINER WXAPI Clone(HIMAGECONTAINER container, ProgressCallback progress)
{
    frame::ResetCode();
    if (BadHandleOrCallback(container, progress)) return frame::Fail<HIMAGECONTAINER>(Err::BadArgument);
    return ToHandle(FromHandle(container)->Clone(progress));
}

WX_PUBLIC BOOL WXAPI Draw(HIMAGECONTAINER container, HDC device, const RECT* dst, const RECT* clip, int method,
                          HQENGINE engine, HGLOBAL* outDib)
{
    frame::ResetCode();
    // Draw copies both rectangles straight away, so neither may be null. A caller that wants no
    // clipping passes dst twice, as the part drawn is the intersection of the two.
    if (frame::IsBadHandle(container) || !frame::ProbeRect(dst) || !frame::ProbeRect(clip))
        return frame::Fail<BOOL>(Err::BadArgument);
    // An output pointer that cannot take the handle counts as none.
    if (outDib != nullptr && !frame::CanWrite(outDib, sizeof *outDib)) outDib = nullptr;
    // Methods 1, 2 and 4 select bilinear, bicubic and area average; any other value means nearest.
    // Area average fails unless the image is larger than dst on both axes: 400 x 300 onto 200 x
    // 300 is refused. On success a non-null outDib receives the rendered block, which the caller
    // then owns; on failure it is set to null.
    return FromHandle(container)->Draw(device, dst, clip, method, engine, outDib);
}

WX_PUBLIC HIMAGECONTAINER WXAPI ResizeImage(HIMAGECONTAINER container, const SIZE* size, int method, const SIZE* tile,
                                            int bufferCount, ProgressCallback progress)
{
    frame::ResetCode();
    if (BadHandleOrCallback(container, progress)) return frame::Fail<HIMAGECONTAINER>(Err::BadArgument);
    return ToHandle(FromHandle(container)->Resize(size, method, tile, bufferCount, progress));
}

WX_PUBLIC HIMAGECONTAINER WXAPI GetOutputImage(HIMAGECONTAINER container, const RECT* extent, const RECT* part,
                                               int method, const SIZE* tile, int bufferCount, ProgressCallback progress)
{
    frame::ResetCode();
    if (BadHandleOrCallback(container, progress)) return frame::Fail<HIMAGECONTAINER>(Err::BadArgument);
    return ToHandle(FromHandle(container)->GetOutputImage(extent, part, method, tile, bufferCount, progress));
}

WX_PUBLIC HIMAGECONTAINER WXAPI RotateImage(HIMAGECONTAINER container, int angle, int method, const SIZE* tile,
                                            int bufferCount, ProgressCallback progress)
{
    frame::ResetCode();
    if (BadHandleOrCallback(container, progress)) return frame::Fail<HIMAGECONTAINER>(Err::BadArgument);
    return ToHandle(FromHandle(container)->Rotate(angle, method, tile, bufferCount, progress));
}

WX_PUBLIC HIMAGECONTAINER WXAPI CreateAlphaPlane(HIMAGECONTAINER container, const SIZE* tile, int bufferCount,
                                                 ProgressCallback progress)
{
    frame::ResetCode();
    if (frame::IsBadHandle(container)) return frame::Fail<HIMAGECONTAINER>(Err::BadArgument);
    // The source stays as it is. The new container has 4 bytes per pixel for 8-bit modes and 8 for
    // 16-bit ones, so a kModeGray16 source gives kModeBgra16. A cancelled run returns null.
    return ToHandle(FromHandle(container)->CreateAlphaPlane(tile, bufferCount, progress));
}

WX_PUBLIC BOOL WXAPI SetAlphaChannel(HIMAGECONTAINER container, HIMAGECONTAINER grey, ProgressCallback progress)
{
    frame::ResetCode();
    // The method itself tests grey only for null, so an all-ones handle has to be stopped here.
    if (frame::IsBadHandle(container) || frame::IsBadHandle(grey)) return frame::Fail<BOOL>(Err::BadArgument);
    // Grey must be kModeGray8 or kModeGray16 and exactly the container's size. The alpha is
    // written in place row by row, so after a cancel the rows already done keep their new values.
    // The method ignores the 0.
    return FromHandle(container)->SetAlphaChannel(FromHandle(grey), 0, progress);
}

WX_PUBLIC BOOL WXAPI Mirroring(HIMAGECONTAINER container, int direction, ProgressCallback progress)
{
    frame::ResetCode();
    if (BadHandleOrCallback(container, progress)) return frame::Fail<BOOL>(Err::BadArgument);
    // The result is a BOOL and not a handle, so there is no new container for the caller to
    // delete.
    return FromHandle(container)->Mirror(direction, progress);
}

}  // extern "C"
