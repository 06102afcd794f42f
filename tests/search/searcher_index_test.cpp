// The searcher over real indexes made by the index job: the notifications
// of a search of two indexes in order, each found document's item naming
// its index and walking the hits the results table also keeps, and the
// search-limit question and the abort answer ending the index loop.
#include "search/searcher.h"

#include "include/trvdll.h"
#include "search/indexsearchoptions.h"
#include "search/listingflags.h"
#include "tests/search/indexsearchfixture.h"
#include "tests/search/searchrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds real indexes on disk, searches them through Searcher::doSearchJob and compares what the
// callback was told with what the job and the results table hold afterwards. run() prepares the
// job anew each time and points it at the fixture's folder list, recorder and table, which
// therefore must outlive the search. The recorder collects the notifications in order, and the
// tests use it to tell which index the search had reached when a limit question or an abort ended
// it.
class SearcherIndexTest : public indexsearchfixture::IndexSearchTest {
protected:
    void TearDown() override
    {
        // The limit belongs to options shared by the process; left set, it would bring questions
        // into later tests.
        defaultIndexSearchOptions().setSearchLimit(0);
        IndexSearchTest::TearDown();
    }

    // A second index beside the fixture's, of its own documents.
    void buildSecondIndex()
    {
        second = dir.file("ix2");
        const std::string from = dir.file("docs2");
        // A folder of its own keeps d.txt out of the fixture's first index.
        std::filesystem::create_directories(from);
        doc("d.txt", "apple apple apple", from);
        ASSERT_EQ(indexJob(second, from), 0);
    }

    // The request over the folders, into a results table of 100.
    int run(const char *request, const std::vector<std::string> &folders)
    {
        // The list is each folder followed by a NUL, with one more NUL at the end. The character
        // '\0' is appended, since a "\0" literal would count as an empty string and add nothing.
        list.clear();
        for (const std::string &f : folders)
            list += f + '\0';
        list += '\0';
        job.clear();
        std::strcpy(job.request, request);
        job.pReportCallBack = &Recorder::callback;
        job.pReportData = &recorder;
        job.action.searchIndexes = 1;
        // The job gets a bare pointer, so the string is a member and is complete before c_str() is
        // taken; a later append could move its buffer.
        job.indexesToSearch = list.c_str();
        job.resultsBuffer = &table;
        job.maxFilesToRetrieve = 100;
        job.output.listingFlags = kListToResultsTable;
        job.sortFlags = 1;
        return Searcher::doSearchJob(&job);
    }

    // The hit positions the results table keeps for the file, lowest first.
    std::vector<int32_t> tablePositions(const std::string &name) const
    {
        for (int32_t i = 0; i < table.count; ++i) {
            const trvRetrievedFileItem *item = table.getItem(i);
            if (item == nullptr || indexsearchfixture::baseName(item->FileName) != name)
                continue;
            std::vector<int32_t> positions(item->HitPos, item->HitPos + item->HitPosCount);
            // The test compares which positions are kept, so the table's own order of them is
            // levelled out here.
            std::sort(positions.begin(), positions.end());
            return positions;
        }
        // No entry for the name gives an empty list, which then differs from the hits the recorder
        // saw.
        return {};
    }

    std::string second;
    std::string list;
    Recorder recorder;
    trvRetrievedFileTable table{100};
    trvSearchJob job;
};

