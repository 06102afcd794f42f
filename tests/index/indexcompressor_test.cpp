// Index compression over indexes the index job built from real texts: the
// edge cases as a table (each compared with the dump the cancellations call
// for, keys, records, lists and positions), the job's reports, an index
// without documents, refused temporary folders and a host cancel in each
// stage, which must leave the index byte for byte as it was.
#include "index/indexcompressor.h"

#include "compressfixture.h"
#include "fakehost.h"
#include "import/docinfo.h"
#include "index/indexbackup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace compressfixture;

namespace {

// Every report of a job and the abort answer it gives.
struct Listener {
    // Codes in order of arrival, without 1001, which the callback answers before anything is
    // stored.
    std::vector<int32_t> codes;
    std::vector<int32_t> percents;   // compressPercent at each 3013
    int32_t cancelAt = 0;            // the 3013 report after which the host stops (0: never)
    int32_t answer = -1;
    static int32_t callback(void *data, void *record)
    {
        Listener *self = static_cast<Listener *>(data);
        const trvMessage *m = static_cast<const trvMessage *>(record);
        // Code 1001 asks whether to go on. Once cancelAt reports of 3013 are in, this and each
        // later question gets the stop answer; other codes get 0.
        if (m->code == 1001)
            return self->cancelAt != 0 && self->count(3013) >= self->cancelAt ? self->answer : 0;
        self->codes.push_back(m->code);
        if (m->code == 3013) {
            const trvIndexProgressInfo *p = static_cast<const trvIndexProgressInfo *>(m->pointer);
            // A report from a step other than 7 is stored as -1, which the test for a minimum of 0
            // then catches.
            self->percents.push_back(p->step == 7 ? p->compressPercent : -1);
        }
        return 0;
    }
    int32_t count(int32_t code) const { return static_cast<int32_t>(std::count(codes.begin(), codes.end(), code)); }
};

// Gives each test a fresh index of more than 100 documents, so that fixed ids up to 99 in the
// cases exist.
class IndexCompressorTest : public CompressTest {
protected:
    void SetUp() override
    {
        CompressTest::SetUp();
        folder = dir.file("ix");
        ASSERT_EQ(buildIndex(folder, copyTexts("docs")), 0);
        ASSERT_GT(dumpIndex(folder).docCount, 100);
    }
    std::string folder;
};

struct EdgeCase {
    const char *name;
    // A function of the document count, since the cases for the last and for all documents depend
    // on how many the index holds.
    std::function<std::set<int32_t>(int32_t docs)> cancelled;
    std::set<int32_t> blank;
};

// For each case, restores the index, cancels documents, works out the expected dump from the state
// just before compression, then compresses and compares.
TEST_F(IndexCompressorTest, EdgeCases)
{
    const EdgeCase cases[] = {
        {"nothing cancelled", [](int32_t) { return std::set<int32_t>{}; }, {}},
        {"last document cancelled", [](int32_t n) { return std::set<int32_t>{n}; }, {}},
        {"first and scattered documents cancelled", [](int32_t) { return std::set<int32_t>{1, 2, 7, 40, 41, 99}; },
         {}},
        {"every document cancelled",
         [](int32_t n) {
             std::set<int32_t> all;
             for (int32_t id = 1; id <= n; ++id)
                 all.insert(id);
             return all;
         },
         {}},
        {"a blank-name record counts as cancelled", [](int32_t) { return std::set<int32_t>{5}; }, {12}},
    };
    const std::string pristine = dir.file("pristine");
    fs::copy(folder, pristine, fs::copy_options::recursive);
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The old folder must go first: fs::copy without an overwrite option fails on files that
        // already exist.
        fs::remove_all(folder);
        fs::copy(pristine, folder, fs::copy_options::recursive);
        const int32_t docs = dumpIndex(folder).docCount;
        const std::set<int32_t> cancelled = c.cancelled(docs);
        cancel(folder, cancelled);
        for (int32_t id : c.blank)
            blankName(folder, id);
        IndexDump before = dumpIndex(folder);
        // Blank-name records are dropped like cancelled ones but are not in the obsolete count. In
        // the last case, 5 is cancelled and 12 is blank: the obsolete count is 1, yet two
        // documents go.
        std::set<int32_t> gone = cancelled;
        gone.insert(c.blank.begin(), c.blank.end());
        IndexDump want = compressedDump(before, gone);
        const int32_t obsolete = before.obsoleteCount;
        EXPECT_EQ(obsolete, static_cast<int32_t>(cancelled.size()));

        Listener heard;
        ASSERT_EQ(compress(folder, &Listener::callback, &heard), 0);
        IndexDump after = dumpIndex(folder);
        EXPECT_EQ(after.obsoleteCount, 0);
        EXPECT_EQ(after.fragmentCount, 1);
        EXPECT_EQ(after.keyFileVersion, 0);
        EXPECT_TRUE(fs::exists(folder + "/INDEX_K.IX"));
        EXPECT_FALSE(fs::exists(folder + "/TMP"));
        EXPECT_FALSE(fs::exists(folder + "/INDEX_X.IX"));
        EXPECT_FALSE(IndexBackup::exists(folder.c_str()));
        EXPECT_EQ(after.docCount, docs - static_cast<int32_t>(gone.size()));
        // Offsets are left out of the comparison on both sides. The dump in before is not passed
        // here, and the count of vanished words below reads its offsets.
        forgetOffsets(after);
        forgetOffsets(want);
        EXPECT_EQ(after.text(), want.text());
        EXPECT_EQ(heard.count(3002), 1);
        EXPECT_GT(heard.count(3013), 3);
        EXPECT_GE(*std::min_element(heard.percents.begin(), heard.percents.end()), 0);
        EXPECT_EQ(heard.percents.back(), 100);

        // What the cases are there for.
        int32_t noise = 0;
        // Offset 0 marks the words counted as noise. They outlast their documents: with all
        // documents cancelled, they are the whole word table.
        for (const auto &[k, w] : after.words)
            noise += w.offset == 0 ? 1 : 0;
        EXPECT_GT(noise, 10);
        if (gone.size() == static_cast<std::size_t>(docs)) {
            EXPECT_EQ(after.docCount, 0);
            EXPECT_TRUE(after.names.empty());
            EXPECT_EQ(after.wordCount, noise);
            EXPECT_EQ(after.words.size(), static_cast<std::size_t>(noise));
        } else if (!gone.empty()) {
            // Some word held only cancelled documents and went.
            int32_t vanished = 0;
            // A word vanished if it had a nonzero offset before and has no entry now. With 1000
            // words before and 30 vanished, the new count must be 970, so losing a noise word as
            // well would fail.
            for (const auto &[k, w] : before.words)
                vanished += w.offset != 0 && after.words.count(k) == 0 ? 1 : 0;
            EXPECT_GT(vanished, 0);
            EXPECT_EQ(after.wordCount, static_cast<int32_t>(before.words.size()) - vanished);
        }
        // The compressed index takes updates again.
        TextDB writer;
        EXPECT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
    }
}

