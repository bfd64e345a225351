// curves_bench.cpp: the table-driven tone effects (tone curves, caller tables, lines, gamma,
// inversion, K level) and the histogram on a 4000 x 3000 image of 24 and 48 bits (the K level also
// of 64 bits), beside the
// floors they are held to: a plain lookup-table pass over the same bytes into a new buffer, and a
// plain read of the bytes; OpenCV's cv::LUT beside the 24-bit ones. tools/bench.sh runs it.
//
// Names are "<bits>/<case>" (e.g. "24/ours_tone2", "24/floor_lut", "48/ours_histogram").

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "noise_dib.h"
#include "wendax.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

// 24 bits: seeded noise. 48 and 64 bits: the same noise with each word held to the 14-bit form's
// 0..16383 (alpha included).
bench::NoiseDib WordNoise(int bits)
{
    bench::NoiseDib dib(bits, kWidth, kHeight, 7);
    auto* words = reinterpret_cast<uint16_t*>(dib.bits());
    for (size_t i = 0; i < dib.pixelBytes() / 2; ++i) words[i] &= 0x3FFF;
    return dib;
}
const bench::NoiseDib& Input(int bits)
{
    static bench::NoiseDib dib24(24, kWidth, kHeight, 7);
    if (bits == 24) return dib24;
    static bench::NoiseDib dib48 = WordNoise(48);
    if (bits == 48) return dib48;
    static bench::NoiseDib dib64 = WordNoise(64);
    return dib64;
}

void Count(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["pixels"] = double(kPixels);
}

// The caller's tables and points of the cases: an S-curve, its table, a line, one gamma.
struct Params {
    std::vector<int> table8 = std::vector<int>(256), table16 = std::vector<int>(65536);
    ToneCurvePoint curve8[4] = {{0, 0}, {64, 40}, {192, 220}, {255, 255}};
    ToneCurvePoint curve16[4] = {{0, 0}, {4096, 2560}, {12288, 14080}, {16383, 16383}};
    LinearSegment line8{16, 0, 240, 255}, line16{1024, 0, 15360, 16383};
    double gamma = 1.8;
    Params()
    {
        for (int v = 0; v < 256; ++v) table8[size_t(v)] = 255 - v;
        for (int w = -32768; w < 32768; ++w) table16[size_t(w + 32768)] = 16383 - w;
    }
};
const Params& P()
{
    static const Params params;
    return params;
}

using Call = HGLOBAL (*)(const void* dib, bool wide);

HGLOBAL Tone(const void* d, bool w)
{
    const ToneCurvePoint* c = w ? P().curve16 : P().curve8;
    return ControlRGBTone(d, c, c, c, 4, 4, 4, nullptr, nullptr);
}
HGLOBAL Tone2(const void* d, bool w)
{
    const int* t = (w ? P().table16 : P().table8).data();
    return ControlRGBTone2(d, t, t, t, nullptr, nullptr);
}
HGLOBAL Linear(const void* d, bool w)
{
    const LinearSegment* s = w ? &P().line16 : &P().line8;
    return ControlRGBLinear(d, s, s, s, nullptr, nullptr);
}
HGLOBAL Gamma(const void* d, bool) { return GammaCorrect(d, &P().gamma, 1, nullptr, nullptr); }
HGLOBAL Reverse(const void* d, bool) { return ReverseImageColor(d, nullptr, nullptr); }
HGLOBAL KLevel(const void* d, bool w)
{
    const ToneCurvePoint* c = w ? P().curve16 : P().curve8;
    return ControlKLevel(d, c, 4, nullptr, nullptr);
}

// One export call per iteration, the GlobalFree of its result included; checked once first.
void Ours(benchmark::State& state, int bits, Call call)
{
    const bench::NoiseDib& in = Input(bits);
    HGLOBAL first = call(in.dib(), bits >= 48);
    if (first == nullptr) return state.SkipWithError(("failed with code " + std::to_string(GetWXErrorCode())).c_str());
    GlobalFree(first);
    for (auto _ : state) {
        HGLOBAL out = call(in.dib(), bits >= 48);
        benchmark::DoNotOptimize(out);
        GlobalFree(out);
    }
    Count(state);
}

