// quantize_bench.cpp: Quantize through the built-in 256-colour engine (ordered dither, error
// diffusion, nearest colour) beside a full-palette nearest search over the same 256 colours, on one
// 24-bit 4000 x 3000 image of noise over gradients. tools/bench.sh runs it, then times Pillow on the
// same pixels (bench/quantize_pillow.py) and prints one table.
//
// Names are "quantize_24/ours_<method>" and "quantize_24/naive_nearest". The naive case first
// compares its indices with our nearest colour once and reports, as the counters "differ" and
// "differ_tie", the pixels where they part: a tie goes by the engine's candidate order rather than
// by palette order, and the cell index stops adding candidates by its own bound.
//
// "print_a4/plain" and "print_a4/dithered" print one A4 page at 600 dpi on the software printer
// (4961 x 7016 pixels, a printable area 100 pixels in from each edge) with the standard band
// buffer, the band callback copying its part of a page-sized 24-bit picture of the same kind into
// the band: plain, and dithered through the built-in engine as every band of a job with an engine
// is (ordered dither).
//
// "engine/set_up_same_palette" and "engine/set_up_alternating" time CreateQuantizeEngine with
// DeleteQuantizeEngine: the built-in palette each time (the box index of the engine before is
// found again), and the built-in and an 8-bit screen's halftone palette by turns (each builds it).
//
// --raw_dir=DIR (ours, not Google Benchmark's) writes DIR/quantize_input.bgr, the image's pixel
// rows as stored (bottom-up, 12000 bytes a row), and, from the naive case's check, DIR/
// quantize_nearest.idx, the pixel rows of our nearest-colour result (bottom-up, 4000 bytes a row).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "noise_dib.h"
#include "wendax.h"
#include "wendax/softgdi.h"

namespace {

constexpr int kWidth = 4000;   // 36 MB of 24-bit input and 12 MB of indices: out of cache
constexpr int kHeight = 3000;
constexpr uint64_t kSeed = 7;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr char kInputFile[] = "quantize_input.bgr";
constexpr char kNearestFile[] = "quantize_nearest.idx";

std::string rawDir;   // empty: no file is written

// ---- the palette and the image -------------------------------------------------------------------

struct Rgb {
    uint8_t red, green, blue;
};

// The built-in engine's 256 colours in index order: a 6 x 6 x 6 cube, a 3 x 3 x 3 cube of light
// levels, a 2 x 2 x 2 cube of middle levels and five dark greys.
constexpr std::array<Rgb, 256> BuiltinPalette()
{
    std::array<Rgb, 256> palette{};
    constexpr uint8_t kCube6[] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
    constexpr uint8_t kCube3[] = {0xD9, 0xE6, 0xF3};
    constexpr uint8_t kCube2[] = {0x77, 0x88};
    constexpr uint8_t kGreys[] = {0x08, 0x11, 0x19, 0x22, 0x2A};
    for (int i = 0; i < 216; ++i) palette[size_t(i)] = {kCube6[i / 36], kCube6[i / 6 % 6], kCube6[i % 6]};
    for (int i = 0; i < 27; ++i) palette[size_t(216 + i)] = {kCube3[i / 9], kCube3[i / 3 % 3], kCube3[i % 3]};
    for (int i = 0; i < 8; ++i) palette[size_t(243 + i)] = {kCube2[i / 4], kCube2[i / 2 % 2], kCube2[i % 2]};
    for (int i = 0; i < 5; ++i) palette[size_t(251 + i)] = {kGreys[i], kGreys[i], kGreys[i]};
    return palette;
}
constexpr std::array<Rgb, 256> kPalette = BuiltinPalette();
static_assert(kPalette[0].red == 0 && kPalette[215].blue == 0xFF && kPalette[252].green == 0x11);

// Red rises from left to right, green from top to bottom and blue along the diagonal, each channel
// plus noise of -32..31 taken from NoiseDib's seeded bytes, clamped to 0..255: every cell of the
// index is visited and neighbouring pixels differ.
bench::NoiseDib MakePicture(int width, int height)
{
    bench::NoiseDib dib(24, width, height, kSeed);
    for (int y = 0; y < height; ++y) {   // y = 0 is the top row; rows are stored bottom-up
        uint8_t* px = dib.bits() + size_t(height - 1 - y) * size_t(dib.stride());
        for (int x = 0; x < width; ++x, px += 3) {
            const int ramp[3] = {int(int64_t(x + y) * 255 / (width + height - 2)), y * 255 / (height - 1),
                                 x * 255 / (width - 1)};   // blue, green, red
            for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::clamp(ramp[c] + (px[c] >> 2) - 32, 0, 255));
        }
    }
    return dib;
}

