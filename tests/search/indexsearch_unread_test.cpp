// The index search without a listener: a job with no callback and no log
// heard reads the record of a found document only when the results keep it,
// and learns of the others only whether they are cancelled. Its results
// (counts, the best N with their names, hits, scores and positions, the
// results file and its header) must be those of the same job heard by a
// callback, which reads every record and walks the whole merge, over an
// index whose updates left cancelled records behind.
#include "indexsearchfixture.h"

#include "import/retrdocinfo.h"
#include "objects/messages/debuglog.h"
#include "search/searchresultsfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace indexsearchfixture;

namespace {

struct Results {
    int rc = 0;
    int32_t fileCount = 0;
    int32_t hitCount = 0;
    std::vector<std::string> kept;    // the table's or file's names, in their order
    std::vector<int32_t> hits;        // and their hit counts, scores, first positions
    std::vector<int32_t> scores;
    std::vector<int32_t> positions;
    int32_t fileHeaderCount = -1;
    int32_t fileMaxScore = -1;
    int32_t fileMinScore = -1;
    int32_t reports = 0;              // notifications 2004

    bool operator==(const Results &o) const
    {
        return rc == o.rc && fileCount == o.fileCount && hitCount == o.hitCount && kept == o.kept &&
               hits == o.hits && scores == o.scores && positions == o.positions &&
               fileHeaderCount == o.fileHeaderCount && fileMaxScore == o.fileMaxScore &&
               fileMinScore == o.fileMinScore;
    }
};

std::ostream &operator<<(std::ostream &out, const Results &r)
{
    out << "rc " << r.rc << " files " << r.fileCount << " hits " << r.hitCount << " kept";
    for (std::size_t i = 0; i < r.kept.size(); ++i)
        out << " " << r.kept[i] << ":" << r.hits[i] << "/" << r.scores[i];
    return out << " header " << r.fileHeaderCount << " " << r.fileMaxScore << " " << r.fileMinScore;
}

int32_t countFound(void *data, void *record)
{
    // A packed record: copied, not bound.
    trvMessage m;
    std::memcpy(static_cast<void *>(&m), record, sizeof m);
    if (m.code == searchDocFound) {
        Results &r = *static_cast<Results *>(data);
        ++r.reports;
        // The names reach the host whatever the results keep.
        const char *text = m.text;
        EXPECT_NE(text, nullptr);
        if (text != nullptr) {
            EXPECT_NE(std::string(text).find(".txt"), std::string::npos);
        }
    }
    return 0;
}

class UnreadRecordsTest : public IndexSearchTest {
protected:
    void SetUp() override
    {
        IndexSearchTest::SetUp();
        // Document k holds "apple" k times; the even ones also "pear".
        for (int k = 1; k <= 14; ++k)
            doc(name(k), text(k, 0));
        buildIndex();
        // Three documents change (their old records are cancelled and they
        // come back with new ids and other counts), two go.
        for (const int k : {3, 8, 12})
            doc(name(k), text(k, 5));
        std::filesystem::remove(docs + "/" + name(5));
        std::filesystem::remove(docs + "/" + name(10));
        ASSERT_EQ(indexJob(folder, docs, false, true), 0);
    }
    static std::string name(int k)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "d%02d.txt", k);
        return buffer;
    }
    static std::string text(int k, int extra)
    {
        std::string t;
        for (int i = 0; i < k + extra; ++i)
            t += "apple ";
        if (k % 2 == 0)
            t += "pear ";
        return t + "\n";
    }

    // The request in table mode keeping n (0: into a results file, keeping
    // `fileKeeps`, 0 for every document), heard or not.
    Results run(Searcher &searcher, const std::string &request, int32_t n, bool heard, int32_t fileKeeps = 0)
    {
        Results out;
        if (!heard)
            setLogCallback(nullptr, nullptr);
        const std::string list = folder + std::string(2, '\0');
        trvRetrievedFileTable table(n > 0 ? n : 1);
        trvSearchJob job;
        std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
        job.action.searchIndexes = 1;
        job.indexesToSearch = list.c_str();
        job.sortFlags = 1;
        job.searchHandle = &searcher;
        if (heard) {
            job.pReportCallBack = &countFound;
            job.pReportData = &out;
        }
        const std::string path = dir.file("out.srs");
        if (n > 0) {
            job.resultsBuffer = &table;
            job.maxFilesToRetrieve = n;
            job.output.listingFlags = kListToResultsTable;
        } else {
            std::snprintf(job.output.resultsName, sizeof job.output.resultsName, "%s", path.c_str());
            job.maxFilesToRetrieve = fileKeeps;
        }
        out.rc = Searcher::doSearchJob(&job);
        out.fileCount = job.fileCount;
        out.hitCount = job.hitCount;
        if (n > 0) {
            for (int32_t i = 0; i < table.count; ++i) {
                const trvRetrievedFileItem *item = table.getItem(i);
                if (item == nullptr)
                    continue;
                out.kept.push_back(baseName(item->FileName));
                out.hits.push_back(static_cast<int32_t>(item->HitCount));
                out.scores.push_back(static_cast<int32_t>(item->Score));
                out.positions.push_back(item->HitPosCount > 0 ? static_cast<int32_t>(item->HitPos[0]) : 0);
            }
            return out;
        }
        SearchResultsFile file;
        if (file.open(path.c_str(), kModeRead) != 0)
            return out;
        out.fileHeaderCount = file.header().fileCount;
        out.fileMaxScore = file.header().maxScore;
        out.fileMinScore = file.header().minScore;
        for (int r = file.first(); r == 0; r = file.next()) {
            RetrDocInfo &d = file.item();
            out.kept.push_back(baseName(d.FileName.c_str()));
            out.hits.push_back(d.HitCount);
            out.scores.push_back(d.Score);
            out.positions.push_back(d.hits().getFirstForward());
        }
        return out;
    }
};

