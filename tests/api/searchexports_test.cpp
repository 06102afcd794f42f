// The exported search functions: a search job's record and everything it
// points to are refused with the interface's texts before anything runs;
// searcher handles are recognised only while they live; the stdcall twin
// checks its whole record first and hands the host's own data to the
// host's callback.
#include "api/dllinterface.h"
#include "api/exportlogcapture.h"
#include "io/iotestdir.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int dataNotCode = 42;

// A field of a packed record, by value: the records are byte-packed, so a
// reference to one of their fields may be misaligned.
template <typename T> T field(T value) { return value; }

// Two pages, the second one made unreadable or read-only, so that a record
// or a list can end right at its edge.
class EdgePages {
public:
    explicit EdgePages(int protection)
    {
        size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<unsigned char *>(
            mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        std::memset(base_, 0, 2 * size_);
        protection_ = protection;
    }
    ~EdgePages() { munmap(base_, 2 * size_); }
    void seal() { mprotect(base_ + size_, size_, protection_); }
    // An object of n bytes whose last `over` bytes lie on the second page.
    unsigned char *straddling(std::size_t n, std::size_t over) { return base_ + size_ - (n - over); }
    unsigned char *edge() { return base_ + size_; }

private:
    std::size_t size_;
    unsigned char *base_;
    int protection_;
};

struct Report {
    void *data;
    int32_t code;
};
std::vector<Report> reports;

int32_t recordReport(void *data, void *message)
{
    reports.push_back({data, static_cast<const trvMessage *>(message)->code});
    return 0;
}

int cdeclCalls = 0;
int32_t staleCallback(void *, void *)
{
    ++cdeclCalls;
    return 0;
}

class SearchExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        ASSERT_TRUE(scratch_.ok());
        root_ = scratch_.path();
        logLines.clear();
        reports.clear();
        cdeclCalls = 0;
        setLogCallback(collectLog, nullptr);
    }

    void TearDown() override
    {
        int16_t result = 0;
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
        setLogCallback(nullptr, nullptr);
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
    }

    void start()
    {
        trvInitInfo init;
        std::strcpy(init.privateDir, root_.c_str());
        std::strcpy(init.homeDir, root_.c_str());
        init.pLogFn = collectLog;
        int16_t result = 7;
        trvsDoInit(&init, &result);
        ASSERT_EQ(result, 0);
    }

    IoTestDir scratch_;
    std::string root_, savedCwd_;
};

const std::string kObject = "Parameter Validation Error: Bad Object Pointer ";
const std::string kSet = "Parameter Validation Error: Bad String Set ";
const std::string kCallback = "Parameter Validation Error: Bad Callback ";

