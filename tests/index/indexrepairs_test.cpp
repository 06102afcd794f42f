// Updates that break off, stop or are misused must lose nothing: a rename
// survives a rolled-back update, a clean-up broken between its rename and
// its save leaves a usable index, the repair takes its counts from the
// table, a stop that saves keeps the old versions of the files it did not
// reach, a file named twice is indexed once, and a rename onto a name that
// another document holds is refused.
#include "index/indexjob.h"

#include "indexerfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

using namespace indexerfixture;

namespace {

// The host: answers the abort query that follows the first report
// `afterCode` with `answer`, every other one with 0.
struct Answers {
    // With 0 here no query is singled out, and the object only records what it is sent.
    int32_t afterCode = 0;
    int32_t answer = 0;
    int32_t last = 0;
    // Limits the special answer to one query and lets a test confirm that the query really came.
    bool answered = false;
    std::vector<int32_t> codes;

    static int32_t callback(void *data, void *record)
    {
        Answers &self = *static_cast<Answers *>(data);
        const int32_t code = static_cast<const trvMessage *>(record)->code;
        const int32_t previous = self.last;
        self.last = code;
        self.codes.push_back(code);
        // Only a query directly behind the awaited report counts. After 3007, 1001, 1001 the
        // second query sees 1001 as its predecessor and gets 0.
        if (code != 1001 || self.answered || self.afterCode == 0 || previous != self.afterCode)
            return 0;
        self.answered = true;
        return self.answer;
    }
};

class IndexRepairsTest : public IndexerTest {
protected:
    // Builds a job that creates or extends the index from a folder and, through the "<+>" suffix,
    // its subfolders. The job keeps a bare pointer to the answers, so they must outlive the run.
    trvIndexJob job(const std::string &where, bool create, Answers *answers = nullptr)
    {
        trvIndexJob j;
        if (answers != nullptr) {
            j.pReportCallBack = &Answers::callback;
            j.pReportData = answers;
        }
        std::strcpy(j.indexName, "Tested");
        std::strcpy(j.indexPath, folder.c_str());
        j.action.create = create ? 1 : 0;
        j.action.add = 1;
        std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", where.c_str());
        return j;
    }
    // The job object is destroyed before the result reaches the caller, so the tests look at the
    // index only after it is gone.
    int run(const trvIndexJob &j)
    {
        IndexJob indexJob(j);
        return indexJob.execute();
    }
    // The live documents' file names, as a reader sees them.
    std::vector<std::string> live()
    {
        std::vector<std::string> out;
        TextDB reader;
        // A failed opening yields a name that no test expects, so it cannot pass for an empty
        // index.
        if (reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask) != 0)
            return {"not opened"};
        DocInfo d;
        // Ids start at 1, and docCount includes cancelled records, which is why each one is read
        // and then filtered.
        for (int32_t id = 1; id <= reader.info.docCount; ++id) {
            reader.getDocInfo(id, d, true);
            if (!d.isCancelled)
                out.push_back(std::filesystem::path(d.FileName.c_str()).filename().string());
        }
        // A re-indexed file gets a new id further back, so id order would not match the expected
        // lists.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Goes through the lookup by full name, where live() walks the records by id. A rename has to
    // be right in both.
    bool findsByName(const std::string &name)
    {
        TextDB reader;
        if (reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask) != 0)
            return false;
        DocInfo d;
        return reader.getDocInfoByName(d, name.c_str()) == 0;
    }
    // Changes the index only; a test that wants the file itself moved does so on disk. The -2
    // keeps a failed opening apart from the -1 of a refused rename.
    int rename(const std::string &from, const std::string &to)
    {
        TextDB writer;
        if (writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask) != 0)
            return -2;
        return writer.renameFile(from.c_str(), to.c_str());
    }
    // Reads the saved record straight from its file without opening the index, since opening it
    // for update may repair it first. It hands back the caller's object so that a field can be
    // checked in the same expression.
    IndexInfo &infoOnDisk(IndexInfo &info)
    {
        EXPECT_EQ(info.read((folder + "/INDEX_I.IX").c_str()), 0);
        return info;
    }
};

