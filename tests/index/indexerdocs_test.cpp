// Document indexing: words, marker and attribute words, reports, failures,
// containers through a test walker, the host's data source, allocations.
#include "index/indexer.h"

#include "commandoutput.h"

#include "import/docinfo.h"
#include "import/engineservices.h"
#include "index/indexerfixture.h"
#include "index/indexoptions.h"
#include "index/memberwalk.h"
#include "import/importfileexception.h"
#include "import/ustartestviewer.h"
#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace indexerfixture;

namespace {

class IndexDocsTest : public IndexerTest {
protected:
    void SetUp() override
    {
        IndexerTest::SetUp();
        makeIndex();
    }
};

// The index's words (noise keys, which hold no document, left out) in the
// form the Python script prints.
std::string wordLines(const std::string &folder)
{
    std::string out;
    // A line holds the word, its cites and its document count, then one field for each document,
    // all with tabs between them. A word found three times in document 2 alone ends in "2:3,2,1",
    // as the index lists later positions first.
    for (const auto &[word, e] : indexWords(folder)) {
        if (e.docs == 0 && e.cites == 0)
            continue;
        out += word + "\t" + std::to_string(e.cites) + "\t" + std::to_string(e.docs);
        for (const Doc &d : e.list) {
            out += "\t" + std::to_string(d.first) + ":";
            for (size_t i = 0; i < d.second.size(); ++i)
                out += (i == 0 ? "" : ",") + std::to_string(d.second[i]);
        }
        out += "\n";
    }
    return out;
}

TEST_F(IndexDocsTest, LicenceTextsGiveTheWordsPythonFinds)
{
    const std::string licences = docs + "/licences";
    std::filesystem::create_directories(licences);
    // Links are left out, so a licence that can be reached under several names is copied only
    // once.
    for (const auto &e : std::filesystem::directory_iterator("/usr/share/common-licenses"))
        if (e.is_regular_file() && !e.is_symlink())
            std::filesystem::copy_file(e.path(), licences + "/" + e.path().filename().string());
    write(licences + "/empty.txt", "");
    RecordingIndexerJob job(host);
    addFolder(job, licences);
    std::vector<std::string> order;
    // The names are collected in the order of their ids while the index is still open. The script
    // numbers its documents by their place on the command line, so entry i of the vector must be
    // document i + 1.
    ASSERT_EQ(runUpdate(job, [&](Indexer &indexer) {
                  DocInfo d;
                  for (int32_t id = 1; id <= indexer.index.info.docCount; ++id) {
                      indexer.index.getDocInfo(id, d, true);
                      order.push_back(d.FileName.c_str());
                  }
              }),
              0);
    ASSERT_GT(order.size(), 10u);
    std::string command = "python3 '" + kSourceDir + "/tests/index/indexer_words.py' '" + kDataDir +
                          "/index/english.stop'";
    for (const std::string &f : order)
        command += " '" + f + "'";
    const std::string expected = commandOutput(command);
    const std::string got = wordLines(folder);
    // This makes sure that the script really ran: two empty results would be equal as well.
    ASSERT_GT(expected.size(), 1000u);
    if (got != expected) {
        std::ofstream(dir.file("expected.txt")) << expected;
        std::ofstream(dir.file("got.txt")) << got;
        std::system(("diff '" + dir.file("expected.txt") + "' '" + dir.file("got.txt") + "' | head -20").c_str());
    }
    // The strings are compared outside the macro so that a failure does not print both of them in
    // full. The short diff above shows where they part.
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(job.indexProgress().docsDone, static_cast<int32_t>(order.size()));
    EXPECT_EQ(job.indexProgress().openFailures, 0);
}

// A live record by id for a reader of the finished update.
struct Stored {
    int32_t docId = 0;
    bool live = false;
    // True only if the name leads to this very id. Once a file has been indexed again, its name
    // belongs to the newer record.
    bool hasNameKey = false;
    int32_t subDocs = 0;
    int32_t cancelVer = 0;
    std::string name;
};

std::vector<Stored> storedDocs(const std::string &folder)
{
    std::vector<Stored> out;
    TextDB reader;
    // An index that cannot be opened gives an empty vector, just as one without records does.
    if (reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask) != 0)
        return out;
    for (int32_t id = 1; id <= reader.info.docCount; ++id) {
        DocInfo d;
        Stored s;
        s.docId = id;
        // A record that cannot be read keeps the defaults and counts as not live. It is added all
        // the same, so that entry i stays the record with id i + 1.
        if (reader.getDocInfo(id, d, true) == 0) {
            s.live = d.isCancelled == 0;
            s.subDocs = d.SubDocCt;
            s.cancelVer = d.CancelVer;
            s.name = d.FileName.c_str();
            DocInfo byName;
            s.hasNameKey = reader.getDocInfoByName(byName, d.FileName.c_str()) == 0 && byName.DocId == id;
        }
        out.push_back(s);
    }
    return out;
}