// Every refused search job: the result -1, the failing field's log line
// (a nested record's own field first) and the last-error text, which is
// the enclosing field's when a nested record failed.
TEST_F(SearchExportsTest, BadSearchJobsAreRefusedWithTheirTexts)
{
    start();
    EdgePages unreadable(PROT_NONE);
    // An include list whose second string lies on the unreadable page.
    unsigned char *list = unreadable.straddling(4, 0);
    std::memcpy(list, "a*\0", 3);
    list[3] = 'b';
    unreadable.seal();
    const char *badList = reinterpret_cast<const char *>(list);
    const char *unreadableText = reinterpret_cast<const char *>(unreadable.edge());

    // Tables spoilt for the cases and mended afterwards, so that each frees
    // its own arrays.
    trvRetrievedFileTable emptyTable(1);
    emptyTable.maxCount = 0;
    trvRetrievedFileTable noOrder(4);
    int32_t *const keptOrder = noOrder.sortOrder;
    noOrder.sortOrder = nullptr;
    trvRetrievedFileTable badItems(4);
    trvRetrievedFileItem *const keptItems = badItems.fileTable;
    badItems.fileTable = reinterpret_cast<trvRetrievedFileItem *>(unreadable.edge());

    void *freed = trvsCreateSearcher();
    ASSERT_NE(freed, nullptr);
    trvsDeleteSearcher(freed);

    const struct {
        const char *what;
        std::function<void(trvSearchJob &)> spoil;
        std::vector<std::string> logLines;
        std::string lastError;
    } cases[] = {
        {"structSize", [](trvSearchJob &j) { j.structSize = 3206; }, {kObject + "trvSearchJob "},
         kObject + "trvSearchJob "},
        {"callback into data",
         [](trvSearchJob &j) { j.pReportCallBack = reinterpret_cast<trvReportCallBackFn>(&dataNotCode); },
         {kCallback + "pReportCallBack "}, kCallback + "pReportCallBack "},
        {"include list's second string unreadable",
         [&](trvSearchJob &j) { j.filesToSearch.includeFilters = badList; },
         {kSet + "trvFileSpec.includeFilters ", kObject + "trvSearchJob.filesToSearch "},
         kObject + "trvSearchJob.filesToSearch "},
        {"exclude list unreadable", [&](trvSearchJob &j) { j.filesToSearch.excludeFilters = unreadableText; },
         {kSet + "trvFileSpec.excludeFilters ", kObject + "trvSearchJob.filesToSearch "},
         kObject + "trvSearchJob.filesToSearch "},
        {"file conditions unreadable", [&](trvSearchJob &j) { j.filesToSearch.fileConditions = unreadableText; },
         {kObject + "trvFileSpec.fileConditions ", kObject + "trvSearchJob.filesToSearch "},
         kObject + "trvSearchJob.filesToSearch "},
        {"sort callback into data",
         [](trvSearchJob &j) { j.getSortType = reinterpret_cast<trvGetSortTypeFn>(&dataNotCode); },
         {kCallback + "trvSearchJob.getSortType "}, kCallback + "trvSearchJob.getSortType "},
        {"index list unreadable", [&](trvSearchJob &j) { j.indexesToSearch = badList; },
         {kSet + "trvSearchJob.indexesToSearch "}, kSet + "trvSearchJob.indexesToSearch "},
        {"freed searcher", [&](trvSearchJob &j) { j.searchHandle = freed; },
         {kObject + "trvSearchJob.searchHandle "}, kObject + "trvSearchJob.searchHandle "},
        {"foreign searcher", [](trvSearchJob &j) { j.searchHandle = &dataNotCode; },
         {kObject + "trvSearchJob.searchHandle "}, kObject + "trvSearchJob.searchHandle "},
        {"long request unreadable", [&](trvSearchJob &j) { j.request2 = unreadableText; },
         {kObject + "trvSearchJob.request2 "}, kObject + "trvSearchJob.request2 "},
        {"table of no entries",
         [&](trvSearchJob &j) {
             j.output.listingFlags = trvListingToResultsBuffer;
             j.resultsBuffer = &emptyTable;
         },
         {kObject + "trvRetrievedFileTable.maxCount ", kObject + "TextrovaJob.resultsBuffer "},
         kObject + "TextrovaJob.resultsBuffer "},
        {"table without an order",
         [&](trvSearchJob &j) {
             j.output.listingFlags = trvListingToResultsBuffer;
             j.resultsBuffer = &noOrder;
         },
         {kObject + "trvRetrievedFileTable.sortOrder ", kObject + "TextrovaJob.resultsBuffer "},
         kObject + "TextrovaJob.resultsBuffer "},
        {"table's items unreadable",
         [&](trvSearchJob &j) {
             j.output.listingFlags = trvListingToResultsBuffer;
             j.resultsBuffer = &badItems;
         },
         {kObject + "trvRetrievedFileTable.fileTable ", kObject + "TextrovaJob.resultsBuffer "},
         kObject + "TextrovaJob.resultsBuffer "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        trvSearchJob job;
        std::strcpy(job.request, "anything");
        job.action.searchIndexes = 1;
        c.spoil(job);
        lastErrorText() = "before";
        logLines.clear();
        int16_t result = 7;
        trvsDoSearchJob(&job, &result);
        EXPECT_EQ(result, -1);
        for (const auto &line : c.logLines)
            EXPECT_TRUE(logged(line)) << line;
        EXPECT_EQ(std::string(lastErrorText().c_str()), c.lastError);
        EXPECT_FALSE(logged("Searcher::doSearchJob..."));
        EXPECT_EQ(field(job.fileCount), 0);
    }
    noOrder.sortOrder = keptOrder;
    badItems.fileTable = keptItems;

    // A record that cannot be written, and a result that cannot be.
    EdgePages readOnly(PROT_READ);
    auto *straddling = reinterpret_cast<trvSearchJob *>(readOnly.straddling(sizeof(trvSearchJob), 8));
    straddling->structSize = sizeof(trvSearchJob);
    readOnly.seal();
    logLines.clear();
    int16_t result = 7;
    trvsDoSearchJob(straddling, &result);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(logged(kObject + "trvSearchJob "));
    trvSearchJob job;
    logLines.clear();
    trvsDoSearchJob(&job, reinterpret_cast<int16_t *>(readOnly.edge()));
    EXPECT_TRUE(logged("Parameter Validation Error: Bad short& Reference"));

    // A table of no entries passes when the job does not ask for the table.
    trvSearchJob noTable;
    noTable.resultsBuffer = &emptyTable;
    lastErrorText() = "before";
    trvsDoSearchJob(&noTable, &result);
    EXPECT_EQ(std::string(lastErrorText().c_str()), "before");
    EXPECT_TRUE(logged("Searcher::doSearchJob..."));
}

TEST_F(SearchExportsTest, NothingRunsBeforeInitialisation)
{
    trvSearchJob job;
    std::strcpy(job.request, "word");
    int16_t result = 7;
    trvsDoSearchJob(&job, &result);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(logged("DLL Not Initialized"));
    EXPECT_EQ(trvsCreateSearcher(), nullptr);
    EXPECT_EQ(tx_CreateSearcher(), nullptr);
    trvsDeleteSearcher(&dataNotCode);  // refused quietly
}

// A host's searcher runs job after job; a job's callback hears the search
// from 2001 to 1003.
TEST_F(SearchExportsTest, HostSearchersRunJobsUntilDeleted)
{
    start();
    void *searcher = trvsCreateSearcher();
    ASSERT_NE(searcher, nullptr);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        reports.clear();
        trvSearchJob job;
        std::strcpy(job.request, "word");
        job.action.searchIndexes = 1;
        job.indexesToSearch = "\0";
        job.searchHandle = searcher;
        job.pReportCallBack = recordReport;
        int data = 0;
        job.pReportData = &data;
        int16_t result = 7;
        trvsDoSearchJob(&job, &result);
        EXPECT_EQ(result, -1);  // nothing to search, nothing found
        ASSERT_FALSE(reports.empty());
        // The callback's own probe comes first, then the search.
        EXPECT_EQ(reports.front().code, 0);
        EXPECT_EQ(reports.back().code, 1003);
        EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](const Report &r) { return r.code == 2001; }));
        for (const auto &r : reports)
            EXPECT_EQ(r.data, &data);
    }
    tx_DeleteSearcher(searcher);
    trvSearchJob job;
    std::strcpy(job.request, "word");
    job.searchHandle = searcher;
    int16_t result = 7;
    trvsDoSearchJob(&job, &result);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(logged(kObject + "trvSearchJob.searchHandle "));
}

