// Key file load: one million distinct words inserted into a new key file,
// then each looked up, in the order the indexer gives them (sorted, at the
// 90 percent split it uses for bulk loads) and in random order (at 50);
// the same load on a std::map for scale. Reports inserts and lookups per
// second, the file size and the peak of cache slots held locked.
#include "trie/triefile.h"

#include "io/openmode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kWordCount = 1000000;

struct ByteOrder {
    bool operator()(const std::string &a, const std::string &b) const
    {
        return trieCompareKeys(reinterpret_cast<const uint8_t *>(a.data()), static_cast<int32_t>(a.size()),
                               reinterpret_cast<const uint8_t *>(b.data()), static_cast<int32_t>(b.size())) < 0;
    }
};

// One million distinct keys: the Debian word list, then the same words
// with numbers behind them (or made-up words when the list is missing).
const std::vector<std::string> &sortedWords()
{
    static const std::vector<std::string> words = [] {
        std::vector<std::string> base;
        std::ifstream in("/usr/share/dict/words");
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line.size() < 200)
                base.push_back(line);
        if (base.empty())
            for (int i = 0; i < 50000; ++i)
                base.push_back("w" + std::to_string(i * 7919 % 1000003));
        std::map<std::string, int, ByteOrder> distinct;
        for (size_t i = 0; distinct.size() < kWordCount; ++i) {
            const size_t round = i / base.size();
            distinct[round == 0 ? base[i % base.size()] : base[i % base.size()] + std::to_string(round)] = 0;
        }
        std::vector<std::string> out;
        out.reserve(distinct.size());
        for (const auto &entry : distinct)
            out.push_back(entry.first);
        return out;
    }();
    return words;
}

std::vector<std::string> wordsInOrder(bool random)
{
    std::vector<std::string> words = sortedWords();
    if (random)
        std::shuffle(words.begin(), words.end(), std::mt19937(42));
    return words;
}

std::string benchFile()
{
    const char *base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/triefile_bench." +
           std::to_string(getpid()) + ".ix";
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void trieLoad(benchmark::State &state, bool random, int32_t percent)
{
    const std::vector<std::string> words = wordsInOrder(random);
    const std::string name = benchFile();
    for (auto _ : state) {
        TrieFile::setSplitPercent(percent);
        TrieFile file;
        if (file.create(name.c_str(), 512) != 0) {
            state.SkipWithError("cannot create the key file");
            return;
        }
        const auto insertStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i)
            file.insert(words[i].c_str(), static_cast<int32_t>(i), nullptr);
        const double insertSeconds = secondsSince(insertStart);
        int64_t missing = 0;
        const auto findStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i)
            missing += file.find(words[i].c_str()) != static_cast<int32_t>(i);
        const double findSeconds = secondsSince(findStart);
        const int32_t peak = file.cache().peakLocked();
        const int32_t pages = file.pageCount();
        if (file.close() != 0 || missing != 0)
            state.SkipWithError("the key file lost keys");
        struct stat info {};
        stat(name.c_str(), &info);
        state.counters["inserts_per_s"] = static_cast<double>(words.size()) / insertSeconds;
        state.counters["lookups_per_s"] = static_cast<double>(words.size()) / findSeconds;
        state.counters["file_bytes"] = static_cast<double>(info.st_size);
        state.counters["pages"] = pages;
        state.counters["peak_locked_slots"] = peak;
        state.counters["cache_slots"] = TrieFile::kCacheSlots;
        std::remove(name.c_str());
    }
    TrieFile::setSplitPercent(50);
}

void mapLoad(benchmark::State &state, bool random)
{
    const std::vector<std::string> words = wordsInOrder(random);
    for (auto _ : state) {
        std::map<std::string, int32_t, ByteOrder> map;
        const auto insertStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i)
            map.emplace(words[i], static_cast<int32_t>(i));
        const double insertSeconds = secondsSince(insertStart);
        int64_t missing = 0;
        const auto findStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i) {
            const auto it = map.find(words[i]);
            missing += it == map.end() || it->second != static_cast<int32_t>(i);
        }
        const double findSeconds = secondsSince(findStart);
        benchmark::DoNotOptimize(missing);
        state.counters["inserts_per_s"] = static_cast<double>(words.size()) / insertSeconds;
        state.counters["lookups_per_s"] = static_cast<double>(words.size()) / findSeconds;
    }
}

void BM_TrieFileSorted90(benchmark::State &state) { trieLoad(state, false, 90); }
void BM_TrieFileRandom50(benchmark::State &state) { trieLoad(state, true, 50); }
void BM_StdMapSorted(benchmark::State &state) { mapLoad(state, false); }
void BM_StdMapRandom(benchmark::State &state) { mapLoad(state, true); }

} // namespace

BENCHMARK(BM_TrieFileSorted90)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrieFileRandom50)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapSorted)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapRandom)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
