// container_target.cpp: image containers and coordinate converters, one row per export.
#include "fuzz_driver.h"

#include <algorithm>

#include "container/image_container.h"

namespace fuzz {

namespace {

constexpr int kModes[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256};

// Rows inside the image of `count` asked for from `first`: the buffer a caller passes holds at
// least those. Rows outside the image are refused before anything is read.
size_t RowsHeld(int first, int count, int height)
{
    const int64_t end = std::min<int64_t>(int64_t(first) + count, height), start = std::max(first, 0);
    return end > start ? size_t(end - start) : 0;
}

// The pixels of `rect` cut to the image, the same way.
size_t PixelsHeld(const RECT& rect, int width, int height)
{
    const int64_t w = std::min<int64_t>(rect.right, width - 1) - std::max<int64_t>(rect.left, 0) + 1;
    const int64_t h = std::min<int64_t>(rect.bottom, height - 1) - std::max<int64_t>(rect.top, 0) + 1;
    return w > 0 && h > 0 ? size_t(w * h) : 0;
}

// Pictures and new containers are held to this many pixels: a few larger ones would take the
// run's time.
constexpr uint64_t kMaxPartPixels = uint64_t(1) << 16;

// Whether the library would make a picture or container of width x height (the sides from 64-bit
// differences) that is larger than kMaxPartPixels: such an input is no input of ours. What it
// must refuse (a side below 1 or above `maxSide`, 2^31 bytes or more at 3 bytes a pixel) stays.
bool Costly(int64_t width, int64_t height, int64_t maxSide)
{
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) return false;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    return pixels > kMaxPartPixels && pixels * 3 < uint64_t(INT32_MAX);
}

// The inclusive overlap of two rectangles, as Draw and GetOutputImage cut the part.
bool CostlyOverlap(const RECT& a, const RECT& b, int64_t maxSide)
{
    const int64_t width = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left) + 1;
    const int64_t height = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top) + 1;
    return Costly(width, height, maxSide);
}

// A new container from the export under test: freed once its result is read.
Result Made(Args& a, HIMAGECONTAINER made)
{
    const Result result = a.Done(made != nullptr);
    DeleteImageContainer(made);
    return result;
}

// The row of an import: its source (decoded by the caller, first), then a buffer budget in bytes.
template <class Source, HIMAGECONTAINER(WXAPI* kImport)(Source, DWORD)>
Result Import(Args& a, Source source)
{
    const DWORD bytes = a.Raw32();
    a.Go();
    return Made(a, kImport(source, bytes));
}

HCOORDCONVERTER ConverterArg(Args& a)
{
    const uint8_t tag = a.Byte();
    if (tag % 4 == 0) return nullptr;
    if (tag % 4 == 1) return reinterpret_cast<HCOORDCONVERTER>(~uintptr_t(0));
    return a.Converter();
}

// The fourteen conversions take a live converter unchecked and leave the code alone.
template <class Convert>
Result Conversion(Args& a, Convert convert)
{
    const HCOORDCONVERTER converter = a.Converter();
    if (converter == nullptr) return Result::Unknown;
    a.Go();
    convert(a, converter);
    return a.DoneUnknown();
}

