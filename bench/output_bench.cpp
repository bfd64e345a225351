// output_bench.cpp: OutputDIB of a 32-bit DIB of mixed alpha (2000 x 1500 pixels of noise, every
// alpha value present) scaled onto a 1920 x 1080 memory DC holding a 24-bit DIB section, once per
// resampling flag: the capture of the device, the resampled blend and the copy back. Beside it, the
// memory-bandwidth floor: a plain loop that blends 1920 x 1080 source pixels one to one over the
// same canvas with the same arithmetic and nothing else.
//
// Names are "output_32/<method>" and "output_32/blend_floor"; "output_32/odd_<method>" draws a
// 1023 x 767 DIB onto 517 x 389 of the canvas, a ratio that is no whole number. The counter
// "pixels" is the output pixels of one iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "noise_dib.h"
#include "wendax.h"

namespace {

constexpr int kSourceWidth = 2000, kSourceHeight = 1500;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr uint64_t kSeed = 11;

const bench::NoiseDib& Source()
{
    static const bench::NoiseDib source(32, kSourceWidth, kSourceHeight, kSeed);
    return source;
}

// The odd case: 1023 x 767 onto 517 x 389 of the canvas, ratios that are no whole number.
constexpr int kOddSourceWidth = 1023, kOddSourceHeight = 767;
constexpr int kOddWidth = 517, kOddHeight = 389;
const bench::NoiseDib& OddSource()
{
    static const bench::NoiseDib source(32, kOddSourceWidth, kOddSourceHeight, kSeed);
    return source;
}

// The 1920 x 1080 24-bit canvas on a memory DC.
class Canvas {
public:
    Canvas()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint8_t*>(bits);
        dc_ = CreateCompatibleDC(nullptr);
        if (bitmap_ && dc_) previous_ = SelectObject(dc_, bitmap_);
        if (bits_) std::memset(bits_, 0x80, Stride() * size_t(kHeight));
    }
    ~Canvas()
    {
        if (previous_) SelectObject(dc_, previous_);
        if (dc_) DeleteDC(dc_);
        if (bitmap_) DeleteObject(bitmap_);
    }
    bool ok() const { return previous_ != nullptr; }
    HDC dc() const { return dc_; }
    uint8_t* bits() const { return bits_; }
    static size_t Stride() { return (size_t(kWidth) * 3 + 3) & ~size_t(3); }

private:
    HBITMAP bitmap_ = nullptr;
    uint8_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

void Draw(benchmark::State& state, DWORD flags, const bench::NoiseDib& source, int width, int height)
{
    Canvas canvas;
    if (!canvas.ok()) {
        state.SkipWithError("no canvas");
        return;
    }
    const RECT dst{0, 0, width - 1, height - 1};
    // One untimed draw first, so that the first case does not pay for the heap's first growth.
    OutputDIB(canvas.dc(), source.dib(), &dst, nullptr, flags, nullptr);
    for (auto _ : state) {
        if (!OutputDIB(canvas.dc(), source.dib(), &dst, nullptr, flags, nullptr)) {
            state.SkipWithError("OutputDIB failed");
            return;
        }
        GdiFlush();
    }
    state.counters["pixels"] = double(int64_t(width) * height);
}

// The sources are made before the clock runs.
void Output(benchmark::State& state, DWORD flags) { Draw(state, flags, Source(), kWidth, kHeight); }
void OutputOdd(benchmark::State& state, DWORD flags) { Draw(state, flags, OddSource(), kOddWidth, kOddHeight); }

// Source pixel (x, y) of the DIB's top-left 1920 x 1080 over canvas pixel (x, y): the background
// weighs a = A + (A >> 7) of 256, as the compositors weigh it.
void BlendFloor(benchmark::State& state)
{
    Canvas canvas;
    if (!canvas.ok()) {
        state.SkipWithError("no canvas");
        return;
    }
    const bench::NoiseDib& source = Source();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* in = source.bits() + size_t(kSourceHeight - 1 - y) * size_t(source.stride());
            uint8_t* out = canvas.bits() + size_t(kHeight - 1 - y) * Canvas::Stride();
            for (int x = 0; x < kWidth; ++x, in += 4, out += 3) {
                const int a = in[3] + (in[3] >> 7);
                for (int c = 0; c < 3; ++c) out[c] = uint8_t(((out[c] - in[c]) * a + in[c] * 256) >> 8);
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(int64_t(kWidth) * kHeight);
}

BENCHMARK_CAPTURE(Output, nearest, DWORD(0))->Name("output_32/nearest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Output, bilinear, DWORD(1))->Name("output_32/bilinear")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Output, bicubic, DWORD(2))->Name("output_32/bicubic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Output, area_average, DWORD(4))->Name("output_32/area_average")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Output, smooth, DWORD(8))->Name("output_32/smooth")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutputOdd, nearest, DWORD(0))->Name("output_32/odd_nearest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutputOdd, bilinear, DWORD(1))->Name("output_32/odd_bilinear")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutputOdd, bicubic, DWORD(2))->Name("output_32/odd_bicubic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutputOdd, area_average, DWORD(4))->Name("output_32/odd_area_average")->Unit(benchmark::kMillisecond);
BENCHMARK(BlendFloor)->Name("output_32/blend_floor")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