// The source folder is empty, so the job succeeds with no documents. Compression must still return
// 0 and send its closing 3002 report once.
TEST_F(IndexCompressorTest, AJobThatAddsNothingThenCompressesAnEmptyIndex)
{
    const std::string empty = dir.file("empty");
    fs::create_directories(dir.file("nothing"));
    ASSERT_EQ(buildIndex(empty, dir.file("nothing")), 0);
    Listener heard;
    ASSERT_EQ(compress(empty, &Listener::callback, &heard), 0);
    EXPECT_EQ(heard.count(3002), 1);
    EXPECT_EQ(dumpIndex(empty).docCount, 0);
    EXPECT_FALSE(fs::exists(empty + "/TMP"));
}

// The test does not create the temporary folder, so compression has to make it, and to remove it
// afterwards. The result must be the same as the expected dump for document 3 cancelled.
TEST_F(IndexCompressorTest, AnotherTemporaryFolderIsUsedAndRemoved)
{
    cancel(folder, {3});
    IndexDump want = compressedDump(dumpIndex(folder), {3});
    const std::string temp = dir.file("scratch/compress");
    ASSERT_EQ(compress(folder, nullptr, nullptr, temp.c_str()), 0);
    IndexDump after = dumpIndex(folder);
    forgetOffsets(after);
    forgetOffsets(want);
    EXPECT_EQ(after.text(), want.text());
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(IndexCompressorTest, TemporaryFoldersThatHoldOrContainAnIndexAreRefused)
{
    cancel(folder, {3});
    // A second, empty index, there to be named as the temporary folder. Its bytes are checked too,
    // since a refusal must not touch either index.
    const std::string other = dir.file("other");
    fs::create_directories(dir.file("nothing"));
    ASSERT_EQ(buildIndex(other, dir.file("nothing")), 0);
    const auto bytes = indexBytes(folder);
    const auto otherBytes = indexBytes(other);
    for (const std::string &temp : {folder, folder + "/", dir.path(), std::string("/"), other}) {
        SCOPED_TRACE(temp);
        // A new host for each folder, so that the message checked comes from this refusal and not
        // from an earlier one.
        FakeHost host;
        EXPECT_EQ(compress(folder, nullptr, nullptr, temp.c_str()), -1);
        ASSERT_FALSE(host.messages().empty());
        EXPECT_NE(host.last().text().find("Unable to open temporary file."), std::string::npos);
        EXPECT_EQ(indexBytes(folder), bytes);
        EXPECT_EQ(indexBytes(other), otherBytes);
    }
}

// The index is not restored between passes, so each cancel also relies on the one before having
// left it unchanged.
TEST_F(IndexCompressorTest, AHostCancelInEachStageLeavesTheIndexAsItWas)
{
    cancel(folder, {2, 9});
    // Runs before the bytes are taken, so that any change it makes to the files is already in the
    // snapshot.
    TextDB::CKF(folder.c_str());
    const IndexDump d = dumpIndex(folder);
    // One report for each full batch; the division drops a last partial one. These counts place
    // the cancels: with 2 document and 2 name reports, the name stage is stopped at report 3 and
    // the words stage at 7, with 8 heard in all.
    const int32_t docReports = d.docCount / IndexCompressor::kBatch;
    const int32_t nameReports = static_cast<int32_t>(d.names.size()) / IndexCompressor::kBatch;
    // With two or more reports in a stage, a cancel at its first one falls before the stage's last
    // report.
    ASSERT_GE(docReports, 2);
    ASSERT_GE(nameReports, 2);
    const auto bytes = indexBytes(folder);
    struct Stage {
        const char *name;
        int32_t report;
        int32_t reports;   // the words stage reports once more as it ends
    };
    for (const Stage &s : {Stage{"documents", 1, 1}, Stage{"name keys", docReports + 1, docReports + 1},
                           Stage{"words", docReports + nameReports + 3, docReports + nameReports + 4}}) {
        for (int32_t answer : {-1, -2}) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(answer));
            Listener heard;
            heard.cancelAt = s.report;
            heard.answer = answer;
            // Either stop answer, -1 or -2, comes back from the job as -1.
            EXPECT_EQ(compress(folder, &Listener::callback, &heard), -1);
            EXPECT_EQ(heard.count(3002), 0);
            EXPECT_EQ(heard.count(3013), s.reports);
            EXPECT_TRUE(indexBytes(folder) == bytes);
            EXPECT_FALSE(fs::exists(folder + "/TMP"));
        }
    }
}