TEST_F(UnreadRecordsTest, ResultsEqualThoseOfAHeardJobAndLeaveOutTheCancelled)
{
    const std::vector<std::string> live = [] {
        std::vector<std::string> names;
        for (int k = 1; k <= 14; ++k)
            if (k != 5 && k != 10)
                names.push_back(name(k));
        return names;
    }();
    struct Case {
        const char *request;
        int32_t expected;   // live documents that match
    };
    const Case cases[] = {
        {"apple", 12},
        {"pear", 6},
        {"apple and pear", 6},
        {"apple or pear", 12},
        {"not pear", 6},
        {"apple w/2 apple", -1},
        // Once a term of an AND has no document left the quiet merge may
        // end early; what it finds must not change.
        {"quince and apple", 0},
        {"(quince or pear) and apple", 6},
        {"pear and apple and apple", 6},
        {"apple pear", -1},
        // One word's hits counted without their positions, with one key a
        // document and with two (the counts of a union are not summed).
        {"appl*", 12},
        {"*p*", 12},
    };
    for (const Case &c : cases) {
        for (const int32_t n : {1, 3, 50}) {
            Searcher heardSearcher;
            Searcher quietSearcher;
            const Results heard = run(heardSearcher, c.request, n, true);
            const Results quiet = run(quietSearcher, c.request, n, false);
            if (c.expected >= 0) {
                EXPECT_EQ(heard.fileCount, c.expected) << c.request;
            }
            EXPECT_EQ(heard.reports, heard.fileCount) << c.request;
            EXPECT_EQ(quiet, heard) << c.request << " n " << n;
            // Again on the same searchers: the index stays open, the
            // cancelled states are remembered.
            EXPECT_EQ(run(quietSearcher, c.request, n, false), heard) << c.request << " n " << n;
            EXPECT_EQ(run(heardSearcher, c.request, n, true), heard) << c.request << " n " << n;
            for (const std::string &k : quiet.kept)
                EXPECT_NE(std::find(live.begin(), live.end(), k), live.end()) << k;
        }
        // A results file keeping the best 2 (a filter on disk) and one
        // keeping every document.
        for (const int32_t keeps : {2, 0}) {
            Searcher heardSearcher;
            Searcher quietSearcher;
            const Results heard = run(heardSearcher, c.request, 0, true, keeps);
            const Results quiet = run(quietSearcher, c.request, 0, false, keeps);
            EXPECT_EQ(heard.fileHeaderCount, heard.fileCount) << c.request;
            EXPECT_EQ(quiet, heard) << c.request << " keeps " << keeps;
            EXPECT_EQ(run(quietSearcher, c.request, 0, false, keeps), heard) << c.request;
        }
    }
}

TEST_F(UnreadRecordsTest, ACancellationTheSearcherSeesAfterItReopensIsLeftOut)
{
    Searcher searcher;
    EXPECT_EQ(run(searcher, "pear", 1, false).fileCount, 6);
    // A search of another folder makes the searcher let the index go, so
    // that an update can cancel a document; its next search opens the
    // index again and must not answer from what it learnt before.
    const std::string elsewhere = dir.file("ix2");
    const std::string from = dir.file("docs2");
    std::filesystem::create_directories(from);
    doc("z.txt", "pear\n", from);
    ASSERT_EQ(indexJob(elsewhere, from), 0);
    {
        const std::string list = elsewhere + std::string(2, '\0');
        trvSearchJob job;
        std::snprintf(job.request, sizeof job.request, "%s", "pear");
        job.action.searchIndexes = 1;
        job.indexesToSearch = list.c_str();
        job.searchHandle = &searcher;
        trvRetrievedFileTable table(1);
        job.resultsBuffer = &table;
        job.maxFilesToRetrieve = 1;
        job.output.listingFlags = kListToResultsTable;
        EXPECT_EQ(Searcher::doSearchJob(&job), 0);
        const int32_t found = job.fileCount;   // a packed field: copied, not bound
        EXPECT_EQ(found, 1);
    }
    std::filesystem::remove(docs + "/" + name(14));
    ASSERT_EQ(indexJob(folder, docs, false, true), 0);
    const Results after = run(searcher, "pear", 1, false);
    EXPECT_EQ(after.fileCount, 5);
    Searcher fresh;
    EXPECT_EQ(run(fresh, "pear", 1, true), after);
}

}  // namespace
