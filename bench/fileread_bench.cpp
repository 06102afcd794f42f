// Sequential reading of a 200 MB file: through an InputBuffer fed block by
// block, through IOFile's block cache (with its default 512-byte blocks and
// with 64 KiB blocks), and with plain read(2) in 64 KiB pieces as the
// yardstick. Each prints its throughput as MB/s (10^6 bytes a second).
//
// Run: cmake --workflow --preset bench && build/bench/bench_fileread_bench
// The file is written once into TMPDIR (else /tmp) and deleted at the end;
// it sits in the page cache, so this measures the layers, not the disk.
#include "io/file.h"
#include "io/filelog.h"
#include "io/inputbuffer.h"
#include "io/iofile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kFileBytes = 200 * 1000 * 1000;
constexpr int32_t kPiece = 64 * 1024;

std::string benchFile()
{
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/trv_fileread_bench.dat";
}

bool writeBenchFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::vector<char> block(kPiece);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 31 + 7);
    int64_t left = kFileBytes;
    while (left > 0) {
        const ssize_t n = ::write(fd, block.data(), static_cast<std::size_t>(left < kPiece ? left : kPiece));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        left -= n;
    }
    return ::close(fd) == 0;
}

// A sequential source over a File, the way the importers' input sources
// bring a document in.
class FileInput : public InputBuffer {
public:
    explicit FileInput(int32_t blockSize) : InputBuffer(blockSize) {}
    int open(const char *path, int32_t mode) override
    {
        restart();
        if (file_.open(path, mode) != 0)
            return -1;
        file_.addRef();
        length_ = file_.length();
        blockStart_ = -1;
        return 0;
    }
    int32_t refill() override
    {
        const int32_t start = (blockStart_ < 0 ? 0 : blockStart_) + readPos_;
        blockStart_ = start;
        readPos_ = 0;
        count_ = 0;
        if (start >= length_ || file_.seek(start) != 0)
            return -1;
        const int32_t n = file_.read(buffer_, bufferSize_);
        count_ = n < 0 ? 0 : n;
        return count_;
    }
    void getDateTime(DateTime &out) override { file_.modified(out); }
    const char *getName() override { return file_.name(); }
    int close() override { return file_.close(); }

private:
    File file_;
};

void report(benchmark::State &state, int64_t bytes)
{
    state.SetBytesProcessed(bytes);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The console report, followed by one "MB/s" line for each benchmark.
class MegabytesReporter : public benchmark::ConsoleReporter {
public:
    MegabytesReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto bytes = run.counters.find("bytes");
            if (bytes == run.counters.end() || run.real_accumulated_time <= 0)
                continue;
            lines_.push_back(run.benchmark_name() + ": " +
                             std::to_string(static_cast<long long>(
                                 bytes->second.value / run.real_accumulated_time / 1e6)) +
                             " MB/s");
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string &line : lines_)
            std::printf("%s\n", line.c_str());
    }

private:
    std::vector<std::string> lines_;
};

// Reads the file in 64 KiB pieces through a fresh Reader(args...) each
// iteration: any reader with open, read and close as IOFile has them.
template <class Reader, class... Args>
void readInPieces(benchmark::State &state, Args... args)
{
    std::vector<char> piece(kPiece);
    int64_t bytes = 0;
    for (auto _ : state) {
        Reader reader(args...);
        if (reader.open(benchFile().c_str(), kModeRead) != 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        int32_t n;
        while ((n = reader.read(piece.data(), kPiece)) > 0)
            bytes += n;
        benchmark::DoNotOptimize(piece.data());
        reader.close();
    }
    report(state, bytes);
}

void BM_InputBufferRead64K(benchmark::State &state)
{
    readInPieces<FileInput>(state, kPiece);
}

void BM_InputBufferGetc(benchmark::State &state)
{
    int64_t bytes = 0;
    for (auto _ : state) {
        FileInput input(kPiece);
        if (input.open(benchFile().c_str(), kModeRead) != 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        uint32_t sum = 0;
        const int32_t length = input.getLength();
        for (int32_t i = 0; i < length; ++i)
            sum += static_cast<uint32_t>(input.getc());
        benchmark::DoNotOptimize(sum);
        bytes += length;
        input.close();
    }
    report(state, bytes);
}

void BM_IOFileRead64K(benchmark::State &state)
{
    readInPieces<IOFile>(state, static_cast<int32_t>(state.range(0)));
}

void BM_PlainRead64K(benchmark::State &state)
{
    std::vector<char> piece(kPiece);
    int64_t bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(benchFile().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        ssize_t n;
        while ((n = ::read(fd, piece.data(), piece.size())) > 0)
            bytes += n;
        benchmark::DoNotOptimize(piece.data());
        ::close(fd);
    }
    report(state, bytes);
}

BENCHMARK(BM_InputBufferRead64K)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InputBufferGetc)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IOFileRead64K)->Arg(512)->Arg(kPiece)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead64K)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string path = benchFile();
    if (!writeBenchFile(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    setFileLogSink([](const char *) {});
    MegabytesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(path.c_str());
    return 0;
}
