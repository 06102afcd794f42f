/*
 * Checks the cancel list entry as text and as an instruction. The first test writes an entry built
 * from a DocInfo, reads it back and feeds the reader malformed lines. The fixture tests fill a
 * TextDB with numbered records, then pass entries to cancelDoc and compare its return value, the
 * obsolete count and the stored records. Those steps share one database, so later counts build on
 * earlier cancellations.
 */
#include "index/canceldocinfo.h"

#include "import/docinfo.h"
#include "index/indexfixture.h"
#include "index/textdb.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(CancelDocInfoTest, GoldenLineAndMalformedLines)
{
    DocInfo d;
    d.DocId = 40;
    d.SubDocCt = 3;
    d.PathId = 3;
    d.ShortName = "A b.zip";
    CancelDocInfo e(d);
    std::ostringstream out;
    ASSERT_EQ(e.write(out), 0);
    // Folder id in four hexadecimal digits, the short name in its case.
    EXPECT_EQ(out.str(), "40 3 0003A b.zip\n");

    std::istringstream in(out.str());
    CancelDocInfo back;
    ASSERT_EQ(back.read(in), 0);
    EXPECT_EQ(back.docId, 40);
    EXPECT_EQ(back.subDocCount, 3);
    EXPECT_STREQ(back.c_str(), "0003A b.zip");
    EXPECT_EQ(back.read(in), -1);

    // Each bad line is followed by a valid one, so a reader that skipped ahead or took missing
    // fields from the next line would wrongly succeed. "5 5 k" fails because its range would start
    // at id 0.
    for (const char *line : {"", "40", "40 3", "40 3 ", "0 0 k", "-1 0 k", "5 5 k", "5 -1 k", "x 0 k",
                             "99999999999 0 k", "5  0 k", "5 0"}) {
        std::istringstream bad(std::string(line) + "\n7 0 good\n");
        CancelDocInfo c;
        EXPECT_EQ(c.read(bad), -1) << line;
    }
    // A key with a line break stays one line.
    d.ShortName = "a\nb";
    std::ostringstream broken;
    ASSERT_EQ(CancelDocInfo(d).write(broken), 0);
    EXPECT_EQ(broken.str(), "40 3 0003a?b\n");
}

class CancelDocTest : public IndexFolderTest {
protected:
    int32_t add(const std::string &name)
    {
        DocInfo d;
        d.FileName = (folder + "/" + name).c_str();
        d.ShortName = name.c_str();
        d.FileSize = 10;
        // The id is the raised document count, so records run from 1 without gaps.
        const int32_t id = ++db.info.docCount;
        EXPECT_EQ(db.putDocInfo(id, d, false), 0);
        return id;
    }
    TextDB db;
};

TEST_F(CancelDocTest, CancelsInPlaceOnceAndCountsOnce)
{
    ASSERT_EQ(db.openIndex(folder.c_str(), 7, 0xF0), 0);
    for (int i = 1; i <= 40; ++i)
        add("d" + std::to_string(i) + ".txt");
    DocInfo before;
    ASSERT_EQ(db.getDocInfo(38, before, false), 0);
    const int32_t mapBefore = before.MapPtr;
    const int64_t sizeBefore = db.docTable.getDataFile()->getLength();

    CancelDocInfo container;
    // An entry covers docId - subDocCount up to docId: 40 and 3 give 37 to 40, hence four
    // cancellations.
    container.docId = 40;
    container.subDocCount = 3;
    container << "0000c.zip";
    const int32_t obsolete = db.info.obsoleteCount;
    EXPECT_EQ(cancelDoc(db, container), 4);
    EXPECT_EQ(db.info.obsoleteCount, obsolete + 4);
    // Listed twice (changed and on the remove list): counted once.
    EXPECT_EQ(cancelDoc(db, container), 0);
    EXPECT_EQ(db.info.obsoleteCount, obsolete + 4);
    // Nothing moved: the records changed in place and kept their maps.
    EXPECT_EQ(db.docTable.getDataFile()->getLength(), sizeBefore);
    // Starts at 36, just below the range, to catch a range one too wide.
    for (int32_t id = 36; id <= 40; ++id) {
        DocInfo d;
        ASSERT_EQ(db.getDocInfo(id, d, false), 0);
        EXPECT_EQ(d.CancelVer, id >= 37 ? db.info.updateCount : 0) << id;
        EXPECT_EQ(d.isCancelled != 0, id >= 37) << id;
    }
    DocInfo after;
    db.getDocInfo(38, after, false);
    EXPECT_EQ(after.MapPtr, mapBefore);

    // Ids beyond the table are left alone.
    CancelDocInfo beyond;
    // Covers 39 to 45: 39 and 40 are already cancelled, 41 to 45 don't exist.
    beyond.docId = 45;
    beyond.subDocCount = 6;
    beyond << "k";
    EXPECT_EQ(cancelDoc(db, beyond), 0);
    CancelDocInfo single;
    single.docId = 36;
    single << "k";
    EXPECT_EQ(cancelDoc(db, single), 1);
    EXPECT_EQ(db.info.obsoleteCount, obsolete + 5);
}

} // namespace
