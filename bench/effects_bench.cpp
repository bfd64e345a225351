// effects_bench.cpp: the coarsening effects on a 24-bit 4000 x 3000 noise DIB, beside OpenCV doing
// comparable work on the same pixels, single-threaded; tools/bench.sh runs it and pairs the results.
//
// Names are "mosaic_24/<side>/<cell>" and "diffusion_24/<side>/<level>", side "ours" or "opencv":
//   mosaic     MosaicFilter of the whole image; OpenCV: cv::resize INTER_AREA to one pixel per cell
//              (partial cells at the right and bottom edges alike), then INTER_NEAREST back
//   diffusion  Diffusion of the whole image; OpenCV: cv::resize INTER_AREA to the same reduced
//              extent, then INTER_CUBIC back to the full size
// "memcpy_24/4000x3000" copies the input once per iteration as a yardstick. Every call of ours is
// checked once before it is timed; the counter "pixels" is the output pixels of one iteration.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "noise_dib.h"
#include "wendax.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

const bench::NoiseDib& Input()
{
    static const bench::NoiseDib input(24, kWidth, kHeight, 7);
    return input;
}

// The input's rows as OpenCV sees them (its rows run bottom-up; the work does not care).
cv::Mat InputMat()
{
    const bench::NoiseDib& in = Input();
    return cv::Mat(kHeight, kWidth, CV_8UC3, const_cast<uint8_t*>(in.bits()), size_t(in.stride()));
}

void CountPixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["pixels"] = double(kPixels);
}

// Empty when `result` is a 4000 x 3000 24-bit DIB; frees it.
std::string Check(HGLOBAL result, const char* what)
{
    if (result == nullptr) return std::string(what) + " failed with code " + std::to_string(GetWXErrorCode());
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(result));
    std::string fault;
    if (header == nullptr || header->biWidth != kWidth || header->biHeight != kHeight || header->biBitCount != 24)
        fault = std::string(what) + " gave a DIB of another size or bit count";
    if (header != nullptr) GlobalUnlock(result);
    GlobalFree(result);
    return fault;
}

template <class Call>
void RunOurs(benchmark::State& state, const char* what, Call call)
{
    if (const std::string fault = Check(call(), what); !fault.empty()) return state.SkipWithError(fault.c_str());
    for (auto _ : state) {
        HGLOBAL h = call();
        benchmark::DoNotOptimize(h);
        GlobalFree(h);
    }
    CountPixels(state);
}

void BM_MosaicOurs(benchmark::State& state)
{
    const int cell = int(state.range(0));
    RunOurs(state, "MosaicFilter", [&] { return MosaicFilter(Input().dib(), cell, nullptr, nullptr); });
}

void BM_MosaicOpenCv(benchmark::State& state)
{
    cv::setNumThreads(1);
    const int cell = int(state.range(0));
    const cv::Mat in = InputMat();
    const cv::Size cells((kWidth + cell - 1) / cell, (kHeight + cell - 1) / cell);
    for (auto _ : state) {
        cv::Mat small, out;
        cv::resize(in, small, cells, 0, 0, cv::INTER_AREA);
        cv::resize(small, out, in.size(), 0, 0, cv::INTER_NEAREST);
        benchmark::DoNotOptimize(out.data);
    }
    CountPixels(state);
}

void BM_DiffusionOurs(benchmark::State& state)
{
    const int level = int(state.range(0));
    RunOurs(state, "Diffusion", [&] { return Diffusion(Input().dib(), level, nullptr, nullptr); });
}

void BM_DiffusionOpenCv(benchmark::State& state)
{
    cv::setNumThreads(1);
    const int level = int(state.range(0));
    const cv::Mat in = InputMat();
    const cv::Size reduced(kWidth / (level + 1) + 1, kHeight / (level + 1) + 1);
    for (auto _ : state) {
        cv::Mat small, out;
        cv::resize(in, small, reduced, 0, 0, cv::INTER_AREA);
        cv::resize(small, out, in.size(), 0, 0, cv::INTER_CUBIC);
        benchmark::DoNotOptimize(out.data);
    }
    CountPixels(state);
}

void BM_Memcpy(benchmark::State& state)
{
    const bench::NoiseDib& in = Input();
    std::vector<uint8_t> out(in.pixelBytes());
    for (auto _ : state) {
        std::memcpy(out.data(), in.bits(), in.pixelBytes());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

constexpr auto kMs = benchmark::kMillisecond;
BENCHMARK(BM_MosaicOurs)->Name("mosaic_24/ours")->Arg(4)->Arg(16)->Arg(64)->Unit(kMs)->UseRealTime();
BENCHMARK(BM_MosaicOpenCv)->Name("mosaic_24/opencv")->Arg(4)->Arg(16)->Arg(64)->Unit(kMs)->UseRealTime();
BENCHMARK(BM_DiffusionOurs)->Name("diffusion_24/ours")->Arg(1)->Arg(4)->Arg(16)->Unit(kMs)->UseRealTime();
BENCHMARK(BM_DiffusionOpenCv)->Name("diffusion_24/opencv")->Arg(1)->Arg(4)->Arg(16)->Unit(kMs)->UseRealTime();
BENCHMARK(BM_Memcpy)->Name("memcpy_24/4000x3000")->Unit(kMs)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
