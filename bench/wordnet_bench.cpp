// Word lookups in Debian's WordNet 3.0 (wordnet-base): every noun lemma
// looked up through the text index (binary searches over WordNet's sorted
// index files) and through the fast index "txwdnet.ix" (built beforehand
// in a folder of links to the Debian files), reporting lookups per second.
// Skipped when the database is not installed.
#include "search/wordnet/wntextindex.h"
#include "search/wordnet/wntrieindex.h"
#include "search/wordnet/wordnet.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kDebian[] = "/usr/share/wordnet";

bool haveDatabase()
{
    struct stat st;
    return ::stat("/usr/share/wordnet/index.noun", &st) == 0 && ::stat("/usr/share/wordnet/data.noun", &st) == 0;
}

// Read once, on the first call, into a function-local static that both benchmarks share, so
// loading the file stays outside the timed loops.
const std::vector<std::string> &nounLemmas()
{
    static const std::vector<std::string> lemmas = [] {
        std::vector<std::string> out;
        std::ifstream in(std::string(kDebian) + "/index.noun");
        // Licence lines at the top of the file begin with a space and are skipped. In the rest the
        // lemma ends at the first space: "dog n 7 ..." gives "dog". A line without a space is
        // taken whole.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != ' ')
                out.push_back(line.substr(0, line.find(' ')));
        return out;
    }();
    return lemmas;
}

// A folder of links to the Debian files with a fast index built in it;
// removed at exit.
const std::string &fastFolder()
{
    // The benchmark library may run BM_FastIndex several times to settle its iteration count; the
    // static keeps the links and the index from being built again for each run.
    static const std::string folder = [] {
        const char *tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. The process id keeps simultaneous runs apart:
        // TMPDIR=/var/tmp and process 4711 give /var/tmp/wordnet_bench.4711.
        std::string f = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/wordnet_bench." +
                        std::to_string(getpid());
        ::mkdir(f.c_str(), 0700);
        for (const char *kind : {"data.", "index."})
            for (const char *pos : {"noun", "verb", "adj", "adv"}) {
                const std::string name = std::string(kind) + pos;
                if (::symlink((std::string(kDebian) + "/" + name).c_str(), (f + "/" + name).c_str()) != 0)
                    std::perror("symlink");
            }
        WordNet wn;
        std::ostringstream progress;
        if (wn.open(f.c_str()) != 0 || wn.buildFastIndex(progress) != 0)
            std::abort();
        std::atexit([] {
            const std::string command = "rm -rf '" + fastFolder() + "'";
            if (std::system(command.c_str()) != 0)
                std::perror("rm");
        });
        return f;
    }();
    return folder;
}

// Index needs a find() that returns 0 for a word it has. One iteration is a whole pass over the
// lemmas, so the reported time is per pass, not per lookup.
template <class Index>
void lookUpEveryNoun(benchmark::State &state, Index &index)
{
    const std::vector<std::string> &lemmas = nounLemmas();
    wnLocations locations;
    int64_t lookups = 0, found = 0;
    for (auto _ : state) {
        for (const std::string &lemma : lemmas) {
            if (index.find(lemma.c_str(), locations, nullptr) == 0)
                ++found;
            ++lookups;
        }
    }
    // Checked after the loop to keep it out of the timing. Both counts run over all passes, so a
    // single miss in one pass fails the run.
    if (found != lookups)
        state.SkipWithError("a noun lemma was not found");
    // kIsRate divides by the measured time: 2 passes over 100000 lemmas in 0.5 s give 400000 per
    // second.
    state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(lookups), benchmark::Counter::kIsRate);
    state.counters["lemmas"] = static_cast<double>(lemmas.size());
}

void BM_TextIndex(benchmark::State &state)
{
    // SkipWithError does not leave the function, so the return is needed too.
    if (!haveDatabase()) {
        state.SkipWithError("Debian's wordnet-base is not installed");
        return;
    }
    wnTextIndex index;
    if (index.open(kDebian, wnFileNames::kUnix) != 0) {
        state.SkipWithError("the text index does not open");
        return;
    }
    lookUpEveryNoun(state, index);
}

void BM_FastIndex(benchmark::State &state)
{
    // Must come before fastFolder(), which aborts the whole process when it cannot open the
    // database or build the index.
    if (!haveDatabase()) {
        state.SkipWithError("Debian's wordnet-base is not installed");
        return;
    }
    wnTrieIndex index;
    if (index.open(fastFolder().c_str(), wnFileNames::kUnix) != 0) {
        state.SkipWithError("the fast index does not open");
        return;
    }
    lookUpEveryNoun(state, index);
}

BENCHMARK(BM_TextIndex)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FastIndex)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