bench::NoiseDib MakeInput() { return MakePicture(kWidth, kHeight); }

const bench::NoiseDib& Input()
{
    static const bench::NoiseDib input = MakeInput();
    return input;
}

bool WriteFile(const std::string& name, const uint8_t* bytes, size_t count)
{
    std::FILE* file = std::fopen((rawDir + "/" + name).c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes, 1, count, file) == count;
    return std::fclose(file) == 0 && written;
}

void CountPixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["pixels"] = double(kPixels);
}

// ---- ours ----------------------------------------------------------------------------------------

constexpr size_t kIndexStride = (kWidth + 3) / 4 * 4;

// A locked 8-bit result of Quantize, freed with it.
class Result {
public:
    explicit Result(HGLOBAL handle)
        : handle_(handle), header_(handle ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle)) : nullptr)
    {
    }
    ~Result()
    {
        if (header_ != nullptr) GlobalUnlock(handle_);
        if (handle_ != nullptr) GlobalFree(handle_);
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // Empty when the result is a 40-byte header of the input's size at 8 bits, a full table of 256
    // entries and the built-in palette in it.
    std::string Fault() const
    {
        if (handle_ == nullptr) return "Quantize failed with code " + std::to_string(GetWXErrorCode());
        if (header_ == nullptr) return "the result cannot be locked";
        if (header_->biSize != 40 || header_->biWidth != kWidth || header_->biHeight != kHeight ||
            header_->biBitCount != 8 || header_->biClrUsed != 0)
            return "the result is " + std::to_string(header_->biWidth) + " x " + std::to_string(header_->biHeight) +
                   " at " + std::to_string(header_->biBitCount) + " bits, biSize " +
                   std::to_string(header_->biSize) + ", biClrUsed " + std::to_string(header_->biClrUsed);
        const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header_) + 40);
        for (size_t i = 0; i < kPalette.size(); ++i)
            if (table[i].rgbRed != kPalette[i].red || table[i].rgbGreen != kPalette[i].green ||
                table[i].rgbBlue != kPalette[i].blue)
                return "colour table entry " + std::to_string(i) + " is not the built-in palette's";
        return {};
    }
    // Rows as stored, kIndexStride bytes each; only after an empty Fault().
    const uint8_t* bits() const { return reinterpret_cast<const uint8_t*>(header_) + 40 + 256 * sizeof(RGBQUAD); }

private:
    HGLOBAL handle_;
    const BITMAPINFOHEADER* header_;
};

// The result is freed in the loop: making and freeing it is part of our cost, as Pillow's image is of its.
void BM_Ours(benchmark::State& state, HQENGINE engine, int flags)
{
    if (engine == nullptr) return state.SkipWithError("CreateQuantizeEngine(0) failed");
    const bench::NoiseDib& src = Input();
    if (const std::string fault = Result(Quantize(engine, src.dib(), flags, nullptr)).Fault(); !fault.empty())
        return state.SkipWithError(fault.c_str());
    for (auto _ : state) {
        HGLOBAL result = Quantize(engine, src.dib(), flags, nullptr);
        benchmark::DoNotOptimize(result);
        GlobalFree(result);
    }
    CountPixels(state);
}

// ---- naive ---------------------------------------------------------------------------------------

int SquaredDistance(const Rgb& colour, int red, int green, int blue)
{
    const int dr = colour.red - red, dg = colour.green - green, db = colour.blue - blue;
    return dr * dr + dg * dg + db * db;
}

