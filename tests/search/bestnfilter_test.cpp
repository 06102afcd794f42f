// Best-N selection in both stores: the worked examples with equal scores,
// random scores against a plain sort, ties, and an N beyond the heap.
#include "search/bestnfilter.h"

#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"
#include "search/resultstestfile.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Names count from 1 while indexes count from 0, so docName(4) is doc5.
std::string docName(size_t i) { return "/docs/doc" + std::to_string(i + 1) + ".txt"; }

// Runs the scores through a filter of the kind and gives the kept names
// best first, and their scores.
class BestNTest : public ::testing::Test {
protected:
    // Points the engine's folders at the test's own directory, where the leftover check on the
    // work file looks later; TearDown takes the setting back.
    void SetUp() override { ASSERT_EQ(setFolders(dir.path().c_str(), dir.path().c_str()), 0); }
    void TearDown() override { setFolders(nullptr, nullptr); }

    // The kept scores and slots are appended, so a caller that reuses a vector must clear it
    // first.
    std::vector<std::string> viaTable(const std::vector<int32_t> &scores, int32_t n, std::vector<int32_t> *kept = nullptr,
                                      std::vector<int32_t> *slots = nullptr)
    {
        trvRetrievedFileTable table(n);
        MemBestNFilter filter(&table);
        EXPECT_TRUE(filter.isOk());
        feed(filter, scores);
        // Only after finish is the table read, through getItem, which gives the best document
        // first.
        filter.finish();
        std::vector<std::string> names;
        for (int32_t i = 0; i < table.count; ++i) {
            const trvRetrievedFileItem *item = table.getItem(i);
            names.push_back(item->FileName);
            if (kept != nullptr)
                kept->push_back(static_cast<int32_t>(item->Score));
            // The physical slot behind this rank, which shows how the table was filled.
            if (slots != nullptr)
                slots->push_back(table.sortOrder[i]);
        }
        return names;
    }

    // Same contract as viaTable, with the results written to a file and read back from it.
    std::vector<std::string> viaDisk(const std::vector<int32_t> &scores, int32_t n, std::vector<int32_t> *kept = nullptr)
    {
        const std::string path = dir.file("final.srs");
        std::vector<std::string> names;
        {
            SearchResultsFile final;
            EXPECT_EQ(final.create(path.c_str()), 0);
            {
                // The filter writes to the results file through a pointer, so its scope ends
                // before that file is closed. The file in turn is closed before it is opened again
                // for reading.
                DiskBestNFilter filter(n, &final);
                EXPECT_TRUE(filter.isOk());
                feed(filter, scores);
                filter.finish();
            }
            final.close();
        }
        SearchResultsFile file;
        EXPECT_EQ(file.open(path.c_str(), kModeRead), 0);
        // A nonzero code from first or next ends the walk.
        for (int r = file.first(); r == 0; r = file.next()) {
            names.push_back(file.item().FileName.c_str());
            if (kept != nullptr)
                kept->push_back(file.item().Score);
        }
        return names;
    }

    static void feed(BestNFilter &filter, const std::vector<int32_t> &scores)
    {
        RetrDocInfo doc;
        for (size_t i = 0; i < scores.size(); ++i) {
            // One record serves all the documents; without clearing it, the hits of earlier
            // documents would pile up.
            doc.clear();
            doc.FileName = docName(i).c_str();
            doc.ShortName = ("doc" + std::to_string(i + 1) + ".txt").c_str();
            doc.Score = scores[i];
            doc.HitCount = 1;
            doc.hits().add(static_cast<int32_t>(i + 1));
            filter.add(doc);
        }
    }

    IoTestDir dir;
};

TEST_F(BestNTest, EqualScoresKeepTheDocumentsFoundFirst)
{
    // With N = 3 the 9 comes first, then the two 7s in the order they were found; both 5s drop
    // out.
    const std::vector<std::string> fifthSecondFourth = {docName(4), docName(1), docName(3)};
    EXPECT_EQ(viaTable({5, 7, 5, 7, 9}, 3), fifthSecondFourth);
    EXPECT_EQ(viaDisk({5, 7, 5, 7, 9}, 3), fifthSecondFourth);
    // The third 4 equals the lowest kept score and must not push out an earlier document.
    const std::vector<std::string> firstTwo = {docName(0), docName(1)};
    EXPECT_EQ(viaTable({4, 4, 4}, 2), firstTwo);
    EXPECT_EQ(viaDisk({4, 4, 4}, 2), firstTwo);
}

TEST_F(BestNTest, TableSlotsAreUsedFromTheTopAndNamedBestFirst)
{
    std::vector<int32_t> slots;
    EXPECT_EQ(viaTable({3, 8}, 4, nullptr, &slots), (std::vector<std::string>{docName(1), docName(0)}));
    // Of slots 0 to 3 the first document found takes 3 and the next takes 2. The second one scores
    // higher, so the order reads 2, 3.
    EXPECT_EQ(slots, (std::vector<int32_t>{2, 3}));
}

