// An 8 MB stream of a compound file read to its end through InputFromCF,
// beside gsf (libgsf-bin) extracting the same stream from the same file
// (`gsf cat`, its output thrown away; the time includes starting the
// program). Both print MB/s (10^6 bytes a second).
//
// Run: cmake --workflow --preset bench && build/bench/bench_compoundfile_bench
// The file is written by `gsf createole` into TMPDIR (else /tmp) once and
// deleted at the end; without gsf both benchmarks are skipped.
#include "import/office/compoundfile.h"
#include "import/office/inputfromcf.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kStreamBytes = 8 << 20;

std::string tempDir()
{
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
}

std::string benchFile() { return tempDir() + "/trv_compoundfile_bench.ole"; }
std::string streamFile() { return tempDir() + "/trv_cfbench_m8"; }

// Writes the stream and wraps it with gsf; false without gsf.
bool makeBenchFile()
{
    static const bool made = [] {
        if (std::system("command -v gsf >/dev/null 2>&1") != 0)
            return false;
        FILE *f = std::fopen(streamFile().c_str(), "wb");
        if (f == nullptr)
            return false;
        std::mt19937 random(8);
        std::vector<char> bytes(kStreamBytes);
        for (char &c : bytes)
            c = static_cast<char>(random() & 0xff);
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        std::fclose(f);
        const std::string command = "cd '" + tempDir() + "' && gsf createole '" + benchFile() +
                                    "' trv_cfbench_m8 >/dev/null 2>&1";
        return written && std::system(command.c_str()) == 0;
    }();
    return made;
}

void BM_InputFromCF(benchmark::State &state)
{
    if (!makeBenchFile()) {
        state.SkipWithError("gsf missing");
        return;
    }
    std::vector<char> piece(64 * 1024);
    int64_t total = 0;
    for (auto _ : state) {
        CompoundFile file;
        if (file.open(benchFile().c_str()) != 0) {
            state.SkipWithError("cannot open");
            return;
        }
        InputFromCF stream;
        if (stream.openEntry(file, file.findEntry("trv_cfbench_m8")) != 0) {
            state.SkipWithError("no stream");
            return;
        }
        int32_t n;
        while ((n = stream.read(piece.data(), static_cast<int32_t>(piece.size()))) > 0)
            total += n;
        stream.close();
    }
    state.SetBytesProcessed(total);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(total) / 1e6, benchmark::Counter::kIsRate);
}

void BM_GsfCat(benchmark::State &state)
{
    if (!makeBenchFile()) {
        state.SkipWithError("gsf missing");
        return;
    }
    const std::string command = "gsf cat '" + benchFile() + "' trv_cfbench_m8 >/dev/null 2>&1";
    int64_t total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("gsf cat failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        total += kStreamBytes;
    }
    state.SetBytesProcessed(total);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(total) / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_InputFromCF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GsfCat)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(benchFile().c_str());
    std::remove(streamFile().c_str());
    return 0;
}