TEST_F(SearcherIndexTest, TwoIndexesAreAnnouncedInTurnWithTheirDocumentsAndTheirHits)
{
    doc("a.txt", "apple pie and more apple");
    doc("b.txt", "a pear and an apple");
    doc("c.txt", "a plum");
    buildIndex();
    buildSecondIndex();

    EXPECT_EQ(run("apple", {folder, second}), 0);
    // Each step but the last is followed by an abort query. The first index reports two documents,
    // since c.txt has no apple, and the second reports one after its own start notice.
    std::vector<int32_t> expected = {searchStarts, searchAbortQuery, searchSourceStarts, searchAbortQuery};
    for (int i = 0; i < 2; ++i)
        expected.insert(expected.end(), {searchDocFound, searchAbortQuery});
    expected.insert(expected.end(), {searchSourceStarts, searchAbortQuery, searchDocFound, searchAbortQuery,
                                     searchFilesDone, searchAbortQuery, searchDone});
    EXPECT_EQ(recorder.codes(), expected);

    for (const Report &r : recorder.of(searchSourceStarts)) {
        EXPECT_EQ(r.first, 0);
        EXPECT_EQ(r.second, 0);
        EXPECT_TRUE(r.hasText);
        EXPECT_EQ(r.pointer, nullptr);
    }
    std::map<std::string, Report> found;
    // Keyed by name, because the order of documents within an index is not part of what is tested.
    for (const Report &r : recorder.of(searchDocFound))
        found[indexsearchfixture::baseName(r.fileName.c_str())] = r;
    ASSERT_EQ(found.size(), 3u);
    const std::map<std::string, int16_t> indexOf = {{"a.txt", 0}, {"b.txt", 0}, {"d.txt", 1}};
    const std::map<std::string, size_t> hitsOf = {{"a.txt", 2}, {"b.txt", 1}, {"d.txt", 3}};
    for (const auto &[name, r] : found) {
        EXPECT_EQ(r.indexNumber, indexOf.at(name)) << name;
        EXPECT_EQ(r.itemSize, sizeof(trvSearchNotificationItem)) << name;
        // For a found document the callback's first number is its hit count.
        EXPECT_EQ(r.first, r.hitCount) << name;
        EXPECT_EQ(r.text, r.fileName) << name;
        ASSERT_EQ(r.hits.size(), hitsOf.at(name)) << name;
        EXPECT_TRUE(std::is_sorted(r.hits.begin(), r.hits.end())) << name;
        EXPECT_EQ(r.hits, tablePositions(name)) << name;
    }
    // The plus sign makes a plain value of the packed field, because the macro would otherwise
    // bind a reference to it. The hits are 2 + 1 + 3 = 6.
    EXPECT_EQ(+job.fileCount, 3);
    EXPECT_EQ(+job.hitCount, 6);
}

TEST_F(SearcherIndexTest, TheSearchLimitQuestionAndItsYesEndTheIndexLoop)
{
    for (int i = 0; i < 25; ++i)
        doc("f" + std::to_string(100 + i) + ".txt", "apple number " + std::to_string(i));
    buildIndex();

    defaultIndexSearchOptions().setSearchLimit(10);
    EXPECT_EQ(run("apple", {folder}), 0);
    EXPECT_EQ(+job.fileCount, 25);
    EXPECT_EQ(shown("Search limit reached (10 files)"), 1);
    EXPECT_EQ(shown("Search limit reached (20 files)"), 1);
    // Asked at 10 and again at 20; the next question would come at 40, beyond the 25 documents.
    EXPECT_EQ(shown("Search limit reached"), 2);
    EXPECT_EQ(+job.cancelFlag, 0);

    // Yes at the first question: the loop ends at its next ask, the
    // second index is not searched and the results are completed.
    host.clear();
    // run() clears the job but not the recorder, so the first search's reports are dropped here.
    recorder = Recorder();
    host.answer(1);
    // The same folder is given twice, so a loop that went on would announce a second source.
    EXPECT_EQ(run("apple", {folder, folder}), 0);
    EXPECT_EQ(+job.fileCount, 10);
    EXPECT_EQ(+job.cancelFlag, 1);
    EXPECT_EQ(recorder.of(searchSourceStarts).size(), 1u);
    // The table held 25 entries from the first search, so 10 shows that a new search starts it
    // afresh.
    EXPECT_EQ(+table.count, 10);
    EXPECT_EQ(recorder.codes().back(), searchDone);
    EXPECT_EQ(shown("No files retrieved"), 0);
}

TEST_F(SearcherIndexTest, MinusOneAfterAFoundDocumentEndsTheSearchThere)
{
    doc("a.txt", "apple one");
    doc("b.txt", "apple two");
    doc("c.txt", "apple three");
    buildIndex();
    recorder.abortAfterFinds = 1;
    // An aborted search that has found something still returns 0.
    EXPECT_EQ(run("apple", {folder, folder}), 0);
    EXPECT_EQ(+job.fileCount, 1);
    EXPECT_EQ(+job.cancelFlag, 1);
    EXPECT_EQ(recorder.of(searchSourceStarts).size(), 1u);
    const std::vector<int32_t> codes = recorder.codes();
    // Guards the end() - 5 below against a shorter list.
    ASSERT_GE(codes.size(), 5u);
    // After the abort the closing notices still arrive, in their usual order.
    EXPECT_EQ(std::vector<int32_t>(codes.end() - 5, codes.end()),
              (std::vector<int32_t>{searchDocFound, searchAbortQuery, searchFilesDone, searchAbortQuery,
                                    searchDone}));
}

}  // namespace
