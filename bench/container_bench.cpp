// container_bench.cpp: a 20000 x 20000 BGR container (1.2 GB in its swap file) written and read
// row by row through WriteLines and ReadLines with the default budget of 8 tiles, in full-width
// tiles of 26 rows (about 725 x 725 pixels each), beside a plain sequential write and read of a
// file of the same size in chunks of one tile's bytes with POSIX write and read.
//
// Names are "container/write_rows", "container/read_rows", "file/write" and "file/read"; the
// counter "bytes" is the bytes of one iteration. The container cases also report "peak_rss_mb",
// the process's peak resident memory during the case (reset before it), and "budget_mb", the
// bytes of the eight resident tiles; the first must stay within the second plus a few MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "wendax.h"

namespace {

constexpr int kSide = 20000;
constexpr int kTileRows = 26;                                // 725 x 725 / 20000, rounded
constexpr size_t kRowBytes = size_t(kSide) * 3;
constexpr uint64_t kImageBytes = uint64_t(kRowBytes) * kSide;   // 1.2 GB
constexpr size_t kChunkBytes = kRowBytes * kTileRows;           // one tile
constexpr int kBudget = 8;

struct ContainerDeleter {
    void operator()(HIMAGECONTAINER container) const { DeleteImageContainer(container); }
};
using Container = std::unique_ptr<std::remove_pointer_t<HIMAGECONTAINER>, ContainerDeleter>;

Container MakeContainer()
{
    const SIZE image{kSide, kSide}, tile{kSide, kTileRows};
    return Container(CreateImageContainer(&image, &tile, kBudget, 0));
}

std::vector<uint8_t> RowPattern()
{
    std::vector<uint8_t> row(kRowBytes);
    for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 7 + 3);
    return row;
}


bool WriteAllRows(HIMAGECONTAINER container, const std::vector<uint8_t>& row)
{
    for (int y = 0; y < kSide; ++y)
        if (!WriteLines(container, row.data(), y, 1)) return false;
    DeactivateImageContainer(container);   // every tile in the file
    return GetWXErrorCode() == 0;
}

void Report(benchmark::State& state, bool memory)
{
    state.counters["bytes"] = double(kImageBytes);
    if (memory) {
        state.counters["peak_rss_mb"] = PeakResidentMb();
        state.counters["budget_mb"] = double(kBudget) * double(kChunkBytes) / (1024 * 1024);
    }
}

void ContainerWriteRows(benchmark::State& state)
{
    const std::vector<uint8_t> row = RowPattern();
    ResetPeakResident();
    for (auto _ : state) {
        Container container = MakeContainer();
        if (!container || !WriteAllRows(container.get(), row))
            return state.SkipWithError(("write failed, code " + std::to_string(GetWXErrorCode())).c_str());
        state.PauseTiming();
        container.reset();   // the file's deletion is not timed
        state.ResumeTiming();
    }
    Report(state, true);
}

void ContainerReadRows(benchmark::State& state)
{
    static Container written = [] {
        Container container = MakeContainer();
        if (container && !WriteAllRows(container.get(), RowPattern())) container.reset();
        return container;
    }();
    if (!written) return state.SkipWithError("the container could not be written");
    const std::vector<uint8_t> expected = RowPattern();
    void* first = ReadLines(written.get(), kSide - 1, 1);
    const bool same = first != nullptr && std::memcmp(first, expected.data(), kRowBytes) == 0;
    DeleteLines(first);
    if (!same) return state.SkipWithError("the rows read back differ");
    ResetPeakResident();
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            void* rows = ReadLines(written.get(), y, 1);
            if (rows == nullptr) return state.SkipWithError("read failed");
            benchmark::DoNotOptimize(rows);
            DeleteLines(rows);
        }
    }
    Report(state, true);
}

// A file of the image's size in the temporary directory (TMPDIR, else /tmp), deleted with the
// object, written and read with plain POSIX calls.
class PlainFile {
public:
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;
    PlainFile()
    {
        const char* dir = std::getenv("TMPDIR");
        name_ = std::string(dir && dir[0] ? dir : "/tmp") + "/WXBXXXXXX";
        const int fd = mkstemp(name_.data());
        if (fd < 0) name_.clear();
        else close(fd);
    }
    ~PlainFile()
    {
        if (!name_.empty()) unlink(name_.c_str());
    }
    int Open(int flags) const { return open(name_.c_str(), flags | O_CLOEXEC); }
    bool ok() const { return !name_.empty(); }

private:
    std::string name_;
};

bool WriteWholeFile(const PlainFile& file, const std::vector<uint8_t>& chunk)
{
    const int fd = file.Open(O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    bool ok = true;
    for (uint64_t done = 0; ok && done < kImageBytes; done += chunk.size()) {
        const size_t bytes = size_t(std::min<uint64_t>(chunk.size(), kImageBytes - done));
        ok = write(fd, chunk.data(), bytes) == ssize_t(bytes);
    }
    return close(fd) == 0 && ok;
}

void FileWrite(benchmark::State& state)
{
    const std::vector<uint8_t> chunk(kChunkBytes, 0x5A);
    for (auto _ : state) {
        auto file = std::make_unique<PlainFile>();
        if (!file->ok() || !WriteWholeFile(*file, chunk)) return state.SkipWithError("plain write failed");
        state.PauseTiming();
        file.reset();   // the file's deletion is not timed
        state.ResumeTiming();
    }
    Report(state, false);
}

void FileRead(benchmark::State& state)
{
    static PlainFile file;
    static const bool written = file.ok() && WriteWholeFile(file, std::vector<uint8_t>(kChunkBytes, 0x5A));
    if (!written) return state.SkipWithError("plain write failed");
    std::vector<uint8_t> chunk(kChunkBytes);
    for (auto _ : state) {
        const int fd = file.Open(O_RDONLY);
        uint64_t total = 0;
        ssize_t got = 0;
        while (fd >= 0 && (got = read(fd, chunk.data(), chunk.size())) > 0) total += uint64_t(got);
        if (fd >= 0) close(fd);
        if (total != kImageBytes) return state.SkipWithError("plain read came short");
        benchmark::DoNotOptimize(chunk.data());
    }
    Report(state, false);
}

}  // namespace

BENCHMARK(ContainerWriteRows)->Name("container/write_rows")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(FileWrite)->Name("file/write")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ContainerReadRows)->Name("container/read_rows")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(FileRead)->Name("file/read")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
