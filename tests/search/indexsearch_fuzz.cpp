// Fuzz target: the index search over a small index whose reference file,
// key file or document table holds the input. The index is made once per
// process by the index job over six text documents; every input then gets a
// fresh copy of it. The first byte chooses the file (bits 0-1: R, K, D, R)
// and the request (bits 2-4); the rest is the file's new content. Nothing may
// crash or hang, and no search may report more documents than the index
// holds (the merge yields an id once, the candidates the others).
#include "fuzzscratch.h"
#include "import/plaintextsetup.h"
#include "include/trvdll.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "objects/messages/messagehandler.h"
#include "objects/setup/workfilename.h"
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

void quietShow(void *, const char *) {}
int32_t answerNo(void *, const char *) { return 0; }

struct BaseIndex {
    std::string root;
    std::string index;
    std::string scratch;
    std::string keyFile = "INDEX_K.IX";
    bool ok = false;
};

// The folder to remove at exit, kept apart from the base, whose static may
// be gone by then.
char removeAtExit[1024];

void removeFolders()
{
    std::error_code ignored;
    if (removeAtExit[0] != '\0')
        std::filesystem::remove_all(removeAtExit, ignored);
}

BaseIndex makeBase()
{
    BaseIndex base;
    MessageCallbacks quiet;
    quiet.showInfo = quiet.showError = quiet.showDebug = &quietShow;
    quiet.askYesNo = quiet.askYesNoAll = &answerNo;
    messageHandler.setCallbacks(quiet);
    errorHandler.setCallbacks(quiet);

    base.root = fuzzScratchPath("fuzz_indexsearch", "");
    base.index = base.root + "/ix";
    base.scratch = base.root + "/copy";
    const std::string docs = base.root + "/docs";
    std::error_code ignored;
    std::filesystem::remove_all(base.root, ignored);
    for (const char *sub : {"/home", "/work", "/docs", "/copy"})
        std::filesystem::create_directories(base.root + sub, ignored);
    if (setFolders((base.root + "/home").c_str(), (base.root + "/work").c_str()) != 0)
        return base;
    IndexLibrary::setRelativePaths(false);
    indexLibrary().setFile((base.root + "/work/IXLIB.ILB").c_str());
    registerPlainTextViewers();
    const char *const texts[kDocuments][2] = {
        {"a.txt", "apple banana cherry\n"},     {"b.txt", "banana date apple apple\n"},
        {"c.txt", "cherry elder fig\n"},        {"d.txt", "grape apple banana cherry\n"},
        {"e.txt", "honey kiwi\n"},              {"f.txt", "carrot cabbage lemon apple\n"},
    };
    for (const auto &text : texts)
        std::ofstream(docs + "/" + text[0], std::ios::binary) << text[1];

    trvIndexJob job;
    std::strcpy(job.indexName, "Fuzzed");
    std::snprintf(job.indexPath, sizeof job.indexPath, "%s", base.index.c_str());
    job.action.create = 1;
    job.action.add = 1;
    std::snprintf(job.toAdd.dir, sizeof job.toAdd.dir, "%s<+>", docs.c_str());
    {
        IndexJob indexJob(job);
        if (indexJob.execute() != 0)
            return base;
    }
    for (const auto &entry : std::filesystem::directory_iterator(base.index, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("IXK", 0) == 0)
            base.keyFile = name;
    }
    std::snprintf(removeAtExit, sizeof removeAtExit, "%s", base.root.c_str());
    std::atexit(&removeFolders);
    base.ok = true;
    return base;
}

const BaseIndex &baseIndex()
{
    static const BaseIndex base = makeBase();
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
    const BaseIndex &base = baseIndex();
    if (!base.ok)
        return 0;
    std::error_code failed;
    std::filesystem::remove_all(base.scratch, failed);
    std::filesystem::copy(base.index, base.scratch, std::filesystem::copy_options::recursive, failed);
    if (failed)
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
