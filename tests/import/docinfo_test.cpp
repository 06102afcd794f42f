/*
 * Writes document records to vlrFile tables, reads them back and compares the fields, for DocInfo
 * with its thirteen fields and RetrDocInfo with sixteen. fill builds a document whose values
 * follow from its id, so a mixed-up record shows as a wrong number, and expectSame compares two
 * documents. The record tests call defineFields before the first write and then read through a
 * reused object, which makes leftovers of an earlier record visible. Other tests cover how names
 * and path ids become keys, how an open ImportFile fills a document, and what reading altered
 * bytes may leave behind.
 */
#include "import/docinfo.h"

#include "import/importmap.h"
#include "import/retrdocinfo.h"
#include "io/iotestdir.h"
#include "plaintextsetup.h"
#include "io/openmode.h"
#include "io/vlrfile.h"
#include "trie/citetable.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Sizes, counts and names carry the id: id 2 gives FileSize 1002, WordCount 202 and 15 map
// entries. The hits and score of a RetrDocInfo are not touched, so a test that needs them sets
// them itself.
void fill(DocInfo &doc, int32_t id)
{
    doc.FileName = ("/docs/Report" + std::to_string(id) + ".txt").c_str();
    // Even ids get a display name equal to the file name, the case in which write empties it; odd
    // ids keep a different one.
    doc.DisplayName = id % 2 ? "Shown name" : doc.FileName.c_str();
    doc.ShortName = ("Report" + std::to_string(id) + ".txt").c_str();
    doc.Title = std::string(120, 'T').c_str();   // cut by the 80-byte member
    doc.ModDate.clear();
    doc.ModDate.year = 2024;
    doc.ModDate.month = 5;
    doc.ModDate.day = 6;
    doc.ModDate.hour = 7;
    doc.ModDate.minute = 8;
    doc.ModDate.second = 9;
    doc.FileSize = 1000 + id;
    doc.WordCount = 200 + id;
    doc.DocId = id;
    doc.PathId = 7;
    doc.SubDocCt = id;
    doc.CancelVer = id == 1 ? 3 : 0;
    doc.UserFields.clear();
    doc.UserFields.append("Subject");
    doc.UserFields.append("Subject: hello world");
    // The results test fills the same object twice; without the reset the second map would follow
    // the entries of the first.
    doc.map().reset();
    // The map grows by five entries per id (5, 10, 15), so a map taken from the wrong record has
    // the wrong count.
    for (int32_t w = 1; w <= 5 * (id + 1); ++w) {
        ImportPosition p;
        p.wordCount = w * 100;
        p.pointer = static_cast<uint32_t>(w * 1000);
        doc.map().add(p);
    }
}

// Display names are left out, and the maps are compared by count alone. MapPtr is compared as
// well, so after a write the object in memory must hold the same map location as its record.
void expectSame(const DocInfo &a, const DocInfo &b)
{
    EXPECT_STREQ(a.FileName.c_str(), b.FileName.c_str());
    EXPECT_STREQ(a.ShortName.c_str(), b.ShortName.c_str());
    EXPECT_STREQ(a.Title.c_str(), b.Title.c_str());
    EXPECT_EQ(a.FileSize, b.FileSize);
    EXPECT_EQ(a.WordCount, b.WordCount);
    EXPECT_EQ(a.DocId, b.DocId);
    EXPECT_EQ(a.PathId, b.PathId);
    EXPECT_EQ(a.SubDocCt, b.SubDocCt);
    EXPECT_EQ(a.CancelVer, b.CancelVer);
    EXPECT_EQ(a.MapPtr, b.MapPtr);
    EXPECT_TRUE(a.UserFields.equals(b.UserFields));
    EXPECT_EQ(a.map().count(), b.map().count());
    EXPECT_EQ(a.ModDate.toDosDateTime(), b.ModDate.toDosDateTime());
}

