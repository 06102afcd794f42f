// The results writer: one million found documents with random scores through
// the writer keeping the best 100, in the caller's table and on disk (so
// nearly every document is one that does not enter the best N); 100,000
// documents written to a results file without a filter; and a score sort of
// a results file of 32,000 records. Each prints docs_per_s (records for the
// sort) and s_per_doc (with its SI prefix: 3.2n is 3.2 ns); the time
// column gives the time of one run.
// Goals: under 0.5 us for a document that does not enter the best N, and
// 100,000 records a second written without a filter.
//
// Run: cmake --workflow --preset bench && build/bench/bench_resultswriter_bench
// The results files go into a folder under TMPDIR (else /tmp), removed at
// the end.
#include "import/retrdocinfo.h"
#include "io/openmode.h"
#include "objects/setup/workfilename.h"
#include "search/listingflags.h"
#include "search/searchresultsfile.h"
#include "search/searchresultswriter.h"
#include "trie/citetable.h"
#include "trvdll.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/trvbench.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
        setFolders(path.c_str(), path.c_str());
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

const std::vector<int32_t> &scores()
{
    static const std::vector<int32_t> built = [] {
        std::vector<int32_t> s(1000000);
        std::mt19937 random(20261226);
        for (int32_t &v : s)
            v = static_cast<int32_t>(random() % 1000000);
        return s;
    }();
    return built;
}

void makeDoc(RetrDocInfo &doc, int32_t i, int32_t score)
{
    doc.clear();
    const std::string name = "doc" + std::to_string(i) + ".txt";
    doc.FileName = ("/srv/documents/reports/" + name).c_str();
    doc.ShortName = name.c_str();
    doc.Score = score;
    doc.FileSize = 4096 + i % 1000;
    doc.WordCount = 700;
    doc.ModDate.year = 2020;
    doc.ModDate.month = 5;
    doc.ModDate.day = static_cast<int8_t>(1 + i % 28);
    doc.HitCount = 3;
    doc.hits().add(i % 500 + 1);
    doc.hits().add(i % 500 + 40);
    doc.hits().add(i % 500 + 90);
}

// Runs `count` documents through a writer for the job; the documents are
// made outside the timed part only where noted.
void throughWriter(benchmark::State &state, trvSearchJob &job, int32_t count)
{
    const std::vector<int32_t> &s = scores();
    RetrDocInfo doc;
    makeDoc(doc, 1, 0);
    for (auto _ : state) {
        SearchResultsWriter writer(&job);
        if (!writer.isOk()) {
            state.SkipWithError("the writer could not be set up");
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            // Only the score changes: the cost measured is the writer's.
            doc.Score = s[static_cast<size_t>(i) % s.size()];
            writer.add(doc);
        }
        writer.finish();
    }
    state.counters["docs_per_s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s_per_doc"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BestOfMillionInTable(benchmark::State &state)
{
    folder();
    trvRetrievedFileTable table(100);
    trvSearchJob job;
    job.output.listingFlags = kListToResultsTable;
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = 100;
    throughWriter(state, job, 1000000);
}

void BM_BestOfMillionOnDisk(benchmark::State &state)
{
    trvSearchJob job;
    std::strcpy(job.output.resultsName, (folder().path + "/best.srs").c_str());
    job.maxFilesToRetrieve = 100;
    job.sortFlags = 1;
    throughWriter(state, job, 1000000);
}

void BM_WriteWithoutFilter(benchmark::State &state)
{
    trvSearchJob job;
    std::strcpy(job.output.resultsName, (folder().path + "/all.srs").c_str());
    job.sortFlags = 1;
    const int32_t count = 100000;
    RetrDocInfo doc;
    for (auto _ : state) {
        SearchResultsWriter writer(&job);
        if (!writer.isOk()) {
            state.SkipWithError("the writer could not be set up");
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            makeDoc(doc, i, scores()[static_cast<size_t>(i)]);
            writer.add(doc);
        }
        writer.finish();
    }
    state.counters["docs_per_s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s_per_doc"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScoreSort32000(benchmark::State &state)
{
    const std::string source = folder().path + "/unsorted.srs";
    const std::string path = folder().path + "/sort.srs";
    const int32_t count = 32000;
    {
        SearchResultsFile file;
        if (file.create(source.c_str()) != 0) {
            state.SkipWithError("cannot write the results file");
            return;
        }
        RetrDocInfo doc;
        for (int32_t i = 0; i < count; ++i) {
            makeDoc(doc, i, scores()[static_cast<size_t>(i)] % 5000);
            doc.write(file);
        }
        file.setTotals("bench", count * 3, count, 5000, 0);
        file.close();
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        SearchResultsFile file;
        if (file.open(path.c_str(), kModeReadWrite) != 0 || file.sort(16, false) != 0) {
            state.SkipWithError("the sort failed");
            return;
        }
        file.close();
    }
    state.counters["docs_per_s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_BestOfMillionInTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BestOfMillionOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteWithoutFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScoreSort32000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