// The default gives six bytes a word, "alpha" and a line end, which the tests rely on for sizes:
// 1200 words are 7200 bytes.
std::string words(int32_t count, const char *word = "alpha", const char *separator = "\n")
{
    std::string out;
    for (int32_t i = 0; i < count; ++i)
        out += std::string(word) + separator;
    return out;
}

TEST_F(IndexDocsTest, NumbersAndLongWords)
{
    const std::string longWord(40, 'q');
    // The four words take positions 1 to 4, and the expectations below tell them apart by these.
    write(docs + "/n.txt", "1996 99999999999 " + longWord + " 0042\n");
    RecordingIndexerJob job(host);
    addFolder(job, docs);
    ASSERT_EQ(runUpdate(job), 0);
    const auto all = indexWords(folder);
    EXPECT_EQ(all.at("1996").list, (List{{1, {1}}}));
    // A number is indexed twice at one position: as written, and as "!i" with its value in eight
    // hexadecimal digits. 1996 is 7cc.
    EXPECT_EQ(all.at("!i000007cc").list, (List{{1, {1}}}));
    // Beyond 32 bits the value is held, never wrapped into another number.
    EXPECT_EQ(all.at("!i7fffffff").list, (List{{1, {2}}}));
    EXPECT_EQ(all.count("!i540be3ff"), 0u);
    // Only the first 32 letters of the 40 make the key, so the full word must not be found.
    EXPECT_EQ(all.at(std::string(32, 'q')).list, (List{{1, {3}}}));
    EXPECT_EQ(all.count(longWord), 0u);
    // Leading zeros do not change the value: 0042 is 42, or 2a.
    EXPECT_EQ(all.at("!i0000002a").list, (List{{1, {4}}}));
}

TEST_F(IndexerTest, AttributeWordsCarryTheFullNameInARelativePathIndex)
{
    // The test uses the plain fixture because IndexDocsTest would already have made an index of
    // the default kind in its SetUp.
    makeIndex(1);
    write(docs + "/sub/Rel.txt", "word\n");
    RecordingIndexerJob job(host);
    addFolder(job, docs);
    ASSERT_EQ(runUpdate(job), 0);
    const auto all = indexWords(folder);
    std::string full = docs + "/sub/rel.txt";
    // Attribute words are stored in lower case, so the expected key is folded as a whole, the
    // folders above the file included.
    for (char &c : full)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(all.count("!n" + full), 1u);
    EXPECT_EQ(all.at("!n" + full).list, (List{{1, {1}}}));
    EXPECT_EQ(all.count("!nrel.txt"), 1u);
    // The record itself stores the name relative to the index.
    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
    DocInfo d;
    // The last argument is false here so that the name comes back as it is stored, not as the full
    // path.
    ASSERT_EQ(reader.getDocInfo(1, d, false), 0);
    EXPECT_NE(d.FileName.c_str()[0], '/') << d.FileName.c_str();
}