// Every pixel against all 256 colours; the first colour at the least distance wins.
void NaiveNearest(const bench::NoiseDib& src, uint8_t* out)
{
    for (int row = 0; row < src.height(); ++row) {
        const uint8_t* px = src.bits() + size_t(row) * size_t(src.stride());
        uint8_t* index = out + size_t(row) * kIndexStride;
        for (int x = 0; x < src.width(); ++x, px += 3) {
            int best = SquaredDistance(kPalette[0], px[2], px[1], px[0]);
            int chosen = 0;
            for (int i = 1; i < 256; ++i) {
                const int d = SquaredDistance(kPalette[size_t(i)], px[2], px[1], px[0]);
                if (d < best) best = d, chosen = i;
            }
            index[x] = uint8_t(chosen);
        }
    }
}

struct Comparison {
    std::string fault;     // empty when both ran
    int64_t differ = 0;    // pixels whose indices differ
    int64_t tie = 0;       // of those, pixels where our colour is as near as the naive one
};

// Our nearest colour against the naive search over the whole image.
Comparison CompareNearest(HQENGINE engine)
{
    Comparison c;
    if (engine == nullptr) {
        c.fault = "CreateQuantizeEngine(0) failed";
        return c;
    }
    const bench::NoiseDib& src = Input();
    const Result ours(Quantize(engine, src.dib(), 0, nullptr));
    c.fault = ours.Fault();
    if (!c.fault.empty()) return c;
    if (!rawDir.empty() && !WriteFile(kNearestFile, ours.bits(), kIndexStride * kHeight)) {
        c.fault = "cannot write " + rawDir + "/" + kNearestFile;
        return c;
    }
    std::vector<uint8_t> naive(kIndexStride * kHeight);
    NaiveNearest(src, naive.data());
    for (int row = 0; row < kHeight; ++row) {
        const uint8_t* px = src.bits() + size_t(row) * size_t(src.stride());
        for (int x = 0; x < kWidth; ++x, px += 3) {
            const size_t at = size_t(row) * kIndexStride + size_t(x);
            if (ours.bits()[at] == naive[at]) continue;
            ++c.differ;
            c.tie += SquaredDistance(kPalette[ours.bits()[at]], px[2], px[1], px[0]) ==
                     SquaredDistance(kPalette[naive[at]], px[2], px[1], px[0]);
        }
    }
    return c;
}

