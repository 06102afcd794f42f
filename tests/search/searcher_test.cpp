// The searcher as a host sees it: the notifications of a search in order
// with their fields, the found document's notification item and its hit
// walk, the abort answers, the search-limit question, the results of empty
// and diagnostic requests, a halted searcher's next job, and the handles
// the searcher accepts. The diagnostic requests give one found document
// without an index, and the index folders named here do not exist, so
// these searches find nothing else.
#include "search/searcher.h"

#include "import/importmap.h"
#include "import/importposition.h"
#include "import/retrdocinfo.h"
#include "include/trvdll.h"
#include "objects/messages/debuglog.h"
#include "search/indexsearchoptions.h"
#include "search/searchnotificationitem.h"
#include "tests/fakehost.h"
#include "tests/search/searchrecorder.h"
#include "trie/citetable.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Two index folders that are not there.
const char kTwoIndexes[] = "/nonexistent/textrova/a\0/nonexistent/textrova/b\0";

// Runs Searcher against a fake host and a recording callback, without an index on disk. Some tests
// run whole jobs through doSearch() or doSearchJob(); others go step by step with setJob(),
// beginSearch() and writeFound(), in that order, to feed in documents of their own. Job, table and
// recorder belong to the fixture and are shared by each search in a test, so a test that runs
// several clears or prepares them in between. Results are judged by the notifications, the job's
// counts and cancel flag, the table, and the host's messages and log.
class SearcherTest : public ::testing::Test {
protected:
    // This request yields one found document without an index, so a test that needs a result has
    // one by default.
    void SetUp() override { prepare(job, "qmzversion"); }
    void TearDown() override { defaultIndexSearchOptions().setSearchLimit(0); }

    // A job into the results table, with the recorder as its callback.
    void prepare(trvSearchJob &j, const char *request)
    {
        j.clear();
        // clear() has zeroed the record, and copying at most one byte less than the field leaves
        // the last zero as the end of the text.
        std::strncpy(j.request, request, sizeof j.request - 1);
        j.pReportCallBack = &Recorder::callback;
        j.pReportData = &recorder;
        j.output.listingFlags = trvListingToResultsBuffer;
        j.resultsBuffer = &table;
        j.maxFilesToRetrieve = 10;
    }

    // Matches whole lines exactly, trailing blanks included, while messageCount() looks for its
    // text anywhere in a message.
    int32_t logCount(const std::string &line) const
    {
        const auto &lines = host.logLines();
        return static_cast<int32_t>(std::count(lines.begin(), lines.end(), line));
    }
    int32_t messageCount(const char *number) const
    {
        int32_t n = 0;
        for (const FakeHost::Message &m : host.messages())
            if (m.text().find(number) != std::string::npos)
                ++n;
        return n;
    }

    // A document found in an index: its hits in index order.
    static void fillDoc(RetrDocInfo &doc, const char *name, std::vector<int32_t> hits)
    {
        doc.clear();
        doc.FileName = name;
        doc.Title = "A title";
        // Sorting through reverse iterators puts the highest hit first: {9, 2, 5, 300} is stored
        // as 300, 9, 5, 2. The notification item then has to walk it backwards to give rising
        // positions.
        std::sort(hits.rbegin(), hits.rend());
        for (const int32_t hit : hits)
            doc.hits().add(hit);
        doc.HitCount = static_cast<int32_t>(hits.size());
        doc.Score = 7;
    }

    FakeHost host;
    Recorder recorder;
    trvRetrievedFileTable table{10};
    trvSearchJob job;
};

