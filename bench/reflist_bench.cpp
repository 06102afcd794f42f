// Document-id lists: writing and reading ten million document ids in lists
// of realistic lengths (1 to 100,000 ids, log-uniformly spread, so that most
// lists are short and most ids sit in long ones), every id with 1 to 16 hit
// positions, through IOFile with 64 KiB blocks. Reading is measured twice:
// reading the hit positions into a cite table, and skipping them.
// Each prints ids_per_s and, for the written file, bits_per_id (cite blocks
// included) and id_bits_per_id (the same lists written without hits).
//
// Run: cmake --workflow --preset bench && build/bench/bench_reflist_bench
// The list file is written into TMPDIR (else /tmp) and deleted at the end.
#include "io/iofile.h"
#include "io/openmode.h"
#include "trie/citetable.h"
#include "trie/refreader.h"
#include "trie/refwriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t kTotalIds = 10 * 1000 * 1000;
constexpr int32_t kDocuments = 2 * 1000 * 1000;   // id space of the index
constexpr int32_t kLongestList = 100 * 1000;
constexpr int32_t kBlock = 64 * 1024;

struct Corpus {
    std::vector<int32_t> listStart;   // index of each list's first id; one extra at the end
    std::vector<int32_t> ids;
    std::vector<int32_t> citeStart;   // per id, index of its first position; one extra
    std::vector<int32_t> cites;
};

const Corpus &corpus() {
    static const Corpus built = [] {
        Corpus c;
        std::mt19937 random(20261221);
        std::uniform_real_distribution<double> logLength(0.0, std::log(static_cast<double>(kLongestList)));
        c.ids.reserve(kTotalIds);
        while (static_cast<int64_t>(c.ids.size()) < kTotalIds) {
            int32_t length = static_cast<int32_t>(std::exp(logLength(random)));
            if (length < 1) length = 1;
            const int64_t left = kTotalIds - static_cast<int64_t>(c.ids.size());
            if (length > left) length = static_cast<int32_t>(left);
            c.listStart.push_back(static_cast<int32_t>(c.ids.size()));
            // Distinct, strictly decreasing ids spread over the id space.
            const double stride = static_cast<double>(kDocuments) / length;
            for (int32_t k = 0; k < length; ++k) {
                const int32_t jitter = stride > 1.0 ? static_cast<int32_t>(random() % static_cast<uint32_t>(stride)) : 0;
                c.ids.push_back(kDocuments - static_cast<int32_t>(k * stride) - jitter);
            }
        }
        c.listStart.push_back(static_cast<int32_t>(c.ids.size()));
        c.citeStart.reserve(c.ids.size() + 1);
        for (size_t i = 0; i < c.ids.size(); ++i) {
            c.citeStart.push_back(static_cast<int32_t>(c.cites.size()));
            int32_t n = 1;
            while (n < 16 && (random() & 1u) != 0) ++n;
            int32_t position = 1 + static_cast<int32_t>(random() % 20000);
            for (int32_t k = 0; k < n && position > 0; ++k) {
                c.cites.push_back(position);
                position -= 1 + static_cast<int32_t>(random() % 200);
            }
        }
        c.citeStart.push_back(static_cast<int32_t>(c.cites.size()));
        return c;
    }();
    return built;
}

std::string listFile() {
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/trv_reflist_bench.ix";
}

// Writes every list of the corpus; fills the list offsets. The file length,
// or -1 on failure.
int64_t writeLists(const std::string &path, bool withCites, std::vector<int32_t> &offsets) {
    const Corpus &c = corpus();
    IOFile file(kBlock);
    if (file.open(path.c_str(), kModeCreateTruncate) != 0) return -1;
    RefWriter writer;
    writer.attach(&file);
    CiteTable table;
    offsets.clear();
    for (size_t l = 0; l + 1 < c.listStart.size(); ++l) {
        const int32_t at = file.position();
        offsets.push_back(at);
        writer.open(at);
        for (int32_t i = c.listStart[l]; i < c.listStart[l + 1]; ++i) {
            writer.putId(c.ids[static_cast<size_t>(i)]);
            if (!withCites) continue;
            table.clear();
            for (int32_t k = c.citeStart[static_cast<size_t>(i)]; k < c.citeStart[static_cast<size_t>(i) + 1]; ++k)
                table.add(c.cites[static_cast<size_t>(k)]);
            writer.writeCites(table);
        }
        writer.endList(0);
    }
    const int64_t length = file.getLength();
    if (file.close() != 0) return -1;
    return length;
}

void BM_WriteLists(benchmark::State &state) {
    const Corpus &c = corpus();
    const std::string path = listFile();
    std::vector<int32_t> offsets;
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = writeLists(path, true, offsets);
        if (bytes < 0) {
            state.SkipWithError("cannot write the list file");
            return;
        }
    }
    std::vector<int32_t> idOnlyOffsets;
    const int64_t idBytes = writeLists(path, false, idOnlyOffsets);
    const double ids = static_cast<double>(c.ids.size());
    state.counters["ids_per_s"] = benchmark::Counter(ids, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits_per_id"] = static_cast<double>(bytes) * 8.0 / ids;
    state.counters["id_bits_per_id"] = static_cast<double>(idBytes) * 8.0 / ids;
    state.counters["lists"] = static_cast<double>(offsets.size());
    state.counters["cites_per_id"] = static_cast<double>(c.cites.size()) / ids;
    std::remove(path.c_str());
}

void readLists(benchmark::State &state, bool readCites) {
    const Corpus &c = corpus();
    const std::string path = listFile();
    std::vector<int32_t> offsets;
    if (writeLists(path, true, offsets) < 0) {
        state.SkipWithError("cannot write the list file");
        return;
    }
    IOFile file(kBlock);
    if (file.open(path.c_str(), kModeReadShared) != 0) {
        state.SkipWithError("cannot open the list file");
        return;
    }
    RefReader reader;
    reader.attach(&file);
    CiteTable table;
    int64_t seen = 0;
    for (auto _ : state) {
        seen = 0;
        int64_t sum = 0;
        for (const int32_t offset : offsets) {
            reader.open(offset);
            for (int32_t id = reader.getId(); id != 0; id = reader.getId()) {
                if (readCites) {
                    table.clear();
                    reader.readCites(table);
                    sum += table.count();
                } else {
                    reader.skipCites();
                }
                sum += id;
                ++seen;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    if (seen != static_cast<int64_t>(c.ids.size())) state.SkipWithError("ids lost on the way back");
    state.counters["ids_per_s"] =
        benchmark::Counter(static_cast<double>(c.ids.size()), benchmark::Counter::kIsIterationInvariantRate);
    file.close();
    std::remove(path.c_str());
}

void BM_ReadListsWithCites(benchmark::State &state) { readLists(state, true); }
void BM_ReadListsSkippingCites(benchmark::State &state) { readLists(state, false); }

}  // namespace

BENCHMARK(BM_WriteLists)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadListsWithCites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadListsSkippingCites)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
