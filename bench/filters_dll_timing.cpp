// filters_dll_timing.cpp: the blur filters' cases of filters_bench.cpp timed through the 32-bit
// DLL (its SSE2 rows), for tools/bench.sh, which cross-builds this program, runs it under Wine and
// sets its times beside OpenCV's from the same run. Google Benchmark has no 32-bit Windows build
// here, so the clock is QueryPerformanceCounter: each case is called once unseen, then timed five
// times, and the median printed as one JSON line per case:
//   {"name": "box_r10/dll", "ms": 41.2}
// The input is the same seeded noise as the native benchmark's.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "noise_dib.h"
#include "wendax.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kRuns = 5;

double Now()
{
    static LARGE_INTEGER frequency{};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Median milliseconds of kRuns calls, the GlobalFree of each result included; -1 when a call fails.
template <class Call>
double Time(Call call)
{
    HGLOBAL once = call();
    if (once == nullptr) return -1;
    GlobalFree(once);
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const double start = Now();
        HGLOBAL h = call();
        GlobalFree(h);
        ms.push_back(Now() - start);
        if (h == nullptr) return -1;
    }
    std::sort(ms.begin(), ms.end());
    return ms[kRuns / 2];
}

void Print(const std::string& name, double ms)
{
    if (ms < 0) std::printf("{\"name\": \"%s\", \"error\": \"code %d\"}\n", name.c_str(), GetWXErrorCode());
    else std::printf("{\"name\": \"%s\", \"ms\": %.3f}\n", name.c_str(), ms);
    std::fflush(stdout);
}

}  // namespace

int main()
{
    const bench::NoiseDib input(24, kWidth, kHeight, 7);
    const void* dib = input.dib();
    for (const int r : {2, 10, 50, 200}) {
        Print("box_r" + std::to_string(r) + "/dll", Time([&] { return SquareBlurFilter(dib, r, nullptr, nullptr); }));
        Print("tent_r" + std::to_string(r) + "/dll", Time([&] { return BlurFilter(dib, r, nullptr, nullptr); }));
    }
    Print("unsharp_r10/dll", Time([&] { return UnsharpMask(dib, 10, 100, 0, 0, nullptr, nullptr); }));
    return 0;
}
