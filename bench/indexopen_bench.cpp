// What every search pays first on an index: the reader's lock (the lock
// file, the information record and options section read with it), the
// open of I, D, K and R, and the close that releases it. The index is made
// once through IndexMaker in TMPDIR, with the shipped stop-word list as its
// noise list, and removed at exit. Microseconds per operation.
#include "index/indexdefaults.h"
#include "index/indexfiles.h"
#include "index/indexlibrary.h"
#include "index/indexmaker.h"
#include "index/textdb.h"
#include "objects/setup/workfilename.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string &indexFolder()
{
    static const std::string folder = [] {
        const char *base = std::getenv("TMPDIR");
        const std::string root = std::string(base != nullptr && *base != 0 ? base : "/tmp") +
                                 "/indexopen_bench." + std::to_string(getpid());
        std::filesystem::create_directories(root + "/work");
        setFolders(root.c_str(), (root + "/work").c_str());
        indexLibrary().setFile((root + "/work/IXLIB.ILB").c_str());
        IndexMaker maker;
        maker.name = "Bench";
        maker.path = (root + "/index").c_str();
        maker.addToLibrary = 0;
        if (maker.make() != 0)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(indexFolder()).parent_path(), ignored);
        });
        return root + "/index";
    }();
    return folder;
}

void BM_LockForReading(benchmark::State &state)
{
    TextDB db;
    db.indexDir = indexFolder().c_str();
    for (auto _ : state) {
        if (db.lockIndex(kIndexModeRead | kIndexAccessShared) != 0)
            state.SkipWithError("lock failed");
        db.unlockIndex();
    }
}

void BM_OpenContentForReading(benchmark::State &state)
{
    TextDB db;
    for (auto _ : state) {
        if (db.openIndex(indexFolder().c_str(), kIndexModeRead, kIndexContentMask) != 0)
            state.SkipWithError("open failed");
        state.PauseTiming();
        db.close(kIndexWhole);
        state.ResumeTiming();
    }
}

void BM_CloseAfterReading(benchmark::State &state)
{
    TextDB db;
    for (auto _ : state) {
        state.PauseTiming();
        if (db.openIndex(indexFolder().c_str(), kIndexModeRead, kIndexContentMask) != 0)
            state.SkipWithError("open failed");
        state.ResumeTiming();
        db.close(kIndexWhole);
    }
}

BENCHMARK(BM_LockForReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenContentForReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloseAfterReading)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
