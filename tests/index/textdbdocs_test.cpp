/*
 * Drives the document table of an index through adding, looking up, cancelling and renaming, and
 * checks that records, name keys and folder keys stay in step. The fixture opens a writer on a
 * folder whose options set a document root, so names go in whole and are stored relative to that
 * root. Tests then read a record raw by id, or find it by its full name. Where a reader is
 * compared, the writer is closed first, so that the reader works from what reached the disk.
 */
#include "index/textdb.h"

#include "import/docinfo.h"
#include "index/indexfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Adds a document as the indexer does: folder id, record, name key.
int32_t addDocument(TextDB &db, const std::string &name, int32_t size = 100)
{
    DocInfo d;
    d.FileName = name.c_str();
    d.DisplayName = name.c_str();
    XString shortName;
    d.FileName.getName(shortName);
    d.ShortName = shortName;
    d.FileSize = size;
    // For a folder not met before, a writer's getPathId also creates the folder key and raises
    // dirCount.
    d.PathId = db.getPathId(name.c_str());
    // The raised count is the new id, so ids run from 1 without gaps, and ids beyond docCount are
    // refused on reading.
    const int32_t id = ++db.info.docCount;
    EXPECT_EQ(db.putDocInfo(id, d, true), 0);
    EXPECT_EQ(db.putNameKey(d), 0);
    return id;
}

// Passing false returns the name as the record holds it, relative to the root; getDocInfoByName
// gives the full name instead.
std::string stored(TextDB &db, int32_t id)
{
    DocInfo d;
    EXPECT_EQ(db.getDocInfo(id, d, false), 0);
    return d.FileName.c_str();
}

class DocumentTableTest : public IndexFolderTest {
protected:
    void SetUp() override
    {
        IndexFolderTest::SetUp();
        docs = folder + "/docs";
        // The options must be on disk before openIndex, which takes pathBase from DocRoot; the
        // relative names expected below depend on it.
        dir.write("INDEX_O.IX", "Textrova Index Options\r\nDocRoot = " + docs + "\r\n");
        ASSERT_EQ(writer.openIndex(folder.c_str(), 7, 0xF0), 0);
        ASSERT_STREQ(writer.pathBase.c_str(), docs.c_str());
    }
    std::string docs;
    TextDB writer;
};

TEST_F(DocumentTableTest, RelativeNamesFolderKeysAndLetterCase)
{
    const int32_t ab = addDocument(writer, docs + "/a/b.txt");
    EXPECT_EQ(stored(writer, ab), "a/b.txt");
    DocInfo raw;
    writer.getDocInfo(ab, raw, false);
    // Folders are numbered from 1, and the record's PathId equals the value of the type 2 key for
    // the relative folder name "a".
    EXPECT_EQ(raw.PathId, 1);
    ASSERT_EQ(writer.keyFile.find(2, "a"), 0);
    EXPECT_EQ(writer.keyFile.getValue(), 1);

    // The same name in another letter case is another file.
    const int32_t upper = addDocument(writer, docs + "/a/B.txt");
    const int32_t otherFolder = addDocument(writer, docs + "/A/b.txt");
    // B.txt reuses folder "a", while "A" gets a number of its own, so three documents make two
    // folders.
    EXPECT_EQ(writer.info.dirCount, 2);
    const int32_t member = addDocument(writer, docs + "/z.zip>1|m.txt");
    DocInfo m;
    writer.getDocInfo(member, m, false);
    EXPECT_EQ(m.PathId, 0);    // the container lies in the root itself
    EXPECT_STREQ(m.FileName.c_str(), "z.zip>1|m.txt");

    for (const auto &expected : {std::make_pair(std::string("/a/b.txt"), ab),
                                 std::make_pair(std::string("/a/B.txt"), upper),
                                 std::make_pair(std::string("/A/b.txt"), otherFolder)}) {
        DocInfo d;
        ASSERT_EQ(writer.getDocInfoByName(d, (docs + expected.first).c_str()), 0) << expected.first;
        EXPECT_EQ(d.DocId, expected.second);
        EXPECT_STREQ(d.FileName.c_str(), (docs + expected.first).c_str());
        EXPECT_STREQ(d.DisplayName.c_str(), (docs + expected.first).c_str());
    }
    writer.close(0xB8F0);

    // A reader finds them, never creates a folder, and sees the same ids.
    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), 1, 0xF0), 0);
    DocInfo d;
    EXPECT_EQ(reader.getDocInfoByName(d, (docs + "/a/B.txt").c_str()), 0);
    EXPECT_EQ(d.DocId, upper);
    EXPECT_EQ(reader.getDocInfoByName(d, (docs + "/new/x.txt").c_str()), -1);
    EXPECT_EQ(reader.getPathId((docs + "/new/x.txt").c_str()), -1);
    EXPECT_EQ(reader.info.dirCount, 2);
    // A name without a folder part gives 0, distinct from the -1 for a folder the index does not
    // know.
    EXPECT_EQ(reader.getPathId("plain.txt"), 0);
    // Four documents were added at the default size of 100.
    EXPECT_EQ(reader.totalDocSize(), 400);
    EXPECT_TRUE(reader.docTable.isOpen());
}