TEST_F(SearcherTest, NotifiesEachStepInOrderEachButTheLastFollowedByTheAbortQuery)
{
    Searcher searcher;
    EXPECT_EQ(searcher.doSearch(&job), 0);
    EXPECT_EQ(recorder.codes(),
              (std::vector<int32_t>{searchStarts, searchAbortQuery, searchDocFound, searchAbortQuery,
                                    searchFilesDone, searchAbortQuery, searchDone}));
    const std::vector<Report> &r = recorder.reports;
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].pointer, &job);
    EXPECT_EQ(r[0].first, 0);
    EXPECT_EQ(r[0].second, 0);
    EXPECT_FALSE(r[0].hasText);
    // These are the plain notices and the abort queries; reports 0 and 2 carry data and are
    // checked by themselves.
    for (const size_t i : {1u, 3u, 4u, 5u, 6u}) {
        EXPECT_EQ(r[i].first, 0) << i;
        EXPECT_EQ(r[i].second, 0) << i;
        EXPECT_FALSE(r[i].hasText) << i;
        EXPECT_EQ(r[i].pointer, nullptr) << i;
    }
    // The diagnostic document: no hits, no index of the list.
    const Report &found = r[2];
    EXPECT_EQ(found.first, 0);
    // For a found document the second number is the address of the notification item.
    EXPECT_NE(found.second, 0);
    EXPECT_EQ(found.text, Searcher::kVersionText);
    ASSERT_NE(found.pointer, nullptr);
    EXPECT_EQ(found.pointerText, "");
    // Fixes the size of the packed record as hosts see it; a field added or a change of packing
    // shows up here.
    EXPECT_EQ(found.itemSize, 103u);
    EXPECT_EQ(found.fileName, Searcher::kVersionText);
    EXPECT_EQ(found.title, Searcher::kVersionText);
    // -1 marks a document that came from none of the listed indexes.
    EXPECT_EQ(found.indexNumber, -1);
    EXPECT_TRUE(found.hasHandler);
    EXPECT_TRUE(found.hits.empty());
    EXPECT_EQ(+job.fileCount, 1);
    ASSERT_EQ(+table.count, 1);
    EXPECT_STREQ(table.getItem(0)->FileName, Searcher::kVersionText);
}

TEST_F(SearcherTest, TheFoundDocumentsItemCarriesItsFieldsAndWalksItsHitsUpward)
{
    Searcher searcher;
    RetrDocInfo early;
    fillDoc(early, "/docs/early.txt", {1});
    // A document is accepted only after setJob() and then beginSearch(). Both early calls return
    // -1 without telling the callback or raising the count.
    EXPECT_EQ(searcher.writeFound(early), -1);  // no job yet
    searcher.setJob(&job);
    EXPECT_EQ(searcher.writeFound(early), -1);  // no writer yet
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(+job.fileCount, 0);
    ASSERT_EQ(searcher.beginSearch(), 0);
    // Drops the notices of the start, so that report 0 below is the found document.
    recorder.reports.clear();

    RetrDocInfo doc;
    fillDoc(doc, "/docs/a.txt", {9, 2, 5, 300});
    doc.DisplayName = "a shown";
    doc.WordCount = 400;
    doc.FileSize = 1234;
    doc.DocId = 17;
    doc.ModDate.clear();
    doc.ModDate.year = 2004;
    doc.ModDate.month = 5;
    doc.ModDate.day = 6;
    doc.UserFields.append("author");
    doc.UserFields.append("Ann");
    ImportPosition checkpoint;
    checkpoint.wordCount = 50;
    doc.map().add(checkpoint);
    ASSERT_EQ(doc.map().count(), 1);
    // 0x10003 is 65539, and the item's number keeps the low 16 bits: 65539 - 65536 = 3.
    searcher.setIndexNumber(0x10003);

    trvSearchNotificationItem copy{};
    // Runs inside the callback, while the item and the fields it points to are still valid. The
    // copy is for checking its size afterwards.
    recorder.onFound = [&](trvSearchNotificationItem *item) {
        copy = *item;
        // Packed fields are read into values first.
        EXPECT_EQ(+item->ModDate.year, 2004);
        EXPECT_EQ(+item->ModDate.month, 5);
        EXPECT_EQ(+item->ModDate.day, 6);
        EXPECT_EQ(+item->WordCount, 400);
        EXPECT_EQ(+item->FileSize, 1234);
        EXPECT_EQ(+item->Score, 7);
        EXPECT_EQ(+item->DocId, 17);
        EXPECT_EQ(FakeHost::splitList(item->UserFields), (std::vector<std::string>{"author", "Ann"}));
        EXPECT_EQ(+item->checkpointCount, 1);
        // The packed pointer is first copied into an ordinary variable, which the macro can then
        // bind to.
        const void *checkpoints = item->checkpoints;
        ASSERT_NE(checkpoints, nullptr);
        EXPECT_EQ(static_cast<const ImportPosition *>(checkpoints)->wordCount, 50);
    };
    EXPECT_EQ(searcher.writeFound(doc), 0);
    ASSERT_EQ(recorder.reports.size(), 2u);
    const Report &found = recorder.reports[0];
    EXPECT_EQ(found.code, searchDocFound);
    EXPECT_EQ(recorder.reports[1].code, searchAbortQuery);
    EXPECT_EQ(found.first, 4);
    EXPECT_EQ(found.text, "/docs/a.txt");
    EXPECT_EQ(found.pointerText, "a shown");
    EXPECT_EQ(found.displayName, "a shown");
    EXPECT_EQ(found.title, "A title");
    EXPECT_EQ(found.hitCount, 4);
    EXPECT_EQ(found.indexNumber, 3);
    // The hits went in from the highest down and come out rising.
    EXPECT_EQ(found.hits, (std::vector<int32_t>{2, 5, 9, 300}));
    EXPECT_EQ(copy.size, sizeof(trvSearchNotificationItem));
    EXPECT_EQ(+job.fileCount, 1);
    EXPECT_EQ(+job.hitCount, 4);

    // Past its call the item is refused without being read.
    auto *kept = reinterpret_cast<trvSearchNotificationItem *>(found.second);
    host.clear();
    EXPECT_EQ(SearchNotificationItem::getNextHit(kept), -1);
    EXPECT_EQ(logCount("Validation error: Bad SearcnNotificationItem pointer"), 1);
}

