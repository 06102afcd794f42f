// Document indexing: words, marker and attribute words, reports, failures,
// containers through a test walker, the host's data source, allocations.
#include "index/indexer.h"

#include "import/docinfo.h"
#include "import/engineservices.h"
#include "index/indexerfixture.h"
#include "index/indexoptions.h"
#include "index/memberwalk.h"
#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

#include <filesystem>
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

std::string run(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    char buffer[65536];
    size_t n;
    while (p != nullptr && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    if (p != nullptr)
        pclose(p);
    return out;
}

// The index's words (noise keys, which hold no document, left out) in the
// form the Python script prints.
std::string wordLines(const std::string &folder)
{
    std::string out;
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
    for (const auto &e : std::filesystem::directory_iterator("/usr/share/common-licenses"))
        if (e.is_regular_file() && !e.is_symlink())
            std::filesystem::copy_file(e.path(), licences + "/" + e.path().filename().string());
    write(licences + "/empty.txt", "");
    RecordingIndexerJob job(host);
    addFolder(job, licences);
    std::vector<std::string> order;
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
    const std::string expected = run(command);
    const std::string got = wordLines(folder);
    ASSERT_GT(expected.size(), 1000u);
    if (got != expected) {
        std::ofstream(dir.file("expected.txt")) << expected;
        std::ofstream(dir.file("got.txt")) << got;
        std::system(("diff '" + dir.file("expected.txt") + "' '" + dir.file("got.txt") + "' | head -20").c_str());
    }
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(job.indexProgress().docsDone, static_cast<int32_t>(order.size()));
    EXPECT_EQ(job.indexProgress().openFailures, 0);
}

// A live record by id for a reader of the finished update.
struct Stored {
    int32_t docId = 0;
    bool live = false;
    bool hasNameKey = false;
    int32_t subDocs = 0;
    int32_t cancelVer = 0;
    std::string name;
};

std::vector<Stored> storedDocs(const std::string &folder)
{
    std::vector<Stored> out;
    TextDB reader;
    if (reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask) != 0)
        return out;
    for (int32_t id = 1; id <= reader.info.docCount; ++id) {
        DocInfo d;
        Stored s;
        s.docId = id;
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

std::string words(int32_t count, const char *word = "alpha", const char *separator = "\n")
{
    std::string out;
    for (int32_t i = 0; i < count; ++i)
        out += std::string(word) + separator;
    return out;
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
    EXPECT_EQ(all.at("xlastword").list, (List{{1, {1200}}}));
}

TEST_F(IndexDocsTest, BinaryDocumentsAreSkippedOnlyWhenTheOptionSaysSo)
{
    std::string binary(4000, '\0');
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
        Indexer indexer(job);
        ASSERT_EQ(indexer.setup(), 0);
        std::filesystem::remove(docs + "/gone.txt");   // listed, then deleted before it is read
        std::ifstream list(indexer.toIndexName.c_str());
        DocAddInfo entry;
        while (entry.readFull(list) == 0) {
            DocInfo d;
            entry.copyTo(d);
            EXPECT_EQ(indexer.indexListedFile(d), 0);
        }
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
    for (const char *f : {"CNCL.TMP", "TOINDEX.TMP", "FILELIST.TMP"})
        std::remove((folder + "/" + f).c_str());

    // Both readable again: one live record each, no duplicate.
    write(docs + "/gone.txt", words(50));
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
    write(docs + "/small.txt", words(200, "gamma", " "));
    write(docs + "/large.txt", words(20000, "gamma", " "));
    auto allocationsFor = [&](const char *name) {
        RecordingIndexerJob job(host);
        addFolder(job, docs);
        Indexer indexer(job);
        EXPECT_EQ(indexer.setup(), 0);
        DocInfo d;
        d.FileName = (docs + "/" + name).c_str();
        d.FileSize = static_cast<int32_t>(std::filesystem::file_size(docs + "/" + name));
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

} // namespace
