// resample_bench.cpp: StretchDib against OpenCV's cv::resize and pixman's scaled composite, on the
// same pixels and single-threaded on both sides. tools/bench.sh runs it and pairs the results.
//
// Names are "<scale>_<bits>/<side>_<method>" (e.g. "reduce_24/ours_bilinear",
// "reduce_24/opencv_linear", "oddenlarge_32/pixman_bilinear"); "memcpy_<bits>/4000x3000" copies the
// large input once per iteration as a yardstick. Every call is checked once before it is timed.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <pixman.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "noise_dib.h"
#include "wendax.h"

namespace {

struct Scale {
    const char* name;
    SIZE in;
    SIZE out;
};
constexpr Scale kReduce{"reduce", {4000, 3000}, {1000, 750}};    // 36 / 48 MB input: out of cache
constexpr Scale kEnlarge{"enlarge", {640, 480}, {2560, 1920}};   // 0.9 / 1.2 MB input: about L2
// Odd sizes whose ratios are no whole number (1023 / 517 = 1.98), so that row tails, column
// phases and the spans of the area average all vary.
constexpr Scale kOddReduce{"oddreduce", {1023, 767}, {517, 389}};
constexpr Scale kOddEnlarge{"oddenlarge", {517, 389}, {1023, 767}};
constexpr Scale kScales[] = {kReduce, kEnlarge, kOddReduce, kOddEnlarge};
constexpr int kBitCounts[] = {24, 32};
constexpr uint64_t kSeed = 7;

bool Reduces(const Scale& scale) { return scale.out.cx < scale.in.cx && scale.out.cy < scale.in.cy; }
int64_t Pixels(SIZE size) { return int64_t(size.cx) * size.cy; }

// Each input is built once, on first use, outside any timed loop.
const bench::NoiseDib& Input(int bitCount, SIZE size)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<bench::NoiseDib>> inputs;
    auto& slot = inputs[{bitCount, size.cx, size.cy}];
    if (!slot) slot = std::make_unique<bench::NoiseDib>(bitCount, size.cx, size.cy, kSeed);
    return *slot;
}

// Output pixels per second, and the pixel count itself for tools/bench.sh.
void CountPixels(benchmark::State& state, SIZE size)
{
    state.SetItemsProcessed(state.iterations() * Pixels(size));
    state.counters["pixels"] = double(Pixels(size));
}

// True when the first and the last stored row each hold a byte other than `blank`: the call wrote
// the image (noise input leaves no output row all one value).
bool RowsWritten(const uint8_t* bits, size_t stride, int height, size_t rowBytes, uint8_t blank)
{
    for (const uint8_t* row : {bits, bits + stride * size_t(height - 1)}) {
        bool written = false;
        for (size_t i = 0; i < rowBytes && !written; ++i) written = row[i] != blank;
        if (!written) return false;
    }
    return true;
}

// ---- ours ----------------------------------------------------------------------------------------

// Empty when `result` is a DIB of `size` at `bitCount` whose rows were written; frees it.
std::string CheckOurs(HGLOBAL result, SIZE size, int bitCount)
{
    if (result == nullptr) return "StretchDib failed with code " + std::to_string(GetWXErrorCode());
    std::string fault;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(result));
    if (header == nullptr) {
        fault = "the result cannot be locked";
    } else if (header->biWidth != size.cx || header->biHeight != size.cy || header->biBitCount != bitCount) {
        fault = "the result is " + std::to_string(header->biWidth) + " x " + std::to_string(header->biHeight) +
                " at " + std::to_string(header->biBitCount) + " bits";
    } else {
        const auto* bits = reinterpret_cast<const uint8_t*>(header) + header->biSize;   // 24/32 bits: no table
        const size_t stride = (size_t(size.cx) * size_t(bitCount) + 31) / 32 * 4;
        const size_t rowBytes = size_t(size.cx) * size_t(bitCount / 8);
        if (!RowsWritten(bits, stride, size.cy, rowBytes, 0xFF)) fault = "the result was left white";
    }
    if (header != nullptr) GlobalUnlock(result);
    GlobalFree(result);
    return fault;
}

// The result is freed in the loop: GlobalFree is part of our cost, as the Mat is part of OpenCV's.
void BM_Ours(benchmark::State& state, int bitCount, Scale scale, int method)
{
    const bench::NoiseDib& src = Input(bitCount, scale.in);
    const SIZE out = scale.out;
    const std::string fault = CheckOurs(StretchDib(src.dib(), &out, nullptr, method, nullptr), out, bitCount);
    if (!fault.empty()) return state.SkipWithError(fault.c_str());
    for (auto _ : state) {
        HGLOBAL result = StretchDib(src.dib(), &out, nullptr, method, nullptr);
        benchmark::DoNotOptimize(result);
        GlobalFree(result);
    }
    CountPixels(state, out);
}

// ---- OpenCV --------------------------------------------------------------------------------------

// A Mat over the DIB's own rows (stored bottom-up, which a resize does not mind).
cv::Mat MatOver(const bench::NoiseDib& dib, int bitCount)
{
    return cv::Mat(dib.height(), dib.width(), bitCount == 24 ? CV_8UC3 : CV_8UC4,
                   const_cast<uint8_t*>(dib.bits()), size_t(dib.stride()));
}