TEST_F(SearcherTest, GetNextHitRefusesEveryItemButTheOneBeingDelivered)
{
    // The checks do not wait for the debug log.
    ASSERT_FALSE(debugLogIsOn());
    Searcher searcher;
    searcher.setJob(&job);
    ASSERT_EQ(searcher.beginSearch(), 0);
    const long page = sysconf(_SC_PAGESIZE);
    // Any access to this page ends the process, so the test gets through only if the handler is
    // checked before it is read.
    void *noAccess = mmap(nullptr, static_cast<size_t>(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(noAccess, MAP_FAILED);
    // Larger than the 103 bytes of an item, so reading it as one would stay within the array.
    unsigned char readable[200] = {};
    recorder.reports.clear();

    std::vector<std::vector<int32_t>> answers;
    recorder.onFound = [&](trvSearchNotificationItem *item) {
        host.clear();
        std::vector<int32_t> a;
        a.push_back(SearchNotificationItem::getNextHit(nullptr));
        // The copy has the same contents as the real item but another address, and is refused: the
        // address decides, not the contents.
        trvSearchNotificationItem copy = *item;
        a.push_back(item->getNextHit(&copy));
        a.push_back(item->getNextHit(reinterpret_cast<trvSearchNotificationItem *>(readable)));
        void *handler = item->handler;
        // From here the item itself is the right one and its handler is wrong, first readable
        // memory that is no handler, then the page without access.
        item->handler = readable;
        a.push_back(item->getNextHit(item));
        item->handler = noAccess;
        a.push_back(item->getNextHit(item));
        // Put back before the last call, and also for the recorder, which goes on walking this
        // item after the lambda returns.
        item->handler = handler;
        // The five refused calls must not move the walk, so this gives the first hit: 4 for the
        // first document, 6 for the second.
        a.push_back(item->getNextHit(item)); // the first hit, all the same
        answers.push_back(a);
        // The three wrong items are null, the copy and the readable bytes. The two wrong handlers
        // are logged with a message each.
        EXPECT_EQ(logCount("Validation error: Bad SearcnNotificationItem pointer"), 3);
        EXPECT_EQ(logCount("Validation error: Bad SearchNotification pHandler pointer (2)"), 1);
        EXPECT_EQ(logCount("Validation error: Bad SearchNotification pHandler pointer (1)"), 1);
    };
    RetrDocInfo doc;
    fillDoc(doc, "/docs/a.txt", {4, 8});
    EXPECT_EQ(searcher.writeFound(doc), 0);
    // A second document shows that the check follows the item now being delivered and is not tied
    // to the first.
    RetrDocInfo other;
    fillDoc(other, "/docs/b.txt", {6});
    EXPECT_EQ(searcher.writeFound(other), 0);
    munmap(noAccess, static_cast<size_t>(page));

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], (std::vector<int32_t>{-1, -1, -1, -1, -1, 4}));
    EXPECT_EQ(answers[1], (std::vector<int32_t>{-1, -1, -1, -1, -1, 6}));
    // After the test's first call the recorder went on from the second hit.
    EXPECT_EQ(recorder.reports[0].hits, (std::vector<int32_t>{8}));
    // Report 1 is the abort query, so 2 is the second document. Its single hit was taken by the
    // lambda.
    EXPECT_TRUE(recorder.reports[2].hits.empty());
}