TEST_F(IndexDocsTest, ReportsOfOneDocument)
{
    // One word a line: every buffer the reader gives holds one word, so c
    // rises by 2 a buffer and the check "c + 1 > 500" first holds at the
    // 251st word (c was 500). The text importer can tell its position, so
    // c restarts at 0 there and the progress goes out (c is 0): after
    // words 251, 502, 753 and 1,004.
    write(docs + "/w.txt", words(1200));
    RecordingIndexerJob job(host);
    addFolder(job, docs);
    ASSERT_EQ(runUpdate(job), 0);
    std::vector<int32_t> reading;
    std::vector<int32_t> docCodes;
    for (const Seen &s : job.seen) {
        if (s.code >= 3007 && s.code <= 3011)
            docCodes.push_back(s.code);
        if (s.code == 3008)
            reading.push_back(s.fileWordCount);
    }
    // One report opens the document and one closes it, with four on the way. A fifth would be due
    // at word 1,255, which a text of 1,200 words does not reach.
    EXPECT_EQ(docCodes, (std::vector<int32_t>{3007, 3008, 3008, 3008, 3008, 3009}));
    EXPECT_EQ(reading, (std::vector<int32_t>{251, 502, 753, 1004}));
    const IndexProgress &p = job.indexProgress();
    EXPECT_EQ(p.docsDone, 1);
    EXPECT_EQ(p.filesDone, 1);
    EXPECT_EQ(p.fileWordCount, 1200);
    EXPECT_EQ(p.filePercentDone, 100);
    EXPECT_EQ(p.bytesDone, 1200u * 6);
    EXPECT_EQ(p.openFailures, 0);
    const auto all = indexWords(folder);
    EXPECT_EQ(all.at("alpha").cites, 1200);
    // The word that marks the end of a document carries the position of its last real word.
    EXPECT_EQ(all.at("xlastword").list, (List{{1, {1200}}}));
}

TEST_F(IndexDocsTest, BinaryDocumentsAreSkippedOnlyWhenTheOptionSaysSo)
{
    std::string binary(4000, '\0');
    // Each seventh byte is a letter and the others are 0 or 1, so the content is mostly control
    // bytes.
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i % 7 == 0 ? 'a' : (i % 3 == 0 ? 0 : 1));
    write(docs + "/b.bin", binary);
    write(docs + "/t.txt", "text\n");
    // The option set gives both the import layer and the indexer the value.
    const int16_t saved = indexOptions().binaryFiles();
    const int16_t savedImport = defaultImportServices().binaryFiles();
    defaultIndexOptions().setBinaryFiles(BinaryFilesOption::kSkipped);
    defaultImportServices().setBinaryFiles(BinaryFilesOption::kSkipped);
    RecordingIndexerJob job(host);
    addFolder(job, docs);
    ASSERT_EQ(runUpdate(job), 0);
    defaultIndexOptions().setBinaryFiles(saved);
    defaultImportServices().setBinaryFiles(savedImport);
    EXPECT_EQ(job.indexProgress().binarySkipped, 1);
    EXPECT_EQ(job.count(3011), 1);
    // The skipped file counts as done as well, although it leaves neither an id nor a record.
    EXPECT_EQ(job.indexProgress().docsDone, 2);
    const std::vector<Stored> stored = storedDocs(folder);
    ASSERT_EQ(stored.size(), 1u);   // no id, no record for the skipped one
    EXPECT_NE(stored[0].name.find("t.txt"), std::string::npos);
}

