// Arbitrary bytes as an unindexed search: the first line is the request
// (with the field table's names, ranges, wildcards and markers in reach),
// the rest a document of its own folder, scanned through a searcher with
// every built-in importer registered. Any result is an answer; a crash,
// a leak of the list file or a sanitizer report is a fault.
#include "fuzzscratch.h"
#include "import/builtin/builtinviewers.h"
#include "include/trvdll.h"
#include "objects/setup/workfilename.h"
#include "search/searcher.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int32_t ignoreReports(void *, void *) { return 0; }

std::string &scratchFolder()
{
    static std::string folder;
    return folder;
}

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string folder = [] {
        registerViewers();
        const std::string base = fuzzScratchPath("filescanner", "");
        std::filesystem::create_directories(base + "/work");
        std::filesystem::create_directories(base + "/docs");
        setFolders((base + "/work").c_str(), (base + "/work").c_str());
        scratchFolder() = base;
        std::atexit(&removeScratch);
        return base;
    }();
    const uint8_t *end = static_cast<const uint8_t *>(std::memchr(data, '\n', size));
    const size_t requestLength = end != nullptr ? static_cast<size_t>(end - data) : size;
    const std::string request(reinterpret_cast<const char *>(data), requestLength);
    const size_t rest = end != nullptr ? size - requestLength - 1 : 0;
    if (!writeFuzzScratch(folder + "/docs/document.txt", end != nullptr ? end + 1 : data, rest))
        return 0;

    trvSearchJob job;
    job.pReportCallBack = &ignoreReports;
    std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
    job.request2 = const_cast<char *>(request.c_str());
    job.action.searchFiles = 1;
    std::snprintf(job.filesToSearch.dir, sizeof job.filesToSearch.dir, "%s", (folder + "/docs").c_str());
    Searcher::doSearchJob(&job);
    for (const auto &entry : std::filesystem::directory_iterator(folder + "/work"))
        if (entry.path().filename().string().rfind("~TXFL", 0) == 0)
            __builtin_trap();
    return 0;
}