TEST_F(BestNTest, RandomDistinctScoresGiveThePlainSortsTopN)
{
    std::vector<int32_t> scores(100000);
    for (size_t i = 0; i < scores.size(); ++i)
        scores[i] = static_cast<int32_t>(i) * 3 + 1;
    // A fixed seed makes each run see the same order.
    std::shuffle(scores.begin(), scores.end(), std::mt19937(11));
    std::vector<int32_t> sorted = scores;
    std::sort(sorted.begin(), sorted.end(), std::greater<int32_t>());
    for (const int32_t n : {1, 10, 1000}) {
        const std::vector<int32_t> expected(sorted.begin(), sorted.begin() + n);
        std::vector<int32_t> kept;
        viaTable(scores, n, &kept);
        EXPECT_EQ(kept, expected) << n;
        kept.clear();
        viaDisk(scores, n, &kept);
        EXPECT_EQ(kept, expected) << n;
    }
    // The disk runs must leave no work file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("~TXRFL.TMP")));
}

TEST_F(BestNTest, WithTiesTheKeptScoresAreTheTopScores)
{
    std::mt19937 random(5);
    std::vector<int32_t> scores(20000);
    // 20000 documents share 40 scores, some 500 to each, so the cut at N can fall among equals.
    // Only the scores are compared here, not the names.
    for (int32_t &s : scores)
        s = static_cast<int32_t>(random() % 40);
    std::vector<int32_t> sorted = scores;
    std::sort(sorted.begin(), sorted.end(), std::greater<int32_t>());
    for (const int32_t n : {1, 7, 500}) {
        const std::vector<int32_t> expected(sorted.begin(), sorted.begin() + n);
        std::vector<int32_t> kept;
        viaTable(scores, n, &kept);
        EXPECT_EQ(kept, expected) << n;
        kept.clear();
        viaDisk(scores, n, &kept);
        EXPECT_EQ(kept, expected) << n;
    }
}

TEST_F(BestNTest, AnNBeyondTheHeapIsClampedAndStillKeepsTheBest)
{
    SearchResultsFile final;
    ASSERT_EQ(final.create(dir.file("final.srs").c_str()), 0);
    // Asks for far more than the limit; the filter lowers the number instead of failing.
    DiskBestNFilter disk(100000, &final);
    EXPECT_EQ(disk.maxCount(), BestNFilter::kMaxKept);
    EXPECT_EQ(BestNFilter::kMaxKept, 32765);

    const int32_t size = 33000;
    trvRetrievedFileTable table(size);
    MemBestNFilter filter(&table);
    ASSERT_TRUE(filter.isOk());
    EXPECT_EQ(filter.maxCount(), 32765);
    std::vector<int32_t> scores(static_cast<size_t>(size));
    // Scores rise with each document, so every one that arrives after the filter is full must
    // replace the lowest kept. That is the hardest order for it: 33000 - 32765 = 235 documents are
    // pushed out.
    for (int32_t i = 0; i < size; ++i)
        scores[static_cast<size_t>(i)] = i + 1;
    feed(filter, scores);
    EXPECT_EQ(filter.keptCount(), 32765);
    filter.finish();
    ASSERT_EQ(table.count, 32765);
    // The records are packed: their fields are copied, not bound.
    const uint32_t best = table.getItem(0)->Score;
    const uint32_t lowest = table.getItem(32764)->Score;
    EXPECT_EQ(best, static_cast<uint32_t>(size));
    // The kept scores run from 33000 down to 33000 - 32764 = 236.
    EXPECT_EQ(lowest, static_cast<uint32_t>(size - 32764));
}

TEST_F(BestNTest, UnusableTablesGiveAFilterThatIsNotOk)
{
    trvRetrievedFileTable table(4);
    // Both pointers are saved so that each check breaks one field alone. The last check, on the
    // restored table, shows that the refusals came from those fields.
    trvRetrievedFileItem *items = table.fileTable;
    int32_t *order = table.sortOrder;
    table.fileTable = nullptr;
    EXPECT_FALSE(MemBestNFilter(&table).isOk());
    table.fileTable = items;
    table.sortOrder = nullptr;
    EXPECT_FALSE(MemBestNFilter(&table).isOk());
    table.sortOrder = order;
    table.maxCount = 0;
    EXPECT_FALSE(MemBestNFilter(&table).isOk());
    table.maxCount = 4;
    EXPECT_FALSE(MemBestNFilter(nullptr).isOk());
    EXPECT_TRUE(MemBestNFilter(&table).isOk());
}

}  // namespace
