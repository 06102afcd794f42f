// Fuzz target: the records a host hands the exports, and the pointer checks
// that guard them. The engine runs on a scratch private folder with one
// small index. The input's first byte picks the export (index job, search
// job, options, index information, the document-information functions);
// its bytes then fill the record, and each pointer field is set by one
// byte of the input to null, a text or list made of the input's tail, an
// unreadable page, or text that runs into that page without a NUL. Names
// of folders and files the engine would write or walk are kept inside the
// scratch folder; everything else stays as the input has it. The export
// must answer without a crash, and the engine must go on answering.
#include "fuzzscratch.h"
#include "trvdll.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

int32_t quietReport(void *, void *) { return 0; }

struct Engine {
    std::string root;
    std::string docs;
    std::string index;
    char *page = nullptr;   // readable page, then an unreadable one
    std::size_t pageSize = 0;
    bool ok = false;
};

const Engine &engine()
{
    static const Engine made = [] {
        Engine e;
        e.root = fuzzScratchPath("exportrecords_fuzz", "");
        e.docs = e.root + "/docs";
        e.index = e.root + "/ix";
        std::error_code ignored;
        fs::remove_all(e.root, ignored);
        fs::create_directories(e.root + "/work");
        fs::create_directories(e.docs);
        std::ofstream(e.docs + "/a.txt") << "alpha beta gamma\n";
        std::ofstream(e.docs + "/b.txt") << "beta gamma delta\n";
        e.pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        e.page = static_cast<char *>(
            mmap(nullptr, 2 * e.pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        std::memset(e.page, 'a', e.pageSize);
        mprotect(e.page + e.pageSize, e.pageSize, PROT_NONE);
        trvInitInfo init;
        std::snprintf(init.privateDir, sizeof init.privateDir, "%s/work", e.root.c_str());
        std::snprintf(init.homeDir, sizeof init.homeDir, "%s/work", e.root.c_str());
        int16_t result = -1;
        trvsDoInit(&init, &result);
        if (result != 0)
            return e;
        trvIndexJob job;
        std::strcpy(job.indexName, "Fuzzed");
        std::snprintf(job.indexPath, sizeof job.indexPath, "%s", e.index.c_str());
        job.action.create = 1;
        job.action.add = 1;
        std::snprintf(job.toAdd.dir, sizeof job.toAdd.dir, "%s", e.docs.c_str());
        trvsDoIndexJob(&job, &result);
        e.ok = result == 0;
        return e;
    }();
    return made;
}

// The input read front to back; past its end every byte reads 0.
class Bytes {
public:
    Bytes(const uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    void fill(void *out, std::size_t n)
    {
        const std::size_t take = std::min(n, size_ - at_);
        std::memcpy(out, data_ + at_, take);
        at_ += take;
    }
    std::string rest() const { return std::string(reinterpret_cast<const char *>(data_ + at_), size_ - at_); }

private:
    const uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A pointer field as one byte chooses it.
const char *pick(uint8_t choice, const std::string &list, const Engine &e)
{
    switch (choice % 5) {
    case 0: return nullptr;
    case 1: return list.c_str();
    case 2: return e.page + e.pageSize;                // unreadable
    case 3: return e.page + e.pageSize - 1 - choice;   // no NUL before the unreadable page
    default: return "";
    }
}

void within(char *field, std::size_t size, const std::string &text)
{
    std::snprintf(field, size, "%s", text.c_str());
}

void indexJob(Bytes &in, const Engine &e, const std::string &list)
{
    trvIndexJob job;
    in.fill(&job, sizeof job);
    if (in.next() % 2 == 0)
        job.structSize = sizeof job;
    job.pReportCallBack = in.next() % 2 ? &quietReport : nullptr;
    job.pReportData = nullptr;
    // What it writes and walks stays in the scratch folder.
    within(job.indexPath, sizeof job.indexPath, e.index);
    within(job.toAdd.dir, sizeof job.toAdd.dir, in.next() % 2 ? e.docs : e.docs + "<+>");
    job.toAdd.dirListName[0] = '\0';
    job.toAdd.fileListName[0] = '\0';
    job.toAdd.dirs = nullptr;
    job.toRemoveListName[0] = '\0';
    job.addToLibrary = 0;
    job.action.create = 0;
    job.action.compress = 0;
    job.toAdd.includeFilters = pick(in.next(), list, e);
    job.toAdd.excludeFilters = pick(in.next(), list, e);
    job.toAdd.fileConditions = pick(in.next(), list, e);
    job.tempFileDir = in.next() % 2 ? nullptr : pick(2 + in.next() % 2, list, e);
    job.storedFields = pick(in.next(), list, e);
    job.dataSource = nullptr;
    int16_t result = 0;
    trvsDoIndexJob(&job, &result);
}

void searchJob(Bytes &in, const Engine &e, const std::string &list)
{
    trvSearchJob job;
    in.fill(&job, sizeof job);
    if (in.next() % 2 == 0)
        job.structSize = sizeof job;
    job.pReportCallBack = in.next() % 2 ? &quietReport : nullptr;
    job.pReportData = nullptr;
    job.getSortType = nullptr;
    job.searchHandle = nullptr;
    within(job.filesToSearch.dir, sizeof job.filesToSearch.dir, e.docs);
    job.filesToSearch.dirListName[0] = '\0';
    job.filesToSearch.fileListName[0] = '\0';
    job.filesToSearch.dirs = nullptr;
    job.filesToSearch.includeFilters = pick(in.next(), list, e);
    job.filesToSearch.excludeFilters = pick(in.next(), list, e);
    job.filesToSearch.fileConditions = pick(in.next(), list, e);
    job.output.resultsName[0] = '\0';
    job.output.listingName[0] = '\0';
    static std::string indexes;
    indexes = e.index;
    indexes.push_back('\0');
    indexes.push_back('\0');
    const uint8_t which = in.next();
    job.indexesToSearch = which % 3 == 0 ? indexes.c_str() : pick(which, list, e);
    job.request2 = pick(in.next(), list, e);
    trvRetrievedFileTable table(4);
    const uint8_t buffer = in.next();
    job.resultsBuffer = buffer % 3 == 0   ? &table
                        : buffer % 3 == 1 ? nullptr
                                          : reinterpret_cast<trvRetrievedFileTable *>(e.page + e.pageSize);
    int16_t result = 0;
    trvsDoSearchJob(&job, &result);
}

void options(Bytes &in)
{
    trvOptions saved;
    int16_t result = 0;
    trvsGetOptions(&saved, &result);
    trvOptions record;
    in.fill(&record, sizeof record);
    if (in.next() % 2 == 0)
        record.structSize = sizeof record;
    trvsSetOptions(&record, &result);
    trvsGetOptions(&record, &result);
    trvsSetOptions(&saved, &result);
}

void indexInfo(Bytes &in, const Engine &e, const std::string &list)
{
    trvIndexInfo info;
    int16_t result = 0;
    const uint8_t choice = in.next();
    trvsGetIndexInfo(choice % 2 ? e.index.c_str() : pick(choice / 2, list, e), &info, &result);
    trvsGetIndexInfo(e.index.c_str(), reinterpret_cast<trvIndexInfo *>(e.page + e.pageSize - in.next()), &result);
    int16_t count = 0;
    int32_t needed = 0;
    char names[64];
    trvsGetIndexList(&count, in.next() % 2 ? names : nullptr, in.next() % 65, &needed);
}

void docInfo(Bytes &in, const Engine &e, const std::string &list)
{
    const int32_t flags = in.next() & 0x0f;
    trvIndexHandle handle = in.next() % 2 ? _IndexOpen(e.index.c_str(), flags) : _IndexOpenDocInfo(e.index.c_str(), flags);
    trvIndexDocInfo info;
    int32_t id = 0;
    in.fill(&id, sizeof id);
    _IndexGetDocInfo(handle, id, &info);
    _IndexGetDocInfo(handle, id, reinterpret_cast<trvIndexDocInfo *>(e.page + e.pageSize - in.next()));
    _IndexGetDocInfoByName(handle, pick(in.next(), list, e), &info);
    // A rename keeps the documents inside the scratch folder's names.
    const std::string renamed = e.docs + "/" + std::to_string(in.next()) + ".txt";
    _IndexRenameDoc(handle, (e.docs + "/a.txt").c_str(), in.next() % 2 ? renamed.c_str() : pick(in.next(), list, e));
    _IndexRenameDoc(handle, renamed.c_str(), (e.docs + "/a.txt").c_str());
    _IndexClose(handle);
    // A handle that is none is refused.
    _IndexClose(reinterpret_cast<trvIndexHandle>(e.page));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Engine &e = engine();
    if (!e.ok || size > 16384)
        return 0;
    Bytes in(data, size);
    const uint8_t which = in.next();
    // The tail is the texts and lists the pointers may lead to.
    std::string list = in.rest();
    list.push_back('\0');
    list.push_back('\0');
    switch (which % 5) {
    case 0: indexJob(in, e, list); break;
    case 1: searchJob(in, e, list); break;
    case 2: options(in); break;
    case 3: indexInfo(in, e, list); break;
    default: docInfo(in, e, list); break;
    }
    // The engine still answers.
    trvVersionInfo version;
    trvsVersionEx(&version);
    return 0;
}