TEST(DocInfoTest, DocumentTableRecordsOfThirteenFields)
{
    IoTestDir dir;
    const std::string name = dir.file("INDEX_D.IX");
    DocInfo written[3];
    {
        vlrFile file;
        ASSERT_EQ(file.open(name.c_str(), kModeCreateExclusive, true), 0);
        // One document defines the fields, yet all three write to the file, so write has to work
        // for an object that never called defineFields.
        ASSERT_EQ(written[0].defineFields(file), 0);
        EXPECT_EQ(file.getHeader().fieldCount, DocField::kDocumentFields);
        for (int32_t id = 0; id < 3; ++id) {
            fill(written[id], id);
            // write takes no record number: the document itself determines its record, which is
            // why fill must have set DocId before.
            ASSERT_EQ(written[id].write(file), 0);
        }
        // A document equal to its file name has its display name emptied,
        // in memory too.
        EXPECT_TRUE(written[0].DisplayName.isEmpty());
        EXPECT_STREQ(written[1].DisplayName.c_str(), "Shown name");
        // Rewriting record 1 replaces it.
        written[1].WordCount = 999;
        ASSERT_EQ(written[1].write(file), 0);
        ASSERT_EQ(file.close(), 0);
    }
    vlrFile file;
    ASSERT_EQ(file.open(name.c_str(), kModeRead, true), 0);
    // Four writes were made, but the rewrite of record 1 adds no record.
    EXPECT_EQ(file.getRecordCount(), 3);
    DocInfo doc;
    // One object reads the records out of order. Going from 15 map entries to 5 would expose
    // entries that a read failed to drop. Record 1 comes last and is the one copied further down.
    for (int32_t id : {2, 0, 1}) {
        ASSERT_EQ(doc.read(file, id), 0);
        expectSame(doc, written[id]);
        EXPECT_EQ(doc.Title.length(), DocInfo::kTitleSize - 1);
        EXPECT_EQ(doc.map().count(), 5 * (id + 1));
        // Entries count from 0, so entry 2 is the third one added: 3 * 100 words.
        EXPECT_EQ(doc.map().entry(2).wordCount, 300);
        // fill gave a cancel version to id 1 alone, and read turns a nonzero version into the
        // flag.
        EXPECT_EQ(doc.isCancelled, id == 1 ? 1 : 0);
    }

    // A document table read into the retrieved form has no hits.
    RetrDocInfo retrieved;
    ASSERT_EQ(retrieved.read(file, 2), 0);
    expectSame(retrieved, written[2]);
    EXPECT_EQ(retrieved.HitPtr, 0);
    EXPECT_EQ(retrieved.HitCount, 0);
    EXPECT_EQ(retrieved.Score, 0);
    EXPECT_TRUE(retrieved.hits().isEmpty());

    // copyFrom keeps the target's binding.
    DocInfo copy;
    // The pointer is kept from before the copy. This object has not been used with a file, so its
    // binding must still name none afterwards, although the source was read from an open one.
    const DIFieldIdTable *binding = copy.fieldIds;
    copy.copyFrom(doc);
    expectSame(copy, doc);
    EXPECT_EQ(copy.fieldIds, binding);
    EXPECT_EQ(copy.fieldIds->file, nullptr);
}

TEST(DocInfoTest, RecordWithoutMapLeavesTheDocumentWithoutOne)
{
    IoTestDir dir;
    const std::string name = dir.file("DOCS.DAT");
    vlrFile file;
    ASSERT_EQ(file.open(name.c_str(), kModeCreateExclusive, true), 0);
    DocInfo doc;
    ASSERT_EQ(doc.defineFields(file), 0);
    fill(doc, 0);
    ASSERT_EQ(doc.write(file), 0);
    // Record 1 as another writer might leave it: no map object.
    file.clearRecord();
    file.setString(file.findField("FileName"), "/docs/bare.txt");
    file.setLong(file.findField("DocId"), 1);
    ASSERT_EQ(file.putRecord(1), 0);
    // Record 2 with a map pointer into the middle of nowhere.
    file.clearRecord();
    file.setLong(file.findField("DocId"), 2);
    file.setLong(file.findField("MapPtr"), 12345678);
    ASSERT_EQ(file.putRecord(2), 0);

    DocInfo reader;
    ASSERT_EQ(reader.read(file, 0), 0);
    EXPECT_EQ(reader.map().count(), 5);
    ASSERT_EQ(reader.read(file, 1), 0);
    EXPECT_STREQ(reader.FileName.c_str(), "/docs/bare.txt");
    EXPECT_EQ(reader.map().count(), 0);
    // Record 0 is read again to bring back its five map entries; otherwise the map would already
    // be empty and the check after record 2 would prove nothing.
    ASSERT_EQ(reader.read(file, 0), 0);
    ASSERT_EQ(reader.read(file, 2), 0);
    EXPECT_EQ(reader.map().count(), 0);
    // Beyond the count: no other record's values.
    EXPECT_EQ(reader.read(file, 7), -1);
    EXPECT_TRUE(reader.FileName.isEmpty());
    EXPECT_EQ(reader.DocId, 0);
}