void BM_OpenCv(benchmark::State& state, int bitCount, Scale scale, int interpolation)
{
    const cv::Mat in = MatOver(Input(bitCount, scale.in), bitCount);
    const cv::Size out(scale.out.cx, scale.out.cy);
    try {
        cv::Mat once(out, in.type(), cv::Scalar::all(0));   // zeroed; resize keeps a Mat of the right form
        cv::resize(in, once, out, 0, 0, interpolation);
        if (once.cols != out.width || once.rows != out.height || once.type() != in.type())
            return state.SkipWithError("cv::resize gave another size or type");
        if (!RowsWritten(once.data, once.step[0], once.rows, size_t(once.cols) * once.elemSize(), 0x00))
            return state.SkipWithError("cv::resize left the output zero");
    } catch (const cv::Exception& e) {
        return state.SkipWithError(e.what());
    }
    for (auto _ : state) {
        cv::Mat result;   // allocated by each call, as our DIB is
        cv::resize(in, result, out, 0, 0, interpolation);
        benchmark::DoNotOptimize(result.data);
    }
    CountPixels(state, scale.out);
}

// ---- pixman --------------------------------------------------------------------------------------

struct ImageUnref {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, ImageUnref>;

// The 24-bit format whose bytes lie blue, green, red in memory, as a DIB's do; 32 bits keep alpha.
pixman_format_code_t PixmanFormat(int bitCount)
{
    if (bitCount == 32) return PIXMAN_a8r8g8b8;
    return std::endian::native == std::endian::little ? PIXMAN_r8g8b8 : PIXMAN_b8g8r8;
}

void BM_Pixman(benchmark::State& state, int bitCount, Scale scale, pixman_filter_t filter)
{
    const bench::NoiseDib& src = Input(bitCount, scale.in);
    const pixman_format_code_t format = PixmanFormat(bitCount);
    const SIZE out = scale.out;
    const PixmanImage in(pixman_image_create_bits(format, src.width(), src.height(),
                                                  reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(src.bits())),
                                                  src.stride()));
    if (!in) return state.SkipWithError("pixman_image_create_bits failed for the input");
    // The transform maps output to input positions: input size over output size, in 16.16.
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(src.width()) / out.cx),
                                pixman_double_to_fixed(double(src.height()) / out.cy));
    if (!pixman_image_set_transform(in.get(), &transform) || !pixman_image_set_filter(in.get(), filter, nullptr, 0))
        return state.SkipWithError("pixman refused the transform or the filter");
    pixman_image_set_repeat(in.get(), PIXMAN_REPEAT_PAD);   // edge pixels repeat, as ours do

    {
        const PixmanImage once(pixman_image_create_bits(format, out.cx, out.cy, nullptr, 0));   // zeroed
        if (!once) return state.SkipWithError("pixman_image_create_bits failed for the output");
        pixman_image_composite32(PIXMAN_OP_SRC, in.get(), nullptr, once.get(), 0, 0, 0, 0, 0, 0, out.cx, out.cy);
        const auto* bits = reinterpret_cast<const uint8_t*>(pixman_image_get_data(once.get()));
        if (!RowsWritten(bits, size_t(pixman_image_get_stride(once.get())), out.cy,
                         size_t(out.cx) * size_t(bitCount / 8), 0x00))
            return state.SkipWithError("pixman left the output zero");
    }
    for (auto _ : state) {
        pixman_image_t* result = pixman_image_create_bits_no_clear(format, out.cx, out.cy, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, in.get(), nullptr, result, 0, 0, 0, 0, 0, 0, out.cx, out.cy);
        benchmark::DoNotOptimize(pixman_image_get_data(result));
        pixman_image_unref(result);
    }
    CountPixels(state, out);
}

// ---- yardstick -----------------------------------------------------------------------------------

void BM_Memcpy(benchmark::State& state, int bitCount)
{
    const bench::NoiseDib& src = Input(bitCount, kReduce.in);
    std::vector<uint8_t> copy(src.pixelBytes());   // zero-filled here, so no page fault is timed
    for (auto _ : state) {
        std::memcpy(copy.data(), src.bits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state, kReduce.in);
}

// ---- the cases -----------------------------------------------------------------------------------

struct Method {
    const char* name;
    int code;             // StretchDib's method bits, cv::INTER_*, or pixman_filter_t
    bool reductionOnly;
};
constexpr Method kOurs[] = {{"nearest", 0, false}, {"bilinear", 1, false}, {"sharp", 2, false},
                            {"smooth", 8, false},  {"area", 4, true}};
constexpr Method kOpenCv[] = {{"nearest", cv::INTER_NEAREST, false}, {"linear", cv::INTER_LINEAR, false},
                              {"cubic", cv::INTER_CUBIC, false},     {"area", cv::INTER_AREA, true}};
constexpr Method kPixman[] = {{"nearest", PIXMAN_FILTER_NEAREST, false}, {"bilinear", PIXMAN_FILTER_BILINEAR, false}};

// Every case in wall time (the one thread's time is the call's time) and milliseconds.
template <class... Args>
void Add(const std::string& name, Args&&... args)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

void RegisterCases()
{
    for (const int bits : kBitCounts) {
        for (const Scale& scale : kScales) {
            const std::string group = std::string(scale.name) + "_" + std::to_string(bits) + "/";
            for (const Method& m : kOurs)
                if (!m.reductionOnly || Reduces(scale)) Add(group + "ours_" + m.name, BM_Ours, bits, scale, m.code);
            for (const Method& m : kOpenCv)
                if (!m.reductionOnly || Reduces(scale))
                    Add(group + "opencv_" + m.name, BM_OpenCv, bits, scale, m.code);
            for (const Method& m : kPixman)
                Add(group + "pixman_" + m.name, BM_Pixman, bits, scale, pixman_filter_t(m.code));
        }
        Add("memcpy_" + std::to_string(bits) + "/4000x3000", BM_Memcpy, bits);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);   // pixman is single-threaded, and so are we
    RegisterCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
