// effect_frame.h: the shape every effect shares: the export frame's checks and the cut of the
// effect rectangle to the image, the worker that makes the output DIB and picks the kernel by the
// source's bit count, and the row loop with its progress rule. An effect is then a worker call
// plus kernels (templates over the pixel forms of dib/pixel_formats.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "dib/by_bits.h"
#include "dib/dib_info.h"
#include "dib/rect.h"
#include "dib/worker_frame.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "wendax.h"

namespace wx::effects {

// The export frame after its reset: the DIB (44 readable bytes), the optional rectangle (16
// readable bytes) and the optional callback probed, then the rectangle (null: the whole image)
// cut to the image into `work`. False with -4 for a bad pointer or a cut that leaves nothing; a
// top-down DIB always cuts to nothing.
inline bool CheckEffectArguments(const void* dib, const RECT* rect, ProgressCallback progress, RECT* work)
{
    if (!frame::ProbeDib(dib) || !frame::ProbeRectOrNull(rect) || !frame::ProbeCallbackOrNull(progress))
        return frame::Fail<bool>(Err::BadArgument);
    // The caller's rectangle is read once; only the cut copy goes on.
    RECT given;
    if (rect != nullptr) std::memcpy(&given, rect, sizeof given);
    if (!ClipRectToDib(dib, rect != nullptr ? &given : nullptr, work)) return frame::Fail<bool>(Err::BadArgument);
    return true;
}

// The worker's checks of its source: 40 readable bytes (-4), described by GetDibInfo, uncompressed
// (-7), and the work rectangle ordered and inside the image (-4). A header that describes no image
// has no rectangle inside it.
inline bool DescribeEffectSource(const void* dib, const RECT& work, DibInfo* src)
{
    if (!ProbeSource(dib)) return false;
    GetDibInfo(dib, src);
    if (src->compression != BI_RGB) return frame::Fail<bool>(Err::UnsupportedFormat);
    if (src->bits == nullptr || work.left < 0 || work.top < 0 || work.left > work.right || work.top > work.bottom ||
        work.right >= src->width || work.bottom >= src->height)
        return frame::Fail<bool>(Err::BadArgument);
    return true;
}

// The output of an effect: the work rectangle's size at max(24, source) bits, no colour table.
// 1-, 4-, 8- and 16-bit sources give 24-bit outputs of the colours they show.
constexpr int32_t EffectBitCount(int32_t sourceBits) { return FilteredBitCount(sourceBits); }

// The standard worker: the source checked, the output DIB of `outBits` bits (EffectBitCount by
// default) made (-1 when it cannot be), the kernel of `kernels` for the SOURCE's bit count run by
// `run(kernel, src, work, out)`, which returns false with its code set (-1, -5). A bit count
// without a kernel is -4. Returns the unlocked output, or 0 with nothing left allocated.
template <class Kernel, size_t N, class Run>
HGLOBAL RunEffectWorker(const void* dib, const RECT& work, const KernelByBits<Kernel> (&kernels)[N], Run run,
                        int32_t outBits = 0)
{
    DibInfo src;
    if (!DescribeEffectSource(dib, work, &src)) return nullptr;
    OutputDib out;
    if (!out.Make(RectWidth(work), RectHeight(work), outBits > 0 ? outBits : EffectBitCount(src.bitCount)))
        return frame::Fail<HGLOBAL>(Err::OutOfMemory);
    const Kernel kernel = KernelFor(kernels, src.bitCount);
    if (kernel == nullptr) return frame::Fail<HGLOBAL>(Err::BadArgument);
    if (!run(kernel, src, work, out.info())) return nullptr;
    return out.Release();
}

// The row loop of a kernel: writeRow(i) for output rows i = 0 (top) .. rows - 1, the callback told
// (i + 1, rows) after each. False with -5 when the callback asks to stop; the rows written so far
// stay written (an in-place effect keeps them, a worker frees its output).
template <class WriteRow>
bool ForEachOutputRow(int32_t rows, ProgressCallback progress, WriteRow writeRow)
{
    for (int32_t i = 0; i < rows; ++i) {
        writeRow(i);
        if (!ReportRow(progress, i, rows)) return false;
    }
    return true;
}

}  // namespace wx::effects