TEST(DocInfoTest, ResultsRecordsOfSixteenFieldsAndTheHitCut)
{
    IoTestDir dir;
    const std::string name = dir.file("RESULTS.DAT");
    {
        vlrFile file;
        ASSERT_EQ(file.open(name.c_str(), kModeCreateExclusive), 0);
        RetrDocInfo doc;
        ASSERT_EQ(doc.defineFields(file), 0);
        EXPECT_EQ(file.getHeader().fieldCount, DocField::kResultFields);
        for (int32_t id = 0; id < 2; ++id) {
            fill(doc, id);
            // The object is reused for the second record, which would otherwise store 600 hits.
            doc.hits().clear();
            // Hits are added in descending order: record 1 gets 901, 898 and so on down to 4. The
            // order matters below, where the first stored hit is expected to be 901.
            for (int32_t h = 300; h >= 1; --h)
                doc.hits().add(h * 3 + id);
            doc.HitCount = 300;
            doc.Score = 77 + id;
            ASSERT_EQ(doc.write(file), 0);
        }
        ASSERT_EQ(file.close(), 0);
    }
    vlrFile file;
    ASSERT_EQ(file.open(name.c_str(), kModeRead), 0);
    // The read without a record number depends on the current position, so the file is rewound
    // first. The next read then has to replace the hits, not add to them.
    ASSERT_EQ(file.rewind(), 0);
    RetrDocInfo doc;
    ASSERT_EQ(doc.read(file), 0);
    ASSERT_EQ(doc.read(file, 1), 0);
    EXPECT_EQ(doc.DocId, 1);
    EXPECT_EQ(doc.HitCount, 300);
    EXPECT_EQ(doc.Score, 78);
    EXPECT_GT(doc.HitPtr, 0);
    ASSERT_EQ(doc.hits().count(), 300);
    EXPECT_EQ(doc.hits().firstStored(), 901);

    trvRetrievedFileItem item{};
    // A nonsense count is put in first, to show that the conversion sets the field and does not
    // build on its old value.
    item.HitPosCount = -5;
    doc.toRetrievedFileItem(item);
    EXPECT_STREQ(item.FileName, "/docs/Report1.txt");
    // EXPECT_EQ takes its arguments by reference; the unary plus hands it a copy of the value
    // instead of the member itself.
    EXPECT_EQ(+item.HitCount, 300u);
    EXPECT_EQ(+item.Score, 78u);
    EXPECT_EQ(+item.FileSize, 1001u);
    EXPECT_EQ(+item.WordCount, 201u);
    EXPECT_EQ(+item.ModDate.year, 2024);
    EXPECT_EQ(+item.ModDate.second, 9);
    // The position list is cut at its maximum, while HitCount above still reports all 300.
    ASSERT_EQ(+item.HitPosCount, trvMaxHitPositions);
    for (int32_t i = 0; i < trvMaxHitPositions; ++i)
        EXPECT_EQ(+item.HitPos[i], (300 - i) * 3 + 1);

    RetrDocInfo copy;
    copy.copyFrom(doc);
    EXPECT_EQ(copy.hits().count(), 300);
    EXPECT_EQ(copy.Score, 78);
}

