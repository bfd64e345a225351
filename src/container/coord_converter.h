// coord_converter.h: the coordinate converter between a logical space and a device rectangle.
#pragma once

#include <cstdint>

#include "platform/win32api.h"

namespace wx {

// One scale per axis in Q14: logical units per device unit (16384 = one logical unit per device
// pixel). Conversions compute in 64 bits and give the low 32 bits of the result, so they agree
// with 32-bit arithmetic wherever that does not overflow.
class CCoordConverter {
public:
    CCoordConverter() = default;
    virtual ~CCoordConverter() = default;

    // Logical (0, 0) .. (cx - 1, cy - 1) onto the inclusive device rectangle: false, with nothing
    // changed, for a logical side below 1, an inverted rectangle, or an extent or scale that does
    // not fit 32 bits.
    bool SetCoordData(const SIZE* logical, const RECT* device);
    // Origins at the rectangles' top-left corners, extents their inclusive sizes.
    bool SetFromRects(const RECT* logical, const RECT* device);
    // Origins 0, extents the sizes (all at least 1).
    bool SetFromSizes(const SIZE* logical, const SIZE* device);
    void CopyFrom(const CCoordConverter& other);
    // The scale rule over the current extents; false, with nothing changed, for a negative device
    // extent or a scale beyond 32 bits.
    bool UpdateScale();

    POINT LogicalToDevice(const POINT* point) const;
    RECT LogicalRectToDeviceRect(const RECT* rect) const;
    SIZE LogicalSizeToDeviceSize(const SIZE* size) const;
    int32_t LogicalToDeviceX(int32_t x) const;
    int32_t LogicalToDeviceY(int32_t y) const;
    int32_t LogicalToDeviceDX(int32_t dx) const;
    int32_t LogicalToDeviceDY(int32_t dy) const;
    POINT DeviceToLogical(const POINT* point) const;
    RECT DeviceRectToLogicalRect(const RECT* rect) const;
    SIZE DeviceSizeToLogicalSize(const SIZE* size) const;
    int32_t DeviceToLogicalX(int32_t x) const;
    int32_t DeviceToLogicalY(int32_t y) const;
    int32_t DeviceToLogicalDX(int32_t dx) const;
    int32_t DeviceToLogicalDY(int32_t dy) const;

    int32_t logicalOriginX = 0, logicalOriginY = 0;
    int32_t deviceOriginX = 0, deviceOriginY = 0;
    int32_t logicalWidth = 1, logicalHeight = 1;
    int32_t deviceWidth = 1, deviceHeight = 1;
    int32_t scaleX = 1, scaleY = 1;   // raw 1 until a mapping is set

private:
    // Stores a whole mapping when its extents and scales fit 32 bits; else nothing changes.
    bool Commit(int64_t logicalX, int64_t logicalY, int64_t deviceX, int64_t deviceY, int64_t logicalW,
                int64_t logicalH, int64_t deviceW, int64_t deviceH);
};

}  // namespace wx
