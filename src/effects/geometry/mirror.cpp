// mirror.cpp: mirrors of packed DIBs, upside down or left to right, in place or into a new DIB of
// one rectangle. Pixels and rows move; nothing is converted, and row padding stays as it is.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dib/rect.h"
#include "dib/worker_frame.h"
#include "effects/geometry/geometry.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "frame/probe.h"
#include "resample/stretch.h"

namespace wx::effects {
namespace {

// Pixels j and k of a 1- or 4-bit row exchange places, each written into its byte without
// touching the byte's other pixels.
template <int kBits>
void SwapSubBytePixels(uint8_t* row, int32_t j, int32_t k)
{
    constexpr int32_t kPerByte = 8 / kBits;
    constexpr uint32_t kMask = (1u << kBits) - 1;
    const int32_t shiftJ = (kPerByte - 1 - j % kPerByte) * kBits, shiftK = (kPerByte - 1 - k % kPerByte) * kBits;
    uint8_t& byteJ = row[j / kPerByte];
    uint8_t& byteK = row[k / kPerByte];
    const uint32_t pixelJ = (byteJ >> shiftJ) & kMask, pixelK = (byteK >> shiftK) & kMask;
    byteJ = uint8_t((byteJ & ~(kMask << shiftJ)) | (pixelK << shiftJ));
    byteK = uint8_t((byteK & ~(kMask << shiftK)) | (pixelJ << shiftK));
}

// Left to right, bit by bit (1) or nibble by nibble (4); progress after each row.
template <int kBits>
bool MirrorSubByte(const DibInfo& info, ProgressCallback progress)
{
    for (int32_t r = 0; r < info.height; ++r) {
        uint8_t* row = RowPtr(info, r);
        for (int32_t j = 0, k = info.width - 1; j < k; ++j, --k) SwapSubBytePixels<kBits>(row, j, k);
        if (!ReportRow(progress, r, info.height)) return false;
    }
    return true;
}

bool Mirror1(const DibInfo& info, ProgressCallback progress) { return MirrorSubByte<1>(info, progress); }
bool Mirror4(const DibInfo& info, ProgressCallback progress) { return MirrorSubByte<4>(info, progress); }

// Direction 0: rows i and height - 1 - i swapped through one temporary row, progress
// (2 x (i + 1), height) after each pair. Else whole pixels swapped along each row, progress after
// each row.
bool MirrorByteAligned(const DibInfo& info, int32_t direction, ProgressCallback progress)
{
    if (direction == 0) {
        auto temporary = NewArray<uint8_t>(size_t(info.stride));
        if (temporary == nullptr) return frame::Fail<bool>(Err::OutOfMemory);
        std::memset(temporary.get(), 0, size_t(info.stride));
        for (int32_t i = 0, k = info.height - 1; i < k; ++i, --k) {
            uint8_t* upper = RowPtr(info, i);
            uint8_t* lower = RowPtr(info, k);
            std::memcpy(temporary.get(), upper, size_t(info.stride));
            std::memcpy(upper, lower, size_t(info.stride));
            std::memcpy(lower, temporary.get(), size_t(info.stride));
            if (progress != nullptr && !progress(2 * (i + 1), info.height)) return frame::Fail<bool>(Err::Cancelled);
        }
        return true;
    }
    const int32_t bytes = info.bytesPerPixel;
    for (int32_t r = 0; r < info.height; ++r) {
        uint8_t* row = RowPtr(info, r);
        for (int32_t a = 0, b = (info.width - 1) * bytes; a < b; a += bytes, b -= bytes) {
            uint8_t temporary[8];
            std::memcpy(temporary, row + a, size_t(bytes));
            std::memcpy(row + a, row + b, size_t(bytes));
            std::memcpy(row + b, temporary, size_t(bytes));
        }
        if (!ReportRow(progress, r, info.height)) return false;
    }
    return true;
}

bool IsLibraryBitCount(int32_t bitCount)
{
    constexpr int32_t kBitCounts[] = {1, 4, 8, 16, 24, 32, 48, 64};
    return std::find(std::begin(kBitCounts), std::end(kBitCounts), bitCount) != std::end(kBitCounts);
}

}  // namespace

BOOL MirrorDib(void* dib, int32_t direction, ProgressCallback progress)
{
    if (!frame::ProbeWritableDib(dib)) return frame::Fail<BOOL>(Err::BadArgument);
    DibInfo info;
    GetDibInfo(dib, &info);
    if (info.compression != BI_RGB) return frame::Fail<BOOL>(Err::UnsupportedFormat);
    // Top-down rows lie outside the model: refused rather than left as they are with success.
    if (info.height < 0 || !IsLibraryBitCount(info.bitCount)) return frame::Fail<BOOL>(Err::BadArgument);
    bool done;
    if (direction != 0 && info.bitCount == 1)
        done = Mirror1(info, progress);
    else if (direction != 0 && info.bitCount == 4)
        done = Mirror4(info, progress);
    else
        done = MirrorByteAligned(info, direction, progress);
    return done ? TRUE : FALSE;
}

HGLOBAL MirrorDibRect(const void* dib, int32_t direction, const RECT& rect, ProgressCallback progress)
{
    if (!frame::ProbeDib(dib)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    DibInfo src;
    GetDibInfo(dib, &src);
    if (src.compression != BI_RGB) return frame::Fail<HGLOBAL>(Err::UnsupportedFormat);
    if (rect.left > rect.right || rect.top > rect.bottom || rect.left < 0 || rect.top < 0 || rect.right >= src.width ||
        rect.bottom >= src.height)
        return frame::Fail<HGLOBAL>(Err::BadArgument);
    // The rectangle's mirror image in the source: mirroring it gives the rectangle of the
    // mirrored image.
    RECT mirrored = rect;
    if (direction != 0) {
        mirrored.left = src.width - 1 - rect.right;
        mirrored.right = src.width - 1 - rect.left;
    } else {
        mirrored.top = src.height - 1 - rect.bottom;
        mirrored.bottom = src.height - 1 - rect.top;
    }
    if (IsRectEmptyIncl(&mirrored)) return frame::Fail<HGLOBAL>(Err::BadArgument);
    GlobalBlock copy(StretchDibNearest(dib, RECT{0, 0, src.width - 1, src.height - 1}, mirrored, nullptr));
    if (!copy) return nullptr;   // its code
    {
        GlobalLockScope locked(copy.get());
        if (locked.get() == nullptr) return frame::Fail<HGLOBAL>(Err::OutOfMemory);
        if (!MirrorDib(locked.get(), direction, progress)) return nullptr;
    }
    return copy.Release();
}

}  // namespace wx::effects
