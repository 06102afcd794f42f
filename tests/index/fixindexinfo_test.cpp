// The undo record and the repair: the record's bytes, damaged copies, and
// updates killed at their worst moments, which the next writer's lock must
// undo exactly.
#include "index/fixindexinfo.h"

#include "index/indexjob.h"
#include "indexerfixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace indexerfixture;

namespace {

// Flattens the whole word list into one string, so that two indexes can be compared at once. A
// word cited twice in document 1, at positions 3 and 7, gives the line "word 2 1 1:3,7,". Lost
// words, wrong counts and shifted positions all show up as a difference.
std::string keyDump(const std::string &folder)
{
    std::string out;
    for (const auto &[word, e] : indexWords(folder)) {
        out += word + " " + std::to_string(e.cites) + " " + std::to_string(e.docs);
        for (const Doc &d : e.list) {
            out += " " + std::to_string(d.first) + ":";
            for (int32_t p : d.second)
                out += std::to_string(p) + ",";
        }
        out += "\n";
    }
    return out;
}

// Each test starts from a new index without documents, made after the base class has set up its
// folders.
class FixIndexInfoTest : public IndexerTest {
protected:
    void SetUp() override
    {
        IndexerTest::SetUp();
        makeIndex();
    }
    trvIndexJob addJob(const std::string &where, bool shared)
    {
        trvIndexJob j;
        std::strcpy(j.indexPath, folder.c_str());
        j.action.add = 1;
        j.allowConcurrentAccess = shared ? 1 : 0;
        std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", where.c_str());
        return j;
    }
    // Reads INDEX_I.IX directly instead of opening the index for update, which could itself start
    // a repair. Gives -1 if the file cannot be read.
    int32_t keyVersion()
    {
        IndexInfo info;
        return info.read((folder + "/INDEX_I.IX").c_str()) == 0 ? info.keyFileVersion : -1;
    }
};

TEST_F(FixIndexInfoTest, RecordBytesAreTheTitleAndFiveNumbersOnOneLine)
{
    TextDB index;
    ASSERT_EQ(index.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0);
    // Taken before the record is made, since the record must name the length that INDEX_R.IX has
    // at the start of the update.
    const int32_t refLength = static_cast<int32_t>(std::filesystem::file_size(folder + "/INDEX_R.IX"));
    {
        // The two flags together make the 3 that ends the line. The record lives in an inner
        // block, so it is gone before the index it was built from is closed.
        FixIndexInfo record(index, FixIndexInfo::kExclusive | FixIndexInfo::kNewKeyVersion);
        ASSERT_TRUE(record.written());
        // Creation saves update count 2 (1, raised by its own lock), this
        // lock raises it to 3; key-file version 0; no documents.
        EXPECT_EQ(read(folder + "/INDEX_X.IX"), "Textrova Index FInfo " + std::to_string(refLength) + " 3 0 0 3\r\n");
        FixIndexInfo back;
        ASSERT_EQ(back.read((folder + "/INDEX_X.IX").c_str()), 0);
        EXPECT_EQ(back.refLength, refLength);
        EXPECT_EQ(back.updateCount, 3);
        EXPECT_EQ(back.keyFileVersion, 0);
        EXPECT_EQ(back.docCount, 0);
        EXPECT_EQ(back.flags, 3);
        record.commit();
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/INDEX_X.IX"));
    index.close(kIndexWhole);
}

TEST(FixIndexInfoParse, TornOrDamagedRecordsReadAsAbsent)
{
    const std::string good = "Textrova Index FInfo 1024 7 2 15 0\r\n";
    FixIndexInfo r;
    ASSERT_EQ(r.parse(good), 0);
    EXPECT_EQ(r.docCount, 15);
    // Tries every beginning of the record, up to the one lacking just the final LF. Without the
    // demand for a full line end, a record torn inside "15" could pass with a document count of 1.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(r.parse(good.substr(0, n)), -1) << n;
    // A record counts only in the one spelling that bytes() writes. So 01024 is refused although
    // it names the same number as 1024, and so is a number beyond 32 bits.
    const char *bad[] = {
        "Textrova Index FInfo 1024 7 2 15\r\n",        // four numbers
        "Textrova Index FInfo 1024 7 2 15 0 9\r\n",    // six
        "Textrova Index FInfo  1024 7 2 15 0\r\n",     // two blanks
        "Textrova Index FInfo 1024 7 2 15 0\n",        // LF alone
        "Textrova Index Finfo 1024 7 2 15 0\r\n",      // title
        "Textrova Index FInfo 1024 7 2 1x 0\r\n",
        "Textrova Index FInfo 99999999999 7 2 15 0\r\n",
        "Textrova Index FInfo 01024 7 2 15 0\r\n",       // two spellings
        "++++++++++++Index FInfo 1024 7 2 15 0\r\n",
    };
    for (const char *b : bad)
        EXPECT_EQ(r.parse(b), -1) << b;
}

// The moments at which the child kills itself: the report code and how
// many of them come first.
struct KillPoint {
    const char *name;
    int32_t code;
    int32_t occurrence;
};

struct Killer {
    int32_t code;
    int32_t left;
    static int32_t callback(void *data, void *record)
    {
        Killer *k = static_cast<Killer *>(data);
        const trvMessage *m = static_cast<const trvMessage *>(record);
        // Only reports with the wanted code count down. With code 3008 and left 2, the first such
        // report lowers left to 1 and the job goes on; the second reaches 0 and kills the process.
        // SIGKILL cannot be caught, so no destructor gets to tidy the index, just as in a real
        // crash.
        if (m->code == k->code && --k->left == 0)
            raise(SIGKILL);
        return 0;
    }
};

class CrashTest : public FixIndexInfoTest, public ::testing::WithParamInterface<std::tuple<KillPoint, bool>> {};

TEST_P(CrashTest, TheNextWriterUndoesAKilledUpdate)
{
    const auto [point, shared] = GetParam();
    // Gives the index some content before the update that is killed, so that the undo has words
    // and positions to preserve.
    write(docs + "/other.txt", "some other words of a first document\r\n");
    {
        IndexJob first(addJob(docs, true));
        ASSERT_EQ(first.execute(), 0);
    }
    const std::string clean = dir.file("clean");
    // Copied before the kill, so that the same job can later run on an index that never saw a
    // crash.
    std::filesystem::copy(folder, clean);
    const std::string before = keyDump(folder);
    // The licence texts that Debian systems install serve as a larger set of documents. The test
    // fails early where they are absent.
    const std::string licences = "/usr/share/common-licenses";
    ASSERT_TRUE(std::filesystem::exists(licences + "/GPL-3"));
    trvIndexJob j = addJob(licences, shared);
    j.maxMergeFileSize = 0;

    // The job dies in a child process, so the test itself survives. The callback is set in the
    // child's copy of j alone; the parent's j stays without it and can be used again for the
    // rerun.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Killer killer{point.code, point.occurrence};
        j.pReportCallBack = &Killer::callback;
        j.pReportData = &killer;
        {
            IndexJob job(j);
            job.execute();
        }
        // Reached only if the kill point never came. _exit ends the child without running the test
        // program's exit handlers, and the parent then sees a normal end instead of a signal.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << point.name << " never came";
    EXPECT_TRUE(std::filesystem::exists(folder + "/INDEX_X.IX"));

    {
        TextDB writer;
        // Opening for update takes the writer's lock, and that is what runs the repair; asking for
        // INDEX_I.IX alone is enough.
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI), 0) << writer.lastError.c_str();
        writer.close(kIndexWhole);
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/INDEX_X.IX"));
    const int32_t version = keyVersion();
    // The killed update may have begun newer key files. After the repair the information names the
    // valid version, and none of the next four may be left on disk.
    for (int32_t v = version + 1; v <= version + 4; ++v) {
        XFilename copy;
        ASSERT_EQ(keyFileName(copy, folder.c_str(), v), 0);
        EXPECT_FALSE(std::filesystem::exists(copy.c_str())) << copy.c_str();
    }
    EXPECT_EQ(keyDump(folder), before) << point.name;

    // A rerun gives what a clean run gives.
    {
        IndexJob rerun(j);
        ASSERT_EQ(rerun.execute(), 0);
    }
    // Points the same job at the untouched copy, so the two runs differ only in the crash and
    // repair that came before.
    std::strcpy(j.indexPath, clean.c_str());
    {
        IndexJob cleanRun(j);
        ASSERT_EQ(cleanRun.execute(), 0);
    }
    EXPECT_EQ(keyDump(folder), keyDump(clean));
}

INSTANTIATE_TEST_SUITE_P(
    Points, CrashTest,
    ::testing::Combine(::testing::Values(KillPoint{"after the undo record", 3007, 1},
                                         KillPoint{"inside a document", 3008, 2},
                                         KillPoint{"after a sorted run", 4004, 1},
                                         KillPoint{"inside the merge", 3012, 2}),
                       ::testing::Bool()),
    [](const auto &info) {
        // Google Test allows only letters, digits and underscores in parameter names, so blanks
        // are replaced: "inside a document" in shared mode becomes "inside_a_document_shared".
        std::string name = std::get<0>(info.param).name;
        for (char &c : name)
            if (c == ' ')
                c = '_';
        return name + (std::get<1>(info.param) ? "_shared" : "_exclusive");
    });

TEST_F(FixIndexInfoTest, ARecordTheFilesCannotHoldFailsEveryWriterLock)
{
    // These records all have the right form, so parse takes them; it is their numbers that do not
    // fit the index.
    const char *records[] = {
        "Textrova Index FInfo 999999999 2 0 0 0\r\n",   // beyond INDEX_R.IX
        "Textrova Index FInfo 1 2 0 500 0\r\n",          // beyond the table
        "Textrova Index FInfo 1 0 0 0 0\r\n",            // update count 0
        "Textrova Index FInfo 1 2 0 0 1\r\n",            // exclusive, in place
    };
    for (const char *bytes : records) {
        write(folder + "/INDEX_X.IX", bytes);
        const std::string info = read(folder + "/INDEX_I.IX");
        // The second attempt shows that a failed repair does not use up the record: a later writer
        // must be refused as well, not let into a half-repaired index. For the same reason both
        // files must keep their bytes.
        for (int attempt = 0; attempt < 2; ++attempt) {
            TextDB writer;
            EXPECT_NE(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI), 0) << bytes;
        }
        EXPECT_EQ(read(folder + "/INDEX_I.IX"), info);
        EXPECT_EQ(read(folder + "/INDEX_X.IX"), bytes);
    }
    // A damaged record reads as absent.
    write(folder + "/INDEX_X.IX", "Textrova Index FInfo 1 2 0");
    TextDB writer;
    EXPECT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI), 0);
}

} // namespace