TEST_F(SearcherTest, AJobWithoutACallbackGetsNoCalls)
{
    // Without a callback there is nobody to answer the abort query, and that must count as going
    // on: the search runs to its end and the cancel flag stays 0.
    job.pReportCallBack = nullptr;
    job.action.searchIndexes = 1;
    job.indexesToSearch = kTwoIndexes;
    job.action.searchFiles = 1;
    Searcher searcher;
    EXPECT_EQ(searcher.doSearch(&job), 0);
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(+job.fileCount, 1);
    EXPECT_EQ(+job.cancelFlag, 0);
    EXPECT_EQ(+table.count, 1);
}

TEST_F(SearcherTest, OnlyMinusOneToTheAbortQueryStopsTheSearch)
{
    struct Case {
        int32_t answer;
        bool aborts;
    };
    for (const Case c : {Case{-1, true}, Case{1, false}, Case{0, false}, Case{2, false}}) {
        // Also clears the cancel flag, which an aborted case leaves set and which would halt the
        // next search at its first document.
        prepare(job, "qmzversion");
        job.action.searchIndexes = 1;
        job.indexesToSearch = kTwoIndexes;
        job.action.searchFiles = 1;
        recorder.reports.clear();
        recorder.abortAnswer = c.answer;
        host.clear();
        Searcher searcher;
        // Returns 0 even when aborted, because the diagnostic document was already found.
        EXPECT_EQ(searcher.doSearch(&job), 0) << c.answer;
        EXPECT_EQ(+job.cancelFlag, c.aborts ? 1 : 0) << c.answer;
        EXPECT_EQ(searcher.halted(), c.aborts) << c.answer;
        // One line for each of the two folders, or none when the abort came before the index loop.
        EXPECT_EQ(logCount("Searcher::searchIndex"), c.aborts ? 0 : 2) << c.answer;
        EXPECT_EQ(logCount("Indexed searches done.  Searching files..."), c.aborts ? 0 : 1) << c.answer;
        // Asked after 2001, 2004 and 2002.
        EXPECT_EQ(logCount("SearchJob::checkAbort abort requested"), c.aborts ? 3 : 0) << c.answer;
        // The results so far are completed and the host told.
        EXPECT_EQ(+table.count, 1) << c.answer;
        ASSERT_FALSE(recorder.reports.empty());
        EXPECT_EQ(recorder.reports.back().code, searchDone) << c.answer;
        EXPECT_EQ(messageCount("0122"), 0) << c.answer;
    }
}

