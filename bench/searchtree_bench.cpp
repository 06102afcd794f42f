// Hit evaluation of one document: a three-word phrase and a W/5 request over
// documents of 10k, 100k and 1M word positions drawn from four words, so that
// every term holds about a quarter of them. Feeding the hit tables is left
// out of the time; items_per_second counts the document's positions, so the
// time per position should stay flat as the document grows.
//
// Run: cmake --workflow --preset bench && build/bench/bench_searchtree_bench
#include "include/trvdll.h"
#include "search/searchnode.h"
#include "search/searchtree.h"
#include "trie/citetable.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Hits = std::map<std::string, std::vector<int32_t>>;

Hits document(int32_t words)
{
    static const char *vocabulary[] = {"a", "b", "c", "d"};
    std::mt19937 random(20261226);
    Hits hits;
    for (int32_t i = 1; i <= words; ++i)
        hits[vocabulary[random() % 4]].push_back(i);
    return hits;
}

void feed(SearchTree &tree, const Hits &hits)
{
    SearchNode::resetForDocument(tree.root());
    for (SearchNode *term : tree.terms()) {
        auto it = hits.find(term->text.c_str());
        if (it == hits.end())
            continue;
        term->currentDoc = 1;
        for (auto p = it->second.rbegin(); p != it->second.rend(); ++p)
            term->addHit(*p);
    }
}

void evaluate(benchmark::State &state, const char *request)
{
    trvSearchJob job;
    std::strcpy(job.request, request);
    SearchTree tree(&job, nullptr);
    if (tree.parse() != 0) {
        state.SkipWithError("request did not parse");
        return;
    }
    const int32_t words = static_cast<int32_t>(state.range(0));
    const Hits hits = document(words);
    CiteTable out;
    int32_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        feed(tree, hits);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SearchNode::evaluateHits(tree.root(), out, 1, count));
    }
    state.counters["hits"] = count;
    state.SetItemsProcessed(state.iterations() * words);
}

void BM_Phrase(benchmark::State &state) { evaluate(state, "a b c"); }
void BM_Within(benchmark::State &state) { evaluate(state, "a W/5 b"); }

BENCHMARK(BM_Phrase)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Within)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
