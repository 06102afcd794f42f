// Key search over a key file of one million keys (the Debian word list,
// then the same words with numbers behind them): a prefix wildcard, an
// infix wildcard and fuzzy terms with and without an exact leading part.
// Reports the keys each search visits, the keys it returns and the time
// per search; beside it, in the same run and over the same keys held in
// memory, the word matcher's own walk (what the search costs without the
// key file), a plain walk of the whole key file, and a peer for each term:
// a sorted-range scan (std::lower_bound on a sorted vector) for the prefix
// term, fnmatch for the infix term and an edit-distance scan with rows
// shared along the sorted keys, pruning every prefix that can no longer
// match, for the fuzzy terms. A table of the figures and their ratios
// closes the output.
#include "trie/keysearch.h"

#include "io/openmode.h"
#include "objects/status/abortcheck.h"
#include "objects/text/wordmatcher.h"
#include "trie/keyfile.h"

#include <benchmark/benchmark.h>

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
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

// The keys in ascending byte order.
const std::vector<std::string> &sortedKeys()
{
    static const std::vector<std::string> keys = [] {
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
        return std::vector<std::string>(distinct.begin(), distinct.end());
    }();
    return keys;
}

// Built once for all cases, removed at exit.
KeyFile &keyFile()
{
    static const std::string name = benchFile();
    static KeyFile *file = [] {
        KeyFile *f = new KeyFile;
        TrieFile::setSplitPercent(90);   // keys arrive in order, as from the indexer
        if (f->create(name.c_str(), 512) != 0)
            std::abort();
        int32_t value = 1;
        for (const std::string &k : sortedKeys())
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

void report(benchmark::State &state, const char *term, int64_t visited, int64_t found, int64_t searches)
{
    state.counters["keys_visited"] = static_cast<double>(visited) / static_cast<double>(searches);
    state.counters["keys_found"] = static_cast<double>(found) / static_cast<double>(searches);
    state.SetLabel(term);
}

void BM_KeySearch(benchmark::State &state, const char *term)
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
    report(state, term, visited, found, searches);
}

// The first text after every text that begins with the first n bytes of
// key; empty when there is none.
std::string pastPrefix(const std::string &key, size_t n)
{
    std::string s = key.substr(0, n);
    while (!s.empty() && static_cast<unsigned char>(s.back()) == 0xFF)
        s.pop_back();
    if (!s.empty())
        s.back() = static_cast<char>(static_cast<unsigned char>(s.back()) + 1);
    return s;
}

// The key search's walk over the in-memory keys: the matcher's own cost.
void BM_MatcherInMemory(benchmark::State &state, const char *term)
{
    const std::vector<std::string> &keys = sortedKeys();
    int64_t visited = 0;
    int64_t found = 0;
    int64_t searches = 0;
    for (auto _ : state) {
        WordMatcher m;
        m.setPattern(term);
        XString start;
        m.getStartKey(start);
        auto it = std::lower_bound(keys.begin(), keys.end(), std::string(start.c_str()));
        int64_t matches = 0;
        while (it != keys.end()) {
            ++visited;
            const char *key = it->c_str();
            const int matched = m.matches(key);
            matches += matched;
            if (m.isPastRange(key))
                break;
            const int32_t dead = matched ? 0 : m.deadPrefixLength();
            if (dead > 0) {
                const std::string past = pastPrefix(*it, static_cast<size_t>(dead));
                if (past.empty())
                    break;
                it = std::lower_bound(it + 1, keys.end(), past);
            } else {
                ++it;
            }
        }
        benchmark::DoNotOptimize(matches);
        found += matches;
        ++searches;
    }
    report(state, term, visited, found, searches);
}

// The range scan: the keys that begin with the text before the '*'.
int64_t rangeScan(const std::vector<std::string> &keys, const std::string &prefix, int64_t &visited)
{
    int64_t found = 0;
    for (auto it = std::lower_bound(keys.begin(), keys.end(), prefix); it != keys.end(); ++it) {
        ++visited;
        if (it->compare(0, prefix.size(), prefix) != 0)
            break;
        ++found;
    }
    return found;
}

int64_t fnmatchScan(const std::vector<std::string> &keys, const char *pattern, int64_t &visited)
{
    int64_t found = 0;
    for (const std::string &k : keys) {
        ++visited;
        found += fnmatch(pattern, k.c_str(), 0) == 0 ? 1 : 0;
    }
    return found;
}

// Levenshtein distance within `limit` of `word`, for the keys that begin
// with `exact`: rows shared along the sorted keys, a prefix whose row is
// over the limit everywhere skipped with a binary search.
int64_t editScan(const std::vector<std::string> &keys, const std::string &exact, const std::string &word,
                 int limit, int64_t &visited)
{
    const size_t width = word.size() + 1;
    const size_t depthMost = word.size() + static_cast<size_t>(limit) + 1;
    std::vector<int> rows((depthMost + 1) * width);
    for (size_t j = 0; j < width; ++j)
        rows[j] = static_cast<int>(j);
    std::string last;   // the text the rows stand for
    int64_t found = 0;
    auto it = std::lower_bound(keys.begin(), keys.end(), exact);
    while (it != keys.end()) {
        const std::string &k = *it;
        ++visited;
        if (k.compare(0, exact.size(), exact) != 0)
            break;
        size_t shared = 0;
        while (shared < last.size() && shared < k.size() && last[shared] == k[shared])
            ++shared;
        last.resize(shared);
        size_t dead = 0;
        for (size_t d = shared + 1; d <= k.size(); ++d) {
            const char c = k[d - 1];
            last.push_back(c);
            const int *prev = &rows[(d - 1) * width];
            int *cur = &rows[d * width];
            cur[0] = static_cast<int>(d);
            int least = cur[0];
            for (size_t j = 1; j < width; ++j) {
                cur[j] = std::min({prev[j - 1] + (word[j - 1] == c ? 0 : 1), prev[j] + 1, cur[j - 1] + 1});
                least = std::min(least, cur[j]);
            }
            if (least > limit) {
                dead = d;
                break;
            }
        }
        if (dead > 0) {
            const std::string past = pastPrefix(k, dead);
            if (past.empty())
                break;
            it = std::lower_bound(it + 1, keys.end(), past);
            continue;
        }
        if (rows[k.size() * width + word.size()] <= limit)
            ++found;
        ++it;
    }
    return found;
}

void BM_Peer(benchmark::State &state, const char *term)
{
    const std::vector<std::string> &keys = sortedKeys();
    int64_t visited = 0;
    int64_t found = 0;
    int64_t searches = 0;
    const std::string t(term);
    for (auto _ : state) {
        int64_t n = 0;
        if (t == "inter*")
            n = rangeScan(keys, "inter", visited);
        else if (t == "*ation*")
            n = fnmatchScan(keys, term, visited);
        else if (t == "hou%%se")
            n = editScan(keys, "hou", "house", 2, visited);
        else
            n = editScan(keys, "", "house", 2, visited);
        benchmark::DoNotOptimize(n);
        found += n;
        ++searches;
    }
    report(state, term, visited, found, searches);
}

// Every key of the file in order: what any walk over all of them costs.
void BM_KeyFileWalk(benchmark::State &state)
{
    KeyFile &file = keyFile();
    XString key;
    int64_t visited = 0;
    int64_t searches = 0;
    for (auto _ : state) {
        for (int32_t v = file.findFirst(0); v != -1; v = file.findNext(0) == 0 ? 0 : -1) {
            file.getKey(key);
            ++visited;
        }
        ++searches;
    }
    report(state, "all keys", visited, 0, searches);
}

const char *const kTerms[] = {"inter*", "*ation*", "hou%%se", "%%house"};
const char *const kPeerNames[] = {"range scan", "fnmatch", "edit scan", "edit scan"};

// The console output, then one line per term with the figures of the run
// side by side and their ratios to the peer.
class SideBySide : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const std::string &name = r.run_name.function_name;
            times_[name.substr(0, name.find('/'))][r.report_label] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-9s %13s %13s %13s %-10s %9s %9s\n", "term", "key search", "in memory",
                    "peer", "(peer)", "ks/peer", "mem/peer");
        for (size_t i = 0; i < sizeof kTerms / sizeof kTerms[0]; ++i) {
            const double ks = times_["BM_KeySearch"][kTerms[i]];
            const double mem = times_["BM_MatcherInMemory"][kTerms[i]];
            const double peer = times_["BM_Peer"][kTerms[i]];
            std::printf("%-9s %10.4f ms %10.4f ms %10.4f ms %-10s %9.2f %9.2f\n", kTerms[i], ks, mem,
                        peer, kPeerNames[i], peer > 0 ? ks / peer : 0.0, peer > 0 ? mem / peer : 0.0);
        }
        std::printf("key file walk of every key: %.3f ms\n", times_["BM_KeyFileWalk"]["all keys"]);
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

BENCHMARK_CAPTURE(BM_KeySearch, prefix, "inter*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeySearch, infix, "*ation*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeySearch, fuzzy_exact_part, "hou%%se")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeySearch, fuzzy_whole_space, "%%house")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatcherInMemory, prefix, "inter*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatcherInMemory, infix, "*ation*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatcherInMemory, fuzzy_exact_part, "hou%%se")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatcherInMemory, fuzzy_whole_space, "%%house")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, prefix, "inter*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, infix, "*ation*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, fuzzy_exact_part, "hou%%se")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, fuzzy_whole_space, "%%house")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyFileWalk)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