// The twin refuses a record it cannot write whole, or of the cdecl size,
// before it writes any field; it hands the host's stdcall data to the
// host's function and never calls a cdecl callback left in the record.
TEST_F(SearchExportsTest, StdcallTwinChecksItsRecordAndAdaptsTheCallback)
{
    start();
    EdgePages readOnly(PROT_READ);
    auto *straddling = reinterpret_cast<trvSearchJobStdcall *>(
        readOnly.straddling(sizeof(trvSearchJobStdcall), 8));
    straddling->structSize = sizeof(trvSearchJobStdcall);
    straddling->pReportCallBack = staleCallback;
    readOnly.seal();
    int16_t result = 7;
    tx_DoSearchJob(straddling, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(field(straddling->pReportCallBack), staleCallback);

    trvSearchJobStdcall cdeclSized;
    cdeclSized.structSize = sizeof(trvSearchJob);
    cdeclSized.pReportCallBack = staleCallback;
    result = 7;
    tx_DoSearchJob(&cdeclSized, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(field(cdeclSized.pReportCallBack), staleCallback);
    EXPECT_EQ(field(cdeclSized.pReportData), nullptr);

    // No host function: the stale cdecl one is dropped, not called.
    trvSearchJobStdcall quiet;
    std::strcpy(quiet.request, "word");
    quiet.action.searchIndexes = 1;
    quiet.indexesToSearch = "\0";
    quiet.pReportCallBack = staleCallback;
    tx_DoSearchJob(&quiet, &result);
    EXPECT_EQ(cdeclCalls, 0);
    EXPECT_EQ(field(quiet.pReportCallBack), nullptr);

    trvSearchJobStdcall heard;
    std::strcpy(heard.request, "word");
    heard.action.searchIndexes = 1;
    heard.indexesToSearch = "\0";
    heard.pReportCallBack = staleCallback;
    int hostData = 0;
    heard.pReportCallBackStdcall = recordReport;
    heard.pReportDataStdcall = &hostData;
    reports.clear();
    tx_DoSearchJob(&heard, &result);
    EXPECT_EQ(cdeclCalls, 0);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().code, 1003);
    for (const auto &r : reports)
        EXPECT_EQ(r.data, &hostData);
}

// A search job's frame in the debug log: the separators, the entry text,
// the job written out, the callback check, the memory report before and
// after (with flags 8 the detailed one: the allocator's heap status, the
// open file handles and the memory figures), the exit text.
TEST_F(SearchExportsTest, LogShowsTheFrameOfASearchJob)
{
    start();
    const std::string logFile = root_ + "/trace.log";
    trvsDebugLogEx(logFile.c_str(), 8);
    ASSERT_TRUE(debugLogIsOn());
    trvSearchJob job;
    std::strcpy(job.request, "qmzversion");
    logLines.clear();
    int16_t result = 7;
    trvsDoSearchJob(&job, &result);
    const std::vector<std::string> frame = logLines;
    trvsDebugLogEx("", 0);
    logLines = frame;
    EXPECT_EQ(result, 0);  // the diagnostic document is found
    const std::string bar(50, '=');
    ASSERT_GE(logLines.size(), 12u);
    EXPECT_EQ(logLines[0], "\n\n" + bar);
    EXPECT_EQ(logLines[1], "trvsDoSearchJob...");
    // The record is checked before its dump reads what it points to.
    EXPECT_EQ(logLines[2], "Validating callback...");
    EXPECT_EQ(logLines[3], "   (no callback supplied)");
    EXPECT_EQ(logLines[4], "Validating callback Done OK");
    EXPECT_NE(logLines[5].find("qmzversion"), std::string::npos) << logLines[5];
    const auto detailedReport = [&](std::size_t at) {
        ASSERT_LT(at + 2, logLines.size());
        EXPECT_EQ(logLines[at + 1].rfind("Open file handles: ", 0), 0u) << logLines[at + 1];
        EXPECT_EQ(logLines[at + 2].rfind("Win32 Memory Information\n    Memory Load: ", 0), 0u)
            << logLines[at + 2];
        EXPECT_NE(logLines[at + 2].find("\n    Available Virtual Address Space: "), std::string::npos);
    };
    detailedReport(6);
    EXPECT_EQ(logLines[9], "Searcher::doSearchJob...");
    const std::size_t n = logLines.size();
    EXPECT_EQ(logLines[n - 5], "trvsDoSearchJob Done");
    detailedReport(n - 4);
    EXPECT_EQ(logLines[n - 1], bar + "\n\n");
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "Heapcheck()..."), 0);
}

}  // namespace
