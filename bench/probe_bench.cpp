// probe_bench.cpp: the posix layer's IsBadReadPtr and IsBadWritePtr over heap blocks from one page
// to the 36 MB of a 24-bit 4000 x 3000 DIB's pixels (as Quantize probes them), to show where a
// probe's cost grows with its pages. Built beside the other benchmarks (not run by tools/bench.sh);
// run build/bench/wendax_probe_bench.
//
// Names are "probe/read/<pages>" and "probe/write/<pages>": a probe of <pages> times 4096 bytes
// from the start of one heap block of 36 MB (not page-aligned, so the range meets one page more),
// every page of which was written once before the clock runs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/win32api.h"

namespace {

constexpr size_t kBlockBytes = size_t(4000) * 3 * 3000;   // the quantize input's pixels
constexpr size_t kPage = 4096;

uint8_t* Block()
{
    static const std::unique_ptr<uint8_t[]> block = [] {
        std::unique_ptr<uint8_t[]> made(new uint8_t[kBlockBytes]);
        std::memset(made.get(), 0x5A, kBlockBytes);   // every page present, as a filled DIB's are
        return made;
    }();
    return block.get();
}

size_t Bytes(int64_t pages)
{
    const size_t bytes = size_t(pages) * kPage;
    return bytes < kBlockBytes ? bytes : kBlockBytes;
}

// One probe of the block's first pages per iteration: the write probe when `write`, else the read probe.
void BM_Probe(benchmark::State& state, bool write)
{
    const size_t bytes = Bytes(state.range(0));
    uint8_t* block = Block();
    auto bad = [write, block, bytes] { return write ? IsBadWritePtr(block, bytes) : IsBadReadPtr(block, bytes); };
    for (auto _ : state) benchmark::DoNotOptimize(bad());
    if (bad()) state.SkipWithError("a block we may read and write was reported bad");
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// 8790 pages hold the whole block (36 000 000 bytes).
constexpr int64_t kPages[] = {1, 8, 32, 64, 128, 256, 1024, 8790};

void Register()
{
    for (auto* run : {benchmark::RegisterBenchmark("probe/read", BM_Probe, false),
                      benchmark::RegisterBenchmark("probe/write", BM_Probe, true)}) {
        for (int64_t pages : kPages) run->Arg(pages);
        run->UseRealTime()->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
