// quantize.cpp: conversions of DIBs to 8-bit palette DIBs through a quantize engine: the grey
// mapping, ordered dither, error diffusion and nearest colour, one kernel per source form.
#include <algorithm>
#include <cstring>

#include "dib/by_bits.h"
#include "dib/dib_info.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "quantize/quantize_kernels.h"
#include "quantize/quantizer.h"

namespace wx {

using namespace quantize;

// Each named kernel is its method's loop over the reader of its source form.
using Dib = const DibInfo&;

void CQuantizer::GrayIndices1(Dib s, Dib o) const { GrayRows<Rgb1Reader>(s, o); }
void CQuantizer::GrayIndices4(Dib s, Dib o) const { GrayRows<Rgb4Reader>(s, o); }
void CQuantizer::GrayIndices8(Dib s, Dib o) const { GrayRows<Rgb8Reader>(s, o); }
void CQuantizer::GrayIndices555(Dib s, Dib o) const { GrayRows<Rgb16Reader>(s, o); }
void CQuantizer::GrayIndices24(Dib s, Dib o) const { GrayRows<RgbBytesReader>(s, o); }
void CQuantizer::GrayIndicesWide(Dib s, Dib o) const { GrayRows<RgbWordsReader>(s, o); }

void CQuantizer::DitherOrdered1(Dib s, Dib o, POINT p) const { OrderedRows<Rgb1Reader>(*this, s, o, p); }
void CQuantizer::DitherOrdered4(Dib s, Dib o, POINT p) const { OrderedRows<Rgb4Reader>(*this, s, o, p); }
void CQuantizer::DitherOrdered8(Dib s, Dib o, POINT p) const { OrderedRows<Rgb8Reader>(*this, s, o, p); }
void CQuantizer::DitherOrdered555(Dib s, Dib o, POINT p) const { OrderedRows<Rgb16Reader>(*this, s, o, p); }
void CQuantizer::DitherOrdered24(Dib s, Dib o, POINT p) const { OrderedRows<RgbBytesReader>(*this, s, o, p); }
void CQuantizer::DitherOrderedWide(Dib s, Dib o, POINT p) const { OrderedRows<RgbWordsReader>(*this, s, o, p); }

int CQuantizer::DiffuseErrors1(Dib s, Dib o) const { return DiffusedRows<Rgb1Reader>(*this, s, o); }
int CQuantizer::DiffuseErrors4(Dib s, Dib o) const { return DiffusedRows<Rgb4Reader>(*this, s, o); }
int CQuantizer::DiffuseErrors8(Dib s, Dib o) const { return DiffusedRows<Rgb8Reader>(*this, s, o); }
int CQuantizer::DiffuseErrors555(Dib s, Dib o) const { return DiffusedRows<Rgb16Reader>(*this, s, o); }
int CQuantizer::DiffuseErrors24(Dib s, Dib o) const { return DiffusedRows<RgbBytesReader>(*this, s, o); }
int CQuantizer::DiffuseErrorsWide(Dib s, Dib o) const { return DiffusedRows<RgbWordsReader>(*this, s, o); }

void CQuantizer::MapNearest1(Dib s, Dib o) const { NearestRows<Rgb1Reader>(*this, s, o); }
void CQuantizer::MapNearest4(Dib s, Dib o) const { NearestRows<Rgb4Reader>(*this, s, o); }
void CQuantizer::MapNearest8(Dib s, Dib o) const { NearestRows<Rgb8Reader>(*this, s, o); }
void CQuantizer::MapNearest555(Dib s, Dib o) const { NearestRows<Rgb16Reader>(*this, s, o); }
void CQuantizer::MapNearest24(Dib s, Dib o) const { NearestRows<RgbBytesReader>(*this, s, o); }
void CQuantizer::MapNearestWide(Dib s, Dib o) const { NearestRows<RgbWordsReader>(*this, s, o); }

namespace {

// The kernels of one source form, chosen once per call by the bit count.
struct MethodKernels {
    int32_t bitCount;
    void (CQuantizer::*gray)(const DibInfo&, const DibInfo&) const;
    void (CQuantizer::*ordered)(const DibInfo&, const DibInfo&, POINT) const;
    int (CQuantizer::*diffused)(const DibInfo&, const DibInfo&) const;
    void (CQuantizer::*nearest)(const DibInfo&, const DibInfo&) const;
};

using Q = CQuantizer;
constexpr MethodKernels kKernels[] = {
    {1, &Q::GrayIndices1, &Q::DitherOrdered1, &Q::DiffuseErrors1, &Q::MapNearest1},
    {4, &Q::GrayIndices4, &Q::DitherOrdered4, &Q::DiffuseErrors4, &Q::MapNearest4},
    {8, &Q::GrayIndices8, &Q::DitherOrdered8, &Q::DiffuseErrors8, &Q::MapNearest8},
    {16, &Q::GrayIndices555, &Q::DitherOrdered555, &Q::DiffuseErrors555, &Q::MapNearest555},
    {24, &Q::GrayIndices24, &Q::DitherOrdered24, &Q::DiffuseErrors24, &Q::MapNearest24},
    {32, &Q::GrayIndices24, &Q::DitherOrdered24, &Q::DiffuseErrors24, &Q::MapNearest24},
    {48, &Q::GrayIndicesWide, &Q::DitherOrderedWide, &Q::DiffuseErrorsWide, &Q::MapNearestWide},
    {64, &Q::GrayIndicesWide, &Q::DitherOrderedWide, &Q::DiffuseErrorsWide, &Q::MapNearestWide},
};

// A checked source and the result it is converted into.
struct Job {
    const MethodKernels* kernels = nullptr;
    DibInfo src{};
    DibInfo out{};
    bool empty = false;   // no pixel to convert: the result is header and colour table only
};

// The source as the kernels read it: the header's fields, the colour table behind its biSize
// bytes, the pixels at `pixels` (which may lie apart from the header). False with the code set:
// -4 for a null or unreadable header, a biSize under 40, null pixels, a negative size, pixels
// past the model's 2^31 - 1 bytes, or table or pixel bytes that cannot be read; -7 for a
// compressed source or a bit count without kernel.
bool DescribeSource(const BITMAPINFOHEADER* header, const void* pixels, Job* job)
{
    if (header == nullptr || !frame::CanRead(header, sizeof(BITMAPINFOHEADER)))
        return frame::Fail<bool>(Err::BadArgument);
    const BITMAPINFOHEADER h = LoadHeader(header);
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return frame::Fail<bool>(Err::BadArgument);
    if (h.biCompression != BI_RGB) return frame::Fail<bool>(Err::UnsupportedFormat);
    job->kernels = FindByBits(kKernels, h.biBitCount);
    if (job->kernels == nullptr) return frame::Fail<bool>(Err::UnsupportedFormat);
    if (pixels == nullptr || h.biWidth < 0 || h.biHeight < 0) return frame::Fail<bool>(Err::BadArgument);
    // Pixels past the model's 2^31 - 1 bytes: -4.
    if (!DescribeDetachedPixels(header, pixels, &job->src)) return frame::Fail<bool>(Err::BadArgument);
    const DibInfo& src = job->src;
    job->empty = src.width == 0 || src.height == 0;
    if (job->empty) return true;
    if (src.bitCount <= 8) {
        // The entries the colour lookup copies.
        const uint64_t tableEnd = uint64_t(h.biSize) + uint64_t(std::min<uint32_t>(TableEntries(src), 256)) * 4;
        if (tableEnd > SIZE_MAX || !frame::CanRead(header, size_t(tableEnd)))
            return frame::Fail<bool>(Err::BadArgument);
    }
    if (!frame::CanRead(pixels, size_t(src.imageBytes))) return frame::Fail<bool>(Err::BadArgument);
    return true;
}

// The checks every dispatcher makes: the source, and a result of its size.
bool Prepare(const BITMAPINFOHEADER* header, const void* pixels, void* result, Job* job)
{
    if (!DescribeSource(header, pixels, job)) return false;
    if (result == nullptr) return frame::Fail<bool>(Err::BadArgument);
    if (job->empty) return true;
    GetDibInfo(result, &job->out);
    if (job->out.bitCount != 8 || job->out.width != job->src.width || job->out.height != job->src.height)
        return frame::Fail<bool>(Err::BadArgument);
    return true;
}

}  // namespace

int CQuantizer::QuantizeGray(const BITMAPINFOHEADER* header, const void* pixels, void* result) const
{
    Job job;
    if (!Prepare(header, pixels, result, &job)) return 0;
    if (!job.empty) (this->*job.kernels->gray)(job.src, job.out);
    return 1;
}

int CQuantizer::QuantizeOrdered(const BITMAPINFOHEADER* header, const void* pixels, void* result,
                                const POINT* origin) const
{
    // The colour searches need the cells of a search palette; the grey engine has none.
    if (searchPalette == nullptr) return frame::Fail<int>(Err::EmptyTileOrNoPalette);
    Job job;
    if (!Prepare(header, pixels, result, &job)) return 0;
    // The phase is the origin mod 4, in 0..3 for negative coordinates too: the origin is the
    // top-left pixel's place in the caller's pattern, so pieces of one picture continue it.
    const POINT phase = origin ? POINT{LONG(uint32_t(origin->x) & 3), LONG(uint32_t(origin->y) & 3)} : POINT{0, 0};
    if (!job.empty) (this->*job.kernels->ordered)(job.src, job.out, phase);
    return 1;
}

int CQuantizer::QuantizeDiffused(const BITMAPINFOHEADER* header, const void* pixels, void* result) const
{
    if (searchPalette == nullptr) return frame::Fail<int>(Err::EmptyTileOrNoPalette);
    Job job;
    if (!Prepare(header, pixels, result, &job)) return 0;
    return job.empty ? 1 : (this->*job.kernels->diffused)(job.src, job.out);
}

int CQuantizer::QuantizeNearest(const BITMAPINFOHEADER* header, const void* pixels, void* result) const
{
    if (searchPalette == nullptr) return frame::Fail<int>(Err::EmptyTileOrNoPalette);
    Job job;
    if (!Prepare(header, pixels, result, &job)) return 0;
    if (!job.empty) (this->*job.kernels->nearest)(job.src, job.out);
    return 1;
}

HGLOBAL CQuantizer::Quantize(const BITMAPINFOHEADER* header, const void* pixels, int flags, const POINT* origin) const
{
    if (paletteCount < 1 || outputPalette == nullptr) return frame::Fail<HGLOBAL>(Err::EmptyTileOrNoPalette);
    if (grayFlag == 0 && searchPalette == nullptr) return frame::Fail<HGLOBAL>(Err::EmptyTileOrNoPalette);
    if (header == nullptr || !frame::CanRead(header, sizeof(BITMAPINFOHEADER)) || pixels == nullptr)
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    // A source no kernel takes is refused before its result is made: the result of a wild header
    // could be large, or slow to set up, for nothing.
    const BITMAPINFOHEADER fields = LoadHeader(header);
    if (fields.biCompression != BI_RGB || FindByBits(kKernels, fields.biBitCount) == nullptr)
        return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);

    // A bare 40-byte 8-bit header of the source's size; its 256-entry table starts as zeros. Every
    // kernel writes each pixel, so only the row padding is filled. Any failure to make it, a
    // top-down source included, is -1.
    const BITMAPINFOHEADER resultHeader = TemplateHeader(fields.biWidth, fields.biHeight, 8);
    GlobalBlock result(AllocPackedDibForKernel(&resultHeader));
    if (!result) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    {
        GlobalLockScope lock(result.get());
        auto* dib = static_cast<uint8_t*>(lock.get());
        if (dib == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
        const int32_t colours = std::min(paletteCount, 256);
        std::memcpy(dib + sizeof(BITMAPINFOHEADER), outputPalette.get(), size_t(colours) * sizeof(RGBQUAD));

        int done;
        if (grayFlag != 0)
            done = QuantizeGray(header, pixels, dib);
        else if (flags & 16)   // ordered dither wins when both bits are set
            done = QuantizeOrdered(header, pixels, dib, origin);
        else if (flags & 32)
            done = QuantizeDiffused(header, pixels, dib);
        else
            done = QuantizeNearest(header, pixels, dib);
        if (!done) return nullptr;   // the dispatcher's code stands; the result is freed
    }
    return result.Release();
}

}  // namespace wx