const std::vector<Row> kRows = {
    {"CreateImageContainer", true, [](Args& a) {
         const SIZE* image = a.RequiredSize();
         const SIZE* tile = a.RequiredSize();
         const int buffers = a.Int();
         const uint8_t tag = a.Byte();
         const int mode = tag < 0xF0 ? kModes[tag % std::size(kModes)] : a.Int();
         if (image == nullptr || tile == nullptr) return Result::Unknown;
         a.Go();
         return Made(a, CreateImageContainer(image, tile, buffers, mode));
     }},
    // Operations that make a new container from one: its size and tiles held small, so that an input
    // cannot ask for a swap file of gigabytes.
    {"Clone", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return Made(a, Clone(container, progress));
     }},
    {"ResizeImage", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const SIZE size{a.Between(-2, 80), a.Between(-2, 80)}, tile{a.Between(-1, 40), a.Between(-1, 40)};
         const int method = a.Int(), buffers = a.Int();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return Made(a, ResizeImage(container, &size, method, &tile, buffers, progress));
     }, false, true},   // a size below 1 is refused with the code 0, as wendax.h says
    {"RotateImage", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const int angle = a.Int(), method = a.Between(-1, 3);
         const SIZE tile{a.Between(-1, 40), a.Between(-1, 40)};
         const int buffers = a.Int();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return Made(a, RotateImage(container, angle, method, &tile, buffers, progress));
     }},
    {"CreateAlphaPlane", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const SIZE tile{a.Between(-1, 40), a.Between(-1, 40)};
         const int buffers = a.Int();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return Made(a, CreateAlphaPlane(container, &tile, buffers, progress));
     }},
    {"GetOutputImage", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const RECT* extent = a.Rect();
         const RECT* part = a.Rect();
         const int method = a.Int();
         const SIZE tile{a.Between(-1, 40), a.Between(-1, 40)};
         const int buffers = a.Int();
         const ProgressCallback progress = a.Progress();
         if (extent && part && CostlyOverlap(*extent, *part, 32767)) {
             a.rejected = true;
             return Result::Unknown;
         }
         a.Go();
         return Made(a, GetOutputImage(container, extent, part, method, &tile, buffers, progress));
     }, false, true},   // a rectangle with right <= left or bottom <= top is refused with the code 0
    // No export reaches it: called on a live container, as the library would.
    {"CombineAlphaPlane", false, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const uint8_t greyTag = a.Byte();
         const HIMAGECONTAINER grey = greyTag % 4 == 0 ? nullptr : a.Container();
         const SIZE tile{a.Between(-1, 40), a.Between(-1, 40)};
         const int buffers = a.Int();
         const ProgressCallback progress = a.Progress();
         const auto live = [](HIMAGECONTAINER c) { return c != nullptr && c != reinterpret_cast<HIMAGECONTAINER>(~uintptr_t(0)); };
         if (!live(container) || (greyTag % 4 != 0 && !live(grey))) {
             a.rejected = true;
             return Result::Unknown;
         }
         a.Go();
         auto* self = reinterpret_cast<wx::CImageContainer*>(container);
         auto* greyContainer = reinterpret_cast<wx::CImageContainer*>(grey);
         return Made(a, reinterpret_cast<HIMAGECONTAINER>(self->CombineAlphaPlane(&tile, buffers, greyContainer, progress)));
     }},
    {"SetAlphaChannel", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const HIMAGECONTAINER grey = a.Container();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.Done(SetAlphaChannel(container, grey, progress) != FALSE);
     }},
    {"Mirroring", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const int direction = a.Int();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.Done(Mirroring(container, direction, progress) != FALSE);
     }},
    {"GetDibHandle", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(GetDibHandle(container, progress));
     }},
    {"GetDibData", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeHeapDib(GetDibData(container, progress), DeleteDibData);
     }},
    {"GetPicture", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const SIZE* size = a.Size();
         const ProgressCallback progress = a.Progress();
         if (size && Costly(size->cx, size->cy, INT32_MAX)) {
             a.rejected = true;
             return Result::Unknown;
         }
         a.Go();
         return a.TakeHeapDib(GetPicture(container, size, progress), DeletePicture);
     }},
    {"DIBToImageContainer", true, [](Args& a) { return Import<const void*, DIBToImageContainer>(a, a.Dib()); }},
    {"ConvertToImageContainer", true, [](Args& a) { return Import<HANDLE, ConvertToImageContainer>(a, a.File()); }},
    // The part is drawn on any device the harness makes; with `outDib` the DIB comes back there.
    {"Draw", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const HDC device = a.Device();
         const RECT* dst = a.Rect();
         const RECT* clip = a.Rect();
         const int method = a.Int();
         const HQENGINE engine = a.Engine();
         HGLOBAL* out = a.Byte() % 4 == 0 ? nullptr : a.Array<HGLOBAL>(1, true);
         if (dst && clip && CostlyOverlap(*dst, *clip, INT32_MAX)) {
             a.rejected = true;
             return Result::Unknown;
         }
         // A refused argument leaves it as it was; any other failure stores 0.
         const HGLOBAL untouched = reinterpret_cast<HGLOBAL>(uintptr_t(0x5A5A5A5A));
         if (out != nullptr) *out = untouched;
         a.Go();
         const BOOL drawn = Draw(container, device, dst, clip, method, engine, out);
         const Result result = a.Done(drawn != FALSE);
         if (out == nullptr) return result;
         if (!drawn && *out != nullptr && *out != untouched) Report("Draw: a DIB handed over by a failed draw");
         if (drawn && (*out == nullptr || *out == untouched)) Report("Draw: no DIB handed over by a draw that succeeded");
         if (drawn && *out != nullptr && *out != untouched) a.TakeDib(*out);
         return result;
     }},
    {"DeleteImageContainer", false, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         a.Go();
         DeleteImageContainer(container);
         a.Forget(container);
         return a.DoneUnknown();
     }},
    {"DeactivateImageContainer", false, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         a.Go();
         DeactivateImageContainer(container);
         return a.DoneUnknown();
     }},
    {"ChangeBufferSize", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const DWORD bytes = a.Raw32();
         a.Go();
         return a.Done(ChangeBufferSize(container, bytes) != 0);
     }},
    {"ChangeTileSize", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const SIZE* tile = a.Size();
         a.Go();
         return a.Done(ChangeTileSize(container, tile) != FALSE);
     }},
    {"GetImageSize", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         SIZE* size = a.Byte() % 8 == 0 ? nullptr : a.Array<SIZE>(1, true);
         a.Go();
         return a.Done(GetImageSize(container, size) != FALSE);
     }},
    {"GetColorMode", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         a.Go();
         return a.Done(GetColorMode(container) != -1);
     }},
    {"ReadLines", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const int first = a.Int(), count = a.Int();
         a.Go();
         void* rows = ReadLines(container, first, count);
         const Result result = a.Done(rows != nullptr);
         DeleteLines(rows);
         return result;
     }},
    {"ReadTile", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const RECT* rect = a.Rect();
         a.Go();
         void* pixels = ReadTile(container, rect);
         const Result result = a.Done(pixels != nullptr);
         DeleteTile(pixels);
         return result;
     }},
    {"WriteLines", true, [](Args& a) {
         int width, height, bytesPerPixel;
         const HIMAGECONTAINER container = a.Container(&width, &height, &bytesPerPixel);
         const int first = a.Int(), count = a.Int();
         const void* rows = a.Buffer(RowsHeld(first, count, height) * size_t(width) * size_t(bytesPerPixel));
         a.Go();
         return a.Done(WriteLines(container, rows, first, count) != FALSE);
     }},
    {"WriteTile", true, [](Args& a) {
         int width, height, bytesPerPixel;
         const HIMAGECONTAINER container = a.Container(&width, &height, &bytesPerPixel);
         const RECT* rect = a.Rect();
         const size_t pixels = rect ? PixelsHeld(*rect, width, height) : 0;
         const void* data = a.Buffer(pixels * size_t(bytesPerPixel));
         a.Go();
         return a.Done(WriteTile(container, data, rect) != FALSE);
     }},
    {"DeleteLines", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         void* rows = a.Bool() ? ReadLines(container, 0, 1) : nullptr;
         a.Go();
         DeleteLines(rows);
         return a.DoneUnknown();
     }},
    {"DeleteTile", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const RECT corner{0, 0, 0, 0};
         void* pixels = a.Bool() ? ReadTile(container, &corner) : nullptr;
         a.Go();
         DeleteTile(pixels);
         return a.DoneUnknown();
     }},
    {"DeleteCoordConverter", true, [](Args& a) {
         const HCOORDCONVERTER converter = ConverterArg(a);
         a.Go();
         DeleteCoordConverter(converter);
         a.Forget(converter);
         return a.DoneUnknown();
     }},
    // A logical side below 1, an inverted rectangle or scales past 32 bits: 0 without a code.
    {"SetCoordData", true, [](Args& a) {
         const HCOORDCONVERTER converter = ConverterArg(a);
         const SIZE* logical = a.RequiredSize();
         const RECT* device = a.RequiredRect();
         if (logical == nullptr || device == nullptr) return Result::Unknown;
         a.Go();
         return a.Done(SetCoordData(converter, logical, device) != FALSE);
     }, false, true},
    {"LogicalToDevice", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) {
             const POINT p{in.Int(), in.Int()};
             LogicalToDevice(c, &p);
         });
     }},
    {"LogicalRectToDeviceRect", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) {
             const RECT r{in.Int(), in.Int(), in.Int(), in.Int()};
             LogicalRectToDeviceRect(c, &r);
         });
     }},
    {"LogicalSizeToDeviceSize", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) {
             const SIZE s{in.Int(), in.Int()};
             LogicalSizeToDeviceSize(c, &s);
         });
     }},
    {"LogicalToDeviceX", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) { LogicalToDeviceX(c, in.Int()); });
     }},
    {"LogicalToDeviceY", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) { LogicalToDeviceY(c, in.Int()); });
     }},
    {"LogicalToDeviceDX", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) { LogicalToDeviceDX(c, in.Int()); });
     }},
    {"LogicalToDeviceDY", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) { LogicalToDeviceDY(c, in.Int()); });
     }},
    {"DeviceToLogical", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) {
             const POINT p{in.Int(), in.Int()};
             DeviceToLogical(c, &p);
         });
     }},
    {"DeviceRectToLogicalRect", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) {
             const RECT r{in.Int(), in.Int(), in.Int(), in.Int()};
             DeviceRectToLogicalRect(c, &r);
         });
     }},
    {"DeviceSizeToLogicalSize", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) {
             const SIZE s{in.Int(), in.Int()};
             DeviceSizeToLogicalSize(c, &s);
         });
     }},
    {"DeviceToLogicalX", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) { DeviceToLogicalX(c, in.Int()); });
     }},
    {"DeviceToLogicalY", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) { DeviceToLogicalY(c, in.Int()); });
     }},
    {"DeviceToLogicalDX", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) { DeviceToLogicalDX(c, in.Int()); });
     }},
    {"DeviceToLogicalDY", false, [](Args& a) {
         return Conversion(a, [](Args& in, HCOORDCONVERTER c) { DeviceToLogicalDY(c, in.Int()); });
     }},
};

}  // namespace

const std::vector<Row>& ContainerRows() { return kRows; }

}  // namespace fuzz

WX_FUZZ_TARGET(fuzz::ContainerRows)
