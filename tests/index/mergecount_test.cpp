// A document whose words fall into two runs of the word sorter (the pool
// filled, or the merge file asked for a merge, in the middle of it) ends one
// track's list of a word and begins the next one's, or ends the new list of
// a merge and begins the old one it links to. Its positions continue there,
// and the key's stored document count must still count it once.
#include "index/mergefile.h"
#include "index/xwordsorter.h"
#include "mergefixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace mergefixture;

namespace {

class MergeCountTest : public ::testing::Test {
protected:
    // Every key's document count against the ids its list delivers (each
    // once, strictly falling) and every key's position count against the
    // positions; returns the keys checked.
    size_t checkAll()
    {
        const auto all = index.all();
        for (const auto &[word, e] : all) {
            int32_t positions = 0;
            std::set<int32_t> ids;
            for (size_t i = 0; i < e.list.size(); ++i) {
                if (i > 0) {
                    EXPECT_LT(e.list[i].first, e.list[i - 1].first) << word << " repeats or raises an id";
                }
                ids.insert(e.list[i].first);
                positions += static_cast<int32_t>(e.list[i].second.size());
            }
            EXPECT_EQ(e.docs, static_cast<int32_t>(ids.size())) << word;
            EXPECT_EQ(e.cites, positions) << word;
        }
        return all.size();
    }

    void add(XWordSorter &sorter, const std::string &word, int32_t doc, int32_t position)
    {
        ASSERT_EQ(sorter.addWord(word.c_str(), static_cast<int16_t>(word.size()), doc, position), 0);
    }

    TestIndex index;
    OpenIndexFiles target{index.keys, index.refs};
    RecordingJob job;
};

// Runs written by hand in the middle of documents: document 2 spans two
// runs, document 3 three of them (the middle one holding only it).
TEST_F(MergeCountTest, ADocumentSpanningRunsIsCountedOnceWithAllItsPositions)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    add(sorter, "the", 1, 1);
    add(sorter, "cat", 1, 2);
    add(sorter, "the", 2, 1);
    add(sorter, "dog", 2, 2);
    sorter.flushRun();
    add(sorter, "the", 2, 3);
    add(sorter, "dog", 2, 4);
    add(sorter, "the", 3, 1);
    sorter.flushRun();
    add(sorter, "the", 3, 2);
    sorter.flushRun();
    add(sorter, "the", 3, 3);
    add(sorter, "cat", 3, 4);
    add(sorter, "the", 4, 1);
    ASSERT_EQ(sorter.mergeFile()->trackCount(), 3);
    ASSERT_EQ(sorter.merge(), 0);

    Entry the;
    ASSERT_TRUE(index.entry("the", the));
    EXPECT_EQ(the.docs, 4);
    EXPECT_EQ(the.cites, 7);
    EXPECT_EQ(the.list, (List{{4, {1}}, {3, {3, 2, 1}}, {2, {3, 1}}, {1, {1}}}));
    Entry dog;
    ASSERT_TRUE(index.entry("dog", dog));
    EXPECT_EQ(dog.docs, 1);
    EXPECT_EQ(dog.list, (List{{2, {4, 2}}}));
    EXPECT_EQ(checkAll(), 3u);
}

// A merge in the middle of a document: its words end the new lists of the
// next merge and begin the old lists those link to.
TEST_F(MergeCountTest, ADocumentSpanningMergesIsCountedOnce)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    add(sorter, "the", 1, 1);
    add(sorter, "the", 2, 1);
    add(sorter, "cat", 2, 2);
    ASSERT_EQ(sorter.merge(), 0);
    add(sorter, "the", 2, 3);
    add(sorter, "cat", 2, 4);
    add(sorter, "the", 3, 1);
    ASSERT_EQ(sorter.merge(), 0);
    add(sorter, "the", 3, 2);
    add(sorter, "cat", 4, 1);   // "cat" is not in document 3's first part
    ASSERT_EQ(sorter.merge(), 0);

    Entry the;
    ASSERT_TRUE(index.entry("the", the));
    EXPECT_EQ(the.list, (List{{3, {2, 1}}, {2, {3, 1}}, {1, {1}}}));
    EXPECT_EQ(the.docs, 3);
    Entry cat;
    ASSERT_TRUE(index.entry("cat", cat));
    EXPECT_EQ(cat.list, (List{{4, {1}}, {2, {4, 2}}}));
    EXPECT_EQ(cat.docs, 2);
    EXPECT_EQ(checkAll(), 2u);
}

// The pool fills on its own: documents of a few hundred words, a word set
// large enough that runs end inside documents, and merges in between.
TEST_F(MergeCountTest, RunsEndingInsideDocumentsKeepEveryCount)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    for (int32_t doc = 1; doc <= 300; ++doc) {
        for (int32_t i = 0; i < 700; ++i) {
            const int32_t n = (i * 7919 + doc * 104729) % 9000;
            add(sorter, "w" + std::to_string(n % (doc % 3 == 0 ? 50 : 9000)), doc, i + 2);
        }
        if (doc % 97 == 0) {
            // In the middle of the next document, as the indexer merges
            // when the merge file fills.
            add(sorter, "w1", doc + 1, 1);
            ASSERT_EQ(sorter.merge(), 0);
        }
    }
    ASSERT_EQ(sorter.merge(), 0);
    EXPECT_GT(checkAll(), 8000u);
}

} // namespace