TEST_F(SearcherTest, TheSearchLimitQuestionComesAtTheLimitThenAtTwiceTheCount)
{
    defaultIndexSearchOptions().setSearchLimit(10);
    Searcher searcher;
    EXPECT_EQ(searcher.searchLimit(), 10);
    searcher.setJob(&job);
    ASSERT_EQ(searcher.beginSearch(), 0);
    std::vector<int32_t> askedAt;
    RetrDocInfo doc;
    for (int i = 1; i <= 45; ++i) {
        fillDoc(doc, "/docs/x.txt", {1});
        // A question shows as one more message at the host, so comparing the count before and
        // after tells which document caused it.
        const size_t before = host.messages().size();
        EXPECT_EQ(searcher.writeFound(doc), 0) << i;
        if (host.messages().size() != before)
            askedAt.push_back(+job.fileCount);
    }
    // The first question comes at the option's 10. Each no sets the next limit to twice the count:
    // 20, then 40, then 80, which 45 documents do not reach.
    EXPECT_EQ(askedAt, (std::vector<int32_t>{10, 20, 40}));
    std::vector<std::string> texts;
    for (const FakeHost::Message &m : host.messages()) {
        EXPECT_EQ(m.kind, FakeHost::Kind::question);
        texts.push_back(m.text());
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("Search limit reached (10 files)"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("(20 files)"), std::string::npos) << texts[1];
    EXPECT_NE(texts[2].find("(40 files)"), std::string::npos) << texts[2];
    EXPECT_FALSE(searcher.halted());
    EXPECT_EQ(+job.cancelFlag, 0);
    EXPECT_EQ(searcher.searchLimit(), 80);

    // The next search on this searcher asks at the option's count again.
    trvSearchJob next;
    prepare(next, "alpha");
    // Setting a job takes the limit from the options again; without that the 80 would carry over
    // and the next search would not ask at 10.
    searcher.setJob(&next);
    EXPECT_EQ(searcher.searchLimit(), 10);
    ASSERT_EQ(searcher.beginSearch(), 0);
    host.clear();
    for (int i = 1; i <= 10; ++i) {
        fillDoc(doc, "/docs/y.txt", {1});
        searcher.writeFound(doc);
        EXPECT_EQ(host.messages().size(), i < 10 ? 0u : 1u) << i;
    }

    // Doubling stops at the largest count instead of wrapping round.
    defaultIndexSearchOptions().setSearchLimit(INT32_MAX / 2 + 1);
    Searcher large;
    large.setJob(&next);
    ASSERT_EQ(large.beginSearch(), 0);
    // Sets the count directly to 1073741828, just above the limit of 1073741824. Twice that is
    // more than an int32_t holds, so the new limit has to stop at 2147483647.
    next.fileCount = INT32_MAX / 2 + 5;
    large.writeFound(doc);
    EXPECT_EQ(large.searchLimit(), INT32_MAX);
}

TEST_F(SearcherTest, AYesToTheSearchLimitQuestionHaltsTheSearch)
{
    defaultIndexSearchOptions().setSearchLimit(3);
    Searcher searcher;
    searcher.setJob(&job);
    ASSERT_EQ(searcher.beginSearch(), 0);
    // Lines up one yes for the first question.
    host.answer(1);
    RetrDocInfo doc;
    std::vector<int> results;
    for (int i = 1; i <= 4; ++i) {
        fillDoc(doc, "/docs/x.txt", {1});
        results.push_back(searcher.writeFound(doc));
        // The loops of the search stop at their next ask.
        if (i == 3) {
            // writeFound() does not end the loops that call it. It leaves the searcher halted, and
            // checkAbort() passes that on.
            EXPECT_NE(searcher.checkAbort(), 0);
        }
    }
    // The third document reaches the limit and the yes turns its result into -1. The fourth is
    // refused as well, because the searcher is already halted.
    EXPECT_EQ(results, (std::vector<int>{0, 0, -1, -1}));
    EXPECT_EQ(+job.cancelFlag, 1);
    EXPECT_TRUE(searcher.halted());
    EXPECT_EQ(host.messages().size(), 2u); // asked again at 4: the limit stays
}

TEST_F(SearcherTest, NothingFoundGivesMessage122AndMinusOne)
{
    prepare(job, "alpha");
    job.action.searchIndexes = 1;
    job.indexesToSearch = kTwoIndexes;
    Searcher searcher;
    // -1 stands for an empty result here, not for a failure: the search ran through, gave its
    // message and sent its last notice.
    EXPECT_EQ(searcher.doSearch(&job), -1);
    EXPECT_EQ(messageCount("0122"), 1);
    EXPECT_EQ(+job.fileCount, 0);
    EXPECT_EQ(+table.count, 0);
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.back().code, searchDone);
}