TEST_F(IndexDocsTest, AFileThatCannotBeReadIsStoredCancelledAndIndexedNextTime)
{
    write(docs + "/gone.txt", words(50));
    write(docs + "/kept.txt", words(20, "beta"));
    RecordingIndexerJob job(host);
    addFolder(job, docs);
    {
        // The steps of an update are done by hand here, since the file has to vanish after setup()
        // has listed it and before it is read.
        Indexer indexer(job);
        ASSERT_EQ(indexer.setup(), 0);
        std::filesystem::remove(docs + "/gone.txt");   // listed, then deleted before it is read
        std::ifstream list(indexer.toIndexName.c_str());
        DocAddInfo entry;
        while (entry.readFull(list) == 0) {
            DocInfo d;
            entry.copyTo(d);
            // A file that cannot be opened is no error of the update: the call still returns 0,
            // and the failure shows in the report and the counter.
            EXPECT_EQ(indexer.indexListedFile(d), 0);
        }
        // The sorted words are merged first, then the cancel list is applied, and only then is the
        // index closed.
        indexer.sorter->merge();
        indexer.cancelDocs();
        indexer.index.close(kIndexWhole);
    }
    EXPECT_EQ(job.count(3010), 1);
    EXPECT_EQ(job.indexProgress().openFailures, 1);
    std::vector<Stored> stored = storedDocs(folder);
    ASSERT_EQ(stored.size(), 2u);
    int32_t liveCount = 0;
    for (const Stored &s : stored) {
        if (s.name.find("gone") != std::string::npos) {
            EXPECT_FALSE(s.live);
            EXPECT_FALSE(s.hasNameKey);
            EXPECT_NE(s.cancelVer, 0);
        } else {
            EXPECT_TRUE(s.live);
            EXPECT_TRUE(s.hasNameKey);
        }
        liveCount += s.live ? 1 : 0;
    }
    EXPECT_EQ(liveCount, 1);
    // The temporary lists of the update done by hand are taken away before the next update starts.
    for (const char *f : {"CNCL.TMP", "TOINDEX.TMP", "FILELIST.TMP"})
        std::remove((folder + "/" + f).c_str());

    // Both readable again: one live record each, no duplicate.
    write(docs + "/gone.txt", words(50));
    // The first run picks up gone.txt again because its only record is cancelled. The second must
    // find both files unchanged and add nothing.
    for (int run = 0; run < 2; ++run) {
        RecordingIndexerJob again(host);
        addFolder(again, docs);
        ASSERT_EQ(runUpdate(again), 0);
    }
    stored = storedDocs(folder);
    liveCount = 0;
    for (const Stored &s : stored)
        liveCount += s.live ? 1 : 0;
    EXPECT_EQ(liveCount, 2);
    // The three records are the cancelled one of gone.txt, the one of kept.txt and the new one of
    // gone.txt. With one of them obsolete, two are left.
    EXPECT_EQ(stored.size(), 3u);
    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
    EXPECT_EQ(reader.info.docCount - reader.info.obsoleteCount, 2);
}

TEST_F(IndexDocsTest, ARenamedFileIsCancelledAndIndexedUnderANewId)
{
    write(docs + "/old.txt", words(10));
    RecordingIndexerJob first(host);
    addFolder(first, docs);
    ASSERT_EQ(runUpdate(first), 0);
    std::filesystem::rename(docs + "/old.txt", docs + "/new.txt");
    RecordingIndexerJob second(host);
    addFolder(second, docs);
    // Listing finds new.txt as a new file, but the record of old.txt is dropped only because the
    // job also asks for deleted files to be removed.
    second.job.action.removeDeleted = 1;
    ASSERT_EQ(runUpdate(second), 0);
    const std::vector<Stored> stored = storedDocs(folder);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[0].live);
    EXPECT_TRUE(stored[1].live);
    EXPECT_NE(stored[1].name.find("new.txt"), std::string::npos);
    EXPECT_EQ(second.indexProgress().docsRemoved, 1);
}

TEST_F(IndexDocsTest, NoAllocationPerWord)
{
    // Both files repeat a single word, so they differ in the number of words and not in
    // vocabulary. An allocation for each word would show as 19,800 more in the large one.
    write(docs + "/small.txt", words(200, "gamma", " "));
    write(docs + "/large.txt", words(20000, "gamma", " "));
    auto allocationsFor = [&](const char *name) {
        RecordingIndexerJob job(host);
        addFolder(job, docs);
        Indexer indexer(job);
        EXPECT_EQ(indexer.setup(), 0);
        DocInfo d;
        // The document is described by hand and indexed directly, so the other files that setup()
        // listed do not enter the count.
        d.FileName = (docs + "/" + name).c_str();
        d.FileSize = static_cast<int32_t>(std::filesystem::file_size(docs + "/" + name));
        // Counting starts after setup(), which leaves out what listing and opening the index
        // allocate.
        const int64_t before = SafeNew::counts().allocations;
        EXPECT_EQ(indexer.indexListedFile(d), 0);
        const int64_t used = SafeNew::counts().allocations - before;
        indexer.index.close(kIndexWhole);
        return used;
    };
    allocationsFor("small.txt");   // first use of lazily made tables
    const int64_t small = allocationsFor("small.txt");
    const int64_t large = allocationsFor("large.txt");
    EXPECT_LE(large, small + 50) << small << " " << large;
}