TEST_F(IndexRepairsTest, ARenameSurvivesARolledBackUpdate)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        write(docs + "/" + name, std::string("words of ") + name + "\n");
    ASSERT_EQ(run(job(docs, true)), 0);
    std::filesystem::rename(docs + "/b.txt", docs + "/renamed.txt");
    // The longer name makes the record grow: it is written anew at the
    // table's end.
    ASSERT_EQ(rename(docs + "/b.txt", docs + "/renamed.txt"), 0);
    TextDB::CKF(folder.c_str());

    const std::string more = dir.file("more");
    write(more + "/d.txt", "new words\n");
    write(more + "/e.txt", "more new words\n");
    // The answer -2 after the first 3007 report ends the job with -1 and takes the update back, so
    // neither d.txt nor e.txt may stay.
    Answers stopAtOnce{3007, -2, 0, false, {}};
    EXPECT_EQ(run(job(more, false, &stopAtOnce)), -1);
    EXPECT_TRUE(stopAtOnce.answered);
    // The renamed record lies at the end of the table, just where the broken update began to
    // append. Cutting the table back too far would lose it.
    EXPECT_EQ(live(), (std::vector<std::string>{"a.txt", "c.txt", "renamed.txt"}));
    EXPECT_TRUE(findsByName(docs + "/renamed.txt"));
}

