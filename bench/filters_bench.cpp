// filters_bench.cpp: the blur filters against OpenCV on the same pixels, single-threaded on both
// sides: SquareBlurFilter beside cv::blur (a box of the same width), BlurFilter beside
// cv::GaussianBlur of the same reach (kernel 2r + 1, its default sigma), UnsharpMask beside a
// Gaussian blur plus cv::addWeighted. tools/bench.sh runs it and pairs the results.
//
// Names are "<filter>_r<radius>/<side>" (e.g. "box_r10/ours", "box_r10/opencv_blur",
// "tent_r50/opencv_gaussian", "unsharp_r10/opencv_gaussian_addweighted"). Every call is checked
// once before it is timed.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "noise_dib.h"
#include "wendax.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kRadii[] = {2, 10, 50, 200};
constexpr int kUnsharpRadius = 10;

const bench::NoiseDib& Input()
{
    static const auto input = std::make_unique<bench::NoiseDib>(24, kWidth, kHeight, 7);
    return *input;
}

void CountPixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    state.counters["pixels"] = double(int64_t(kWidth) * kHeight);
}

// ---- ours ----------------------------------------------------------------------------------------

enum class Filter { Box, Tent, Unsharp };

HGLOBAL Run(Filter filter, int radius)
{
    const void* dib = Input().dib();
    switch (filter) {
    case Filter::Box: return SquareBlurFilter(dib, radius, nullptr, nullptr);
    case Filter::Tent: return BlurFilter(dib, radius, nullptr, nullptr);
    case Filter::Unsharp: return UnsharpMask(dib, radius, 100, 0, 0, nullptr, nullptr);
    }
    return nullptr;
}

// The result is freed in the loop: GlobalFree is part of our cost, as the Mat is part of OpenCV's.
void BM_Ours(benchmark::State& state, Filter filter, int radius)
{
    HGLOBAL once = Run(filter, radius);
    if (once == nullptr) return state.SkipWithError(("failed with code " + std::to_string(GetWXErrorCode())).c_str());
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(once));
    const bool sized = header != nullptr && header->biWidth == kWidth && header->biHeight == kHeight;
    GlobalUnlock(once);
    GlobalFree(once);
    if (!sized) return state.SkipWithError("the result is not the image's size");
    for (auto _ : state) {
        HGLOBAL h = Run(filter, radius);
        benchmark::DoNotOptimize(h);
        GlobalFree(h);
    }
    CountPixels(state);
}

// ---- OpenCV --------------------------------------------------------------------------------------

enum class Peer { Blur, Gaussian, GaussianAddWeighted };

// A Mat over the DIB's own rows (stored bottom-up, which a symmetric filter does not mind).
cv::Mat MatOver(const bench::NoiseDib& dib)
{
    return cv::Mat(dib.height(), dib.width(), CV_8UC3, const_cast<uint8_t*>(dib.bits()), size_t(dib.stride()));
}

void BM_OpenCv(benchmark::State& state, Peer peer, int radius)
{
    const cv::Mat in = MatOver(Input());
    const cv::Size window(2 * radius + 1, 2 * radius + 1);
    for (auto _ : state) {
        cv::Mat result;   // allocated by each call, as our DIB is
        switch (peer) {
        case Peer::Blur: cv::blur(in, result, window); break;
        case Peer::Gaussian: cv::GaussianBlur(in, result, window, 0); break;
        case Peer::GaussianAddWeighted: {
            cv::Mat blurred;
            cv::GaussianBlur(in, blurred, window, 0);
            cv::addWeighted(in, 2.0, blurred, -1.0, 0.0, result);   // 2s - b: amount 100 %
            break;
        }
        }
        benchmark::DoNotOptimize(result.data);
    }
    CountPixels(state);
}

// Every case in wall time and milliseconds.
template <class... Args>
void Add(const std::string& name, Args&&... args)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

void RegisterCases()
{
    for (const int r : kRadii) {
        const std::string box = "box_r" + std::to_string(r) + "/", tent = "tent_r" + std::to_string(r) + "/";
        Add(box + "ours", BM_Ours, Filter::Box, r);
        Add(box + "opencv_blur", BM_OpenCv, Peer::Blur, r);
        Add(tent + "ours", BM_Ours, Filter::Tent, r);
        Add(tent + "opencv_gaussian", BM_OpenCv, Peer::Gaussian, r);
    }
    const std::string unsharp = "unsharp_r" + std::to_string(kUnsharpRadius) + "/";
    Add(unsharp + "ours", BM_Ours, Filter::Unsharp, kUnsharpRadius);
    Add(unsharp + "opencv_gaussian_addweighted", BM_OpenCv, Peer::GaussianAddWeighted, kUnsharpRadius);
}

}  // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);   // and so are we
    RegisterCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
