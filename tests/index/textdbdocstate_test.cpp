// What TextDB::docCancelled answers from the record's CancelVer alone, and
// that its memory of the answers never outlives what they were read from:
// a record written or cancelled through the same TextDB, an update count
// that moves, a table closed and opened again.
#include "index/textdb.h"

#include "import/docinfo.h"
#include "index/indexfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DocStateTest : public IndexFolderTest {
protected:
    void SetUp() override
    {
        IndexFolderTest::SetUp();
        ASSERT_EQ(writer.openIndex(folder.c_str(), 7, 0xF0), 0);
        for (int k = 1; k <= 5; ++k) {
            DocInfo d;
            const std::string name = folder + "/doc" + std::to_string(k) + ".txt";
            d.FileName = name.c_str();
            d.DisplayName = name.c_str();
            d.ShortName = ("doc" + std::to_string(k) + ".txt").c_str();
            d.PathId = writer.getPathId(name.c_str());
            const int32_t id = ++writer.info.docCount;
            ASSERT_EQ(writer.putDocInfo(id, d, true), 0);
        }
    }
    // getDocInfo's answer in docCancelled's terms.
    int fullRead(TextDB &db, int32_t id)
    {
        DocInfo d;
        if (db.getDocInfo(id, d, true) != 0)
            return -1;
        return d.isCancelled != 0 ? 1 : 0;
    }
    void setCancelVer(int32_t id, int32_t version)
    {
        DocInfo d;
        ASSERT_EQ(writer.getDocInfo(id, d, false), 0);
        d.CancelVer = version;
        ASSERT_EQ(writer.putDocInfo(id, d, false), 0);
    }
    void expectAgreement(TextDB &db, const char *when)
    {
        for (int32_t id = -1; id <= db.info.docCount + 2; ++id)
            EXPECT_EQ(db.docCancelled(id), fullRead(db, id)) << when << " id " << id;
    }
    TextDB writer;
};

TEST_F(DocStateTest, AnswersFollowTheRecordsAndTheUpdateCount)
{
    expectAgreement(writer, "all live");
    for (int32_t id = 1; id <= 5; ++id)
        EXPECT_EQ(writer.docCancelled(id), 0);

    // Cancelled in place through the same object, after it answered live.
    ASSERT_EQ(writer.cancelRecord(2, writer.info.updateCount), 1);
    EXPECT_EQ(writer.docCancelled(2), 1);
    // A record written anew.
    setCancelVer(3, writer.info.updateCount);
    EXPECT_EQ(writer.docCancelled(3), 1);
    setCancelVer(3, 0);
    EXPECT_EQ(writer.docCancelled(3), 0);
    // A cancellation of a later update counts only once the update count
    // reaches it.
    setCancelVer(4, writer.info.updateCount + 1);
    EXPECT_EQ(writer.docCancelled(4), 0);
    ++writer.info.updateCount;
    EXPECT_EQ(writer.docCancelled(4), 1);
    --writer.info.updateCount;
    EXPECT_EQ(writer.docCancelled(4), 0);
    expectAgreement(writer, "after the changes");

    // A document count that shrinks puts the ids behind it out of reach.
    writer.info.docCount = 3;
    EXPECT_EQ(writer.docCancelled(5), -1);
    writer.info.docCount = 5;
    EXPECT_EQ(writer.docCancelled(5), 0);

    // A closed table answers nothing; opened again it is read afresh.
    writer.close(kIndexFileD);
    EXPECT_EQ(writer.docCancelled(2), -1);
    ASSERT_EQ(writer.open(7, kIndexFileD), 0);
    EXPECT_EQ(writer.docCancelled(2), 1);
}

TEST_F(DocStateTest, AReaderAgreesWithItsFullReads)
{
    ASSERT_EQ(writer.cancelRecord(1, writer.info.updateCount), 1);
    setCancelVer(5, writer.info.updateCount + 3);
    writer.close(0xB8F0);
    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), 1, 0xF0), 0);
    expectAgreement(reader, "reader");
    // Asked twice: the remembered answers are the same.
    expectAgreement(reader, "reader again");
    EXPECT_EQ(reader.docCancelled(1), 1);
    EXPECT_EQ(reader.docCancelled(5), 0);
}

}  // namespace
