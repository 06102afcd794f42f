// Removal and cancellation: documents whose files are gone, the remove
// list, containers with their members, and what readers see of an update's
// cancellations.
#include "index/indexer.h"

#include "import/docinfo.h"
#include "index/indexerfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace indexerfixture;

namespace {

// These tests drive an Indexer step by step: begin() sets it up, store() writes records that need
// no file behind them, and live() reads the outcome with a reader of its own once the index is
// closed.
class CancelTest : public IndexerTest {
protected:
    void SetUp() override
    {
        IndexerTest::SetUp();
        makeIndex();
    }
    // A record as the indexer stores it (a member without name key).
    int32_t store(Indexer &indexer, const std::string &name, int32_t subDocs = 0, bool member = false)
    {
        DocInfo d;
        d.FileName = name.c_str();
        d.DisplayName = d.FileName;
        if (member) {
            // The short name of a member is what follows the last bar: "gone.zip>1|m1.txt" gives
            // "m1.txt".
            d.ShortName = name.substr(name.rfind('|') + 1).c_str();
            d.isContainerItem = 1;
        } else {
            d.FileName.getName(d.ShortName);
        }
        d.PathId = indexer.index.getPathId(name.c_str());
        d.SubDocCt = subDocs;
        const int32_t id = indexer.newDocId();
        EXPECT_EQ(indexer.index.putDocInfo(id, d, true), 0);
        // A member cannot be looked up by name. It is cancelled through its container, whose
        // SubDocCt tells how many records belong to it.
        if (!member) {
            EXPECT_EQ(indexer.index.putNameKey(d), 0);
        }
        return id;
    }
    // The ASSERT macros need a void function, so the new Indexer goes back through the reference.
    // The caller closes its index and deletes it.
    void begin(RecordingIndexerJob &job, Indexer *&indexer)
    {
        std::strcpy(job.job.indexPath, folder.c_str());
        indexer = new Indexer(job);
        ASSERT_EQ(indexer->setup(), 0);
    }
    std::vector<int32_t> live()
    {
        TextDB reader;
        EXPECT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
        std::vector<int32_t> out;
        DocInfo d;
        // Ids start at 1 and run up to docCount, cancelled ones included, so each record has to be
        // asked for its state.
        for (int32_t id = 1; id <= reader.info.docCount; ++id)
            if (reader.getDocInfo(id, d, true) == 0 && d.isCancelled == 0)
                out.push_back(id);
        return out;
    }
};

TEST_F(CancelTest, ADeletedContainerTakesItsMembersAlong)
{
    RecordingIndexerJob job(host);
    Indexer *indexer = nullptr;
    begin(job, indexer);
    std::vector<int32_t> kept;
    for (int i = 1; i <= 36; ++i) {
        const std::string name = docs + "/f" + std::to_string(i) + ".txt";
        write(name, "x");
        kept.push_back(store(*indexer, name));
    }
    const std::string zip = docs + "/gone.zip";
    // Members are stored straight before their container. The files hold ids 1 to 36, so the
    // members get 37 to 39 and the container, with a count of 3, gets 40.
    for (int i = 1; i <= 3; ++i)
        store(*indexer, zip + ">" + std::to_string(i) + "|m" + std::to_string(i) + ".txt", 0, true);
    EXPECT_EQ(store(*indexer, zip, 3), 40);
    // Names that are patterns: only a file of exactly that name keeps them.
    write(docs + "/ab.txt", "x");
    const int32_t star = store(*indexer, docs + "/a*.txt");
    const int32_t question = store(*indexer, docs + "/a?.txt");
    indexer->removeDeletedFiles();
    // The container counts once and its members not at all: gone.zip and the two pattern names
    // make 3. The members do count as checked, which gives 36 + 3 + 1 + 2 = 42.
    EXPECT_EQ(job.indexProgress().docsRemoved, 3);
    EXPECT_EQ(job.seen.back().filesChecked, 42);
    EXPECT_EQ(job.seen.back().filesFound, 42);
    indexer->cancelDocs();
    // Cancelling does reach the members, so the three removals become six obsolete records: 37 to
    // 40, 41 and 42.
    EXPECT_EQ(indexer->index.info.obsoleteCount, 6);
    indexer->index.close(kIndexWhole);
    delete indexer;
    // The container (40) and its members 37 to 39 are gone, and so are
    // the two pattern names, although "ab.txt" matches both.
    EXPECT_EQ(live(), kept);
    EXPECT_EQ(star, 41);
    EXPECT_EQ(question, 42);

    // A second run finds nothing more to remove: cancelled records are
    // not listed again.
    RecordingIndexerJob again(host);
    begin(again, indexer);
    indexer->removeDeletedFiles();
    EXPECT_EQ(again.indexProgress().docsRemoved, 0);
    indexer->cancelDocs();
    EXPECT_EQ(indexer->index.info.obsoleteCount, 6);
    indexer->index.close(kIndexWhole);
    delete indexer;
}

TEST_F(CancelTest, TheRemoveListNamesDocumentsOnce)
{
    RecordingIndexerJob job(host);
    Indexer *indexer = nullptr;
    begin(job, indexer);
    const int32_t a = store(*indexer, docs + "/a.txt");
    const int32_t b = store(*indexer, docs + "/b.txt");
    const int32_t c = store(*indexer, docs + "/c.txt");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // The bare name "b.txt" in the list is resolved against the current folder, so the process
    // moves to the documents for the reading and goes back right after it.
    ASSERT_EQ(chdir(docs.c_str()), 0);
    // The seven lines try trailing blanks, an empty line, a line of blanks, a relative name with a
    // carriage return, an unknown file, an overlong name and a repeated one.
    write(dir.file("remove.lst"), docs + "/a.txt  \n\n   \nb.txt\r\n" + docs + "/none.txt\n" + std::string(600, 'z') +
                                      "\n" + docs + "/a.txt\n");
    std::strcpy(job.job.toRemoveListName, dir.file("remove.lst").c_str());
    EXPECT_EQ(indexer->RemoveListedFiles(), 0);
    ASSERT_EQ(chdir(saved), 0);
    // a.txt is listed twice (as a changed file would be too).
    EXPECT_EQ(job.indexProgress().docsRemoved, 3);
    EXPECT_EQ(job.count(3004), 7);   // one a line
    indexer->cancelDocs();
    // The list leads to three removals, but both lines for a.txt mean the same record, so only two
    // records become obsolete.
    EXPECT_EQ(indexer->index.info.obsoleteCount, 2);
    indexer->index.close(kIndexWhole);
    delete indexer;
    EXPECT_EQ(live(), (std::vector<int32_t>{c}));
    EXPECT_LT(a, c);
    EXPECT_LT(b, c);

    // A missing list removes nothing.
    RecordingIndexerJob missing(host);
    begin(missing, indexer);
    std::strcpy(missing.job.toRemoveListName, dir.file("no-such.lst").c_str());
    // A list that cannot be opened and an empty list name are both answered with -1, and the
    // cancelDocs that follows finds nothing to add to the two obsolete records.
    EXPECT_EQ(indexer->RemoveListedFiles(), -1);
    missing.job.toRemoveListName[0] = '\0';
    EXPECT_EQ(indexer->RemoveListedFiles(), -1);
    indexer->cancelDocs();
    EXPECT_EQ(indexer->index.info.obsoleteCount, 2);
    indexer->index.close(kIndexWhole);
    delete indexer;
}

TEST_F(CancelTest, ReadersSeeCancellationsFromTheUpdateThatMadeThem)
{
    RecordingIndexerJob first(host);
    Indexer *indexer = nullptr;
    begin(first, indexer);
    const int32_t a = store(*indexer, docs + "/a.txt");
    const int32_t b = store(*indexer, docs + "/b.txt");
    indexer->index.close(kIndexWhole);
    delete indexer;

    TextDB before;
    // This reader stays open through the whole second update, which runs with
    // allowConcurrentAccess set, and must go on seeing the index as it was when it was opened.
    ASSERT_EQ(before.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
    RecordingIndexerJob shared(host);
    shared.job.allowConcurrentAccess = 1;
    begin(shared, indexer);
    indexer->removeDeletedFiles();   // neither file exists
    indexer->cancelDocs();
    EXPECT_EQ(indexer->index.close(kIndexWhole) >= 0, true);
    delete indexer;

    DocInfo d;
    EXPECT_EQ(before.getDocInfo(a, d, true), 0);
    EXPECT_EQ(d.isCancelled, 0);
    EXPECT_EQ(before.getDocInfoByName(d, (docs + "/b.txt").c_str()), 0);
    TextDB after;
    ASSERT_EQ(after.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
    // A cancelled record can still be read by its id, so the return value is 0 and only
    // isCancelled tells the difference. The lookup by name does fail.
    EXPECT_EQ(after.getDocInfo(a, d, true), 0);
    EXPECT_EQ(d.isCancelled, 1);
    EXPECT_EQ(after.getDocInfoByName(d, (docs + "/b.txt").c_str()), -1);
    EXPECT_EQ(after.info.obsoleteCount, 2);
    EXPECT_EQ(b, a + 1);
}

TEST_F(CancelTest, DamagedRemoveListsRemoveOnlyWhatTheyName)
{
    RecordingIndexerJob job(host);
    Indexer *indexer = nullptr;
    begin(job, indexer);
    const int32_t a = store(*indexer, docs + "/a.txt");
    const int32_t b = store(*indexer, docs + "/b.txt");
    const std::string list = docs + "/a.txt\n" + docs + "/b.txt\n";
    std::strcpy(job.job.toRemoveListName, dir.file("remove.lst").c_str());
    // The seed is fixed, so each run of the test goes through the same random bytes.
    uint32_t seed = 7;
    auto runList = [&](const std::string &bytes) {
        write(dir.file("remove.lst"), bytes);
        // The cancel list is emptied and the counter reset for each round, so that the limits
        // below apply to one list alone.
        indexer->cancelList.close();
        indexer->cancelList.open(indexer->cancelListName.c_str(), std::ios::out | std::ios::trunc);
        job.indexProgress().docsRemoved = 0;
        EXPECT_EQ(indexer->RemoveListedFiles(), 0);
        indexer->cancelList.flush();
        // Only the two whole names can be found.
        const std::string whole = docs + "/a.txt";
        // The name of a.txt counts as whole when a line end follows it or when the bytes end with
        // it, since the last line needs no line end.
        const bool namesA = bytes.find(whole + "\n") != std::string::npos ||
                            (bytes.size() >= whole.size() &&
                             bytes.compare(bytes.size() - whole.size(), std::string::npos, whole) == 0);
        EXPECT_LE(job.indexProgress().docsRemoved, 2);
        if (namesA) {
            EXPECT_GE(job.indexProgress().docsRemoved, 1);
        }
    };
    // The first cut is 0, so an empty list is covered too and must also return 0.
    for (size_t cut = 0; cut <= list.size(); cut += 3)
        runList(list.substr(0, cut));
    for (size_t i = 0; i < list.size(); i += 5) {
        std::string flipped = list;
        // The bit moves with the position: at index 5 it is bit 5, which switches the case of a
        // letter, and at index 10 it is bit 2.
        flipped[i] = static_cast<char>(flipped[i] ^ (1 << (i % 8)));
        runList(flipped);
    }
    for (int round = 0; round < 20; ++round) {
        std::string random(64 + round * 13, '\0');
        for (char &c : random) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so the byte is taken
            // from bits 16 to 23.
            c = static_cast<char>(seed >> 16);
        }
        runList(random);
    }
    // Nothing was cancelled meanwhile: the list is applied at the end only.
    DocInfo d;
    EXPECT_EQ(indexer->index.getDocInfo(a, d, true), 0);
    // RemoveListedFiles only writes to the cancel list. This test does not call cancelDocs, so
    // both records must be untouched after all rounds.
    EXPECT_EQ(d.CancelVer, 0);
    EXPECT_EQ(indexer->index.getDocInfo(b, d, true), 0);
    EXPECT_EQ(d.CancelVer, 0);
    indexer->index.close(kIndexWhole);
    delete indexer;
}

} // namespace