void BM_Naive(benchmark::State& state, HQENGINE engine)
{
    static const Comparison comparison = CompareNearest(engine);   // once, however often the case runs
    if (!comparison.fault.empty()) return state.SkipWithError(comparison.fault.c_str());
    const bench::NoiseDib& src = Input();
    std::vector<uint8_t> out(kIndexStride * kHeight);   // made once, zero-filled: no page fault is timed
    for (auto _ : state) {
        NaiveNearest(src, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
    state.counters["differ"] = double(comparison.differ);
    state.counters["differ_tie"] = double(comparison.tie);
}

// ---- the printed page ----------------------------------------------------------------------------

// A4 at 600 dpi: 210 x 297 mm is 4961 x 7016 pixels.
constexpr int kPageWidth = 4961, kPageHeight = 7016, kPageMargin = 100;

const bench::NoiseDib& PagePicture()
{
    static const bench::NoiseDib picture = MakePicture(kPageWidth, kPageHeight);
    return picture;
}

// The band's part of the page picture, in page coordinates.
BOOL WXAPI DrawPictureBand(HDC dc, const RECT*, const RECT* band, LPARAM)
{
    const bench::NoiseDib& picture = PagePicture();
    const auto* info = reinterpret_cast<const BITMAPINFO*>(picture.dib());
    const int width = band->right - band->left + 1, height = band->bottom - band->top + 1;
    return SetDIBitsToDevice(dc, band->left, band->top, DWORD(width), DWORD(height), band->left,
                             kPageHeight - 1 - band->bottom, 0, kPageHeight, picture.bits(), info, DIB_RGB_COLORS) > 0;
}

// One page per iteration; making the printer white again between pages is not timed.
void BM_Page(benchmark::State& state, HQENGINE engine)
{
    softgdi::PrinterConfig config;
    config.pageWidth = kPageWidth;
    config.pageHeight = kPageHeight;
    config.offsetX = config.offsetY = kPageMargin;
    config.horzRes = kPageWidth - 2 * kPageMargin;
    config.vertRes = kPageHeight - 2 * kPageMargin;
    config.dpiX = config.dpiY = 600;
    HDC printer = softgdi::CreatePrinterDC(config);
    if (printer == nullptr) return state.SkipWithError("CreatePrinterDC failed");
    PagePicture();   // made before the clock runs
    PrinterInfo info;
    HPRINTCONTEXT job = nullptr;
    if (SetPrinterInfo(printer, &info)) job = BeginPrint(&info, DrawPictureBand, engine, 600);
    if (job == nullptr) {
        DeleteDC(printer);
        return state.SkipWithError("SetPrinterInfo or BeginPrint failed");
    }
    SetBufferSize(job, GetStdBufferSize());
    if (!PrintPage(job, 0, nullptr) || softgdi::PrinterSendCount(printer) < 1) {
        EndPrint(job);
        DeleteDC(printer);
        return state.SkipWithError("PrintPage failed or sent nothing");
    }
    state.counters["bands_sent"] = double(softgdi::PrinterSendCount(printer));
    for (auto _ : state) {
        state.PauseTiming();
        softgdi::ResetPrinterPage(printer);
        state.ResumeTiming();
        benchmark::DoNotOptimize(PrintPage(job, 0, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPageWidth) * kPageHeight);
    state.counters["pixels"] = double(int64_t(kPageWidth) * kPageHeight);
    EndPrint(job);
    DeleteDC(printer);
}

// ---- the engine's set-up ------------------------------------------------------------------------

// CreateQuantizeEngine and DeleteQuantizeEngine per iteration: of the built-in palette each time,
// which finds the box index of the one before, or alternating with a device engine of the
// halftone palette on an 8-bit screen, so that each builds its own.
void BM_SetUp(benchmark::State& state, bool alternate)
{
    HDC screen = softgdi::CreateScreenDC(64, 64, 8);   // a palette device
    if (screen == nullptr) return state.SkipWithError("CreateScreenDC failed");
    bool device = false;
    for (auto _ : state) {
        HQENGINE engine = CreateQuantizeEngine(device ? screen : nullptr);
        if (engine == nullptr) {
            state.SkipWithError("CreateQuantizeEngine failed");
            break;
        }
        DeleteQuantizeEngine(engine);
        device = alternate && !device;
    }
    DeleteDC(screen);
}

// ---- the cases -----------------------------------------------------------------------------------

template <class... Args>
void Add(const std::string& name, Args&&... args)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// Takes --raw_dir=DIR out of the arguments.
void TakeRawDir(int& argc, char** argv)
{
    constexpr char kFlag[] = "--raw_dir=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) rawDir = argv[i] + sizeof kFlag - 1;
        else argv[kept++] = argv[i];
    }
    argc = kept;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TakeRawDir(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!rawDir.empty()) {
        std::remove((rawDir + "/" + kNearestFile).c_str());   // written again only by the naive case
        if (!WriteFile(kInputFile, Input().bits(), Input().pixelBytes())) {
            std::fprintf(stderr, "quantize_bench: cannot write %s/%s\n", rawDir.c_str(), kInputFile);
            return 1;
        }
    }
    HQENGINE engine = CreateQuantizeEngine(nullptr);   // made once: its set-up is not timed
    const std::string group = "quantize_24/";
    Add(group + "ours_ordered", BM_Ours, engine, 16);
    Add(group + "ours_diffusion", BM_Ours, engine, 32);
    Add(group + "ours_nearest", BM_Ours, engine, 0);
    Add(group + "naive_nearest", BM_Naive, engine);
    Add("engine/set_up_same_palette", BM_SetUp, false);
    Add("engine/set_up_alternating", BM_SetUp, true);
    Add("print_a4/plain", BM_Page, HQENGINE(nullptr));
    Add("print_a4/dithered", BM_Page, engine);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DeleteQuantizeEngine(engine);
    return 0;
}
