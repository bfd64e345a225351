// worker_frame.h: the pieces of a worker that makes a new DIB from a source DIB (resampling,
// effects, containers): the source and rectangle checks, the new output DIB and its colour table,
// the progress rule of its rows, and the frames that choose a kernel and run it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dib/by_bits.h"
#include "dib/dib_info.h"
#include "dib/rect.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "wendax.h"

namespace wx {

// A source DIB pointer: non-null with 40 readable bytes, else -4.
inline bool ProbeSource(const void* dib)
{
    if (dib != nullptr && frame::CanRead(dib, sizeof(BITMAPINFOHEADER))) return true;
    frame::SetCode(Err::BadArgument);
    return false;
}

// dest must be ordered and part := dest ∩ part must be ordered, else -4. A part wider or higher
// than 2^31 - 1 pixels (possible for a dest from INT32_MIN to INT32_MAX) has no DIB of its size:
// -4 too, rather than a width that wraps.
inline bool CutPart(const RECT& dest, const RECT& part, RECT* cut)
{
    if (dest.left > dest.right || dest.top > dest.bottom) return frame::Fail<bool>(Err::BadArgument);
    IntersectRectIncl(cut, &dest, &part);
    if (IsRectEmptyIncl(cut)) return frame::Fail<bool>(Err::BadArgument);
    if (int64_t(cut->right) - cut->left >= INT32_MAX || int64_t(cut->bottom) - cut->top >= INT32_MAX)
        return frame::Fail<bool>(Err::BadArgument);
    return true;
}

// Uncompressed (else -7) and bottom-up with pixels (else -4).
inline bool CheckSourceForm(const DibInfo& src)
{
    if (src.compression != BI_RGB) return frame::Fail<bool>(Err::UnsupportedFormat);
    if (src.width <= 0 || src.height <= 0 || src.bits == nullptr) return frame::Fail<bool>(Err::BadArgument);
    return true;
}

// After output row j of `rows`: calls the callback with (j + 1, rows); false (code -5) when it
// asks to stop. A null callback is never called.
inline bool ReportRow(ProgressCallback progress, int32_t j, int32_t rows)
{
    if (progress == nullptr || progress(j + 1, rows)) return true;
    frame::SetCode(Err::Cancelled);
    return false;
}

// Output bit count of the filtered methods: 1, 4, 8 and 16 bits give 24; deeper forms stay.
constexpr int32_t FilteredBitCount(int32_t sourceBits) { return std::max<int32_t>(24, sourceBits); }

// The new DIB of a worker, locked while the kernel fills it: the part's size, a bare 40-byte
// header (1-, 4- and 8-bit outputs carry a full, zeroed colour table), row padding white. The
// kernel writes every pixel, so the result equals a white DIB painted over.
class OutputDib {
public:
    // False with -1 (or -4 for a size past the model) when the block cannot be made.
    bool Make(int32_t width, int32_t height, int32_t bitCount)
    {
        const BITMAPINFOHEADER header = TemplateHeader(width, height, bitCount);
        block_.Reset(AllocPackedDibForKernel(&header));   // every kernel writes each pixel of the part
        if (!block_) return false;
        data_ = GlobalLock(block_.get());
        if (data_ == nullptr) return frame::Fail<bool>(Err::OutOfMemory);
        GetDibInfo(data_, &info_);
        return true;
    }
    const DibInfo& info() const { return info_; }

    // Blue, green and red of the source's entries, the reserved byte 0 (the grey workers' table).
    void CopyColourTableRgb(const DibInfo& src)
    {
        const uint32_t entries = std::min(TableEntries(src), TableEntries(info_));
        for (uint32_t e = 0; e < entries; ++e) {
            const RGBQUAD& c = src.colourTable[e];
            info_.colourTable[e] = RGBQUAD{c.rgbBlue, c.rgbGreen, c.rgbRed, 0};
        }
    }

    // The source's colour-table entries, at most as many as the new table holds; the rest stay 0.
    void CopyColourTable(const DibInfo& src)
    {
        const uint32_t entries = std::min(TableEntries(src), TableEntries(info_));
        if (entries > 0 && src.colourTable != nullptr)
            std::memcpy(info_.colourTable, src.colourTable, size_t(entries) * sizeof(RGBQUAD));
    }

    // Unlocks and hands the DIB over to the caller.
    HGLOBAL Release()
    {
        Unlock();
        return block_.Release();
    }
    ~OutputDib() { Unlock(); }

private:
    void Unlock()
    {
        if (data_ != nullptr) GlobalUnlock(block_.get());
        data_ = nullptr;
    }
    GlobalBlock block_;
    void* data_ = nullptr;
    DibInfo info_{};
};

// The colour worker of every filtered method: the source checked and described, the part cut,
// the new DIB of max(24, source) bits made, then the kernel of `kernels` for the source's bit
// count run by `run(kernel, src, cut, out)`. A bit count without a kernel is -4 (after the DIB is made, which
// is then freed); a failed kernel has set its code. Returns the unlocked DIB or 0.
template <class Kernel, size_t N, class Run>
HGLOBAL RunFilteredWorker(const void* dib, const RECT& dest, const RECT& part,
                          const KernelByBits<Kernel> (&kernels)[N], Run run)
{
    if (!ProbeSource(dib)) return nullptr;
    DibInfo src;
    GetDibInfo(dib, &src);
    RECT cut;
    if (!CheckSourceForm(src) || !CutPart(dest, part, &cut)) return nullptr;
    OutputDib out;
    if (!out.Make(RectWidth(cut), RectHeight(cut), FilteredBitCount(src.bitCount))) return nullptr;
    const Kernel kernel = KernelFor(kernels, src.bitCount);
    if (kernel == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (!run(kernel, src, cut, out.info())) return nullptr;
    return out.Release();
}

// What the grey-level workers differ in.
struct GrayWorkerRules {
    // Anything but an uncompressed 8-bit image is refused (-4 no image, -7) before its rows and
    // the part are looked at; else the rows come first (CheckSourceForm), then the bit count (-7).
    bool formatFirst;
    // The new table takes the source's entries whole; else blue, green and red, the reserved byte 0.
    bool wholeEntries;
};

// The grey-level worker of every filtered method: an 8-bit source whose indices are grey levels
// checked by `rules`, the part cut, the new 8-bit DIB made with the source's colour table, then
// `run(src, cut, out)`. Returns the unlocked DIB or 0 with the code set.
template <class Run>
HGLOBAL RunGrayscaleWorker(const void* dib, const RECT& dest, const RECT& part, GrayWorkerRules rules, Run run)
{
    if (!ProbeSource(dib)) return nullptr;
    DibInfo src;
    GetDibInfo(dib, &src);
    if (rules.formatFirst) {
        // A header that describes no image is a bad argument, not a wrong format.
        if (src.header == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
        if (src.compression != BI_RGB || src.bitCount != 8) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    }
    if (!CheckSourceForm(src)) return nullptr;
    if (src.bitCount != 8) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    RECT cut;
    if (!CutPart(dest, part, &cut)) return nullptr;
    OutputDib out;
    if (!out.Make(RectWidth(cut), RectHeight(cut), 8)) return nullptr;
    if (rules.wholeEntries)
        out.CopyColourTable(src);
    else
        out.CopyColourTableRgb(src);
    if (!run(src, cut, out.info())) return nullptr;
    return out.Release();
}

}  // namespace wx