TEST_F(DocumentTableTest, WriterLookUpCreatesTheFolderKey)
{
    DocInfo d;
    // The name is not found, yet the folder part has been given a number on the way, so even a
    // failed look-up through a writer changes the index.
    EXPECT_EQ(writer.getDocInfoByName(d, (docs + "/fresh/none.txt").c_str()), -1);
    EXPECT_EQ(writer.info.dirCount, 1);
    EXPECT_EQ(writer.keyFile.find(2, "fresh"), 0);
}

TEST_F(DocumentTableTest, CancellationCountsFromTheReadersUpdate)
{
    const int32_t seven = addDocument(writer, docs + "/seven.txt");
    const int32_t eight = addDocument(writer, docs + "/eight.txt");
    for (const auto &c : {std::make_pair(seven, 7), std::make_pair(eight, 8)}) {
        DocInfo d;
        // Read and put back both with false, so the record keeps its relative name.
        writer.getDocInfo(c.first, d, false);
        d.CancelVer = c.second;
        writer.putDocInfo(c.first, d, false);
    }
    writer.info.updateCount = 6;    // reaches 7 on disk: the next lock for writing is not taken
    writer.close(0xB8F0);
    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), 1, 0xF0), 0);
    ASSERT_EQ(reader.info.updateCount, 6);
    // Raised in memory only. A nonzero CancelVer counts once updateCount has reached it: 7 is
    // cancelled at 7, 8 is still live.
    reader.info.updateCount = 7;
    DocInfo d;
    EXPECT_EQ(reader.getDocInfoByName(d, (docs + "/seven.txt").c_str()), -1);
    EXPECT_EQ(d.DocId, seven);    // filled all the same
    EXPECT_TRUE(d.isCancelled);
    EXPECT_EQ(reader.getDocInfoByName(d, (docs + "/eight.txt").c_str()), 0);
    EXPECT_FALSE(d.isCancelled);
    // Only eight.txt is counted; the cancelled document's 100 bytes are left out.
    EXPECT_EQ(reader.totalDocSize(), 100);

    // Ids outside the table give a cleared record.
    for (const int32_t id : {0, -1, 3, 1000}) {
        // A leftover size shows that the failed read really clears the record. With two documents,
        // 3 is the first id past the end.
        d.FileSize = 5;
        EXPECT_EQ(reader.getDocInfo(id, d, true), -1) << id;
        EXPECT_EQ(d.FileSize, 0);
        EXPECT_TRUE(d.FileName.isEmpty());
    }
}

TEST_F(DocumentTableTest, RenameIntoAnotherFolder)
{
    const int32_t id = addDocument(writer, docs + "/x/old.txt");
    addDocument(writer, docs + "/x/other.txt");
    ASSERT_EQ(writer.renameFile((docs + "/x/old.txt").c_str(), (docs + "/y/new.txt").c_str()), 0);
    DocInfo d;
    EXPECT_EQ(writer.getDocInfoByName(d, (docs + "/x/old.txt").c_str()), -1);
    ASSERT_EQ(writer.getDocInfoByName(d, (docs + "/y/new.txt").c_str()), 0);
    EXPECT_EQ(d.DocId, id);
    EXPECT_EQ(stored(writer, id), "y/new.txt");
    DocInfo raw;
    writer.getDocInfo(id, raw, false);
    // The id stays, but the record moves to the folder key made for "y", the second folder after
    // "x".
    EXPECT_EQ(raw.PathId, 2);
    EXPECT_STREQ(raw.ShortName.c_str(), "new.txt");
    // The other document of the old folder is untouched; the old key
    // carries -1, which the key walk skips.
    EXPECT_EQ(writer.getDocInfoByName(d, (docs + "/x/other.txt").c_str()), 0);
    EXPECT_EQ(writer.renameFile((docs + "/x/gone.txt").c_str(), (docs + "/y/b.txt").c_str()), -1);
    writer.close(0xB8F0);

    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), 1, 0xF0), 0);
    // This name exists in the index, so the -1 comes from the read mode and not from a failed
    // look-up.
    EXPECT_EQ(reader.renameFile((docs + "/y/new.txt").c_str(), (docs + "/y/c.txt").c_str()), -1);
}

} // namespace