// ---- containers through a test walker --------------------------------

struct WalkPlan {
    std::vector<std::string> readable;   // files on disk handed over as members
    bool encrypted = true;
    bool missing = true;
    // Raised after each readable member. The abort test looks at it to stop the walk at a chosen
    // member.
    int32_t visited = 0;
};
// The walk is installed as a plain function pointer and has no argument for its plan, so the
// fixture sets this before each test and clears it afterwards.
WalkPlan *plan = nullptr;

void testWalk(ImportFile &, const char *path, ContainerIterator::Callback callback, void *context, bool,
              AbortCheck &abort)
{
    int32_t index = 0;
    auto item = [&](const std::string &name, uint32_t flags) {
        trvContainerItemInfo info;
        // A member's name is the container's path, its number and its own name, as in
        // "c.tar>0|m1.txt". The number is raised only further down, so the name and itemNumber
        // agree.
        std::snprintf(info.fileInfo.filename, sizeof info.fileInfo.filename, "%s>%d|%s", path, index, name.c_str());
        std::snprintf(info.itemName, sizeof info.itemName, "%s", name.c_str());
        info.fileInfo.itemFlags = flags;
        info.itemNumber = static_cast<uint32_t>(index++);
        return info;
    };
    for (const std::string &file : plan->readable) {
        trvContainerItemInfo info = item(std::filesystem::path(file).filename().string(), 0);
        ImportFile member;
        EXPECT_EQ(member.openFile(file.c_str()), 0);
        info.fileInfo.size = static_cast<uint32_t>(std::filesystem::file_size(file));
        // The member is open only during the callback, as it is closed right after it, so the
        // indexer must have read it by the time the call returns.
        callback(context, &member, info);
        member.close();
        // The count goes up before the abort check, so an answer that depends on it can already
        // stop the walk after the first member. The locked and the lost item are then not handed
        // over either.
        ++plan->visited;
        if (abort.forceCheck() != 0)
            return;
    }
    if (plan->encrypted) {
        trvContainerItemInfo info = item("locked.txt", trvItemEncrypted);
        // Both items below come without a file. The flag alone decides whether the indexer reports
        // an encrypted member (3014) or one that was not found (3010).
        callback(context, nullptr, info);
    }
    if (plan->missing) {
        trvContainerItemInfo info = item("lost.txt", 0);
        callback(context, nullptr, info);
    }
}

class ContainerTest : public IndexDocsTest {
protected:
    void SetUp() override
    {
        IndexDocsTest::SetUp();
        // The initialiser of a static runs once in a process, so the viewer is registered a single
        // time however many tests use the fixture.
        static const bool registered = [] {
            ustartest::registerUstarTestViewer();
            return true;
        }();
        (void)registered;
        // The previous walk is kept and put back in TearDown, so that other tests get their own
        // walk again.
        saved = setMemberWalk(&testWalk);
        plan = &walk;
        const std::string members = dir.file("members");
        for (int i = 1; i <= 3; ++i) {
            // The members hold 10, 20 and 30 words, each with a word of its own, so a position
            // list shows at once which member it came from.
            write(members + "/m" + std::to_string(i) + ".txt", words(10 * i, ("word" + std::to_string(i)).c_str()));
            walk.readable.push_back(members + "/m" + std::to_string(i) + ".txt");
        }
        write(members + "/inner.txt", "inside\n");
        // testWalk does not read the archive but hands over the files of the plan, so inner.txt
        // does not appear among the expected records.
        const std::string tar = "tar -cf '" + docs + "/c.tar' -C '" + members + "' inner.txt";
        ASSERT_EQ(std::system(tar.c_str()), 0);
    }
    void TearDown() override
    {
        setMemberWalk(saved);
        plan = nullptr;
        IndexDocsTest::TearDown();
    }
    MemberWalk saved = nullptr;
    WalkPlan walk;
};

