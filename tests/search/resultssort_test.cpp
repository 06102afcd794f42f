// Sorting results files: ties broken by name with DocIds renumbered, date,
// score and name sorts of many records against an independent sort in
// Python, and failures at each step leaving the old file readable.
#include "search/searchresultsfile.h"

#include "io/file.h"
#include "io/iotestdir.h"
#include "io/openmode.h"
#include "objects/setup/workfilename.h"
#include "search/resultstestfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes small and large results files, sorts them in place through SearchResultsFile and checks
// the order both in the open object and on disk. Both work folders point to the test's own
// directory, so the sorter's temporary file appears beside the results file and noTemporary() can
// look for it. The successful sorts are checked against fixed lists or a Python script. The
// failing ones must return -1 and leave the old contents in place.
class SortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(setFolders(dir.path().c_str(), dir.path().c_str()), 0); }
    void TearDown() override { setFolders(nullptr, nullptr); }

    // Returns -2 when the file does not open, so that an expected -1 can come only from sort()
    // itself. The file object is gone on return, and the caller can then read the result from
    // disk.
    int sortFile(int32_t key, bool ascending)
    {
        SearchResultsFile file;
        if (file.open(path.c_str(), kModeReadWrite) != 0)
            return -2;
        return file.sort(key, ascending);
    }
    // rfind with position 0 matches only at the start of the name, so this is a prefix test.
    bool noTemporary() const
    {
        for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("~TXSRT", 0) == 0)
                return false;
        return true;
    }

    IoTestDir dir;
    // Must follow dir, whose file() supplies the path: members are initialised in the order they
    // are declared.
    std::string path = dir.file("SRCH1.SRS");
};

TEST_F(SortTest, EqualScoresGoByShortNameAndDocIdsFollowTheNewOrder)
{
    ASSERT_TRUE(writeResultsFile(path, {{"/d/c.txt", "c.txt", 5, {1}},
                                        {"/d/a.txt", "a.txt", 5, {2}},
                                        {"/d/z.txt", "z.txt", 8, {3}},
                                        {"/d/b.txt", "b.txt", 5, {4}}}));
    SearchResultsFile file;
    ASSERT_EQ(file.open(path.c_str(), kModeReadWrite), 0);
    // Key 16 with false puts the highest score first: z.txt with 8, then the three 5s. Those are
    // ordered a, b, c, so ties go by ascending name even in a descending sort.
    ASSERT_EQ(file.sort(16, false), 0);
    EXPECT_TRUE(file.isOpen());
    std::vector<std::string> names;
    std::vector<int32_t> ids;
    for (int r = file.first(); r == 0; r = file.next()) {
        names.push_back(file.item().ShortName.c_str());
        ids.push_back(file.item().DocId);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"z.txt", "a.txt", "b.txt", "c.txt"}));
    // The ids are the new positions counted from 1, not those the records had before the sort.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(file.header().fileCount, 4);
    file.close();
    EXPECT_TRUE(noTemporary());
}

TEST_F(SortTest, FileMadeWithTheTruncatingModeIsReadableAfterItsSort)
{
    SearchResultsFile file;
    ASSERT_EQ(file.open(path.c_str(), kModeCreateTruncate), 0);
    RetrDocInfo doc;
    for (const TestDoc &d : std::vector<TestDoc>{{"/d/a.txt", "a.txt", 1, {1}}, {"/d/b.txt", "b.txt", 9, {2}}}) {
        fillDoc(doc, d);
        ASSERT_EQ(doc.write(file), 0);
    }
    // Sorts through the same object that has just written the records, with no close and reopen in
    // between.
    ASSERT_EQ(file.sort(16, false), 0);
    ASSERT_EQ(file.first(), 0);
    EXPECT_STREQ(file.item().ShortName.c_str(), "b.txt");
    file.close();
    // Reads the file again by its path, to show that the order on disk changed and not just the
    // view of the open object.
    EXPECT_EQ(shortNames(path), (std::vector<std::string>{"b.txt", "a.txt"}));
}