namespace {

class RepairTest : public FixIndexInfoTest {
protected:
    // The record a writer would leave now, with the fields given.
    std::string recordNow(int32_t updateRaise, int32_t flags, int32_t versionShift = 0)
    {
        IndexInfo info;
        EXPECT_EQ(info.read((folder + "/INDEX_I.IX").c_str()), 0);
        const auto ref = std::filesystem::file_size(folder + "/INDEX_R.IX");
        // The reference length, key-file version and document count are those the index has now.
        // With a saved update count of 4 and a raise of 1, the record names update 5, as a writer
        // does that raised the count when it took its lock.
        return "Textrova Index FInfo " + std::to_string(ref) + " " + std::to_string(info.updateCount + updateRaise) +
               " " + std::to_string(info.keyFileVersion + versionShift) + " " + std::to_string(info.docCount) + " " +
               std::to_string(flags) + "\r\n";
    }
    bool cancelled(int32_t id)
    {
        TextDB reader;
        EXPECT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexFileI | kIndexFileD), 0);
        DocInfo d;
        EXPECT_EQ(reader.getDocInfo(id, d, false), 0);
        return d.isCancelled != 0;
    }
};

TEST_F(RepairTest, AStaleCancelListNeverRevivesOlderRemovals)
{
    write(docs + "/a.txt", "alpha\r\n");
    write(docs + "/b.txt", "beta\r\n");
    {
        IndexJob add(addJob(docs, true));
        ASSERT_EQ(add.execute(), 0);
    }
    std::filesystem::remove(docs + "/a.txt");
    trvIndexJob remove;
    std::strcpy(remove.indexPath, folder.c_str());
    // Cancels documents whose file is gone, here a.txt with id 1. This update ends properly, so
    // its removal must last.
    remove.action.removeDeleted = 1;
    {
        IndexJob job(remove);
        ASSERT_EQ(job.execute(), 0);
    }
    ASSERT_TRUE(cancelled(1));
    // A broken later update whose cancel list still names document 1.
    write(folder + "/CNCL.TMP", "1 0 a.txt\r\n");
    // The record names an update one later than the saved count, while document 1 was cancelled by
    // an earlier one. The undo may revive only what the broken update cancelled, so being named in
    // the list is not enough.
    write(folder + "/INDEX_X.IX", recordNow(1, 0));
    {
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI), 0);
    }
    EXPECT_TRUE(cancelled(1));
    EXPECT_FALSE(cancelled(2));
    EXPECT_FALSE(std::filesystem::exists(folder + "/INDEX_X.IX"));
}

