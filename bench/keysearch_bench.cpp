// Key search over a key file of one million keys (the Debian word list,
// then the same words with numbers behind them): a prefix wildcard, an
// infix wildcard and fuzzy terms with and without an exact leading part.
// Reports the keys each search visits, the keys it returns and the time
// per search.
#include "trie/keysearch.h"

#include "io/openmode.h"
#include "objects/status/abortcheck.h"
#include "trie/keyfile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kKeyCount = 1000000;

std::string benchFile()
{
    const char *base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/keysearch_bench." +
           std::to_string(getpid()) + ".ix";
}

// Built once for all cases, removed at exit.
KeyFile &keyFile()
{
    static const std::string name = benchFile();
    static KeyFile *file = [] {
        std::vector<std::string> base;
        std::ifstream in("/usr/share/dict/words");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.size() < 200)
                base.push_back(line);
        if (base.empty())
            for (int i = 0; i < 50000; ++i)
                base.push_back("w" + std::to_string(i * 7919 % 1000003));
        std::set<std::string> distinct;
        for (size_t i = 0; distinct.size() < kKeyCount; ++i) {
            const size_t round = i / base.size();
            distinct.insert(round == 0 ? base[i % base.size()]
                                       : base[i % base.size()] + std::to_string(round));
        }
        KeyFile *f = new KeyFile;
        TrieFile::setSplitPercent(90);   // keys arrive in order, as from the indexer
        if (f->create(name.c_str(), 512) != 0)
            std::abort();
        int32_t value = 1;
        for (const std::string &k : distinct)
            f->insert(0, k.c_str(), value++);
        f->close();
        TrieFile::setSplitPercent(50);
        if (f->open(name.c_str(), kModeRead) != 0)
            std::abort();
        std::atexit([] { std::remove(name.c_str()); });
        return f;
    }();
    return *file;
}

int32_t countVisit(void *data)
{
    ++*static_cast<int64_t *>(data);
    return 0;
}

void searchTerm(benchmark::State &state, const char *term)
{
    KeyFile &file = keyFile();
    int64_t visited = 0;
    int64_t found = 0;
    int64_t searches = 0;
    for (auto _ : state) {
        int64_t seen = 0;
        AbortCheck check(&seen, &countVisit, 0);  // asked once per key examined
        KeySearch search(&file, &check, 0);
        int64_t matches = 0;
        for (int32_t v = search.first(term); v != -1; v = search.next())
            ++matches;
        benchmark::DoNotOptimize(matches);
        visited += seen + 1;   // the last key examined is not asked about
        found += matches;
        ++searches;
    }
    state.counters["keys_visited"] = static_cast<double>(visited) / static_cast<double>(searches);
    state.counters["keys_found"] = static_cast<double>(found) / static_cast<double>(searches);
    state.SetLabel(term);
}

void BM_PrefixWildcard(benchmark::State &state) { searchTerm(state, "inter*"); }
void BM_InfixWildcard(benchmark::State &state) { searchTerm(state, "*ation*"); }
void BM_FuzzyWithExactPart(benchmark::State &state) { searchTerm(state, "hou%%se"); }
void BM_FuzzyWholeKeySpace(benchmark::State &state) { searchTerm(state, "%%house"); }

BENCHMARK(BM_PrefixWildcard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InfixWildcard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuzzyWithExactPart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuzzyWholeKeySpace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
