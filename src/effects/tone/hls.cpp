// hls.cpp: the HLS and HSV adjustments: the HLS curves, one kernel template per model over the
// pixel forms, and their workers.
#include "effects/tone/hls.h"

#include <algorithm>

#include "effects/effect_frame.h"
#include "effects/tone/colour_rows.h"
#include "effects/tone/hls_math.h"
#include "frame/alloc.h"

namespace wx::effects {

// Works the whole HLS adjustment out once per call, so that HlsRows only has to index three curves
// for each pixel. An a beyond -1024..1024 goes straight to black or white, because the blend
// formulas would leave 0..1024 there. Between those ends a is a fraction of the way: lightness 600
// becomes (512 * 600) >> 10 = 300 for a = -512, and ((424 * 512) >> 10) + 600 = 812 for a = 512.
std::unique_ptr<HlsAdjustTable> BuildHlsAdjustTable(int32_t h, int64_t a, int64_t b)
{
    auto table = NewObject<HlsAdjustTable>();
    if (!table) return frame::Fail<std::unique_ptr<HlsAdjustTable>>(Err::OutOfMemory);
    // One step is 48 units of the circle and the remainder is dropped: a 60 degree turn, h = 8192,
    // gives 170 steps, which is 8160 units.
    const int32_t shift = (h * kUnit10) / kHueCircle;   // the hue turn in 1024 steps: 0..1024
    // b is clamped while still 64 bits wide, since a large percentage does not fit int32_t; the
    // bound of 2048 also keeps the product with k below within 32 bits.
    const int32_t saturationScale = int32_t(std::clamp<int64_t>(b, -kUnit10, kUnit10)) + kUnit10;   // 0..2048
    for (int32_t k = 0; k <= kUnit10; ++k) {
        int32_t x = shift + k;
        // The sum is at most 2048, so one subtraction is enough. Exactly 1024 is left alone, so
        // the curve can hold 49152 as well as 0, both of them red.
        if (x > kUnit10) x -= kUnit10;
        table->hue[k] = (x * kHueCircle) >> 10;
        // A negative a darkens toward black, a positive one lightens toward white.
        if (a < -kUnit10)
            table->lightness[k] = 0;
        else if (a < 0)
            table->lightness[k] = int32_t(((kUnit10 + a) * k) >> 10);
        else if (a <= kUnit10)
            table->lightness[k] = int32_t((((kUnit10 - k) * a) >> 10) + k);
        else
            table->lightness[k] = kUnit10;
        // The upper clamp matters when b is positive: at b = 512 the scale is 1536, so 400 becomes
        // 600 but 800 would become 1200 and is held to 1024. At b = -1024 the scale is 0 and every
        // entry is 0.
        table->saturation[k] = std::clamp((saturationScale * k) >> 10, 0, kUnit10);
    }
    return table;
}

namespace {

// The HLS pixel: hue, lightness and saturation through the curves; the hue index is the hue
// quantised to 1024 steps, (H x 1365) >> 16 (0..1023).
template <class Reader>
bool HlsRows(const DibInfo& src, const HlsAdjustTable& table, const RECT& work, const DibInfo& out,
             ProgressCallback progress)
{
    return MapColourRows<Reader>(src, work, out, progress, [&table](int32_t* v) {
        // Both conversions have to return lightness and saturation within 0..1024 whatever the
        // pixel form, because they index the 1025-entry curves unchecked.
        const Hls hls = Reader::kWide ? RgbToHls16(v[0], v[1], v[2]) : RgbToHls8(v[0], v[1], v[2]);
        // Quantising costs precision even without a turn: pure green, 16384, has index 341 and
        // comes back as 341 * 48 = 16368.
        const int32_t hue = table.hue[(hls.hue * 1365) >> 16];
        const int32_t lightness = table.lightness[hls.lightness], saturation = table.saturation[hls.saturation];
        const Bgr c = Reader::kWide ? HlsToRgb16(hue, lightness, saturation) : HlsToRgb8(hue, lightness, saturation);
        v[0] = c.blue, v[1] = c.green, v[2] = c.red;
    });
}

// The HSV pixel: the hue turned on the circle, the offsets added to saturation and value.
template <class Reader>
bool HsvRows(const DibInfo& src, const HsvShift& shift, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    return MapColourRows<Reader>(src, work, out, progress, [&shift](int32_t* v) {
        const Hsv hsv = Reader::kWide ? RgbToHsv16(v[0], v[1], v[2]) : RgbToHsv8(v[0], v[1], v[2]);
        int32_t hue = hsv.hue + shift.hue;   // 0..98303
        // One subtraction is enough for the largest sum, 98303, which becomes 49151. Unlike the
        // HLS curves this keeps the hue's full resolution, so a full turn of 49152 restores it
        // exactly.
        if (hue >= kHueCircle) hue -= kHueCircle;
        // The offsets may lie anywhere in the 32-bit range, so the sums are taken in 64 bits. They
        // are passed on unclamped and can be negative or above full scale.
        const int64_t saturation = int64_t(hsv.saturation) + shift.saturation, value = int64_t(hsv.value) + shift.value;
        const Bgr c = Reader::kWide ? HsvToRgb16(hue, saturation, value) : HsvToRgb8(hue, saturation, value);
        v[0] = c.blue, v[1] = c.green, v[2] = c.red;
    });
}

}  // namespace

bool ControlHlsSubByte(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    // The reader is a template argument, so the bit count is tested once per call and not per
    // pixel. Any count other than 1 is read as 4 bits, which holds because the kernel table lists
    // this function for 1 and 4 only.
    return s.bitCount == 1 ? HlsRows<px::Colour1Reader>(s, t, w, o, p) : HlsRows<px::Colour4Reader>(s, t, w, o, p);
}
bool ControlHls8(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsRows<px::Indexed8Reader>(s, t, w, o, p); }
bool ControlHls555(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsRows<px::Rgb555Reader>(s, t, w, o, p); }
// The four Portable kernels are not in kHlsKernels, which names ControlHls24 to ControlHls64.
// Those must give the same bytes, so a change to the arithmetic in HlsRows has to be matched
// there.
bool ControlHls24Portable(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsRows<px::BytesReader<3>>(s, t, w, o, p); }
bool ControlHls32Portable(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsRows<px::BytesReader<4>>(s, t, w, o, p); }
bool ControlHls48Portable(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsRows<px::WordsReader<3>>(s, t, w, o, p); }
bool ControlHls64Portable(const DibInfo& s, const HlsAdjustTable& t, const RECT& w, const DibInfo& o, ProgressCallback p) { return HlsRows<px::WordsReader<4>>(s, t, w, o, p); }

bool ControlHsvSubByte(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p)
{
    return s.bitCount == 1 ? HsvRows<px::Colour1Reader>(s, h, w, o, p) : HsvRows<px::Colour4Reader>(s, h, w, o, p);
}
bool ControlHsv8(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p) { return HsvRows<px::Indexed8Reader>(s, h, w, o, p); }
bool ControlHsv555(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p) { return HsvRows<px::Rgb555Reader>(s, h, w, o, p); }
bool ControlHsv24Portable(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p) { return HsvRows<px::BytesReader<3>>(s, h, w, o, p); }
bool ControlHsv32Portable(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p) { return HsvRows<px::BytesReader<4>>(s, h, w, o, p); }
// The 48- and 64-bit HSV rows have no table-driven counterpart: these converting kernels are the
// ones kHsvKernels runs.
bool ControlHsv48(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p) { return HsvRows<px::WordsReader<3>>(s, h, w, o, p); }
bool ControlHsv64(const DibInfo& s, const HsvShift& h, const RECT& w, const DibInfo& o, ProgressCallback p) { return HsvRows<px::WordsReader<4>>(s, h, w, o, p); }

namespace {

// Keyed by the source's bit count. Sources below 24 bits are written as 24-bit pixels, which is
// why their readers can share the byte-storing path of MapColourRows.
constexpr KernelByBits<HlsKernel> kHlsKernels[] = {
    {1, ControlHlsSubByte}, {4, ControlHlsSubByte}, {8, ControlHls8},   {16, ControlHls555},
    {24, ControlHls24},     {32, ControlHls32},     {48, ControlHls48}, {64, ControlHls64},
};
constexpr KernelByBits<HsvKernel> kHsvKernels[] = {
    {1, ControlHsvSubByte}, {4, ControlHsvSubByte}, {8, ControlHsv8},   {16, ControlHsv555},
    {24, ControlHsv24},     {32, ControlHsv32},     {48, ControlHsv48}, {64, ControlHsv64},
};

}  // namespace

HGLOBAL ControlHlsDib(const void* dib, int32_t hue, int32_t lightness, int32_t saturation, const RECT& work,
                      ProgressCallback progress)
{
    // The curves are built after the source's checks and before the output is made.
    DibInfo src;
    // src serves only this check, which lets a bad source report its own error before any table is
    // allocated; RunEffectWorker starts again from dib.
    if (!DescribeEffectSource(dib, work, &src)) return nullptr;
    // For example, hue 1200 (120 degrees) becomes 16384 on the circle, and a lightness of 50
    // percent becomes 512.
    const auto table = BuildHlsAdjustTable(HueOnCircle(hue), PercentOf(lightness, kUnit10), PercentOf(saturation, kUnit10));
    if (!table) return nullptr;
    // The table stays owned by this function and the kernel only borrows it, so it is freed on
    // success, failure and cancel alike.
    return RunEffectWorker(dib, work, kHlsKernels, [&](HlsKernel kernel, const DibInfo& in, const RECT& cut, const DibInfo& out) {
        return kernel(in, *table, cut, out, progress);
    });
}

HGLOBAL ControlHsvDib(const void* dib, int32_t hue, int32_t saturationOffset, int32_t valueOffset, const RECT& work,
                      ProgressCallback progress)
{
    // No table is needed here, so there is no separate source check. The shift is built inside the
    // callback because its scale depends on the source's bit count.
    return RunEffectWorker(dib, work, kHsvKernels, [&](HsvKernel kernel, const DibInfo& in, const RECT& cut, const DibInfo& out) {
        // Offsets in percent of the form's full scale, held to 32 bits.
        const int32_t scale = in.bitCount >= 48 ? MaxValue14 : kUnit10;
        // 100 percent is 1024 for sources up to 32 bits and 16383 for 48 and 64 bits. Extreme
        // percentages exceed 32 bits on either scale, hence the clamp before they are stored in
        // HsvShift.
        const HsvShift shift{HueOnCircle(hue), Clamp32(PercentOf(saturationOffset, scale)),
                             Clamp32(PercentOf(valueOffset, scale))};
        return kernel(in, shift, cut, out, progress);
    });
}

}  // namespace wx::effects