// Raises the document count in the index information and adds no records, so count and table
// disagree. Compression must fail without changing a byte or leaving its TMP folder.
TEST_F(IndexCompressorTest, AnIndexClaimingMoreDocumentsThanItsTableHoldsIsLeftAsItWas)
{
    {
        TextDB db;
        ASSERT_EQ(db.openIndex(folder.c_str(), kIndexModeReadWrite, kIndexFileI), 0);
        // This is 2147483646, the largest count to which one can still be added in 32 bits.
        db.info.docCount = INT32_MAX - 1;
        ASSERT_EQ(db.putIndexInfo(), 0);
    }
    TextDB::CKF(folder.c_str());
    const auto bytes = indexBytes(folder);
    FakeHost host;
    EXPECT_EQ(compress(folder), -1);
    EXPECT_TRUE(indexBytes(folder) == bytes);
    EXPECT_FALSE(fs::exists(folder + "/TMP"));
}

TEST_F(IndexCompressorTest, AContainerCountsTheMembersThatStay)
{
    // An archive's records as the indexer stores them, behind the texts:
    // three members, then the container with their count.
    int32_t container = 0;
    {
        TextDB db;
        ASSERT_EQ(db.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
        const std::string zip = dir.file("a.zip");
        // Passes 0 to 2 store the members, named like a.zip>0|m0.txt, and pass 3 the container
        // itself. With 150 texts before, the members get ids 151 to 153 and the container 154.
        for (int32_t i = 0; i <= 3; ++i) {
            DocInfo d;
            const std::string name = i < 3 ? zip + ">" + std::to_string(i) + "|m" + std::to_string(i) + ".txt" : zip;
            d.FileName = name.c_str();
            // The short name is what follows the last bar for a member (m0.txt) and the last slash
            // for the container (a.zip).
            d.ShortName = name.substr(name.rfind(i < 3 ? '|' : '/') + 1).c_str();
            d.PathId = db.getPathId(name.c_str());
            d.SubDocCt = i < 3 ? 0 : 3;
            container = ++db.info.docCount;
            ASSERT_EQ(db.putDocInfo(container, d, true), 0);
            // The container gets a name key; its members do not.
            if (i == 3) {
                ASSERT_EQ(db.putNameKey(d), 0);
            }
        }
        db.close(kIndexWhole);
    }
    // One member gone on its own, and a document before the archive.
    cancel(folder, {container - 2, container - 4});
    ASSERT_EQ(compress(folder), 0);
    const IndexDump after = dumpIndex(folder);
    ASSERT_EQ(after.docCount, container - 2);
    EXPECT_EQ(after.records.back().subDocs, 2);
    EXPECT_EQ(after.records.back().fileName, dir.file("a.zip"));
}

// Stage 1 runs from 0 to 3 percent, stage 2 from 2 to 8 and stage 3 from 6 to 100, so the ranges
// overlap slightly where stages meet.
TEST(IndexCompressorStageTest, StagePercents)
{
    struct Case {
        int32_t stage, done, total, percent;
    };
    // Fractions are dropped: half of stage 1 is 1.5 and gives 1. Half of stage 3 is 6 + 94 / 2 =
    // 53. An unknown stage gives 0, and a total of 0 gives the start of the stage.
    for (const Case &c : {Case{1, 0, 100, 0}, Case{1, 50, 100, 1}, Case{1, 100, 100, 3}, Case{2, 0, 10, 2},
                          Case{2, 10, 10, 8}, Case{3, 0, 7, 6}, Case{3, 7, 7, 100}, Case{3, 1, 2, 53},
                          Case{4, 1, 1, 0}, Case{3, 5, 0, 6}})
        EXPECT_EQ(IndexCompressor::stagePercent(c.stage, c.done, c.total), c.percent)
            << c.stage << " " << c.done << "/" << c.total;
}

} // namespace
