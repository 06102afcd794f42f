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
// closes the output (with --benchmark_repetitions=N, each figure's best).
#include "trie/keysearch.h"

#include "io/openmode.h"
#include "objects/status/abortcheck.h"
#include "objects/text/wordmatcher.h"
#include "trie/keyfile.h"

#include <benchmark/benchmark.h>

#include <fnmatch.h>

#include <algorithm>
#include <chrono>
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

// What one search found and how many keys it looked at.
struct Outcome {
    int64_t found = 0;
    int64_t visited = 0;
};

Outcome keySearch(const char *term)
{
    int64_t seen = 0;
    AbortCheck check(&seen, &countVisit, 0);  // asked once per key examined
    KeySearch search(&keyFile(), &check, 0);
    Outcome out;
    for (int32_t v = search.first(term); v != -1; v = search.next())
        ++out.found;
    out.visited = seen + 1;   // the last key examined is not asked about
    return out;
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
Outcome inMemory(const char *term)
{
    const std::vector<std::string> &keys = sortedKeys();
    WordMatcher m;
    m.setPattern(term);
    XString start;
    m.getStartKey(start);
    Outcome out;
    auto it = std::lower_bound(keys.begin(), keys.end(), std::string(start.c_str()));
    while (it != keys.end()) {
        ++out.visited;
        const char *key = it->c_str();
        const int matched = m.matches(key);
        out.found += matched;
        if (m.isPastRange(key))
            break;
        if (!matched && m.deadPrefixLength() > 0) {
            if (!m.nextCandidate(start))
                break;
            it = std::lower_bound(it + 1, keys.end(), std::string(start.c_str()));
        } else {
            ++it;
        }
    }
    return out;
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

Outcome peer(const char *term)
{
    const std::vector<std::string> &keys = sortedKeys();
    const std::string t(term);
    Outcome out;
    if (t == "inter*")
        out.found = rangeScan(keys, "inter", out.visited);
    else if (t == "*ation*")
        out.found = fnmatchScan(keys, term, out.visited);
    else if (t == "hou%%se")
        out.found = editScan(keys, "hou", "house", 2, out.visited);
    else
        out.found = editScan(keys, "", "house", 2, out.visited);
    return out;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The three searches of a term one after the other in every iteration, so
// that the load of a shared machine falls on all three alike.
void BM_Term(benchmark::State &state, const char *term)
{
    keyFile();
    double times[3] = {0, 0, 0};
    Outcome outcomes[3];
    int64_t n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        outcomes[0] = keySearch(term);
        times[0] += millisecondsSince(start);
        // The second of the two in-memory walks finds the keys in the
        // processor's caches: each goes second every other time.
        for (int k = 0; k < 2; ++k) {
            const int which = (k + static_cast<int>(n % 2)) % 2 == 0 ? 1 : 2;
            start = std::chrono::steady_clock::now();
            outcomes[which] = which == 1 ? inMemory(term) : peer(term);
            times[which] += millisecondsSince(start);
        }
        ++n;
    }
    const double count = static_cast<double>(n);
    state.counters["keysearch_ms"] = times[0] / count;
    state.counters["inmemory_ms"] = times[1] / count;
    state.counters["peer_ms"] = times[2] / count;
    state.counters["found"] = static_cast<double>(outcomes[0].found);
    state.counters["visited"] = static_cast<double>(outcomes[0].visited);
    state.counters["peer_found"] = static_cast<double>(outcomes[2].found);
    state.counters["peer_visited"] = static_cast<double>(outcomes[2].visited);
    state.SetLabel(term);
}

// Every key of the file in order: what any walk over all of them costs.
void BM_KeyFileWalk(benchmark::State &state)
{
    KeyFile &file = keyFile();
    XString key;
    int64_t visited = 0;
    for (auto _ : state) {
        visited = 0;
        for (int32_t v = file.findFirst(0); v != -1; v = file.findNext(0) == 0 ? 0 : -1) {
            file.getKey(key);
            ++visited;
        }
    }
    state.counters["visited"] = static_cast<double>(visited);
    state.SetLabel("all keys");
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
        // Over repetitions (--benchmark_repetitions) the best run of each
        // figure stands: on a shared machine the others measure the
        // neighbours.
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            auto keep = [this, &r](const std::string &what, double now) {
                double &t = times_[r.report_label][what];
                if (t == 0 || now < t)
                    t = now;
            };
            if (r.report_label == "all keys") {
                keep("walk", r.GetAdjustedRealTime());
                continue;
            }
            for (const char *what : {"keysearch_ms", "inmemory_ms", "peer_ms"}) {
                auto c = r.counters.find(what);
                if (c != r.counters.end())
                    keep(what, c->second.value);
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-9s %13s %13s %13s %-10s %9s %9s\n", "term", "key search", "in memory",
                    "peer", "(peer)", "ks/peer", "mem/peer");
        for (size_t i = 0; i < sizeof kTerms / sizeof kTerms[0]; ++i) {
            std::map<std::string, double> &t = times_[kTerms[i]];
            const double ks = t["keysearch_ms"];
            const double mem = t["inmemory_ms"];
            const double peer = t["peer_ms"];
            std::printf("%-9s %10.4f ms %10.4f ms %10.4f ms %-10s %9.2f %9.2f\n", kTerms[i], ks, mem,
                        peer, kPeerNames[i], peer > 0 ? ks / peer : 0.0, peer > 0 ? mem / peer : 0.0);
        }
        std::printf("key file walk of every key: %.3f ms\n", times_["all keys"]["walk"]);
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

BENCHMARK_CAPTURE(BM_Term, prefix, "inter*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Term, infix, "*ation*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Term, fuzzy_exact_part, "hou%%se")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Term, fuzzy_whole_space, "%%house")->Unit(benchmark::kMillisecond);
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
