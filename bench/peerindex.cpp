// The engine as one more peer of the bench-peers harness: "index CORPUSDIR
// INDEXDIR" creates an index with one default index job that adds every
// file of the corpus, and prints the harness's lines; "query INDEXDIR
// QUERYFILE [RUNS]" prints -1 for each query's time and count, as the
// search is not measured yet.
#include "import/builtinviewers.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "objects/setup/workfilename.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024u;
}

uint64_t folderBytes(const std::string &folder, std::size_t *files)
{
    uint64_t bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        bytes += it->file_size(error);
        if (files != nullptr)
            ++*files;
    }
    return bytes;
}

int usage()
{
    std::fprintf(stderr, "usage: peerindex index CORPUSDIR INDEXDIR\n"
                         "       peerindex query INDEXDIR QUERYFILE [RUNS]\n");
    return 2;
}

int indexCorpus(const std::string &corpus, const std::string &indexDir)
{
    const uint64_t rssStart = residentBytes();
    // The engine's home and work folders beside the index, outside the
    // corpus.
    const std::string home = indexDir + ".home";
    std::error_code error;
    fs::remove_all(indexDir, error);
    fs::create_directories(home + "/work", error);
    if (setFolders(home.c_str(), (home + "/work").c_str()) != 0) {
        std::fprintf(stderr, "peerindex: cannot use %s\n", home.c_str());
        return 1;
    }
    indexLibrary().setFile((home + "/work/IXLIB.ILB").c_str());
    registerViewers();

    trvIndexJob record;
    std::snprintf(record.indexName, sizeof record.indexName, "%s", "peer");
    std::snprintf(record.indexPath, sizeof record.indexPath, "%s", indexDir.c_str());
    std::snprintf(record.toAdd.dir, sizeof record.toAdd.dir, "%s<+>", corpus.c_str());
    record.action.create = 1;
    record.action.add = 1;

    std::size_t docs = 0;
    const uint64_t bytes = folderBytes(corpus, nullptr);
    int result = 0;
    int32_t sorterBudget = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        IndexJob job(record);
        result = job.execute();
        docs = job.indexProgress().filesDone;
        sorterBudget = job.sortFigures().sortBufferSize;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != 0) {
        std::fprintf(stderr, "peerindex: the index job failed (%d)\n", result);
        return 1;
    }
    const uint64_t indexBytes = folderBytes(indexDir, nullptr);
    std::printf("peer textrova\n");
    std::printf("docs %zu\n", docs);
    std::printf("bytes %llu\n", static_cast<unsigned long long>(bytes));
    std::printf("seconds %.3f\n", seconds);
    std::printf("mb_per_s %.3f\n", seconds > 0 ? bytes / 1e6 / seconds : 0.0);
    std::printf("docs_per_s %.1f\n", seconds > 0 ? docs / seconds : 0.0);
    std::printf("index_bytes %llu\n", static_cast<unsigned long long>(indexBytes));
    std::printf("peak_rss_bytes %llu\n", static_cast<unsigned long long>(peakResidentBytes()));
    std::printf("rss_start_bytes %llu\n", static_cast<unsigned long long>(rssStart));
    std::printf("sorter_budget_bytes %d\n", sorterBudget);
    return 0;
}

int queryIndex(const std::string &queryFile, int runs)
{
    std::ifstream in(queryFile);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", queryFile.c_str());
        return 1;
    }
    std::printf("peer textrova\n");
    std::printf("runs %d\n", runs);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::printf("query\t-1\t-1\t%s\n", line.c_str());
    }
    std::printf("median_of_medians_us -1\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "index") == 0)
        return indexCorpus(fs::absolute(argv[2]).string(), fs::absolute(argv[3]).string());
    if (argc >= 4 && std::strcmp(argv[1], "query") == 0)
        return queryIndex(argv[3], argc >= 5 ? std::atoi(argv[4]) : 5);
    return usage();
}