TEST_F(SortTest, ManyRecordsSortAsPythonSortsTheSameFields)
{
    std::mt19937 random(3);
    std::vector<TestDoc> docs(10000);
    std::ostringstream table;
    std::vector<std::string> names(10000);
    for (size_t i = 0; i < docs.size(); ++i) {
        TestDoc &d = docs[i];
        std::string name;
        // One to six letters out of four give 4 + 16 + 64 + 256 + 1024 + 4096 = 5460 possible
        // names, so among 10000 records some must repeat.
        const int len = 1 + static_cast<int>(random() % 6);
        for (int c = 0; c < len; ++c)
            name += static_cast<char>('a' + random() % 4);
        d.fileName = "/d/" + name;
        d.shortName = name;
        // With 300 scores for 10000 records, about 33 share each score, so the tie rule decides
        // much of the order.
        d.score = static_cast<int32_t>(random() % 300);
        d.year = 1985 + static_cast<int32_t>(random() % 45);
        // Days stop at 28, which keeps each date valid.
        d.day = 1 + static_cast<int32_t>(random() % 28);
        names[i] = name;
        // fillDoc's month 3, hour 10, minute and second 0.
        table << i << '\t' << d.year << "\t3\t" << d.day << "\t10\t0\t0\t" << d.score << '\t' << name << '\n';
    }
    // The unnamed stream is closed at the end of this statement, so the table is complete before
    // Python reads it.
    std::ofstream(dir.file("table.tsv")) << table.str();
    struct Case {
        int32_t key;
        bool ascending;
    } cases[] = {{8, false}, {8, true}, {16, false}, {16, true}, {4, false}, {0, true}};
    for (const Case &c : cases) {
        // Writes the records again in their generated order, so that no case starts from the
        // result of the one before.
        ASSERT_TRUE(writeResultsFile(path, docs));
        ASSERT_EQ(sortFile(c.key, c.ascending), 0);
        const std::string command = std::string("python3 ") + TRV_SOURCE_DIR + "/tests/search/sortorder.py " +
                                    std::to_string(c.key) + (c.ascending ? " 1 " : " 0 ") + dir.file("table.tsv") +
                                    " > " + dir.file("order.txt");
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::istringstream order(dir.read("order.txt"));
        std::vector<std::string> expected;
        // The script's output is a list of row numbers; the loop ends at the first thing that is
        // not a number. The size check below catches an output that stops early.
        for (size_t i; order >> i;)
            expected.push_back(names[i]);
        ASSERT_EQ(expected.size(), docs.size());
        const std::vector<std::string> got = shortNames(path);
        ASSERT_EQ(got.size(), docs.size());
        // Names repeat, so the orders are compared by position: the record
        // at each position must have the Python order's fields there.
        EXPECT_EQ(got, expected) << c.key << ' ' << c.ascending;
    }
}

TEST_F(SortTest, FailuresAtEachStepLeaveTheOldFileReadable)
{
    const std::vector<TestDoc> docs = {{"/d/a.txt", "a.txt", 1, {1}}, {"/d/b.txt", "b.txt", 9, {2}}};
    const std::vector<std::string> found = {"a.txt", "b.txt"};

    // The temporary cannot be created.
    ASSERT_TRUE(writeResultsFile(path, docs));
    // Only the second folder, the one for temporaries, is missing; the results file itself can
    // still be opened.
    ASSERT_EQ(setFolders(dir.path().c_str(), dir.file("missing").c_str()), 0);
    {
        SearchResultsFile file;
        ASSERT_EQ(file.open(path.c_str(), kModeReadWrite), 0);
        EXPECT_EQ(file.sort(16, false), -1);
        EXPECT_TRUE(file.isOpen());
        // After the failed sort the object must still read the old records, starting with the
        // lower score.
        ASSERT_EQ(file.first(), 0);
        EXPECT_STREQ(file.item().ShortName.c_str(), "a.txt");
    }
    EXPECT_EQ(shortNames(path), found);
    ASSERT_EQ(setFolders(dir.path().c_str(), dir.path().c_str()), 0);

    // The rename is refused while another holds the file open.
    {
        File holder;
        ASSERT_EQ(holder.open(path.c_str(), kModeRead), 0);
        SearchResultsFile file;
        ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
        EXPECT_EQ(file.sort(16, false), -1);
        EXPECT_TRUE(file.isOpen());
        ASSERT_EQ(file.first(), 0);
        EXPECT_STREQ(file.item().ShortName.c_str(), "a.txt");
    }
    EXPECT_EQ(shortNames(path), found);
    // Here a temporary had already been made when the rename was refused, so the sort has to
    // remove it.
    EXPECT_TRUE(noTemporary());

    // A record that cannot be read: the file stays byte for byte.
    ASSERT_TRUE(writeResultsFile(path, docs));
    std::string bytes = dir.read("SRCH1.SRS");
    // Cutting the tail leaves the header and the start of the file intact, so the file still opens
    // and the failure comes from sort(), as the -1 and not -2 shows.
    bytes.resize(bytes.size() - 6);
    dir.write("SRCH1.SRS", bytes);
    EXPECT_EQ(sortFile(16, false), -1);
    EXPECT_EQ(dir.read("SRCH1.SRS"), bytes);
    EXPECT_TRUE(noTemporary());
}

TEST_F(SortTest, FileBeyondTheSortersLimitKeepsItsOrder)
{
    std::vector<TestDoc> docs(32001);
    // Scores run 0 to 6 over and over, so a sort by falling score would change the file. With
    // records already in order, unchanged bytes would prove nothing.
    for (size_t i = 0; i < docs.size(); ++i)
        docs[i] = {"/d/" + std::to_string(i), std::to_string(i), static_cast<int32_t>(i % 7), {}};
    ASSERT_TRUE(writeResultsFile(path, docs));
    const std::string before = dir.read("SRCH1.SRS");
    EXPECT_EQ(sortFile(16, false), -1);
    EXPECT_EQ(dir.read("SRCH1.SRS"), before);
}

}  // namespace
