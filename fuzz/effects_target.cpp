// effects_target.cpp: the effects (filters, tone, alpha, geometry), one row per export.
#include "fuzz_driver.h"

#include <array>
#include <cstring>
#include <tuple>

namespace fuzz {

namespace {

// A point count a caller can hold the points of: negatives and the extremes near 0 and 256 as
// decoded, larger ones folded below 70000.
int Count(Args& a)
{
    // The same count goes to Points and to the effect, so the array matches what the effect is
    // told. INT32_MAX becomes 23647 and 70001 becomes 1, while 70000 and 65536 stay as they are.
    const int count = a.Int();
    return count > 70000 ? count % 70000 : count;
}

// `count` tone-curve points (none for a count below 1): raw ones, or x rising from a decoded start
// by a decoded step, which a curve needs to be taken.
const ToneCurvePoint* Points(Args& a, int count)
{
    // Clamped before the cast: size_t(-1) would ask for an enormous array.
    const size_t held = count > 0 ? size_t(count) : 0;
    if (a.Bool()) return a.Array<ToneCurvePoint>(held);
    // Two declarators in one declaration run in order, so start is decoded before step. The step
    // is at least 1, which makes x rise strictly: start 0 and step 2 give 0, 2, 4.
    const int start = a.Int(), step = a.Between(1, 300);
    auto* points = a.Array<ToneCurvePoint>(held);
    if (points == nullptr) return nullptr;
    // Summed in 64 bits because a start near INT32_MAX would overflow int. Narrowing then wraps:
    // start 2147483647 with step 1 puts -2147483648 in the second point. Fields other than x keep
    // what the array came with.
    for (size_t i = 0; i < held; ++i) points[i].x = int(int64_t(start) + int64_t(step) * int64_t(i));
    return points;
}

// A channel table of the size a DIB's bit count asks for: 65536 entries past 32 bits, else 256.
const int* Table(Args& a, const void* dib)
{
    BITMAPINFOHEADER h;
    // Needs a non-null dib. The header is copied out rather than read through a cast pointer, as
    // the block is plain bytes.
    std::memcpy(&h, dib, sizeof h);
    return a.Array<int>(h.biBitCount > 32 ? 65536 : 256);
}

// One segment, or null about one time in eight. Byte() gives 0 once the input is used up, so a
// short input also ends in null here.
const LinearSegment* Segment(Args& a)
{
    if (a.Byte() % 8 == 0) return nullptr;
    auto* segment = a.Array<LinearSegment>(1);
    // Braces evaluate their initialisers left to right, so the four values are decoded in field
    // order; ordinary call arguments would leave that order to the compiler.
    if (segment) *segment = LinearSegment{a.Int(), a.Int(), a.Int(), a.Int()};
    return segment;
}

// One gamma, or three for a count of 3.
const double* Gammas(Args& a, int count)
{
    // Counts such as 0, -1 or 7 get a single gamma, yet the callers pass the count on as decoded:
    // 7 arrives at the effect with one double behind it.
    const size_t held = count == 3 ? 3 : 1;
    auto* gammas = a.Array<double>(held);
    if (gammas)
        for (size_t i = 0; i < held; ++i) gammas[i] = a.Double();
    return gammas;
}

// The row of an effect that takes the DIB, kInts ints (a radius, cell, level, offsets), the
// rectangle and the callback, decoded in that order.
template <int kInts, auto kEffect>
Result CallIntsEffect(Args& a)
{
    // Each argument is decoded into its own local, since decoding inside the call would leave the
    // order of reads unspecified. A rejected DIB comes back null and the call still runs, but
    // RunInput then skips its checks.
    const void* dib = a.Dib();
    std::array<int, kInts> values;
    for (int& value : values) value = a.Int();
    const RECT* rect = a.Rect();
    const ProgressCallback progress = a.Progress();
    // Go comes after the last decoded argument and right before the call: it copies the input
    // blocks not marked in place, for CheckUnchanged to compare later, and puts the library's
    // error code in a known state.
    a.Go();
    // std::apply spreads the array into separate arguments, so kInts of 2 calls kEffect(dib, v0,
    // v1, rect, progress). TakeDib then records the error code, checks the new block against its
    // header and frees it.
    return a.TakeDib(std::apply([&](auto... value) { return kEffect(dib, value..., rect, progress); }, values));
}

// RunInput picks a row by the hash of its name, or else by the selector modulo the number of rows.
// Renaming, adding or reordering rows therefore changes which export an existing input reaches.
const std::vector<Row> kRows = {
    {"MosaicFilter", true, CallIntsEffect<1, MosaicFilter>},
    {"Diffusion", true, CallIntsEffect<1, Diffusion>},
    {"BlurFilter", true, CallIntsEffect<1, BlurFilter>},
    {"BlurGrayscale", true, CallIntsEffect<1, BlurGrayscale>},
    {"SquareBlurFilter", true, CallIntsEffect<1, SquareBlurFilter>},
    {"HighPassFilter", true, CallIntsEffect<1, HighPassFilter>},
    {"CCHighPassFilter", true, CallIntsEffect<1, CCHighPassFilter>},
    {"SoftEdgeFilter", true, CallIntsEffect<2, SoftEdgeFilter>},
    {"UnsharpMask", true, CallIntsEffect<4, UnsharpMask>},
    {"QualifiedBlur", true, CallIntsEffect<2, QualifiedBlur>},
    {"QualifiedBlur2", true, CallIntsEffect<3, QualifiedBlur2>},
    {"ControlBrightnessContrastLevel", true, CallIntsEffect<2, ControlBrightnessContrastLevel>},
    {"ControlHLS", true, CallIntsEffect<4, ControlHLS>},
    {"MonoToneFilter", true, CallIntsEffect<2, MonoToneFilter>},
    {"ControlColorBalance", true, CallIntsEffect<3, ControlColorBalance>},
    {"ControlRGBTone", true, [](Args& a) {
         const void* dib = a.Dib();
         const int blueCount = Count(a), greenCount = Count(a), redCount = Count(a);
         const ToneCurvePoint* blue = Points(a, blueCount);
         const ToneCurvePoint* green = Points(a, greenCount);
         const ToneCurvePoint* red = Points(a, redCount);
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(ControlRGBTone(dib, blue, green, red, blueCount, greenCount, redCount, rect, progress));
     }},
    {"ControlRGBTone2", true, [](Args& a) {
         const void* dib = a.Dib();
         // Table reads the header, so a null DIB has to stop here. Go has not run, and RunInput
         // treats the input as rejected.
         if (dib == nullptr) return Result::Unknown;
         const int* blue = Table(a, dib);
         const int* green = Table(a, dib);
         const int* red = Table(a, dib);
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(ControlRGBTone2(dib, blue, green, red, rect, progress));
     }},
    {"ControlRGBLinear", true, [](Args& a) {
         const void* dib = a.Dib();
         const LinearSegment* blue = Segment(a);
         const LinearSegment* green = Segment(a);
         const LinearSegment* red = Segment(a);
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(ControlRGBLinear(dib, blue, green, red, rect, progress));
     }},
    {"GammaCorrect", true, [](Args& a) {
         const void* dib = a.Dib();
         // Not folded by Count, because Gammas holds one or three values whatever the count.
         const int count = a.Int();
         const double* gammas = Gammas(a, count);
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(GammaCorrect(dib, gammas, count, rect, progress));
     }},
    {"GammaCorrectDirect", true, [](Args& a) {
         // True marks the block as in place: Go takes no copy of it and CheckUnchanged skips it,
         // as the effect writes its result there.
         void* dib = a.Dib(true);
         const int count = a.Int();
         const double* gammas = Gammas(a, count);
         a.Go();
         return a.Done(GammaCorrectDirect(dib, gammas, count) != FALSE);
     }},
    {"ControlKLevel", true, [](Args& a) {
         const void* dib = a.Dib();
         const int count = Count(a);
         const ToneCurvePoint* points = Points(a, count);
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(ControlKLevel(dib, points, count, rect, progress));
     }},
    {"ReverseImageColor", true, [](Args& a) {
         const void* dib = a.Dib();
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(ReverseImageColor(dib, rect, progress));
     }},
    {"ReverseGrayscale", true, [](Args& a) {
         const void* dib = a.Dib();
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(ReverseGrayscale(dib, rect, progress));
     }},
    {"GetHistogram", true, [](Args& a) {
         const void* dib = a.Dib();
         const uint8_t wanted = a.Byte();
         HGLOBAL tables[5] = {};
         // Bits 0 to 4 choose the tables asked for: a byte of 5 requests the first and third and
         // passes null for the others.
         auto slot = [&](int i) { return wanted & (1 << i) ? &tables[i] : nullptr; };
         a.Go();
         // Done comes before the tables are taken. It latches the result and error code of this
         // call, so the Done inside each TakeBlock changes neither.
         const Result result = a.Done(GetHistogram(dib, slot(0), slot(1), slot(2), slot(3), slot(4)) != FALSE);
         // Runs after a failure too, so a table handed out by a failed call is still freed and not
         // counted as left behind.
         for (HGLOBAL table : tables)
             if (table) a.TakeBlock(table, 256 * sizeof(double));
         return result;
     }},
    {"CombineAlphaChannel", true, [](Args& a) {
         const void* colour = a.Dib();
         const void* mask = a.Dib();
         const int mode = a.Int();
         a.Go();
         return a.TakeDib(CombineAlphaChannel(colour, mask, mode));
     }},
    {"GetRemoveAlphaChannel", true, [](Args& a) {
         const void* dib = a.Dib();
         const COLORREF background = a.Raw32();
         const RECT* rect = a.Rect();
         a.Go();
         return a.TakeDib(GetRemoveAlphaChannel(dib, background, rect));
     }},
    {"RemoveAlphaChannel", true, [](Args& a) {
         void* dib = a.Dib(true);
         const COLORREF background = a.Raw32();
         a.Go();
         RemoveAlphaChannel(dib, background);
         // No result is taken from the call, so it is recorded as Unknown and RunInput applies
         // neither its failure nor its success check to the code.
         return a.DoneUnknown();
     }},
    {"BlendDib", true, [](Args& a) {
         void* target = a.Dib(true);
         const void* other = a.Dib();
         // Null one time in four, and also when the input has run out.
         const void* mask = a.Byte() % 4 == 0 ? nullptr : a.Dib();
         const DWORD flags = a.Raw32();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.Done(BlendDib(target, other, mask, flags, progress) != FALSE);
     }},
    {"GetRotateDibSize", true, [](Args& a) {
         const void* dib = a.Dib();
         const int angle = a.Int();
         SIZE size;
         const bool withSize = a.Byte() % 8 != 0;
         a.Go();
         return a.Done(GetRotateDibSize(dib, angle, withSize ? &size : nullptr) != FALSE);
     }},
    {"RotateDib", true, [](Args& a) {
         const void* dib = a.Dib();
         const int angle = a.Int(), method = a.Int();
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(RotateDib(dib, angle, method, rect, progress));
     }},
    {"RotateGrayscale", true, [](Args& a) {
         const void* dib = a.Dib();
         const int angle = a.Int(), method = a.Int();
         const COLORREF background = a.Raw32();
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(RotateGrayscale(dib, angle, method, background, rect, progress));
     }},
    {"MirroringDib", true, [](Args& a) {
         void* dib = a.Dib(true);
         const int direction = a.Int();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.Done(MirroringDib(dib, direction, progress) != FALSE);
     }},
    {"MirroringDib2", true, [](Args& a) {
         const void* dib = a.Dib();
         const int direction = a.Int();
         const RECT* rect = a.Rect();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(MirroringDib2(dib, direction, rect, progress));
     }},
    {"PasteImage", false, [](Args& a) {
         const void* dib = a.Dib();
         const SIZE* size = a.Size();
         const int align = a.Int();
         const ProgressCallback progress = a.Progress();
         a.Go();
         return a.TakeDib(PasteImage(dib, size, align, progress));
     }},
    {"GetToneCurve", false, [](Args& a) {
         const int count = Count(a);
         const ToneCurvePoint* points = Points(a, count);
         a.Go();
         // A null curve counts as a failure; otherwise the block must hold at least 256 ints, and
         // TakeBlock frees it.
         return a.TakeBlock(GetToneCurve(points, count), 256 * sizeof(int));
     }},
};

}  // namespace

// kRows is local to this file, so the driver reaches it through this reference, which stays valid
// as long as the table does.
const std::vector<Row>& EffectRows() { return kRows; }

}  // namespace fuzz

WX_FUZZ_TARGET(fuzz::EffectRows)