TEST_F(SearcherTest, AnEmptyRequestAndEmptyConditionsGiveMinusOneUnannounced)
{
    for (const char *request : {"", "   ", "\t "}) {
        prepare(job, request);
        // The conditions are made blank too, since a search needs a request or conditions and is
        // refused when both are empty.
        std::strcpy(job.fileConditions, "  ");
        recorder.reports.clear();
        host.clear();
        Searcher searcher;
        EXPECT_EQ(searcher.doSearch(&job), -1) << '"' << request << '"';
        // Refused before the start notice, and without message 0122, which is kept for searches
        // that ran and found nothing.
        EXPECT_TRUE(recorder.reports.empty()) << '"' << request << '"';
        EXPECT_TRUE(host.messages().empty()) << '"' << request << '"';
    }
}

TEST_F(SearcherTest, ANullSecondRequestMeansTheRequest)
{
    Searcher searcher;
    prepare(job, "qmzversion");
    // Set after prepare(), whose clear() would otherwise decide what this pointer holds.
    job.request2 = nullptr;
    EXPECT_EQ(searcher.doSearch(&job), 0);
    // The host's record keeps its pointer: a copy of it would otherwise
    // search the old text.
    EXPECT_EQ(+job.request2, nullptr);
    ASSERT_EQ(+table.count, 1);
    EXPECT_STREQ(table.getItem(0)->FileName, Searcher::kVersionText);

    prepare(job, "alpha");
    // The first request is an ordinary word and the second a diagnostic one, so finding the notice
    // text shows that a second request, when given, takes the place of the first.
    job.request2 = "qmznotice";
    EXPECT_EQ(searcher.doSearch(&job), 0);
    ASSERT_EQ(+table.count, 1);
    EXPECT_STREQ(table.getItem(0)->FileName, Searcher::kNoticeText);
}

TEST_F(SearcherTest, DiagnosticRequestsReportOneDocumentBeforeTheIndexes)
{
    struct Case {
        const char *request;
        const char *text; // null: not a diagnostic request
    };
    // Leading blanks and letter case do not matter, and more text may follow, even within the word
    // as in qmzNOTICEs. The word must be complete and come first, so aqmzversion, qmzver and qmz
    // version are ordinary requests.
    const Case cases[] = {
        {"qmzversion", Searcher::kVersionText},     {"  QMZVersion and more", Searcher::kVersionText},
        {"qmznotice", Searcher::kNoticeText},       {"\tqmzNOTICEs", Searcher::kNoticeText},
        {"qmz version", nullptr},                   {"aqmzversion", nullptr},
        {"qmzver", nullptr},                        {"qmz", nullptr},
    };
    for (const Case &c : cases) {
        prepare(job, c.request);
        job.action.searchIndexes = 1;
        job.indexesToSearch = kTwoIndexes;
        recorder.reports.clear();
        host.clear();
        Searcher searcher;
        // The index folders do not exist, so an ordinary request finds nothing and gives -1.
        EXPECT_EQ(searcher.doSearch(&job), c.text != nullptr ? 0 : -1) << c.request;
        EXPECT_EQ(+job.fileCount, c.text != nullptr ? 1 : 0) << c.request;
        if (c.text == nullptr)
            continue;
        const auto found = std::find_if(recorder.reports.begin(), recorder.reports.end(),
                                        [](const Report &r) { return r.code == searchDocFound; });
        ASSERT_NE(found, recorder.reports.end()) << c.request;
        EXPECT_EQ(found->fileName, c.text);
        EXPECT_EQ(found->title, c.text);
        // Reported before the first index is searched.
        const auto &lines = host.logLines();
        // The log line ends with a blank, which the exact comparison needs.
        const auto reported = std::find(lines.begin(), lines.end(), std::string("Found: ") + c.text + " 0 hits ");
        const auto searched = std::find(lines.begin(), lines.end(), "Searcher::searchIndex");
        // A missing report line would give lines.end(), which comes before nothing, so the check
        // fails in that case too.
        EXPECT_TRUE(reported < searched) << c.request;
    }
    EXPECT_NE(std::string(Searcher::kVersionText).find("Textrova"), std::string::npos);
    // The version is compared as text, so a change of the build number has to be made here as
    // well.
    EXPECT_NE(std::string(Searcher::kVersionText).find("5.0 build 5010"), std::string::npos);
}

