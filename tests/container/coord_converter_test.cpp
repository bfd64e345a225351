// coord_converter_test.cpp: the converter's scale rule, both directions of conversion, its
// refusals and the management exports.
#include <climits>
#include <cstring>
#include <memory>
#include <tuple>

#include "wendax_test.h"

namespace {

class CoordConverterTest : public WendaxTest {};

struct ConverterDeleter {
    void operator()(HCOORDCONVERTER converter) const { DeleteCoordConverter(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<HCOORDCONVERTER>, ConverterDeleter>;

Converter Make(int cx, int cy, RECT device)
{
    Converter converter(CreateCoordConverter());
    const SIZE logical{cx, cy};
    EXPECT_TRUE(converter && SetCoordData(converter.get(), &logical, &device));
    return converter;
}

// Logical 1000 x 500 onto 100 x 50 device pixels, corner-aligned:
// scaleX = (1000 x 16384 - 16384) / 99 = 165329, scaleY = (500 x 16384 - 16384) / 49 = 166849.
TEST_F(CoordConverterTest, AReductionIsCornerAligned)
{
    Converter c = Make(1000, 500, RECT{0, 0, 99, 49});
    EXPECT_EQ(DeviceToLogicalX(c.get(), 99), 998) << "(99 x 165329) >> 14";
    EXPECT_EQ(DeviceToLogicalX(c.get(), 0), 0);
    EXPECT_EQ(LogicalToDeviceX(c.get(), 999), 99) << "(999 x 16384) / 165329";
    EXPECT_EQ(DeviceToLogicalY(c.get(), 49), 498) << "(49 x 166849) >> 14 = 8175601 >> 14";
    EXPECT_EQ(DeviceToLogicalDX(c.get(), 10), 100) << "1653290 >> 14";
    EXPECT_EQ(LogicalToDeviceDY(c.get(), 499), 49) << "8175616 / 166849";
}

// Logical 100 x 100 onto (10, 20) .. (409, 419), larger in both axes: 1638400 / 400 = 4096.
TEST_F(CoordConverterTest, AnEnlargementDividesExtentByExtent)
{
    Converter c = Make(100, 100, RECT{10, 20, 409, 419});
    const POINT logical{50, 50}, device{210, 220}, corner{409, 419};
    const POINT toDevice = LogicalToDevice(c.get(), &logical);
    EXPECT_EQ(std::tuple(toDevice.x, toDevice.y), std::tuple(210, 220));
    const POINT back = DeviceToLogical(c.get(), &device);
    EXPECT_EQ(std::tuple(back.x, back.y), std::tuple(50, 50));
    const POINT end = DeviceToLogical(c.get(), &corner);
    EXPECT_EQ(std::tuple(end.x, end.y), std::tuple(99, 99)) << "(399 x 4096) >> 14";

    const RECT rect{10, 20, 409, 419};
    const RECT logicalRect = DeviceRectToLogicalRect(c.get(), &rect);
    EXPECT_EQ(std::tuple(logicalRect.left, logicalRect.top, logicalRect.right, logicalRect.bottom),
              std::tuple(0, 0, 99, 99)) << "edges converted each on its own";
    const RECT square{0, 0, 99, 99};
    const RECT deviceRect = LogicalRectToDeviceRect(c.get(), &square);
    EXPECT_EQ(std::tuple(deviceRect.left, deviceRect.top, deviceRect.right, deviceRect.bottom),
              std::tuple(10, 20, 406, 416));
    const SIZE size{25, 3};
    const SIZE deviceSize = LogicalSizeToDeviceSize(c.get(), &size);
    EXPECT_EQ(std::tuple(deviceSize.cx, deviceSize.cy), std::tuple(100, 12));
    const SIZE logicalSize = DeviceSizeToLogicalSize(c.get(), &deviceSize);
    EXPECT_EQ(std::tuple(logicalSize.cx, logicalSize.cy), std::tuple(25, 3));
    EXPECT_EQ(LogicalToDeviceY(c.get(), 1), 24);
    EXPECT_EQ(LogicalToDeviceDX(c.get(), 2), 8);
}

TEST_F(CoordConverterTest, EqualExtentsConvertOneToOneUpToTheOrigins)
{
    Converter c = Make(256, 256, RECT{-5, 7, 250, 262});
    for (int x : {0, 1, 128, 255}) {
        EXPECT_EQ(LogicalToDeviceX(c.get(), x), x - 5);
        EXPECT_EQ(DeviceToLogicalX(c.get(), x - 5), x);
        EXPECT_EQ(LogicalToDeviceY(c.get(), x), x + 7);
        EXPECT_EQ(DeviceToLogicalY(c.get(), x + 7), x);
    }
}

// Device to logical floors toward minus infinity; logical to device truncates toward zero.
// Logical 50 x 50 onto 100 x 100 device pixels: 819200 / 100 = 8192, half a logical unit a pixel.
TEST_F(CoordConverterTest, NegativeDistancesFloorOneWayAndTruncateTheOther)
{
    Converter c = Make(50, 50, RECT{0, 0, 99, 99});
    EXPECT_EQ(DeviceToLogicalX(c.get(), -1), -1) << "(-1 x 8192) >> 14 = -0.5, floored";
    EXPECT_EQ(DeviceToLogicalX(c.get(), -3), -2);
    EXPECT_EQ(DeviceToLogicalDY(c.get(), -1), -1);
    EXPECT_EQ(DeviceToLogicalX(c.get(), 3), 1);
    // Logical 3 x 3 onto 7 x 7 pixels: 49152 / 7 = 7021; (-1 << 14) / 7021 = -2.33, truncated to -2.
    Converter t = Make(3, 3, RECT{0, 0, 6, 6});
    EXPECT_EQ(LogicalToDeviceX(t.get(), -1), -2);
    EXPECT_EQ(LogicalToDeviceX(t.get(), 1), 2);
}

// Until a mapping is set the scales hold the raw value 1.
TEST_F(CoordConverterTest, AFreshConverterHasRawScalesOfOne)
{
    Converter c(CreateCoordConverter());
    ASSERT_TRUE(c);
    EXPECT_EQ(DeviceToLogicalDX(c.get(), 16384), 1);
    EXPECT_EQ(LogicalToDeviceDX(c.get(), 1), 16384);
    EXPECT_EQ(DeviceToLogicalY(c.get(), 16384 * 3), 3);
    EXPECT_EQ(LogicalToDeviceY(c.get(), 2), 32768);
}

// Products that pass 32 bits are computed in 64: logical 300000 x 300000 onto 100000 x 100000
// pixels gives (300000 x 16384 - 16384) / 99999 = 49152, and 99999 x 49152 >> 14 = 299997.
TEST_F(CoordConverterTest, LargeExtentsAreComputedWithoutOverflow)
{
    Converter c = Make(300000, 300000, RECT{0, 0, 99999, 99999});
    EXPECT_EQ(DeviceToLogicalX(c.get(), 99999), 299997);
    EXPECT_EQ(LogicalToDeviceX(c.get(), 299997), 99999) << "299997 x 16384 / 49152";
}

// Refused mappings return 0 with the code 0 and leave the mapping as it was, origins included:
// logical sides below 1, inverted rectangles, a device extent of 2^32 (whose 32-bit width would
// be 0) and a scale beyond 32 bits.
TEST_F(CoordConverterTest, RefusedMappingsChangeNothing)
{
    Converter c = Make(100, 100, RECT{10, 20, 409, 419});
    const struct {
        SIZE logical;
        RECT device;
    } cases[] = {
        {{0, 10}, {0, 0, 9, 9}},
        {{10, -1}, {0, 0, 9, 9}},
        {{10, 10}, {5, 0, 4, 9}},
        {{10, 10}, {0, 5, 9, 4}},
        {{10, 10}, {INT_MIN, 0, INT_MAX, 9}},
        {{10, 10}, {0, -2, 9, INT_MAX}},
        {{INT_MAX, 1}, {3, 3, 3, 3}},
    };
    for (const auto& r : cases) {
        SetStaleCode();
        EXPECT_FALSE(SetCoordData(c.get(), &r.logical, &r.device));
        EXPECT_EQ(GetWXErrorCode(), 0);
        const POINT logical{50, 50};
        const POINT device = LogicalToDevice(c.get(), &logical);
        EXPECT_EQ(std::tuple(device.x, device.y), std::tuple(210, 220)) << r.logical.cx << " x " << r.logical.cy;
    }
}

TEST_F(CoordConverterTest, ManagementExportsCheckTheirHandleAndConversionsLeaveTheCode)
{
    const SIZE logical{10, 10};
    const RECT device{0, 0, 9, 9};
    for (HCOORDCONVERTER bad : {HCOORDCONVERTER(nullptr), reinterpret_cast<HCOORDCONVERTER>(~uintptr_t(0))}) {
        SetStaleCode();
        EXPECT_FALSE(SetCoordData(bad, &logical, &device));
        EXPECT_EQ(GetWXErrorCode(), -4);
        SetStaleCode();
        DeleteCoordConverter(bad);
        EXPECT_EQ(GetWXErrorCode(), 0) << "ignored after the reset";
    }
    Converter c = Make(10, 10, device);
    SetStaleCode();
    const POINT p{3, 4};
    const RECT r{1, 2, 3, 4};
    const SIZE s{5, 6};
    EXPECT_EQ(LogicalToDeviceX(c.get(), 3), 3);
    LogicalToDevice(c.get(), &p);
    DeviceRectToLogicalRect(c.get(), &r);
    DeviceSizeToLogicalSize(c.get(), &s);
    EXPECT_EQ(GetWXErrorCode(), -4) << "the conversions neither reset nor set the code";
#if WX_HAVE_SOFTGDI
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(CreateCoordConverter(), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -1);
#endif
}

// A scale of 0 (logical 1 x 1000 onto 10 x 500 pixels, corner-aligned: (16384 - 16384) / 9) has no
// logical-to-device answer; the distance is taken as 0, so coordinates land on the device origin.
TEST_F(CoordConverterTest, AScaleOfZeroMapsOntoTheDeviceOrigin)
{
    Converter c = Make(1, 1000, RECT{7, 0, 16, 499});
    EXPECT_EQ(LogicalToDeviceX(c.get(), 0), 7);
    EXPECT_EQ(LogicalToDeviceDX(c.get(), 5), 0);
    EXPECT_EQ(DeviceToLogicalX(c.get(), 16), 0);
}

}  // namespace