TEST_F(ContainerTest, MembersTakeIdsBeforeTheirContainer)
{
    RecordingIndexerJob job(host);
    addFolder(job, docs);
    ASSERT_EQ(runUpdate(job), 0);
    const std::vector<Stored> stored = storedDocs(folder);
    // Only the three readable members and the container get records. The locked and the lost item
    // are counted and reported but take no id, and the container's subDocs leaves them out too.
    ASSERT_EQ(stored.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(stored[i].live);
        EXPECT_FALSE(stored[i].hasNameKey);
        EXPECT_NE(stored[i].name.find("c.tar>"), std::string::npos) << stored[i].name;
    }
    EXPECT_EQ(stored[3].subDocs, 3);
    EXPECT_TRUE(stored[3].hasNameKey);
    EXPECT_NE(stored[3].name.find("c.tar"), std::string::npos);
    const IndexProgress &p = job.indexProgress();
    EXPECT_EQ(p.encryptedSkipped, 1);
    EXPECT_EQ(p.openFailures, 1);
    EXPECT_EQ(p.docsDone, 5);
    bool sawEncrypted = false;
    bool sawMissing = false;
    for (const Seen &s : job.seen) {
        if (s.code == 3014) {
            sawEncrypted = true;
            EXPECT_EQ(s.fileType, "(Encrypted)");
        }
        if (s.code == 3010) {
            sawMissing = true;
            EXPECT_EQ(s.fileType, "(Not found)");
        }
    }
    EXPECT_TRUE(sawEncrypted);
    EXPECT_TRUE(sawMissing);
    const auto all = indexWords(folder);
    EXPECT_EQ(all.at("word2").list, (List{{2, std::vector<int32_t>{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                                                                     6, 5, 4, 3, 2, 1}}}));
    // Documents are listed from the highest id down. The container has no text of its own, and its
    // end marker stands at position 1.
    EXPECT_EQ(all.at("xlastword").list, (List{{4, {1}}, {3, {30}}, {2, {20}}, {1, {10}}}));

    // Unchanged: nothing is indexed again.
    RecordingIndexerJob again(host);
    addFolder(again, docs);
    ASSERT_EQ(runUpdate(again), 0);
    EXPECT_EQ(storedDocs(folder).size(), 4u);
}

TEST_F(ContainerTest, AWalkCutShortClearsTheContainersDate)
{
    RecordingIndexerJob job(host);
    addFolder(job, docs);
    // The answer turns to -1 once the first member has been handed over, so the files are listed
    // without hindrance and only the walk is cut short.
    job.answerAbort = [this](int32_t) { return walk.visited >= 1 ? -1 : 0; };
    // The update itself still succeeds. What it stores is the one member that was read, as id 1,
    // and the container with a subDocs of 1, as id 2.
    ASSERT_EQ(runUpdate(job), 0);
    std::vector<Stored> stored = storedDocs(folder);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].subDocs, 1);
    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
    DocInfo d;
    ASSERT_EQ(reader.getDocInfo(2, d, true), 0);
    // Cleared (the record file keeps an empty date as its earliest one).
    EXPECT_LE(d.ModDate.year, 1980);
    reader.close(kIndexWhole);

    // The next update takes the container again.
    walk.visited = 0;
    RecordingIndexerJob again(host);
    addFolder(again, docs);
    ASSERT_EQ(runUpdate(again), 0);
    stored = storedDocs(folder);
    // Ids 1 and 2 are left from the cut walk, 3 to 5 are the members and 6 is the container. The
    // cleared date differs from that of the file, which is what makes the container due again.
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_FALSE(stored[1].live);
    EXPECT_EQ(stored[5].subDocs, 3);
    EXPECT_TRUE(stored[5].live);
}

// ---- the host's data source ----------------------------------------------

struct HostItem {
    std::string name;
    std::string text;
    trvFileDate date;
    bool readable = true;
    int32_t throwAfter = -1;   // bytes served before the read raises
    int32_t position = 0;
};

struct HostSource {
    // sourceNext hands out pointers to these entries, so the vector must not grow or shrink while
    // an update is running.
    std::vector<HostItem> items;
    size_t next = 0;
    // The callbacks log here in the order they are called, so a test can check the whole sequence
    // at once.
    std::vector<std::string> calls;
    int32_t rewindResult = 0;
};