TEST_F(SearcherTest, AHaltedSearcherRunsItsNextJobInFull)
{
    Searcher searcher;
    job.action.searchFiles = 1;
    recorder.abortAnswer = -1;
    // The abort comes at the first query, yet the document is still reported, hence 0. The file
    // scan is skipped.
    EXPECT_EQ(searcher.doSearch(&job), 0);
    EXPECT_TRUE(searcher.halted());
    EXPECT_EQ(+job.cancelFlag, 1);
    EXPECT_EQ(logCount("Indexed searches done.  Searching files..."), 0);

    // A new job on the same searcher: the file scan runs and nothing found
    // is said.
    host.clear();
    trvSearchJob next;
    prepare(next, "alpha");
    next.action.searchFiles = 1;
    // The recorder would still answer -1, so this job goes without a callback and cannot be
    // aborted by it.
    next.pReportCallBack = nullptr;
    // Passes the halted searcher on as the handle, so that doSearchJob() uses it instead of making
    // a temporary one.
    next.searchHandle = &searcher;
    EXPECT_EQ(Searcher::doSearchJob(&next), -1);
    // Starting a new job clears the halted state; otherwise the file scan below would not run.
    EXPECT_FALSE(searcher.halted());
    EXPECT_EQ(logCount("Searcher::doSearchJob -- using supplied searcher"), 1);
    EXPECT_EQ(logCount("Indexed searches done.  Searching files..."), 1);
    EXPECT_EQ(messageCount("0122"), 1);

    // The first record run again without the host clearing its cancel
    // flag halts at its first document, although no one aborts now.
    recorder.abortAnswer = 0;
    host.clear();
    EXPECT_EQ(searcher.doSearch(&job), 0);
    // The halt comes from the record's own cancel flag, which doSearch() leaves as the host passed
    // it.
    EXPECT_TRUE(searcher.halted());
    EXPECT_EQ(+job.cancelFlag, 1);
    EXPECT_EQ(logCount("Indexed searches done.  Searching files..."), 0);
}

TEST_F(SearcherTest, OnlyLiveSearchersPassAsHandles)
{
    const int32_t before = Searcher::liveCount();
    Searcher *searcher = new Searcher();
    EXPECT_EQ(Searcher::liveCount(), before + 1);
    // Keeps the address after the delete. No other searcher may be created before the check below,
    // as it could land on the same address and make the handle valid again.
    const void *handle = searcher;
    EXPECT_EQ(Searcher::safeCast(handle), searcher);
    delete searcher;
    EXPECT_EQ(Searcher::liveCount(), before);
    // The address is looked up among the live searchers; the freed memory must not be read to
    // decide.
    EXPECT_EQ(Searcher::safeCast(handle), nullptr);

    // Memory that holds the tag everywhere is still no searcher.
    std::vector<int32_t> foreign(sizeof(Searcher) / sizeof(int32_t) + 1, Searcher::kTag);
    // The buffer is at least as large as a searcher and has the tag in each of its words, so a
    // check of the tag alone would accept it.
    EXPECT_EQ(Searcher::safeCast(foreign.data()), nullptr);
    EXPECT_EQ(Searcher::safeCast(nullptr), nullptr);

    // A job on a freed or foreign handle is refused before anything runs.
    for (const void *h : {handle, static_cast<const void *>(foreign.data())}) {
        job.searchHandle = const_cast<void *>(h);
        recorder.reports.clear();
        // The job's request would find its diagnostic document and give 0 on a valid searcher, so
        // -1 with no reports and a count of 0 shows that nothing ran.
        EXPECT_EQ(Searcher::doSearchJob(&job), -1);
        EXPECT_TRUE(recorder.reports.empty());
        EXPECT_EQ(+job.fileCount, 0);
    }
    EXPECT_EQ(Searcher::liveCount(), before);

    // A null handle runs on a temporary searcher.
    job.searchHandle = nullptr;
    host.clear();
    EXPECT_EQ(Searcher::doSearchJob(&job), 0);
    EXPECT_EQ(logCount("Searcher::doSearchJob 1"), 1);
    // The temporary searcher is destroyed before doSearchJob() returns, so the count is back where
    // it began.
    EXPECT_EQ(Searcher::liveCount(), before);
}

}  // namespace
