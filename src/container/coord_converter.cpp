// coord_converter.cpp: the converter's mappings, its scale rule and the conversions.
#include "container/coord_converter.h"

namespace wx {
namespace {

constexpr int kScaleBits = 14;   // Q14 scales
constexpr int64_t kUnit = int64_t(1) << kScaleBits;

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The low 32 bits, as 32-bit arithmetic would leave them.
int32_t Low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Q14 logical units per device unit. Corner-aligned (the first and last device pixels on the first
// and last logical pixels) when the device area is at least 2 x 2 and not larger than the
// logical one in both axes; else extent over extent. Divisions truncate toward zero.
void ScaleRule(int64_t lW, int64_t lH, int64_t dW, int64_t dH, int64_t* sx, int64_t* sy)
{
    if (dW >= 2 && dH >= 2 && (lW >= dW || lH >= dH)) {
        *sx = (lW * kUnit - kUnit) / (dW - 1);
        *sy = (lH * kUnit - kUnit) / (dH - 1);
    } else {
        *sx = lW * kUnit / dW;
        *sy = lH * kUnit / dH;
    }
}

// Device distance to logical: (d x scale) >> 14, floored toward minus infinity.
int32_t ToLogical(int64_t distance, int32_t scale) { return Low32((distance * scale) >> kScaleBits); }

// Logical distance to device: (d << 14) / scale, truncated toward zero. A scale of 0 (a logical
// extent of 1 against a corner-aligned axis, or 16384 x the extent below the device's) has no
// answer: the distance is then 0, so a point lands on the device origin.
int32_t ToDevice(int64_t distance, int32_t scale) { return scale == 0 ? 0 : Low32(distance * kUnit / scale); }

}  // namespace

bool CCoordConverter::Commit(int64_t logicalX, int64_t logicalY, int64_t deviceX, int64_t deviceY,
                             int64_t logicalW, int64_t logicalH, int64_t deviceW, int64_t deviceH)
{
    if (deviceW < 0 || deviceH < 0) return false;
    if (!FitsInt32(logicalW) || !FitsInt32(logicalH) || !FitsInt32(deviceW) || !FitsInt32(deviceH)) return false;
    int64_t sx = 0, sy = 0;
    if (deviceW == 0 || deviceH == 0) return false;   // no rectangle of the setters has one
    ScaleRule(logicalW, logicalH, deviceW, deviceH, &sx, &sy);
    if (!FitsInt32(sx) || !FitsInt32(sy)) return false;
    logicalOriginX = int32_t(logicalX);
    logicalOriginY = int32_t(logicalY);
    deviceOriginX = int32_t(deviceX);
    deviceOriginY = int32_t(deviceY);
    logicalWidth = int32_t(logicalW);
    logicalHeight = int32_t(logicalH);
    deviceWidth = int32_t(deviceW);
    deviceHeight = int32_t(deviceH);
    scaleX = int32_t(sx);
    scaleY = int32_t(sy);
    return true;
}

bool CCoordConverter::SetCoordData(const SIZE* logical, const RECT* device)
{
    if (logical->cx < 1 || logical->cy < 1 || device->right < device->left || device->bottom < device->top)
        return false;
    return Commit(0, 0, device->left, device->top, logical->cx, logical->cy,
                  int64_t(device->right) - device->left + 1, int64_t(device->bottom) - device->top + 1);
}

bool CCoordConverter::SetFromRects(const RECT* logical, const RECT* device)
{
    if (logical->right < logical->left || logical->bottom < logical->top || device->right < device->left ||
        device->bottom < device->top)
        return false;
    return Commit(logical->left, logical->top, device->left, device->top,
                  int64_t(logical->right) - logical->left + 1, int64_t(logical->bottom) - logical->top + 1,
                  int64_t(device->right) - device->left + 1, int64_t(device->bottom) - device->top + 1);
}

bool CCoordConverter::SetFromSizes(const SIZE* logical, const SIZE* device)
{
    if (logical->cx < 1 || logical->cy < 1 || device->cx < 1 || device->cy < 1) return false;
    return Commit(0, 0, 0, 0, logical->cx, logical->cy, device->cx, device->cy);
}

void CCoordConverter::CopyFrom(const CCoordConverter& other)
{
    logicalOriginX = other.logicalOriginX;
    logicalOriginY = other.logicalOriginY;
    deviceOriginX = other.deviceOriginX;
    deviceOriginY = other.deviceOriginY;
    logicalWidth = other.logicalWidth;
    logicalHeight = other.logicalHeight;
    deviceWidth = other.deviceWidth;
    deviceHeight = other.deviceHeight;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
}

bool CCoordConverter::UpdateScale()
{
    return Commit(logicalOriginX, logicalOriginY, deviceOriginX, deviceOriginY, logicalWidth, logicalHeight,
                  deviceWidth, deviceHeight);
}

int32_t CCoordConverter::DeviceToLogicalX(int32_t x) const
{
    return Low32(int64_t(ToLogical(int64_t(x) - deviceOriginX, scaleX)) + logicalOriginX);
}
int32_t CCoordConverter::DeviceToLogicalY(int32_t y) const
{
    return Low32(int64_t(ToLogical(int64_t(y) - deviceOriginY, scaleY)) + logicalOriginY);
}
int32_t CCoordConverter::DeviceToLogicalDX(int32_t dx) const { return ToLogical(dx, scaleX); }
int32_t CCoordConverter::DeviceToLogicalDY(int32_t dy) const { return ToLogical(dy, scaleY); }

POINT CCoordConverter::DeviceToLogical(const POINT* point) const
{
    return POINT{DeviceToLogicalX(point->x), DeviceToLogicalY(point->y)};
}
RECT CCoordConverter::DeviceRectToLogicalRect(const RECT* rect) const
{
    return RECT{DeviceToLogicalX(rect->left), DeviceToLogicalY(rect->top), DeviceToLogicalX(rect->right),
                DeviceToLogicalY(rect->bottom)};
}
SIZE CCoordConverter::DeviceSizeToLogicalSize(const SIZE* size) const
{
    return SIZE{DeviceToLogicalDX(size->cx), DeviceToLogicalDY(size->cy)};
}

int32_t CCoordConverter::LogicalToDeviceX(int32_t x) const
{
    return Low32(int64_t(ToDevice(int64_t(x) - logicalOriginX, scaleX)) + deviceOriginX);
}
int32_t CCoordConverter::LogicalToDeviceY(int32_t y) const
{
    return Low32(int64_t(ToDevice(int64_t(y) - logicalOriginY, scaleY)) + deviceOriginY);
}
int32_t CCoordConverter::LogicalToDeviceDX(int32_t dx) const { return ToDevice(dx, scaleX); }
int32_t CCoordConverter::LogicalToDeviceDY(int32_t dy) const { return ToDevice(dy, scaleY); }

POINT CCoordConverter::LogicalToDevice(const POINT* point) const
{
    return POINT{LogicalToDeviceX(point->x), LogicalToDeviceY(point->y)};
}
RECT CCoordConverter::LogicalRectToDeviceRect(const RECT* rect) const
{
    return RECT{LogicalToDeviceX(rect->left), LogicalToDeviceY(rect->top), LogicalToDeviceX(rect->right),
                LogicalToDeviceY(rect->bottom)};
}
SIZE CCoordConverter::LogicalSizeToDeviceSize(const SIZE* size) const
{
    return SIZE{LogicalToDeviceDX(size->cx), LogicalToDeviceDY(size->cy)};
}

}  // namespace wx
