// The engine's own search job: the record pointed at its members (also after
// a list outgrew its first buffer), its own searcher as the record's
// handle, execution through the search-job seam with the heap checked while
// the debug log is on, and the abort query of a searcher's job.
#include "search/searchjob.h"

#include "io/iotestdir.h"
#include "objects/messages/debuglog.h"
#include "search/searcher.h"
#include "search/searchjobrunner.h"
#include "tests/fakehost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the installed runner saw of the record.
struct Seen {
    int32_t calls = 0;
    trvSearchJob *job = nullptr;
    // Copied out as strings, so a test can compare them after the job has changed or freed its
    // lists.
    std::vector<std::string> indexes;
    std::vector<std::string> includes;
    std::string request;
    void *handle = nullptr;
};
// Global because the runner is a plain function that gets nothing but the record; SetUp resets it
// before each test.
Seen seen;

// Takes the place of the real search. Its 7 is an arbitrary mark: a test that gets 7 back from
// execute() knows the runner's result was passed through unchanged.
int16_t recordingRunner(trvSearchJob *job)
{
    ++seen.calls;
    seen.job = job;
    seen.indexes = FakeHost::splitList(job->indexesToSearch);
    seen.includes = FakeHost::splitList(job->filesToSearch.includeFilters);
    // A std::string must not be built from a null pointer, so a null request is recorded as a
    // visible text instead.
    seen.request = job->request2 != nullptr ? job->request2 : "(null)";
    seen.handle = job->searchHandle;
    return 7;
}

// The answer is set by the test before each query, and codes must be zeroed there too, since
// nothing else resets it.
int32_t answer = 0;
int32_t codes = 0;
// Returns the answer to whatever message arrives but counts only abort queries, so other
// notifications cannot distort the count.
int32_t answering(void *, void *record)
{
    if (static_cast<trvMessage *>(record)->code == searchAbortQuery)
        ++codes;
    return answer;
}

class SearchJobTest : public ::testing::Test {
protected:
    void SetUp() override { seen = Seen(); }
    void TearDown() override
    {
        // The runner outlives the job and the fixture. Without this reset a later test in the same
        // process that needs the real search would still reach recordingRunner.
        setSearchJobRunner(nullptr);
        debugLogStop();
    }
    int32_t logCount(const std::string &prefix) const
    {
        const auto &lines = host.logLines();
        return static_cast<int32_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string &l) {
            return l.compare(0, prefix.size(), prefix) == 0;
        }));
    }

    FakeHost host;
};

TEST_F(SearchJobTest, TheRecordPointsAtTheMembersAndTheOwnSearcher)
{
    struct Case {
        int32_t flags;
        int16_t files;
        int16_t indexes;
    };
    // The flags work as bits, and the index action keeps its bit value: 2 gives searchIndexes 2,
    // not 1, and 3 gives searchFiles 1 together with searchIndexes 2.
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 0, 2}, Case{3, 1, 2}}) {
        SearchJob job(c.flags);
        // The unary plus yields a temporary value, so the macro binds its reference to a copy and
        // not to the record's own field.
        EXPECT_EQ(+job.action.searchFiles, c.files) << c.flags;
        EXPECT_EQ(+job.action.searchIndexes, c.indexes) << c.flags;
        EXPECT_EQ(+job.structSize, sizeof(trvSearchJob));
        EXPECT_EQ(static_cast<trvSearchJob *>(&job), static_cast<void *>(&job));
        // EXPECT_EQ on character pointers compares addresses, not text: the record has to share
        // the member's buffer, and an equal copy would fail.
        EXPECT_EQ(+job.indexesToSearch, job.indexFolders.getBuffer());
        EXPECT_EQ(+job.filesToSearch.includeFilters, job.includePatterns.getBuffer());
        EXPECT_EQ(+job.filesToSearch.excludeFilters, job.excludePatterns.getBuffer());
        EXPECT_EQ(+job.filesToSearch.dirs, job.folderList.getBuffer());
        EXPECT_EQ(+job.request2, job.requestText.c_str());
        ASSERT_NE(job.searcher(), nullptr);
        EXPECT_EQ(+job.searchHandle, job.searcher());
        EXPECT_EQ(Searcher::safeCast(+job.searchHandle), job.searcher());
    }
    SearchJob job(3);
    job.conditions = "size > 10";
    EXPECT_STREQ(job.fileConditions, "size > 10");

    // clear empties the record and the members but keeps the searcher.
    Searcher *own = job.searcher();
    job.cancelFlag = 1;
    job.indexFolders.append("/ix");
    job.requestText = "apple";
    job.clear();
    EXPECT_EQ(+job.cancelFlag, 0);
    EXPECT_EQ(+job.action.searchIndexes, 0);
    EXPECT_STREQ(job.fileConditions, "");
    EXPECT_EQ(job.indexFolders.count(), 0);
    // EXPECT_STREQ tells null from empty, so after clear() the request pointer must still lead to
    // a readable empty string.
    EXPECT_STREQ(job.request2, "");
    EXPECT_EQ(job.searcher(), own);
    EXPECT_EQ(+job.searchHandle, own);
}

