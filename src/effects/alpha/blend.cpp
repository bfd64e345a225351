// blend.cpp: the masked blend of one DIB into another, in place.
//
// Weight of A at mask byte m: w = m + (m >> 7), 0..256 (255 gives 256); flag 0x10000 takes 256 - w.
// Each mixed channel is A' = ((A - B') x w + B' x 256) >> 8 = (A x w + B' x (256 - w)) >> 8, B'
// being B's value in A's channel form. The sums are taken in unsigned 32-bit arithmetic: the
// stored low 8 (16) bits of the shifted sum are exact whatever sign A - B' has.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "dib/by_bits.h"
#include "dib/pixel_formats.h"
#include "dib/worker_frame.h"
#include "effects/alpha/alpha.h"
#include "frame/alloc.h"
#include "frame/last_error.h"
#include "resample/stretch.h"

namespace wx::effects {
namespace {

constexpr uint32_t kReverseMask = 0x10000;

using BlendKernel = bool (*)(const DibInfo& a, const DibInfo& b, const DibInfo& mask, uint32_t flags,
                             ProgressCallback progress);

// A channel of a pixel of kBytes bytes: a byte up to 4 bytes per pixel, a signed word above.
template <int kBytes>
struct Channels {
    static constexpr bool kWide = kBytes > 4;
    static int32_t Load(const uint8_t* pixel, int c) { return kWide ? px::LoadWord(pixel + 2 * c) : pixel[c]; }
    static void Store(uint8_t* pixel, int c, uint32_t v)
    {
        if constexpr (kWide) px::StoreWord(pixel + 2 * c, int32_t(v & 0xFFFF));
        else pixel[c] = uint8_t(v & 0xFF);
    }
};

// B's value in A's form: 8 to 14 bits b x 16383 / 255, 14 to 8 bits b x 255 / 16383 held to
// 0..255, both truncated; the same form as it is.
template <bool kAWide, bool kBWide>
constexpr int32_t ToFormOfA(int32_t b)
{
    if constexpr (kAWide && !kBWide) return b * MaxValue14 / MaxValue8;
    else if constexpr (!kAWide && kBWide) return std::clamp(b * MaxValue8 / MaxValue14, MinValue8, MaxValue8);
    else return b;
}

// The first kMixed channels of every pixel of A (kABytes per pixel) mixed with B's (kBBytes per
// pixel); A's other channels stay. Progress after each picture row.
template <int kABytes, int kBBytes, int kMixed>
bool MixRows(const DibInfo& a, const DibInfo& b, const DibInfo& mask, uint32_t flags, ProgressCallback progress)
{
    using A = Channels<kABytes>;
    using B = Channels<kBBytes>;
    const bool reverse = (flags & kReverseMask) != 0;
    for (int32_t y = 0; y < a.height; ++y) {
        uint8_t* to = RowPtr(a, y);
        const uint8_t* from = RowPtr(b, y);
        const uint8_t* weights = RowPtr(mask, y);
        for (int32_t x = 0; x < a.width; ++x) {
            const uint32_t m = weights[x];
            const uint32_t w = reverse ? 256 - (m + (m >> 7)) : m + (m >> 7);
            uint8_t* pa = to + x * kABytes;
            const uint8_t* pb = from + x * kBBytes;
            px::ForChannels<kMixed>([&](int c) {
                const auto va = uint32_t(A::Load(pa, c));
                const auto vb = uint32_t(ToFormOfA<A::kWide, B::kWide>(B::Load(pb, c)));
                A::Store(pa, c, ((va - vb) * w + vb * 256) >> 8);
            });
        }
        if (!ReportRow(progress, y, a.height)) return false;
    }
    return true;
}

// The loop of each pair, chosen by B's bit count; a B the table does not name is -7 before any
// pixel is touched.
struct PairLoop {
    int32_t bitCount;   // B's
    BlendKernel run;
};

template <size_t N>
bool RunPair(const PairLoop (&loops)[N], const DibInfo& a, const DibInfo& b, const DibInfo& mask, uint32_t flags,
             ProgressCallback progress)
{
    const PairLoop* loop = FindByBits(loops, b.bitCount);
    if (loop == nullptr) return frame::Fail<bool>(Err::UnsupportedFormat);
    return loop->run(a, b, mask, flags, progress);
}

// 64-bit A with a 32- or 64-bit B: all four channels mixed.
bool Blend32Into64(const DibInfo& a, const DibInfo& b, const DibInfo& m, uint32_t f, ProgressCallback p)
{ return MixRows<8, 4, 4>(a, b, m, f, p); }
bool Blend64Into64(const DibInfo& a, const DibInfo& b, const DibInfo& m, uint32_t f, ProgressCallback p)
{ return MixRows<8, 8, 4>(a, b, m, f, p); }

constexpr PairLoop kInto24[] = {{24, MixRows<3, 3, 3>}, {48, MixRows<3, 6, 3>}};
constexpr PairLoop kInto32[] = {
    {24, MixRows<4, 3, 3>}, {32, MixRows<4, 4, 4>}, {48, MixRows<4, 6, 3>}, {64, MixRows<4, 8, 4>}};
constexpr PairLoop kInto48[] = {{24, MixRows<6, 3, 3>}, {48, MixRows<6, 6, 3>}};
// The 48-bit loops stepping through A by its own 8 bytes: blue, green and red mixed, alpha kept.
constexpr PairLoop kInto64[] = {
    {24, MixRows<8, 3, 3>}, {32, Blend32Into64}, {48, MixRows<8, 6, 3>}, {64, Blend64Into64}};

bool BlendInto24(const DibInfo& a, const DibInfo& b, const DibInfo& m, uint32_t f, ProgressCallback p)
{ return RunPair(kInto24, a, b, m, f, p); }
bool BlendInto32(const DibInfo& a, const DibInfo& b, const DibInfo& m, uint32_t f, ProgressCallback p)
{ return RunPair(kInto32, a, b, m, f, p); }
bool BlendInto48(const DibInfo& a, const DibInfo& b, const DibInfo& m, uint32_t f, ProgressCallback p)
{ return RunPair(kInto48, a, b, m, f, p); }
bool BlendInto64(const DibInfo& a, const DibInfo& b, const DibInfo& m, uint32_t f, ProgressCallback p)
{ return RunPair(kInto64, a, b, m, f, p); }

constexpr KernelByBits<BlendKernel> kBlend[] = {
    {24, BlendInto24}, {32, BlendInto32}, {48, BlendInto48}, {64, BlendInto64}};

}  // namespace

BOOL BlendDibs(void* a, const void* b, const void* mask, uint32_t flags, ProgressCallback progress)
{
    if (mask == nullptr) {
        // Nothing to mix: the callback alone decides, and a cancel is a cancel.
        if (progress == nullptr) return TRUE;
        const BOOL goOn = progress(100, 100);
        return goOn ? goOn : frame::Fail<BOOL>(Err::Cancelled);
    }
    DibInfo into, from, weights;
    GetDibInfo(a, &into);
    GetDibInfo(b, &from);
    GetDibInfo(mask, &weights);
    if (into.width != from.width || into.height != from.height) return frame::Fail<BOOL>(Err::BadArgument);
    GlobalBlock fitted;
    std::optional<GlobalLockScope> fittedLock;   // unlocked before the block is freed
    if (weights.width != into.width || weights.height != into.height) {
        // The mask fitted to A's size, 8 bits kept: bilinear, the grey levels as values.
        const RECT size{0, 0, into.width - 1, into.height - 1};
        fitted.Reset(StretchGrayscaleBilinear(mask, size, size, nullptr));
        if (!fitted) return FALSE;   // its code
        fittedLock.emplace(fitted.get());
        if (fittedLock->get() == nullptr) return frame::Fail<BOOL>(Err::OutOfMemory);
        GetDibInfo(fittedLock->get(), &weights);
    } else if (weights.bitCount != 8 || weights.compression != BI_RGB) {
        // Its bytes are read one per pixel of A: a mask of fewer bits per pixel would end too soon.
        return frame::Fail<BOOL>(Err::UnsupportedFormat);
    }
    const BlendKernel kernel = KernelFor(kBlend, into.bitCount);
    if (kernel == nullptr) return frame::Fail<BOOL>(Err::UnsupportedFormat);
    return kernel(into, from, weights, flags, progress) ? TRUE : FALSE;
}

}  // namespace wx::effects