TEST_F(RepairTest, ACancelListEntrySpanningFarBeyondTheTableIsReadOnlyOverTheTable)
{
    write(docs + "/a.txt", "alpha\r\n");
    write(docs + "/b.txt", "beta\r\n");
    {
        IndexJob add(addJob(docs, true));
        ASSERT_EQ(add.execute(), 0);
    }
    // The update that broke had cancelled document 1 ...
    {
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI | kIndexFileD), 0);
        // The cancellation carries the count of this very update, which marks it as belonging to
        // the update to be undone.
        ASSERT_EQ(writer.cancelRecord(1, writer.info.updateCount), 1);
    }
    ASSERT_TRUE(cancelled(1));
    // ... and its list is damaged: each entry claims every id there can be.
    std::string list;
    // Walking every id of 1000 such entries would take about 2 * 10^12 steps. The repair ends in
    // reasonable time only if each span is cut to the table, which holds two documents.
    for (int i = 0; i < 1000; ++i)
        list += "2147483647 2147483646 a.txt\r\n";
    write(folder + "/CNCL.TMP", list);
    // The count is not raised here, unlike in the test above, so the record and the cancellation
    // belong to the same update and document 1 must come back.
    write(folder + "/INDEX_X.IX", recordNow(0, 0));
    {
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI), 0);
    }
    EXPECT_FALSE(cancelled(1));
    EXPECT_FALSE(cancelled(2));
    EXPECT_FALSE(std::filesystem::exists(folder + "/INDEX_X.IX"));
}

