// monotone.cpp: the monotone filter: every pixel becomes the colour of one hue and saturation at
// its own lightness, looked up in a table built once per call with the HLS arithmetic.
#include "effects/tone/monotone.h"

#include <algorithm>

#include "effects/effect_frame.h"
#include "effects/tone/colour_rows.h"
#include "effects/tone/hls_math.h"
#include "frame/alloc.h"

namespace wx::effects {

std::unique_ptr<MonoToneEntry[]> BuildMonoToneTable8(int32_t h, int32_t s)
{
    auto table = NewArray<MonoToneEntry>(size_t(kUnit10) + 1);
    if (!table) return frame::Fail<std::unique_ptr<MonoToneEntry[]>>(Err::OutOfMemory);
    for (int32_t k = 0; k <= kUnit10; ++k) {
        // Entry k is HlsToRgb8 of (h, k, s): black at 0 and white at 1024 whatever h and s are.
        const Bgr c = HlsToRgb8(h, k, s);
        table[k] = {c.red, c.green, c.blue};
    }
    return table;
}

std::unique_ptr<MonoToneEntry[]> BuildMonoToneTable16(int32_t h, int32_t s)
{
    auto table = NewArray<MonoToneEntry>(size_t(TableSize16));
    if (!table) return frame::Fail<std::unique_ptr<MonoToneEntry[]>>(Err::OutOfMemory);
    for (int32_t i = 0; i < TableSize16; ++i) {
        const int32_t lightness = ((i - 32768) * 1024) / MaxValue14;   // (v << 10) / 16383, truncated
        // Without saturation the lightness stays unclamped: words outside 0..16383 stay grey
        // values outside that range, their sign kept.
        const Bgr c = HlsToRgb16(h, s == 0 ? lightness : std::clamp(lightness, 0, kUnit10), s);
        table[i] = {c.red, c.green, c.blue};
    }
    return table;
}

namespace {

// 8-bit forms: lightness (117 B + 601 G + 306 R) / 255 (0..1024); 14-bit form: Y = (117 B + 601 G
// + 306 R) / 1024 of the signed words, indexing entry Y + 32768. Both truncate toward zero.
template <class Reader>
bool MonoToneRows(const DibInfo& src, int32_t h, int32_t s, const RECT& work, const DibInfo& out,
                  ProgressCallback progress)
{
    const auto table = Reader::kWide ? BuildMonoToneTable16(h, s) : BuildMonoToneTable8(h, s);
    if (!table) return false;
    const MonoToneEntry* entries = table.get() + (Reader::kWide ? 32768 : 0);
    constexpr int32_t kDivisor = Reader::kWide ? 1024 : 255;
    return MapColourRows<Reader>(src, work, out, progress, [entries](int32_t* v) {
        const MonoToneEntry& e = entries[(117 * v[0] + 601 * v[1] + 306 * v[2]) / kDivisor];
        v[0] = e.blue, v[1] = e.green, v[2] = e.red;
    });
}

}  // namespace

bool MonoToneSubByte(const DibInfo& src, int32_t h, int32_t s, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return src.bitCount == 1 ? MonoToneRows<px::Colour1Reader>(src, h, s, w, o, p)
                             : MonoToneRows<px::Colour4Reader>(src, h, s, w, o, p);
}
bool MonoTone8(const DibInfo& src, int32_t h, int32_t s, const RECT& w, const DibInfo& o, ProgressCallback p) { return MonoToneRows<px::Indexed8Reader>(src, h, s, w, o, p); }
bool MonoTone555(const DibInfo& src, int32_t h, int32_t s, const RECT& w, const DibInfo& o, ProgressCallback p) { return MonoToneRows<px::Rgb555Reader>(src, h, s, w, o, p); }
bool MonoTone24(const DibInfo& src, int32_t h, int32_t s, const RECT& w, const DibInfo& o, ProgressCallback p) { return MonoToneRows<px::BytesReader<3>>(src, h, s, w, o, p); }
bool MonoTone32(const DibInfo& src, int32_t h, int32_t s, const RECT& w, const DibInfo& o, ProgressCallback p) { return MonoToneRows<px::BytesReader<4>>(src, h, s, w, o, p); }
bool MonoTone48(const DibInfo& src, int32_t h, int32_t s, const RECT& w, const DibInfo& o, ProgressCallback p) { return MonoToneRows<px::WordsReader<3>>(src, h, s, w, o, p); }
bool MonoTone64(const DibInfo& src, int32_t h, int32_t s, const RECT& w, const DibInfo& o, ProgressCallback p) { return MonoToneRows<px::WordsReader<4>>(src, h, s, w, o, p); }

namespace {

constexpr KernelByBits<MonoToneKernel> kKernels[] = {
    {1, MonoToneSubByte}, {4, MonoToneSubByte}, {8, MonoTone8},   {16, MonoTone555},
    {24, MonoTone24},     {32, MonoTone32},     {48, MonoTone48}, {64, MonoTone64},
};

}  // namespace

HGLOBAL MonoToneDib(const void* dib, int32_t hue, int32_t saturation, const RECT& work, ProgressCallback progress)
{
    // Saturation in percent, two thirds of it on 0..1024: 100 gives 682, 150 gives 1024 (the
    // largest that tells); the builders clamp what lies beyond.
    const int32_t h = HueOnCircle(hue);
    const int32_t s = Clamp32(PercentOf(saturation, kUnit10) * 2 / 3);
    return RunEffectWorker(dib, work, kKernels, [&](MonoToneKernel kernel, const DibInfo& src, const RECT& cut, const DibInfo& out) {
        return kernel(src, h, s, cut, out, progress);
    });
}

}  // namespace wx::effects