TEST_F(IndexRepairsTest, ACleanUpBrokenBetweenItsRenameAndItsSaveLeavesAUsableIndex)
{
    write(docs + "/a.txt", "alpha beta\n");
    ASSERT_EQ(run(job(docs, true)), 0);
    {
        // A shared writer makes copy 1 current at its unlock.
        TextDB writer;
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeSharedUpdate, kIndexContentMask), 0);
    }
    IndexInfo info;
    ASSERT_EQ(infoOnDisk(info).keyFileVersion, 1);
    // Version 1 of the key file is IXK1.IX and version 0 is INDEX_K.IX.
    ASSERT_TRUE(std::filesystem::exists(folder + "/IXK1.IX"));
    // The clean-up's rename, then the break before version 0 is saved.
    std::filesystem::remove(folder + "/INDEX_K.IX");
    std::filesystem::rename(folder + "/IXK1.IX", folder + "/INDEX_K.IX");

    // The saved record still says version 1, but that file is now gone. A reader has to find the
    // words under the other name.
    EXPECT_EQ(indexWords(folder).count("alpha"), 1u);
    {
        TextDB writer;
        // Opening for update also puts the saved version right, as the check for 0 below shows.
        // The block closes the writer before the record is read from disk.
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexContentMask), 0)
            << writer.lastError.c_str();
    }
    EXPECT_EQ(infoOnDisk(info).keyFileVersion, 0);
    write(docs + "/b.txt", "gamma\n");
    ASSERT_EQ(run(job(docs, false)), 0);
    EXPECT_EQ(indexWords(folder).count("gamma"), 1u);
    EXPECT_EQ(live(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(IndexRepairsTest, TheRepairTakesTheCancelledCountFromTheTable)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        write(docs + "/" + name, std::string("words of ") + name + "\n");
    ASSERT_EQ(run(job(docs, true)), 0);
    std::filesystem::remove(docs + "/a.txt");
    // A job with no add: it cancels the documents whose files are gone. The record of a.txt stays
    // in the table, so docCount remains 3 with one of them obsolete.
    trvIndexJob remove;
    std::strcpy(remove.indexPath, folder.c_str());
    remove.action.removeDeleted = 1;
    ASSERT_EQ(run(remove), 0);
    IndexInfo info;
    ASSERT_EQ(infoOnDisk(info).obsoleteCount, 1);
    // A record torn by an older engine: the broken update's counts beside
    // the finished update's version, and its undo record.
    const std::string undo = "Textrova Index FInfo " +
                             std::to_string(std::filesystem::file_size(folder + "/INDEX_R.IX")) + " " +
                             std::to_string(info.updateCount + 1) + " " + std::to_string(info.keyFileVersion) +
                             " " + std::to_string(info.docCount) + " 0\r\n";
    // A wrong count planted on purpose; the table holds one cancelled record.
    info.obsoleteCount = 3;
    ASSERT_EQ(info.write((folder + "/INDEX_I.IX").c_str()), 0);
    write(folder + "/INDEX_X.IX", undo);
    {
        TextDB writer;
        // This opening meets the undo record and runs the repair. Nothing else happens between the
        // planted 3 and the checks, so the 1 can only come from the table.
        ASSERT_EQ(writer.openIndex(folder.c_str(), kIndexModeUpdate, kIndexFileI), 0);
    }
    EXPECT_EQ(infoOnDisk(info).obsoleteCount, 1);
    EXPECT_EQ(info.docCount, 3);
    EXPECT_EQ(live(), (std::vector<std::string>{"b.txt", "c.txt"}));
}

TEST_F(IndexRepairsTest, AStopThatSavesKeepsTheChangedFilesItDidNotReach)
{
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"};
    for (const std::string &name : names)
        write(docs + "/" + name, "old words of " + name + "\n");
    ASSERT_EQ(run(job(docs, true)), 0);
    for (const std::string &name : names) {
        write(docs + "/" + name, "new words of " + name + "\n");
        // Moves the time an hour ahead, so that the files count as changed even when the rewrite
        // falls within the clock's resolution of the first one.
        std::filesystem::last_write_time(docs + "/" + name, std::filesystem::last_write_time(docs + "/" + name) +
                                                                std::chrono::hours(1));
    }
    // The answer -1 stops the job but saves what is done, so the run returns 0, unlike the -2 that
    // rolls back.
    Answers saveAfterOne{3007, -1, 0, false, {}};
    EXPECT_EQ(run(job(docs, false, &saveAfterOne)), 0);
    EXPECT_EQ(std::count(saveAfterOne.codes.begin(), saveAfterOne.codes.end(), 3007), 1);
    EXPECT_EQ(std::count(saveAfterOne.codes.begin(), saveAfterOne.codes.end(), 3002), 1);
    // One re-indexed, five still in their old versions.
    EXPECT_EQ(live(), names);
    IndexInfo info;
    // Six old records and one new version make 7, and only the old version of the re-indexed file
    // is obsolete.
    EXPECT_EQ(infoOnDisk(info).docCount, 7);
    EXPECT_EQ(info.obsoleteCount, 1);
    EXPECT_EQ(indexWords(folder).at("new").list.size(), 1u);
    // The next update takes the rest.
    ASSERT_EQ(run(job(docs, false)), 0);
    EXPECT_EQ(live(), names);
    // The five remaining files add five records, 7 + 5 = 12, and cancel five more, 1 + 5 = 6.
    EXPECT_EQ(infoOnDisk(info).docCount, 12);
    EXPECT_EQ(info.obsoleteCount, 6);
}

TEST_F(IndexRepairsTest, AFileNamedTwiceInOneJobIsIndexedOnce)
{
    write(docs + "/a.txt", "alpha\n");
    write(docs + "/sub/b.txt", "beta\n");
    makeIndex();
    struct Case {
        const char *what;
        // Changes a prepared job so that it names files more than once.
        std::function<void(trvIndexJob &)> name;
    };
    // Lives outside the lambda because the job keeps only a pointer into this text until it has
    // run.
    std::string folders;
    const std::string list = dir.file("files.lst");
    write(list, docs + "/a.txt\n" + docs + "/sub/b.txt\n" + docs + "/a.txt\n");
    const Case cases[] = {
        {"a file list naming a file twice",
         [&](trvIndexJob &j) {
             // Without a folder the list is the job's only source of names.
             j.toAdd.dir[0] = '\0';
             std::snprintf(j.toAdd.fileListName, sizeof j.toAdd.fileListName, "%s", list.c_str());
         }},
        {"further folders naming the folder and a subfolder again",
         [&](trvIndexJob &j) {
             // The list holds names that each end in a zero byte, with one more zero byte to close
             // it. The pointer is taken after the last append, since growing may move the text.
             // With the job's own folder still set, a.txt is reached twice and sub/b.txt three
             // times.
             folders = docs + "<+>";
             folders.push_back('\0');
             folders += docs + "/sub";
             folders.push_back('\0');
             folders.push_back('\0');
             j.toAdd.dirs = folders.c_str();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new index, or the files of the case before would already be in it.
        std::filesystem::remove_all(folder);
        makeIndex();
        trvIndexJob j = job(docs, false);
        c.name(j);
        ASSERT_EQ(run(j), 0);
        EXPECT_EQ(live(), (std::vector<std::string>{"a.txt", "b.txt"}));
        // Nothing is added again by the next update: both keep their keys.
        ASSERT_EQ(run(job(docs, false)), 0);
        EXPECT_EQ(live(), (std::vector<std::string>{"a.txt", "b.txt"}));
        IndexInfo info;
        // A count above 2 would betray a file added again even if its older record had been
        // cancelled and live() looked right.
        EXPECT_EQ(infoOnDisk(info).docCount, 2);
    }
}

TEST_F(IndexRepairsTest, ARenameOntoANameAnotherDocumentHoldsIsRefused)
{
    write(docs + "/a.txt", "alpha\n");
    write(docs + "/b.txt", "beta\n");
    ASSERT_EQ(run(job(docs, true)), 0);
    // The -1 is the refusal itself; the helper would return -2 if the index had not opened.
    EXPECT_EQ(rename(docs + "/a.txt", docs + "/b.txt"), -1);
    EXPECT_TRUE(findsByName(docs + "/a.txt"));
    EXPECT_TRUE(findsByName(docs + "/b.txt"));
    {
        TextDB reader;
        ASSERT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
        DocInfo d;
        ASSERT_EQ(reader.getDocInfoByName(d, (docs + "/b.txt").c_str()), 0);
        // The name still leads to the second document, so the refused rename did not turn it over
        // to a.txt.
        EXPECT_EQ(d.DocId, 2);
    }
    // The next update adds nothing again.
    ASSERT_EQ(run(job(docs, false)), 0);
    IndexInfo info;
    EXPECT_EQ(infoOnDisk(info).docCount, 2);
    // Onto its own name, or a name held by a removed document, it goes.
    EXPECT_EQ(rename(docs + "/a.txt", docs + "/a.txt"), 0);
    // Once the file is gone, the removeDeleted job cancels its document, and a cancelled document
    // no longer blocks the name.
    std::filesystem::remove(docs + "/b.txt");
    trvIndexJob remove;
    std::strcpy(remove.indexPath, folder.c_str());
    remove.action.removeDeleted = 1;
    ASSERT_EQ(run(remove), 0);
    EXPECT_EQ(rename(docs + "/a.txt", docs + "/b.txt"), 0);
    EXPECT_TRUE(findsByName(docs + "/b.txt"));
}

TEST_F(IndexRepairsTest, AnAddFromAFolderThatIsNotThereFails)
{
    write(docs + "/a.txt", "alpha\n");
    ASSERT_EQ(run(job(docs, true)), 0);
    const std::string gone = dir.file("no/such/folder");
    // The closing pair of zero bytes ends first the name and then the list.
    std::string folders = gone + "<+>";
    folders.push_back('\0');
    folders.push_back('\0');
    const struct {
        const char *what;
        std::function<void(trvIndexJob &)> name;
    } cases[] = {
        {"the job's folder", [&](trvIndexJob &j) {
             std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", gone.c_str());
         }},
        {"a further folder", [&](trvIndexJob &j) { j.toAdd.dirs = folders.c_str(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the job something it could add. In the second case its own folder is there and
        // holds this file, yet the missing further folder must fail the whole job and leave b.txt
        // out.
        write(docs + "/b.txt", "beta\n");
        trvIndexJob j = job(docs, false);
        c.name(j);
        // Noting the count first proves that the message checked below came from this run and not
        // from an earlier one.
        const size_t before = host.messages().size();
        EXPECT_EQ(run(j), -1);
        ASSERT_GT(host.messages().size(), before);
        EXPECT_NE(host.messages().back().text().find(gone), std::string::npos) << host.messages().back().text();
        EXPECT_EQ(live(), (std::vector<std::string>{"a.txt"}));
        // Puts the folder back as it was, so that the next case starts from the same state.
        std::filesystem::remove(docs + "/b.txt");
    }
}

// The host's data source: one document of many distinct words.
struct OneDocumentSource {
    std::string name;
    std::string text;
    // Set once the document has been handed out, so a pass yields one item and then the end;
    // rewinding allows another pass.
    bool given = false;
    std::size_t readAt = 0;

    static int32_t rewind(void *data)
    {
        static_cast<OneDocumentSource *>(data)->given = false;
        return 0;
    }
    static int32_t nextItem(void *data, trvInputSource *item)
    {
        OneDocumentSource &s = *static_cast<OneDocumentSource *>(data);
        if (s.given)
            return -1;
        // Handing out the item also moves the reading position back, so a second pass reads the
        // text from its start.
        s.given = true;
        s.readAt = 0;
        item->clear();
        // The item points into this object for its name and its callbacks' data, so the source
        // must outlive the job.
        item->name = s.name.c_str();
        item->size = static_cast<int32_t>(s.text.size());
        item->modified.year = 2026;
        item->modified.month = 12;
        item->modified.day = 27;
        item->userData = &s;
        item->seek = &OneDocumentSource::seek;
        item->read = &OneDocumentSource::read;
        return 0;
    }
    static int32_t seek(void *data, int32_t position)
    {
        OneDocumentSource &s = *static_cast<OneDocumentSource *>(data);
        // A position equal to the size is allowed: it is the end, where a read returns 0 bytes.
        // Refusing anything beyond keeps the subtraction in read() from wrapping.
        if (position < 0 || static_cast<std::size_t>(position) > s.text.size())
            return -1;
        s.readAt = static_cast<std::size_t>(position);
        return 0;
    }
    static int32_t read(void *data, void *buffer, int32_t count)
    {
        OneDocumentSource &s = *static_cast<OneDocumentSource *>(data);
        // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
        // number. Near the end only the rest is given: with 10 bytes, position 8 and count 4, it
        // is 2.
        const std::size_t n = std::min(static_cast<std::size_t>(count > 0 ? count : 0), s.text.size() - s.readAt);
        std::memcpy(buffer, s.text.data() + s.readAt, n);
        s.readAt += n;
        return static_cast<int32_t>(n);
    }
};

// Files may not grow past a limit while it stands, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the index code can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

TEST_F(IndexRepairsTest, AFailedMergeOfADataSourceRollsTheUpdateBack)
{
    write(docs + "/a.txt", "alpha beta\n");
    ASSERT_EQ(run(job(docs, true)), 0);
    const std::string keysBefore = read(folder + "/INDEX_K.IX");
    OneDocumentSource source;
    source.name = docs + "/hosted.txt";
    // Each word is different and takes 13 bytes with its blank, 78000 bytes in all, so the words
    // cannot shrink to a few keys.
    for (int i = 0; i < 6000; ++i)
        source.text += "hosted" + std::to_string(100000 + i) + " ";
    trvDataSource record;
    record.userData = &source;
    record.rewind = &OneDocumentSource::rewind;
    record.nextItem = &OneDocumentSource::nextItem;
    trvIndexJob j = job(docs, false);
    j.action.add = 1;
    // With neither folder nor file list, the data source is the only thing this job adds.
    j.toAdd.dir[0] = '\0';
    j.toAdd.fileListName[0] = '\0';
    j.dataSource = &record;
    {
        // The key file cannot take the words: the merge fails.
        FileSizeLimit limit(48 * 1024);
        // The limit ends with this block, so the checks and the later update can write freely
        // again.
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(run(j), -1);
    }
    // Shows that the document was really fetched, so the job did not fail before reaching the
    // source.
    EXPECT_TRUE(source.given);
    EXPECT_EQ(live(), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(indexWords(folder).count("hosted100000"), 0u);
    // The next writer finds a sound index.
    write(docs + "/b.txt", "gamma\n");
    ASSERT_EQ(run(job(docs, false)), 0);
    EXPECT_EQ(live(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

} // namespace
