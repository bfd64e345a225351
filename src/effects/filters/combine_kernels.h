// combine_kernels.h: the pass that the high-pass, soft-edge and unsharp filters make after their
// blur: each output pixel, which holds the blurred value, is replaced by a combination of it and
// the source pixel at its place. Private to src/effects/filters/.
#pragma once

#include <cstdint>

#include "dib/dib_info.h"
#include "dib/pixel_formats.h"
#include "frame/alloc.h"
#include "frame/last_error.h"

namespace wx::effects::combine {

// Source pixel (left + j, top + i) read by `Reader` (kChannels int32 values) and output pixel
// (j, i) handed to op(source values, output pixel), rows top-down. Nothing is probed: the
// output is the blur of the work rectangle, so both have its size.
template <class Reader, class Op>
void CombineRows(const DibInfo& src, const DibInfo& out, const RECT& work, Op op)
{
    const Reader reader(src);
    for (int32_t i = 0; i < out.height; ++i) {
        const uint8_t* in = RowPtr(src, work.top + i);
        uint8_t* to = RowPtr(out, i);
        for (int32_t j = 0; j < out.width; ++j, to += out.bytesPerPixel) {
            int32_t s[Reader::kChannels];
            reader.Read(in, (work.left + j) * Reader::kOffsetScale, s);
            op(s, to);
        }
    }
}

// The blurred DIB, locked for the combining pass; the handle is released to the caller after.
template <class Pass>
HGLOBAL CombineWithBlur(HGLOBAL blurred, const void* dib, Pass pass)
{
    GlobalBlock block(blurred);
    if (!block) return nullptr;   // the blur has set its code
    {
        const GlobalLockScope lock(block.get());
        if (lock.get() == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
        DibInfo src, out;
        GetDibInfo(dib, &src);
        GetDibInfo(lock.get(), &out);
        pass(src, out);
    }
    return block.Release();
}

}  // namespace wx::effects::combine
