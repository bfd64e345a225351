// convert.cpp: the channel-form workers and their row kernels.
#include "dib/convert.h"

#include <span>

#include "dib/by_bits.h"
#include "dib/rect.h"
#include "dib/row_kernels.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"

namespace wx {

void UpSampleRowsSubByte(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    if (src.bitCount == 1)
        rows::ConvertRows<px::Colour1Reader, px::Wide14Sink<3>>(src, dst, rect);
    else
        rows::ConvertRows<px::Colour4Reader, px::Wide14Sink<3>>(src, dst, rect);
}
void UpSampleRows8(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::Indexed8Reader, px::Wide14Sink<3>>(src, dst, rect);
}
void UpSampleRows555(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::Rgb555Reader, px::Wide14Sink<3>>(src, dst, rect);
}
void UpSampleRows24(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::BytesReader<3>, px::Wide14Sink<3>>(src, dst, rect);
}
void UpSampleRows32(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::BytesReader<4>, px::Wide14Sink<4>>(src, dst, rect);
}
void DownSampleRows48(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::WordsReader<3>, px::Bgr8Sink>(src, dst, rect);
}
void DownSampleRows64(const DibInfo& src, const DibInfo& dst, const RECT& rect)
{
    rows::ConvertRows<px::WordsReader<4>, px::Bgra8Sink>(src, dst, rect);
}

namespace {

// A worker's kernel and output bit count for one source bit count.
struct ByBits {
    int32_t bitCount;
    RowKernel* run;
    int32_t outBits;
};

constexpr ByBits kUpSample[] = {
    {1, UpSampleRowsSubByte, 48}, {4, UpSampleRowsSubByte, 48}, {8, UpSampleRows8, 48},
    {16, UpSampleRows555, 48},    {24, UpSampleRows24, 48},     {32, UpSampleRows32, 64},
};
constexpr ByBits kDownSample[] = {{48, DownSampleRows48, 24}, {64, DownSampleRows64, 32}};

// The 14-bit sources of ConvertDibToRGB8 take the down-sampling entries, and the 8-bit sources
// of ConvertDibToRGB16 the up-sampling ones, so each gives exactly its delegate's result.
constexpr ByBits kToRgb8[] = {
    {1, ConvertRowsSubByteTo24, 24}, {4, ConvertRowsSubByteTo24, 24}, {8, ConvertRows8To24, 24},
    {16, ConvertRows555To24, 24},    {24, CopyRectSameDepth, 24},     {32, CopyRectSameDepth, 32},
    kDownSample[0],                  kDownSample[1],
};
constexpr ByBits kToRgb16[] = {
    kUpSample[0], kUpSample[1], kUpSample[2], kUpSample[3], kUpSample[4], kUpSample[5],
    {48, CopyRectSameDepth, 48}, {64, CopyRectSameDepth, 64},
};

// The shared worker: describe, choose the kernel by bit count, cut the rectangle to the image,
// make the new DIB and fill it.
HGLOBAL ConvertRect(const void* dib, const RECT* rect, std::span<const ByBits> table)
{
    DibInfo src;
    GetDibInfo(dib, &src);   // all zero for an unreadable DIB: bit count 0 finds no kernel
    const ByBits* kernel = FindByBits(table, src.bitCount);
    if (kernel == nullptr || src.compression != BI_RGB || src.bits == nullptr || src.height < 0)
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    RECT area;
    if ((rect != nullptr && !frame::CanRead(rect, sizeof(RECT))) || !ClipRectToDib(dib, rect, &area))
        return frame::Fail<HGLOBAL>(Err::BadArgument);

    const BITMAPINFOHEADER templateHeader = TemplateHeader(RectWidth(area), RectHeight(area), kernel->outBits);
    GlobalBlock out(AllocPackedDib(&templateHeader, nullptr));
    if (!out) return nullptr;   // AllocPackedDib has set -1, or -4 for an output past the model's size
    {
        GlobalLockScope lock(out.get());
        if (lock.get() == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
        DibInfo dst;
        GetDibInfo(lock.get(), &dst);
        kernel->run(src, dst, area);
    }
    return out.Release();
}

}  // namespace

HGLOBAL ConvertDibToRGB8(const void* dib, const RECT* rect) { return ConvertRect(dib, rect, kToRgb8); }
HGLOBAL ConvertDibToRGB16(const void* dib, const RECT* rect) { return ConvertRect(dib, rect, kToRgb16); }
HGLOBAL UpSampleDibTo16(const void* dib, const RECT* rect) { return ConvertRect(dib, rect, kUpSample); }
HGLOBAL DownSampleDibTo8(const void* dib, const RECT* rect) { return ConvertRect(dib, rect, kDownSample); }

}  // namespace wx