void OursHistogram(benchmark::State& state, int bits)
{
    const bench::NoiseDib& in = Input(bits);
    for (auto _ : state) {
        HGLOBAL h[5] = {};
        if (!GetHistogram(in.dib(), &h[0], &h[1], &h[2], &h[3], &h[4])) return state.SkipWithError("GetHistogram failed");
        for (HGLOBAL one : h) GlobalFree(one);
    }
    Count(state);
}

// The floor: each byte (24) or word (48, 64) of every row through a table of its own width, into a
// buffer newly allocated per call as ours is.
void FloorLut(benchmark::State& state, int bits)
{
    const bench::NoiseDib& in = Input(bits);
    std::vector<uint8_t> table8(256);
    std::vector<uint16_t> table16(65536);
    for (int v = 0; v < 256; ++v) table8[size_t(v)] = uint8_t(255 - v);
    for (int w = 0; w < 65536; ++w) table16[size_t(w)] = uint16_t(16383 - (w - 32768));
    const size_t bytes = in.pixelBytes();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[bytes]);
        if (bits == 24) {
            const uint8_t* src = in.bits();
            for (size_t i = 0; i < bytes; ++i) out[i] = table8[src[i]];
        } else {
            const auto* src = reinterpret_cast<const uint16_t*>(in.bits());
            auto* to = reinterpret_cast<uint16_t*>(out.get());
            for (size_t i = 0; i < bytes / 2; ++i) to[i] = table16[uint16_t(src[i] + 32768)];
        }
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    Count(state);
}

// A plain read: every byte summed.
void FloorRead(benchmark::State& state, int bits)
{
    const bench::NoiseDib& in = Input(bits);
    for (auto _ : state) {
        uint64_t sum = 0;
        const uint8_t* src = in.bits();
        for (size_t i = 0; i < in.pixelBytes(); ++i) sum += src[i];
        benchmark::DoNotOptimize(sum);
    }
    Count(state);
}

// cv::LUT over the 24-bit pixels, a new output Mat per call.
void OpencvLut(benchmark::State& state)
{
    cv::setNumThreads(1);
    bench::NoiseDib& in = const_cast<bench::NoiseDib&>(Input(24));
    const cv::Mat src(kHeight, kWidth, CV_8UC3, in.bits(), size_t(in.stride()));
    cv::Mat lut(1, 256, CV_8UC1);
    for (int v = 0; v < 256; ++v) lut.at<uint8_t>(v) = uint8_t(255 - v);
    for (auto _ : state) {
        cv::Mat out;
        cv::LUT(src, lut, out);
        benchmark::DoNotOptimize(out.data);
    }
    Count(state);
}

void Register()
{
    struct Case {
        const char* name;
        Call call;
    };
    const Case cases[] = {{"ours_tone", Tone},   {"ours_tone2", Tone2},     {"ours_linear", Linear},
                          {"ours_gamma", Gamma}, {"ours_reverse", Reverse}, {"ours_klevel", KLevel}};
    for (int bits : {24, 48}) {
        const std::string group = std::to_string(bits) + "/";
        benchmark::RegisterBenchmark((group + "floor_lut").c_str(), FloorLut, bits)->UseRealTime()->Unit(benchmark::kMillisecond);
        for (const Case& c : cases)
            benchmark::RegisterBenchmark((group + c.name).c_str(), Ours, bits, c.call)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((group + "floor_read").c_str(), FloorRead, bits)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((group + "ours_histogram").c_str(), OursHistogram, bits)->UseRealTime()->Unit(benchmark::kMillisecond);
        if (bits == 24) benchmark::RegisterBenchmark("24/opencv_lut", OpencvLut)->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    // The K level's other word form, the fourth word kept.
    benchmark::RegisterBenchmark("64/floor_lut", FloorLut, 64)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("64/ours_klevel", Ours, 64, KLevel)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