int32_t itemSeek(void *data, int32_t position)
{
    // The position is taken without a check, as itemRead copes with one beyond the end.
    static_cast<HostItem *>(data)->position = position;
    return 0;
}

int32_t itemRead(void *data, void *buffer, int32_t count)
{
    HostItem &item = *static_cast<HostItem *>(data);
    // The test is on the start of a read: one that begins below the limit is served in full even
    // if it runs past it, and the next one raises.
    if (item.throwAfter >= 0 && item.position >= item.throwAfter)
        throw ImportFileException(item.name.c_str(), "test source broke off");
    const int32_t left = static_cast<int32_t>(item.text.size()) - item.position;
    // A read gives what is left, at most count, and 0 at or beyond the end. For a text of 60 bytes
    // a request for 100 returns 60 and the next one 0.
    const int32_t n = left < count ? (left > 0 ? left : 0) : count;
    std::memcpy(buffer, item.text.data() + item.position, static_cast<size_t>(n));
    item.position += n;
    return n;
}

// A release gets only the item and not its source, so the log has to be reached through this
// pointer, which is set for the length of a test.
HostSource *source = nullptr;
void itemRelease(void *data) { source->calls.push_back("release " + static_cast<HostItem *>(data)->name); }

int32_t sourceRewind(void *data)
{
    HostSource &s = *static_cast<HostSource *>(data);
    s.calls.push_back("rewind");
    s.next = 0;
    return s.rewindResult;
}

int32_t sourceNext(void *data, trvInputSource *item)
{
    HostSource &s = *static_cast<HostSource *>(data);
    // Any result but 0 would do for a reader of this log, but the -1 is what tells the indexer
    // that there are no more items.
    if (s.next >= s.items.size()) {
        s.calls.push_back("end");
        return -1;
    }
    HostItem &h = s.items[s.next++];
    s.calls.push_back("next " + h.name);
    // Items are served again in later updates, so each must start from its first byte.
    h.position = 0;
    item->clear();
    item->name = h.name.c_str();
    item->size = static_cast<int32_t>(h.text.size());
    item->modified = h.date;
    item->userData = &h;
    item->seek = &itemSeek;
    // An item marked as not readable is still offered with its name, size and date, but without a
    // function to read it.
    item->read = h.readable ? &itemRead : nullptr;
    item->release = &itemRelease;
    return 0;
}

class DataSourceTest : public IndexDocsTest {
protected:
    void SetUp() override
    {
        IndexDocsTest::SetUp();
        source = &host;
        for (const char *name : {"a", "b", "c"}) {
            HostItem item;
            item.name = std::string("/host/") + name + ".txt";
            item.text = words(30, name);
            item.date.year = 2024;
            item.date.month = 5;
            item.date.day = 6;
            item.date.hour = 15;
            item.date.minute = 30;
            item.date.second = 12;
            host.items.push_back(item);
        }
        record.userData = &host;
        record.rewind = &sourceRewind;
        record.nextItem = &sourceNext;
    }
    void TearDown() override
    {
        source = nullptr;
        IndexDocsTest::TearDown();
    }
    RecordingIndexerJob &job(uint32_t flags = 0)
    {
        // The jobs are held by pointer so that references returned earlier stay valid when the
        // vector grows. The base's host needs its class name because the member below hides it.
        jobs.emplace_back(new RecordingIndexerJob(IndexerTest::host));
        RecordingIndexerJob &j = *jobs.back();
        std::strcpy(j.job.indexPath, folder.c_str());
        j.job.action.add = 1;
        j.job.dataSource = &record;
        j.job.indexingFlags = flags;
        return j;
    }
    int32_t liveCount()
    {
        int32_t n = 0;
        for (const Stored &s : storedDocs(folder))
            n += s.live ? 1 : 0;
        return n;
    }
    HostSource host;
    trvDataSource record;
    std::vector<std::unique_ptr<RecordingIndexerJob>> jobs;
};

