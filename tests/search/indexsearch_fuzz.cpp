// Fuzz target: the index search over a small index whose reference file,
// key file or document table holds the input. The index is made once per
// process by the index job over six text documents; every input then gets a
// fresh copy of it. The first byte chooses the file (bits 0-1: R, K, D, R)
// and the request (bits 2-4); the rest is the file's new content. Nothing may
// crash or hang, and no search may report more documents than the index
// holds (the merge yields an id once, the candidates the others).
#include "fuzzindex.h"
#include "search/listingflags.h"
#include "search/searcher.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

constexpr int32_t kDocuments = 6;

const char *const kRequests[] = {
    "apple",           "not apple",          "a* or c*",         "banana cherry",
    "apple and cherry", "cherry and not apple", "xfilter(name \"*.txt\")", "x* or kiwi",
};

const FuzzIndex &baseIndex()
{
    static const FuzzIndex base = makeFuzzIndex("fuzz_indexsearch", {
        {"a.txt", "apple banana cherry\n"},
        {"b.txt", "banana date apple apple\n"},
        {"c.txt", "cherry elder fig\n"},
        {"d.txt", "grape apple banana cherry\n"},
        {"e.txt", "honey kiwi\n"},
        {"f.txt", "carrot cabbage lemon apple\n"},
    });
    return base;
}

int32_t ignoreReports(void *, void *) { return 0; }

int32_t search(const char *request, const std::string &folder)
{
    const std::string list = folder + '\0' + '\0';
    trvRetrievedFileTable table(16);
    trvSearchJob job;
    job.pReportCallBack = &ignoreReports;
    std::snprintf(job.request, sizeof job.request, "%s", request);
    job.action.searchIndexes = 1;
    job.indexesToSearch = list.c_str();
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = 16;
    job.output.listingFlags = kListToResultsTable;
    job.sortFlags = 1;
    Searcher::doSearchJob(&job);
    return job.fileCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const FuzzIndex &base = baseIndex();
    if (!base.ok || !freshCopy(base))
        return 0;
    const char *const files[4] = {"INDEX_R.IX", base.keyFile.c_str(), "INDEX_D.IX", "INDEX_R.IX"};
    const std::string target = base.scratch + "/" + files[data[0] & 3];
    if (!writeFuzzScratch(target, data + 1, size - 1))
        return 0;
    const char *request = kRequests[(data[0] >> 2) & 7];
    for (const char *r : {request, "not apple"})
        if (search(r, base.scratch) > kDocuments)
            std::abort();
    return 0;
}