TEST(DocInfoTest, FileInfoAndNameKeys)
{
    DocInfo doc;
    trvFileInfo info;
    // The part after '>' names an item inside a container, and its own name begins after the '|'.
    // With no display name supplied, that name serves for both.
    std::strcpy(info.filename, "/mail/box.zip>1a|Inner Note.TXT");
    info.size = 42;
    info.modified.year = 2020;
    info.modified.month = 2;
    info.modified.day = 29;
    doc.setFileInfo(info);
    EXPECT_EQ(doc.isContainerItem, 1);
    EXPECT_STREQ(doc.ShortName.c_str(), "Inner Note.TXT");
    EXPECT_STREQ(doc.DisplayName.c_str(), "Inner Note.TXT");
    EXPECT_EQ(doc.FileSize, 42);

    // The same document is filled again, so the container flag has to go back to 0.
    std::strcpy(info.filename, "/docs/a/Plain.txt");
    std::strcpy(info.displayName, "Shown");
    doc.setFileInfo(info);
    EXPECT_EQ(doc.isContainerItem, 0);
    EXPECT_STREQ(doc.ShortName.c_str(), "Plain.txt");
    EXPECT_STREQ(doc.DisplayName.c_str(), "Shown");

    // A key is the path id in hex followed by the name in lower case. 65534 still takes the
    // four-digit form, FFFE; 65535 already takes the long one, a 'P' and eight digits.
    doc.PathId = 65534;
    doc.makeNameKey();
    EXPECT_STREQ(doc.nameKey.getKey(), "FFFEplain.txt");
    EXPECT_EQ(doc.nameKey.getPathId(), 65534);
    doc.PathId = 65535;
    doc.makeNameKey();
    EXPECT_STREQ(doc.nameKey.getKey(), "P0000FFFFplain.txt");
    EXPECT_EQ(doc.nameKey.getPathId(), 65535);
    doc.PathId = -1;   // never runs past the id bytes
    doc.makeNameKey();
    EXPECT_STREQ(doc.nameKey.getKey(), "PFFFFFFFFplain.txt");

    // Both key forms, and a key with an empty name, must come back unchanged.
    for (const char *key : {"00a1name", "P0001ABCDother", "0001"}) {
        DocNameKey k;
        k.setFromKey(key);
        EXPECT_STREQ(k.getKey(), key);
    }
    DocNameKey k;
    k.setFromKey("0012x");
    EXPECT_EQ(k.getPathId(), 0x12);
    EXPECT_STREQ(k.getName(), "x");
    // Names are cut at 255 bytes. With the long prefix of 1 + 8 bytes the whole key below is 9 +
    // 255 = 264 long.
    const std::string longName(400, 'n');
    k.setName(longName.c_str());
    EXPECT_EQ(std::string(k.getName()), std::string(255, 'n'));
    k.setFromKey(("P00000001" + longName).c_str());
    EXPECT_EQ(std::string(k.getKey()).size(), 264u);
}

TEST(DocInfoTest, FromAnOpenDocument)
{
    registerPlainTextViewers();
    IoTestDir dir;
    const std::string path = dir.write("Some Notes.txt", "twelve bytes");
    ImportFile file;
    DocInfo doc;
    doc.setFromImportFile(file);   // closed: nothing
    EXPECT_TRUE(doc.FileName.isEmpty());
    ASSERT_EQ(file.openFile(path.c_str()), 0);
    doc.setFromImportFile(file);
    EXPECT_STREQ(doc.FileName.c_str(), path.c_str());
    EXPECT_STREQ(doc.ShortName.c_str(), "Some Notes.txt");
    EXPECT_EQ(doc.FileSize, 12);
    EXPECT_GE(doc.ModDate.year, 2020);
}

TEST(DocInfoTest, DamagedResultsFilesReadSafely)
{
    IoTestDir dir;
    const std::string name = dir.file("R.DAT");
    {
        vlrFile file;
        ASSERT_EQ(file.open(name.c_str(), kModeCreateExclusive), 0);
        RetrDocInfo doc;
        ASSERT_EQ(doc.defineFields(file), 0);
        fill(doc, 0);
        for (int32_t h = 50; h >= 1; --h)
            doc.hits().add(h);
        ASSERT_EQ(doc.write(file), 0);
        ASSERT_EQ(file.close(), 0);
    }
    std::ifstream in(name, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = original;
        // Every third round cuts the file first, possibly to nothing. The loop below therefore
        // tests for empty bytes, since a remainder by a size of 0 is undefined.
        if (round % 3 == 0)
            bytes.resize(random() % bytes.size());
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips && !bytes.empty(); ++i)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        const std::string damaged = dir.write("D.DAT", bytes);
        vlrFile file;
        if (file.open(damaged.c_str(), kModeRead) != 0)
            continue;
        RetrDocInfo doc;
        // The results of rewind and read are ignored on purpose: a read may fail, but the limits
        // below must hold even then.
        file.rewind();
        doc.read(file);
        EXPECT_LE(doc.map().count(), ImportMap::kMaxEntries);
        trvRetrievedFileItem item;
        doc.toRetrievedFileItem(item);
        EXPECT_LE(+item.HitPosCount, trvMaxHitPositions);
        // Closed here because the next round writes D.DAT again.
        file.close();
    }
}

} // namespace
