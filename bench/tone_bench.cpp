// tone_bench.cpp: the colour adjustments (brightness and contrast, colour balance, HLS, HSV,
// monotone) on a 4000 x 3000 image at 24 and 48 bits, beside a plain lookup-table pass over the
// same bytes (the floor of a table-driven adjustment) and OpenCV's LUT and its conversions to HLS
// and HSV and back, single-threaded on both sides. tools/bench.sh runs it and pairs the results.
//
// Names are "tone_<bits>/<side>_<what>" (e.g. "tone_24/ours_hls", "tone_24/opencv_hls",
// "tone_48/floor_lut"). Every call is checked once before it is timed; every side allocates its
// output in each call, as our DIB is.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "noise_dib.h"
#include "wendax.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;   // 36 / 72 MB: out of cache
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr uint64_t kSeed = 11;

// Noise at 24 bits; at 48 bits each word held to the 14-bit form's colour range 0..16383.
const bench::NoiseDib& Input(int bitCount)
{
    static std::map<int, std::unique_ptr<bench::NoiseDib>> inputs;
    auto& slot = inputs[bitCount];
    if (!slot) {
        slot = std::make_unique<bench::NoiseDib>(bitCount, kWidth, kHeight, kSeed);
        if (bitCount == 48)
            for (size_t i = 1; i < slot->pixelBytes(); i += 2) slot->bits()[i] &= 0x3F;
    }
    return *slot;
}

void CountPixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["pixels"] = double(kPixels);
}

// ---- ours ----------------------------------------------------------------------------------------

using Adjustment = std::function<HGLOBAL(const void* dib)>;

// Empty when `result` is a whole-image DIB at `bitCount`; frees it.
std::string CheckOurs(HGLOBAL result, int bitCount)
{
    if (result == nullptr) return "the adjustment failed with code " + std::to_string(GetWXErrorCode());
    std::string fault;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(result));
    if (header == nullptr)
        fault = "the result cannot be locked";
    else if (header->biWidth != kWidth || header->biHeight != kHeight || header->biBitCount != bitCount)
        fault = "the result has another size or bit count";
    if (header != nullptr) GlobalUnlock(result);
    GlobalFree(result);
    return fault;
}

void BM_Ours(benchmark::State& state, int bitCount, Adjustment adjust)
{
    const bench::NoiseDib& src = Input(bitCount);
    const std::string fault = CheckOurs(adjust(src.dib()), bitCount);
    if (!fault.empty()) return state.SkipWithError(fault.c_str());
    for (auto _ : state) {
        HGLOBAL result = adjust(src.dib());
        benchmark::DoNotOptimize(result);
        GlobalFree(result);
    }
    CountPixels(state);
}

// ---- the floor: one plain table lookup per channel ------------------------------------------------

// 24 bits: every byte through a 256-entry table; 48 bits: every word through a 65536-entry table
// of int32 indexed by word + 32768, as our tables are. Into a new buffer each call.
void BM_FloorLut(benchmark::State& state, int bitCount)
{
    const bench::NoiseDib& src = Input(bitCount);
    const size_t bytes = src.pixelBytes();
    std::vector<int32_t> table(bitCount == 24 ? 256 : 65536);
    for (size_t i = 0; i < table.size(); ++i) table[i] = int32_t(table.size() - 1 - i);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[bytes]);
        const uint8_t* in = src.bits();
        if (bitCount == 24) {
            for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(table[in[i]]);
        } else {
            const int32_t* lookup = table.data() + 32768;
            for (size_t i = 0; i < bytes; i += 2) {
                int16_t word;
                std::memcpy(&word, in + i, 2);
                const auto v = uint16_t(lookup[word]);
                std::memcpy(out.get() + i, &v, 2);
            }
        }
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

// ---- OpenCV --------------------------------------------------------------------------------------

cv::Mat MatOver(const bench::NoiseDib& dib, int bitCount)
{
    return cv::Mat(dib.height(), dib.width(), bitCount == 24 ? CV_8UC3 : CV_16UC3, const_cast<uint8_t*>(dib.bits()),
                   size_t(dib.stride()));
}

void BM_OpenCvLut(benchmark::State& state)
{
    const cv::Mat in = MatOver(Input(24), 24);
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) table.at<uint8_t>(i) = uint8_t(255 - i);
    for (auto _ : state) {
        cv::Mat result;
        cv::LUT(in, table, result);
        benchmark::DoNotOptimize(result.data);
    }
    CountPixels(state);
}

// To HLS or HSV and back. At 24 bits on the bytes; OpenCV converts 16-bit words only through
// floats, so at 48 bits the words go to float (x 1/16383), there and back, and to words again.
void BM_OpenCvRoundTrip(benchmark::State& state, int bitCount, int there, int back)
{
    const cv::Mat in = MatOver(Input(bitCount), bitCount);
    const auto roundTrip = [&] {
        cv::Mat model, result;
        if (bitCount == 24) {
            cv::cvtColor(in, model, there);
            cv::cvtColor(model, result, back);
        } else {
            cv::Mat floats, restored;
            in.convertTo(floats, CV_32FC3, 1.0 / 16383);
            cv::cvtColor(floats, model, there);
            cv::cvtColor(model, restored, back);
            restored.convertTo(result, CV_16UC3, 16383);
        }
        return result;
    };
    try {
        const cv::Mat once = roundTrip();
        if (once.size() != in.size() || once.type() != in.type())
            return state.SkipWithError("the round trip gave another size or type");
    } catch (const cv::Exception& e) {
        return state.SkipWithError(e.what());
    }
    for (auto _ : state) {
        cv::Mat result = roundTrip();
        benchmark::DoNotOptimize(result.data);
    }
    CountPixels(state);
}

// ---- the cases -----------------------------------------------------------------------------------

template <class... Args>
void Add(const std::string& name, Args&&... args)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void RegisterCases()
{
    const std::pair<const char*, Adjustment> ours[] = {
        {"brightness_contrast",
         [](const void* dib) { return ControlBrightnessContrastLevel(dib, 10, 20, nullptr, nullptr); }},
        {"colour_balance", [](const void* dib) { return ControlColorBalance(dib, 10, -5, 20, nullptr, nullptr); }},
        {"hls", [](const void* dib) { return ControlHLS(dib, 0, 300, 10, 10, nullptr, nullptr); }},
        {"hsv", [](const void* dib) { return ControlHLS(dib, 1, 300, 10, 10, nullptr, nullptr); }},
        {"monotone", [](const void* dib) { return MonoToneFilter(dib, 300, 60, nullptr, nullptr); }},
    };
    for (const int bits : {24, 48}) {
        const std::string group = "tone_" + std::to_string(bits) + "/";
        for (const auto& [name, adjust] : ours) Add(group + "ours_" + name, BM_Ours, bits, adjust);
        Add(group + "floor_lut", BM_FloorLut, bits);
        if (bits == 24) Add(group + "opencv_lut", BM_OpenCvLut);
        Add(group + "opencv_hls", BM_OpenCvRoundTrip, bits, cv::COLOR_BGR2HLS,
            cv::COLOR_HLS2BGR);
        Add(group + "opencv_hsv", BM_OpenCvRoundTrip, bits, cv::COLOR_BGR2HSV, cv::COLOR_HSV2BGR);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);   // we run on one thread too
    RegisterCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
