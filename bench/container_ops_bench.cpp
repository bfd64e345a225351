// container_ops_bench.cpp: ResizeImage and RotateImage of a 12000 x 9000 BGR container (mode 0,
// 309 MiB in its swap file) with a budget of four full-width tiles of 44 rows, by each method,
// beside OpenCV's resize and warpAffine of the same pixels held in memory as a Mat.
//
// Names are "resize/<side>_<method>" (to 6000 x 4500) and "rotate/<side>_<method>" (by 30 degrees
// onto the turned image's bounding box, white outside), side "ours" or "opencv". The counter
// "pixels" is the output pixels of one call, "peak_rss_mb" the process's peak resident memory
// during the case (reset before it) and "input_mb" the image's bytes. Our container lives in its
// file; the Mat of the OpenCV cases is made inside them and freed after, so that neither side's
// figure holds the other's memory.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "wendax.h"

namespace {

constexpr int kWidth = 12000, kHeight = 9000, kTileRows = 44, kBudget = 4;
constexpr double kInputMb = double(kWidth) * kHeight * 3 / (1024 * 1024);

struct ContainerDeleter {
    void operator()(HIMAGECONTAINER container) const { DeleteImageContainer(container); }
};
using Container = std::unique_ptr<std::remove_pointer_t<HIMAGECONTAINER>, ContainerDeleter>;


// Row y of the picture: a colour gradient with a diagonal pattern, so that no method meets flat
// areas only.
void MakeRow(int y, uint8_t* row)
{
    for (int x = 0; x < kWidth; ++x) {
        row[3 * x + 0] = uint8_t(x * 7 + y * 3);
        row[3 * x + 1] = uint8_t((x + y) / 40 % 2 ? 220 : 30);
        row[3 * x + 2] = uint8_t(y * 255 / kHeight);
    }
}

const Container& Source()
{
    static Container source = [] {
        const SIZE image{kWidth, kHeight}, tile{kWidth, kTileRows};
        Container c(CreateImageContainer(&image, &tile, kBudget, 0));
        std::vector<uint8_t> strip(size_t(kWidth) * 3 * kTileRows);
        for (int top = 0; c && top < kHeight; top += kTileRows) {
            const int rows = std::min(kTileRows, kHeight - top);
            for (int r = 0; r < rows; ++r) MakeRow(top + r, strip.data() + size_t(r) * kWidth * 3);
            if (!WriteLines(c.get(), strip.data(), top, rows)) c.reset();
        }
        if (c) DeactivateImageContainer(c.get());
        return c;
    }();
    return source;
}

cv::Mat MakeMat()
{
    cv::Mat mat(kHeight, kWidth, CV_8UC3);
    for (int y = 0; y < kHeight; ++y) MakeRow(y, mat.ptr<uint8_t>(y));
    return mat;
}

void Report(benchmark::State& state, double pixels)
{
    state.counters["pixels"] = pixels;
    state.counters["peak_rss_mb"] = PeakResidentMb();
    state.counters["input_mb"] = kInputMb;
}

// ---- resize ---------------------------------------------------------------------------------

void OursResize(benchmark::State& state, int method)
{
    if (!Source()) return state.SkipWithError("the container could not be made");
    const SIZE size{kWidth / 2, kHeight / 2};
    ResetPeakResident();
    for (auto _ : state) {
        Container out(ResizeImage(Source().get(), &size, method, nullptr, kBudget, nullptr));
        if (!out) return state.SkipWithError(("ResizeImage failed, code " + std::to_string(GetWXErrorCode())).c_str());
        benchmark::DoNotOptimize(out.get());
        state.PauseTiming();
        out.reset();   // the file's deletion is not timed
        state.ResumeTiming();
    }
    Report(state, double(size.cx) * size.cy);
}

void OpenCvResize(benchmark::State& state, int interpolation)
{
    cv::setNumThreads(1);
    ResetPeakResident();
    {
        const cv::Mat in = MakeMat();
        for (auto _ : state) {
            cv::Mat out;
            cv::resize(in, out, cv::Size(kWidth / 2, kHeight / 2), 0, 0, interpolation);
            benchmark::DoNotOptimize(out.data);
        }
    }
    Report(state, double(kWidth / 2) * (kHeight / 2));
}

// ---- rotate ---------------------------------------------------------------------------------

// The turned box and OpenCV's matrix for the same clockwise turn on the display (rows downwards):
// output (u, v) takes source (x, y) with u = x c - y s + tx, v = x s + y c + ty.
struct Turn {
    cv::Size box;
    cv::Mat matrix;
};
Turn TurnBy30()
{
    const double a = 30.0 * 3.141592653589793 / 180.0, c = std::cos(a), s = std::sin(a);
    const double w1 = kWidth - 1, h1 = kHeight - 1;
    const double xs[4] = {0, c * w1, -s * h1, c * w1 - s * h1}, ys[4] = {0, s * w1, c * h1, s * w1 + c * h1};
    const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    Turn turn;
    turn.box = cv::Size(int(std::ceil(maxX) - std::floor(minX)) + 1, int(std::ceil(maxY) - std::floor(minY)) + 1);
    turn.matrix = (cv::Mat_<double>(2, 3) << c, -s, -minX, s, c, -minY);
    return turn;
}

void OursRotate(benchmark::State& state, int method)
{
    if (!Source()) return state.SkipWithError("the container could not be made");
    ResetPeakResident();
    double pixels = 0;
    for (auto _ : state) {
        Container out(RotateImage(Source().get(), 3000, method, nullptr, kBudget, nullptr));
        if (!out) return state.SkipWithError(("RotateImage failed, code " + std::to_string(GetWXErrorCode())).c_str());
        SIZE size{0, 0};
        GetImageSize(out.get(), &size);
        pixels = double(size.cx) * size.cy;
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    Report(state, pixels);
}

void OpenCvRotate(benchmark::State& state, int interpolation)
{
    cv::setNumThreads(1);
    const Turn turn = TurnBy30();
    ResetPeakResident();
    {
        const cv::Mat in = MakeMat();
        for (auto _ : state) {
            cv::Mat out;
            cv::warpAffine(in, out, turn.matrix, turn.box, interpolation, cv::BORDER_CONSTANT,
                           cv::Scalar(255, 255, 255));
            benchmark::DoNotOptimize(out.data);
        }
    }
    Report(state, double(turn.box.width) * turn.box.height);
}

void Register()
{
    struct Method {
        const char* name;
        int ours, opencv;
    };
    const Method resizes[] = {{"nearest", 0, cv::INTER_NEAREST}, {"bilinear", 1, cv::INTER_LINEAR},
                              {"four_tap", 2, cv::INTER_CUBIC}, {"area", 4, cv::INTER_AREA}};
    for (const Method& m : resizes) {
        const int ours = m.ours, opencv = m.opencv;
        benchmark::RegisterBenchmark((std::string("resize/ours_") + m.name).c_str(),
                                     [ours](benchmark::State& s) { OursResize(s, ours); })
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("resize/opencv_") + m.name).c_str(),
                                     [opencv](benchmark::State& s) { OpenCvResize(s, opencv); })
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    }
    const Method turns[] = {{"nearest", 0, cv::INTER_NEAREST}, {"bilinear", 1, cv::INTER_LINEAR},
                            {"four_tap", 2, cv::INTER_CUBIC}};
    for (const Method& m : turns) {
        const int ours = m.ours, opencv = m.opencv;
        benchmark::RegisterBenchmark((std::string("rotate/ours_") + m.name).c_str(),
                                     [ours](benchmark::State& s) { OursRotate(s, ours); })
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("rotate/opencv_") + m.name).c_str(),
                                     [opencv](benchmark::State& s) { OpenCvRotate(s, opencv); })
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