TEST_F(RepairTest, ARecordOfAnUpdateWhoseEndWasSavedOnlyGoes)
{
    write(docs + "/a.txt", "alpha\r\n");
    {
        IndexJob add(addJob(docs, true));
        ASSERT_EQ(add.execute(), 0);
    }
    const std::string refBefore = read(folder + "/INDEX_R.IX");
    const std::string keys = keyDump(folder);
    // The information names another key-file version than the record.
    write(folder + "/INDEX_X.IX", "Textrova Index FInfo 1 2 7 0 0\r\n");
    write(folder + "/TOINDEX.TMP", "x");
    {
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI), 0);
    }
    EXPECT_EQ(read(folder + "/INDEX_R.IX"), refBefore);
    EXPECT_EQ(keyDump(folder), keys);
    EXPECT_FALSE(std::filesystem::exists(folder + "/INDEX_X.IX"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/TOINDEX.TMP"));
}

TEST_F(RepairTest, ReadersRefuseOnlyAnExclusiveBrokenUpdate)
{
    // Flags 3 include the exclusive one: such an update may leave the files in a state that
    // readers must not see. With flags 0, further down, readers may go on although the record is
    // still there.
    write(folder + "/INDEX_X.IX", recordNow(1, 3));
    {
        TextDB reader;
        EXPECT_NE(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexFileI), 0);
    }
    write(folder + "/INDEX_X.IX", recordNow(1, 0));
    TextDB reader;
    EXPECT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexFileI), 0);
}

} // namespace