TEST_F(SearchJobTest, ExecuteHandsTheRecordWithItsCurrentListsToTheRunner)
{
    setSearchJobRunner(&recordingRunner);
    SearchJob job(SearchJob::kSearchIndexes);
    std::vector<std::string> folders;
    // Sixty names of 24 or 25 characters make 1490 characters before separators, enough to make
    // the list reallocate. A pointer taken when the job was built would then be stale, so the
    // runner must be shown the list's present buffer.
    for (int i = 0; i < 60; ++i) {
        folders.push_back("/indexes/folder-number-" + std::to_string(i));
        job.indexFolders.append(folders.back().c_str());
    }
    job.includePatterns.append("*.txt");
    job.requestText = "apple and pie";
    // With the handle now null, execute() has to provide a searcher before it calls the runner;
    // the handle recorded there is compared with it below.
    job.deleteSearcher();
    EXPECT_EQ(+job.searchHandle, nullptr);

    EXPECT_EQ(job.execute(), 7);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.job, &job);
    EXPECT_EQ(seen.indexes, folders);
    EXPECT_EQ(seen.includes, (std::vector<std::string>{"*.txt"}));
    EXPECT_EQ(seen.request, "apple and pie");
    ASSERT_NE(job.searcher(), nullptr);
    EXPECT_EQ(seen.handle, job.searcher());
}

TEST_F(SearchJobTest, ExecuteRunsTheSearchOnItsSearcher)
{
    SearchJob job(SearchJob::kSearchIndexes);
    job.requestText = "qmzversion";
    job.output.listingFlags = trvListingToResultsBuffer;
    trvRetrievedFileTable table(4);
    job.resultsBuffer = &table;
    // Kept equal to the table's capacity of 4.
    job.maxFilesToRetrieve = 4;
    EXPECT_EQ(job.execute(), 0);
    EXPECT_EQ(+job.fileCount, 1);
    ASSERT_EQ(+table.count, 1);
    EXPECT_STREQ(table.getItem(0)->FileName, Searcher::kVersionText);
    EXPECT_EQ(logCount("Searcher::doSearchJob -- using supplied searcher"), 1);
    EXPECT_EQ(logCount("memCheck"), 0);

    // The job names no index folder, so an ordinary word fails with -1, and the count of 1 left by
    // the first run must go back to 0.
    job.requestText = "alpha";
    EXPECT_EQ(job.execute(), -1);
    EXPECT_EQ(+job.fileCount, 0);
}

TEST_F(SearchJobTest, ExecuteChecksTheHeapAroundTheSearchWhileTheLogIsOn)
{
    IoTestDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(debugLogOpen(dir.file("search.log").c_str(), 0), 0);
    setSearchJobRunner(&recordingRunner);
    SearchJob job(SearchJob::kSearchIndexes);
    // Drops what was logged while opening the log and building the job, so the list below holds
    // only the lines of execute().
    host.clear();
    EXPECT_EQ(job.execute(), 7);
    debugLogStop();
    std::vector<std::string> checks;
    for (const std::string &line : host.logLines())
        if (line.rfind("memCheck", 0) == 0)
            checks.push_back(line);
    EXPECT_EQ(checks, (std::vector<std::string>{"memCheck... before search", "memCheck OK -- before search",
                                                "memCheck... after search", "memCheck OK -- after search"}));
}

TEST_F(SearchJobTest, OnlyMinusOneToTheAbortQueryAborts)
{
    trvSearchJob job;
    Searcher searcher;
    searcher.setJob(&job);
    EXPECT_EQ(SearchJob::checkAbort(searcher), 0);  // no callback
    EXPECT_EQ(Searcher::abortCallback(nullptr), 0);

    job.pReportCallBack = &answering;
    struct Case {
        int32_t answer;
        int32_t result;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{-2, 0}, Case{-1, 1}}) {
        // An abort sets this flag, so each case starts from 0 to show that its own answer changed
        // it.
        job.cancelFlag = 0;
        answer = c.answer;
        codes = 0;
        host.clear();
        EXPECT_EQ(SearchJob::checkAbort(searcher), c.result) << c.answer;
        EXPECT_EQ(codes, 1);
        EXPECT_EQ(+job.cancelFlag, c.result) << c.answer;
        EXPECT_EQ(logCount("SearchJob::checkAbort abort requested"), c.result) << c.answer;
        // The searcher's abort record asks the same way.
        codes = 0;
        // For the answer -1 the cancel flag is already 1 from checkAbort above, yet the callback
        // is still asked once more, so codes is 1 here too.
        EXPECT_EQ(Searcher::abortCallback(&searcher), c.result) << c.answer;
        EXPECT_EQ(codes, 1);
    }
}

}  // namespace