TEST_F(DataSourceTest, ItemsAreIndexedOnceUnlessAskedAgain)
{
    ASSERT_EQ(runUpdate(job()), 0);
    // Each item is released before the next one is asked for, so only one is in use at a time.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"rewind", "next /host/a.txt", "release /host/a.txt",
                                                    "next /host/b.txt", "release /host/b.txt", "next /host/c.txt",
                                                    "release /host/c.txt", "end"}));
    EXPECT_EQ(liveCount(), 3);
    const auto all = indexWords(folder);
    ASSERT_EQ(all.at("b").list.size(), 1u);
    EXPECT_EQ(all.at("b").list[0].first, 2);
    EXPECT_EQ(all.at("b").cites, 30);
    EXPECT_EQ(all.at("!n/host/b.txt").list, (List{{2, {1}}}));

    // Unchanged: skipped.
    RecordingIndexerJob &same = job();
    ASSERT_EQ(runUpdate(same), 0);
    // The items are still walked through, but with name and date unchanged no document is begun.
    EXPECT_EQ(same.count(3007), 0);
    EXPECT_EQ(storedDocs(folder).size(), 3u);

    // trvAlwaysAdd: indexed again, the old versions cancelled at the end.
    RecordingIndexerJob &always = job(trvAlwaysAdd);
    ASSERT_EQ(runUpdate(always), 0);
    EXPECT_EQ(always.count(3009), 3);
    EXPECT_EQ(storedDocs(folder).size(), 6u);
    EXPECT_EQ(liveCount(), 3);

    // A changed item whose new version cannot be opened keeps its old one.
    host.items[1].date.second = 40;
    host.items[1].readable = false;
    RecordingIndexerJob &broken = job();
    ASSERT_EQ(runUpdate(broken), 0);
    const std::vector<Stored> stored = storedDocs(folder);
    EXPECT_EQ(stored.size(), 6u);
    EXPECT_EQ(liveCount(), 3);
    // The third run gave a, b and c the ids 4 to 6, so b is entry 4.
    EXPECT_TRUE(stored[4].live);   // b of the third run
    EXPECT_EQ(stored[4].name, "/host/b.txt");
}

TEST_F(DataSourceTest, AnItemThatBreaksOffIsStoredCancelled)
{
    host.items[0].text = words(1200);
    // 600 words of six bytes are 3600 bytes, half of the text, so the document has already been
    // begun when the source raises. Its record is then kept, but cancelled and without a name key.
    host.items[0].throwAfter = 600 * 6;
    ASSERT_EQ(runUpdate(job()), 0);
    const std::vector<Stored> stored = storedDocs(folder);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_FALSE(stored[0].live);
    EXPECT_NE(stored[0].cancelVer, 0);
    EXPECT_FALSE(stored[0].hasNameKey);
    EXPECT_TRUE(stored[1].live);
    EXPECT_EQ(jobs.back()->indexProgress().openFailures, 1);
    EXPECT_EQ(jobs.back()->count(3010), 1);
    for (const Seen &seen : jobs.back()->seen) {
        if (seen.code == 3010) {
            // The text of the exception must reach the host unchanged in the failure report.
            EXPECT_EQ(seen.fileInfoText, "test source broke off");
        }
    }

    // Readable again: one live record each.
    host.items[0].throwAfter = -1;
    // The cancelled record does not count as an indexed version, so the first item is taken again,
    // while the other two are unchanged and keep their records.
    ASSERT_EQ(runUpdate(job()), 0);
    EXPECT_EQ(liveCount(), 3);
}

TEST_F(DataSourceTest, BadSourcesChangeNothing)
{
    trvDataSource bad = record;
    bad.nextItem = reinterpret_cast<trvDataSourceNextFn>(&host);   // data, no code
    RecordingIndexerJob &j = job();
    j.job.dataSource = &bad;
    ASSERT_EQ(runUpdate(j), 0);
    // The log is empty, so not even rewind was called: one unusable function rules out the whole
    // source, yet the update still returns 0.
    EXPECT_TRUE(host.calls.empty());
    host.rewindResult = -1;
    ASSERT_EQ(runUpdate(job()), 0);
    // A rewind that fails ends the matter there, and no item is asked for.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"rewind"}));
    EXPECT_EQ(storedDocs(folder).size(), 0u);
}

} // namespace
