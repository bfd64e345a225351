// container_target.cpp: image containers and coordinate converters, one row per export.
#include "fuzz_driver.h"

#include <algorithm>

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
         const HIMAGECONTAINER container = CreateImageContainer(image, tile, buffers, mode);
         const Result result = a.Done(container != nullptr);
         DeleteImageContainer(container);
         return result;
     }},
    // Operations that make a new container from one: its size and tiles held small, so that an input
    // cannot ask for a swap file of gigabytes.
    {"Clone", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const ProgressCallback progress = a.Progress();
         a.Go();
         const HIMAGECONTAINER made = Clone(container, progress);
         const Result result = a.Done(made != nullptr);
         DeleteImageContainer(made);
         return result;
     }},
    {"ResizeImage", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const SIZE size{a.Between(-2, 80), a.Between(-2, 80)}, tile{a.Between(-1, 40), a.Between(-1, 40)};
         const int method = a.Int(), buffers = a.Int();
         const ProgressCallback progress = a.Progress();
         a.Go();
         const HIMAGECONTAINER made = ResizeImage(container, &size, method, &tile, buffers, progress);
         const Result result = a.Done(made != nullptr);
         DeleteImageContainer(made);
         return result;
     }, false, true},   // a size below 1 is refused with the code 0, as wendax.h says
    {"RotateImage", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const int angle = a.Int(), method = a.Between(-1, 3);
         const SIZE tile{a.Between(-1, 40), a.Between(-1, 40)};
         const int buffers = a.Int();
         const ProgressCallback progress = a.Progress();
         a.Go();
         const HIMAGECONTAINER made = RotateImage(container, angle, method, &tile, buffers, progress);
         const Result result = a.Done(made != nullptr);
         DeleteImageContainer(made);
         return result;
     }},
    {"CreateAlphaPlane", true, [](Args& a) {
         const HIMAGECONTAINER container = a.Container();
         const SIZE tile{a.Between(-1, 40), a.Between(-1, 40)};
         const int buffers = a.Int();
         const ProgressCallback progress = a.Progress();
         a.Go();
         const HIMAGECONTAINER made = CreateAlphaPlane(container, &tile, buffers, progress);
         const Result result = a.Done(made != nullptr);
         DeleteImageContainer(made);
         return result;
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
