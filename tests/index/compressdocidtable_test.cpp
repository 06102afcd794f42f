// The id table of compression: the sampled table must give every id the
// new id the full table gives, and the "cibs=" diagnostics check and dump it.
#include "index/compressdocidtable.h"

#include "index/indexoptions.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// 1000 documents (ids 0 .. 1000), every third and the last cancelled.
BitVector thousandDocs()
{
    // Ids start at 1 but bit 0 exists too, so 1000 documents take 1001 bits. The multiples of 3
    // give 333 cancelled ids and id 1000 one more, leaving 666 survivors.
    BitVector gone(1001);
    for (int32_t id = 3; id <= 1000; id += 3)
        gone.set(id);
    gone.set(1000);
    return gone;
}

TEST(CompressDocIdTableTest, SampledTableGivesTheIdsOfTheFullTable)
{
    const BitVector gone = thousandDocs();
    const CompressDocIdTable full(gone, 1048576);
    // 400 bytes hold 100 entries of four bytes. 1001 ids don't fit at a step of 10, so the step
    // becomes 11 and ids between samples must be worked out from the cancel bits.
    const CompressDocIdTable sampled(gone, 400);
    EXPECT_EQ(full.increment(), 1);
    EXPECT_EQ(sampled.maxEntries(), 100);
    EXPECT_EQ(sampled.increment(), 11);
    EXPECT_EQ(sampled.count(), 1001);
    // Counts survivors in id order as an independent reference: ids 1, 2, 3, 4 expect 1, 2, 0, 3.
    int32_t expected = 0;
    for (int32_t id = 1; id <= 1000; ++id) {
        const int32_t want = gone.test(id) != 0 ? 0 : ++expected;
        EXPECT_EQ(full.newId(id), want) << id;
        EXPECT_EQ(sampled.newId(id), want) << id;
    }
    EXPECT_EQ(full.survivors(), expected);
    EXPECT_EQ(sampled.survivors(), expected);
    EXPECT_EQ(sampled.verify(), 0);
    // Outside the ids: nothing.
    EXPECT_EQ(sampled.newId(-1), 0);
    EXPECT_EQ(sampled.newId(1001), 0);
}

TEST(CompressDocIdTableTest, EdgeTables)
{
    struct Case {
        const char *name;
        int32_t docs;
        std::vector<int32_t> cancelled;
        std::vector<int32_t> newIds;   // ids 1 .. docs
    };
    const Case cases[] = {
        {"no document", 0, {}, {}},
        {"one live", 1, {}, {1}},
        {"one cancelled", 1, {1}, {0}},
        {"first cancelled", 4, {1}, {0, 1, 2, 3}},
        {"last cancelled", 4, {4}, {1, 2, 3, 0}},
        {"all cancelled", 3, {1, 2, 3}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        // 4 and 8 bytes leave room for just one or two entries, which forces sampling on even
        // these tiny tables; 400 bytes fits every id.
        for (int32_t bytes : {4, 8, 400}) {
            BitVector gone(c.docs + 1);
            for (int32_t id : c.cancelled)
                gone.set(id);
            const CompressDocIdTable table(gone, bytes);
            ASSERT_TRUE(table.isGood()) << c.name;
            for (int32_t id = 1; id <= c.docs; ++id)
                EXPECT_EQ(table.newId(id), c.newIds[static_cast<std::size_t>(id - 1)]) << c.name << " " << id;
            EXPECT_EQ(table.verify(), 0) << c.name;
        }
    }
}

TEST(CompressDocIdTableTest, TheTuningSizeSamplesAndDumps)
{
    IoTestDir dir;
    std::filesystem::create_directories(dir.file("work"));
    ASSERT_EQ(setFolders(dir.path().c_str(), dir.file("work").c_str()), 0);
    // Must be set before the table is built, since this constructor gets no size and takes it from
    // the tuning text. The options are shared by the process, so the text is cleared again right
    // after.
    defaultIndexOptions().setTuningText("Tester cibs=400");
    const BitVector gone = thousandDocs();
    const CompressDocIdTable table(gone);
    defaultIndexOptions().setTuningText("");
    EXPECT_EQ(table.increment(), 11);
    std::ifstream in(dir.file("work/COMPRESS.TMP"));
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string dump = text.str();
    // rfind with position 0 matches only at the very start of the dump.
    EXPECT_EQ(dump.rfind("Cancelled: {3 6 9 ", 0), 0u) << dump.substr(0, 80);
    EXPECT_NE(dump.find("\nIncrement:  11\nCount:      1001\nTable: \n0\t0\n11\t"), std::string::npos);
    // Id 3 is cancelled and maps to 0, so id 4 moves down to 3.
    EXPECT_NE(dump.find("\nConversions: \n1\t1\n2\t2\n3\t0\n4\t3\n"), std::string::npos);
    EXPECT_NE(dump.find("\n1000\t0\n"), std::string::npos);
    setFolders(nullptr, nullptr);
}

} // namespace
