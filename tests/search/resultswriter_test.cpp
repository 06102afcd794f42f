// The results writer per mode: numbered names, the filters' temporary file,
// sorting by the job, and the table listing, also of a damaged table.
#include "search/searchresultswriter.h"

#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"
#include "search/bestnfilter.h"
#include "search/listingflags.h"
#include "search/resultsoptions.h"
#include "search/resultstestfile.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives SearchResultsWriter through its life: the constructor opens the outputs the job asks for,
// add() takes one found document at a time, and finish() completes the results file, the table or
// the listing. The fixture's run() plays the part of the searcher and also keeps the job's totals.
// The job's fields choose between a plain results file, a file cut to the best few, and a table in
// the caller's memory; the tests then read back the files, the table and the listing text.
std::string withoutDateLine(const std::string &text)
{
    // The heading's date line differs from run to run, so it is cut out up to and including its
    // line break before the text is compared.
    const size_t at = text.find("* Search Performed: ");
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

// Looks for the filter's own prefix, which differs from the ~TXSRT prefix of the sorter's
// temporaries.
bool anyTemporaryIn(const std::string &folder)
{
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("~TXRFL", 0) == 0)
            return true;
    return false;
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(setFolders(dir.path().c_str(), dir.path().c_str()), 0);
        // These options are shared by the whole process. Counter 0 makes the first numbered name
        // SRCH1 whatever tests ran before.
        defaultResultsOptions().setResultsCount(0);
        defaultResultsOptions().setResultsToKeep(3);
        std::strcpy(job.request, "alpha and beta");
    }
    void TearDown() override
    {
        setFolders(nullptr, nullptr);
        defaultResultsOptions().setResultsToKeep(ResultsOptions::kDefaultResultsToKeep);
    }

    // The job's totals are raised here, even when the writer takes nothing, and are not reset
    // between calls. finish() comes after the last add(), when the totals are complete.
    void run(SearchResultsWriter &writer, const std::vector<TestDoc> &docs)
    {
        RetrDocInfo doc;
        for (const TestDoc &d : docs) {
            fillDoc(doc, d);
            writer.add(doc);
            job.hitCount += doc.HitCount;
            ++job.fileCount;
        }
        writer.finish();
    }

    IoTestDir dir;
    trvSearchJob job;
    // Scores are 5, 7, 5 and 9, with the tie stored as c before b so that a sort has to swap them.
    // The hits add up to 5.
    const std::vector<TestDoc> docs = {{"/d/c.txt", "c.txt", 5, {4}},
                                       {"/d/a.txt", "a.txt", 7, {1, 2}},
                                       {"/d/b.txt", "b.txt", 5, {8}},
                                       {"/d/d.txt", "d.txt", 9, {3}}};
};

TEST_F(WriterTest, BlankResultsNamesAreNumberedFromTheOptions)
{
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        // The writer puts the name it chose into the job, so the field has to be emptied again;
        // otherwise the next search would use the same name.
        job.output.resultsName[0] = 0;
        SearchResultsWriter writer(&job);
        EXPECT_TRUE(writer.isOk());
        run(writer, docs);
        names.push_back(job.output.resultsName);
        EXPECT_TRUE(std::filesystem::exists(job.output.resultsName));
    }
    EXPECT_EQ(names[0], dir.file("SRCH1.SRS"));
    EXPECT_EQ(names[1], dir.file("SRCH2.SRS"));
    // Three are kept, numbered modulo three: the fourth search reuses the
    // first name.
    EXPECT_EQ(names[2], dir.file("SRCH0.SRS"));
    // The counter goes 0, 1, 2, 0, 1, each time one up modulo 3, so the fourth search gets SRCH1
    // and the counter ends at 1.
    EXPECT_EQ(names[3], dir.file("SRCH1.SRS"));
    EXPECT_EQ(defaultResultsOptions().resultsCount(), 1);
}

TEST_F(WriterTest, WithoutFilterEveryDocumentIsWrittenThenSortedByTheJob)
{
    const std::string path = dir.file("out.srs");
    std::strcpy(job.output.resultsName, path.c_str());
    // Flags 1, or 0 without a callback, keep the order of arrival. 16 sorts by score and 4 by
    // name, highest first; adding 2 turns the order round. The two 5s come as b, c in both
    // directions. With flags 0 the callback's answer is used: 6 is 4 + 2, name ascending.
    struct Case {
        uint16_t sortFlags;
        trvGetSortTypeFn getSortType;
        std::vector<std::string> order;
    } cases[] = {
        {1, nullptr, {"c.txt", "a.txt", "b.txt", "d.txt"}},
        {0, nullptr, {"c.txt", "a.txt", "b.txt", "d.txt"}},
        {16, nullptr, {"d.txt", "a.txt", "b.txt", "c.txt"}},
        {18, nullptr, {"b.txt", "c.txt", "a.txt", "d.txt"}},
        {4, nullptr, {"d.txt", "c.txt", "b.txt", "a.txt"}},
        {0, [](trvSearchJob *) -> uint16_t { return 6; }, {"a.txt", "b.txt", "c.txt", "d.txt"}},
    };
    for (const Case &c : cases) {
        job.sortFlags = c.sortFlags;
        job.getSortType = c.getSortType;
        // run() adds to these counts, so without the reset the second case would reach 8 files and
        // 10 hits.
        job.fileCount = job.hitCount = 0;
        {
            // The block destroys the writer before the file is opened again for checking.
            SearchResultsWriter writer(&job);
            ASSERT_TRUE(writer.isOk());
            run(writer, docs);
            EXPECT_EQ(writer.maxScore(), 9);
            EXPECT_EQ(writer.minScore(), 5);
            EXPECT_EQ(writer.count(), 4);
        }
        EXPECT_EQ(shortNames(path), c.order) << c.sortFlags;
        SearchResultsFile file;
        ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
        EXPECT_EQ(file.header().fileCount, 4);
        EXPECT_EQ(file.header().hitCount, 5);
        EXPECT_EQ(file.header().maxScore, 9);
        EXPECT_STREQ(file.header().request, "alpha and beta");
    }
}

TEST_F(WriterTest, DiskFilterKeepsTheBestFirstAndLeavesNoTemporary)
{
    const std::string path = dir.file("out.srs");
    std::strcpy(job.output.resultsName, path.c_str());
    std::strcpy(job.output.listingName, dir.file("list.txt").c_str());
    job.output.listingFlags = kListHitCount;
    // Fewer files than the four documents, so a filter has to choose, and it holds its candidates
    // in a temporary file.
    job.maxFilesToRetrieve = 2;
    {
        SearchResultsWriter writer(&job);
        ASSERT_TRUE(writer.isOk());
        // No document has been added yet: the constructor makes the temporary.
        EXPECT_TRUE(anyTemporaryIn(dir.path()));
        run(writer, docs);
    }
    EXPECT_FALSE(anyTemporaryIn(dir.path()));
    EXPECT_EQ(shortNames(path), (std::vector<std::string>{"d.txt", "a.txt"}));
    // Each line starts with the hit count, right-aligned in five columns: one hit for d.txt, two
    // for a.txt. The scores 9 and 7 decide the order.
    EXPECT_EQ(dir.read("list.txt"), "    1 /d/d.txt\n    2 /d/a.txt\n");
}

TEST_F(WriterTest, NoResultsFileOrTemporaryLeavesTheWriterNotOk)
{
    std::strcpy(job.output.resultsName, dir.file("no/such/folder/out.srs").c_str());
    {
        SearchResultsWriter writer(&job);
        EXPECT_FALSE(writer.isOk());
        EXPECT_EQ(writer.resultsFile(), nullptr);
        // add() and finish() must be callable on a writer that is not ok, and then do nothing to
        // its count.
        run(writer, docs);
        EXPECT_EQ(writer.count(), 0);
    }
    // The temporary's folder is missing: the results file exists but the
    // writer takes nothing.
    const std::string path = dir.file("out.srs");
    std::strcpy(job.output.resultsName, path.c_str());
    job.maxFilesToRetrieve = 2;
    // Only the folder for temporaries is missing, and the limit of 2 is what makes a temporary
    // necessary.
    ASSERT_EQ(setFolders(dir.path().c_str(), dir.file("missing").c_str()), 0);
    {
        SearchResultsWriter writer(&job);
        EXPECT_FALSE(writer.isOk());
        run(writer, docs);
    }
    EXPECT_TRUE(shortNames(path).empty());
}

// Runs the same fixture with the results going into a table of four slots owned by the caller, and
// with no results file.
class TableWriterTest : public WriterTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, since it sets the folders and the request the settings
        // below build on.
        WriterTest::SetUp();
        job.output.listingFlags = kListToResultsTable;
        job.resultsBuffer = &table;
        // Higher than the table's four slots, so the table's size is the tighter limit.
        job.maxFilesToRetrieve = 10;
        std::strcpy(job.output.listingName, dir.file("list.txt").c_str());
    }
    trvRetrievedFileTable table{4};
};

TEST_F(TableWriterTest, TableKeepsTheBestAndListsThem)
{
    job.output.listingFlags |= kListHitPositions | kListHeading;
    {
        SearchResultsWriter writer(&job);
        ASSERT_TRUE(writer.isOk());
        run(writer, {docs[0], docs[1], docs[3]});
    }
    EXPECT_EQ(table.count, 3);
    // sortOrder holds slot numbers with the best score first. d.txt came last and has 9, so its
    // slot leads.
    EXPECT_EQ(table.sortOrder[0], 1);   // slots from the top: c 3, a 2, d 1
    EXPECT_EQ(withoutDateLine(dir.read("list.txt")),
              "* Textrova Search Listing\n* Search Request:   \"alpha and beta\"\n"
              "* Retrieved 3 documents containing 4 hits\n"
              "    1 /d/d.txt\n     {3 }\n    2 /d/a.txt\n     {1 2 }\n    1 /d/c.txt\n     {4 }\n");
    job.output.listingFlags = kListToResultsTable | kListHitPositions;
    // A new writer on the same job lists what the table already holds, without add() or finish(),
    // so constructing it must not empty the table.
    SearchResultsWriter(&job).writeBufferListing();
    EXPECT_EQ(dir.read("list.txt"), "    1 /d/d.txt\n     {3 }\n    2 /d/a.txt\n     {1 2 }\n    1 /d/c.txt\n     {4 }\n");
}

// Fills the table with values a faulty caller could leave and expects the listing to stay inside
// the four slots. The order entries are 2, -5, 1 and 4: slots 2 and 1 are listed in that order,
// while -5 and 4 lie outside 0 to 3 and are skipped.
TEST_F(TableWriterTest, DamagedTableListsOnlyItsValidSlots)
{
    std::memset(static_cast<void *>(table.fileTable), 0xFF, sizeof(trvRetrievedFileItem) * 4);   // no NUL in any name
    for (int32_t i = 0; i < 4; ++i) {
        trvRetrievedFileItem &item = table.fileTable[i];
        item.HitCount = 2;
        // Both a count far above the array and a negative one must be cut to what the array can
        // hold: 128 positions for slot 1, none for slot 2.
        item.HitPosCount = i == 1 ? 100000 : -3;
        for (int32_t h = 0; h < trvMaxHitPositions; ++h)
            item.HitPos[h] = h + 1;
    }
    // The 11 bytes are the ten characters of the name and its closing NUL.
    std::memcpy(table.fileTable[2].FileName, "/d/two.txt", 11);
    // This name has no NUL at all, so the listing has to stop at 256 characters by itself.
    std::memset(table.fileTable[1].FileName, 'x', sizeof table.fileTable[1].FileName);
    table.count = 1000;
    table.sortOrder[0] = 2;
    table.sortOrder[1] = -5;
    table.sortOrder[2] = 1;
    table.sortOrder[3] = 4;
    job.maxFilesToRetrieve = 0;    // nothing enters: the table as the caller left it
    job.output.listingFlags = kListToResultsTable | kListHitPositions;
    {
        SearchResultsWriter writer(&job);
        EXPECT_FALSE(writer.isOk());
        // The writer takes none of the documents, yet its finish() still writes the listing from
        // the table.
        run(writer, docs);
    }
    std::string hits128 = "     {";
    for (int h = 1; h <= 128; ++h)
        hits128 += std::to_string(h) + " ";
    hits128 += "}\n";
    EXPECT_EQ(dir.read("list.txt"),
              "    2 /d/two.txt\n     {}\n    2 " + std::string(256, 'x') + "\n" + hits128);
    // The listing limits how far it reads but leaves the caller's count as it was.
    EXPECT_EQ(table.count, 1000);
}

TEST_F(TableWriterTest, UnusableTableLeavesTheWriterNotOkAndTheTableUntouched)
{
    trvRetrievedFileItem *items = table.fileTable;
    int32_t *order = table.sortOrder;
    // Each case breaks one field and leaves the others valid, so each check has to work alone.
    struct Case {
        bool noItems;
        bool noOrder;
        int32_t maxCount;
    } cases[] = {{true, false, 4}, {false, true, 4}, {false, false, 0}, {false, false, -2}};
    for (const Case &c : cases) {
        table.fileTable = c.noItems ? nullptr : items;
        table.sortOrder = c.noOrder ? nullptr : order;
        table.maxCount = c.maxCount;
        // An arbitrary mark: a writer that reset or raised the count would change it.
        table.count = 77;
        {
            SearchResultsWriter writer(&job);
            EXPECT_FALSE(writer.isOk());
            run(writer, docs);
        }
        EXPECT_EQ(table.count, 77);
        EXPECT_EQ(dir.read("list.txt"), "");
    }
    // Puts the arrays back before the fixture destroys the table that was built with them.
    table.fileTable = items;
    table.sortOrder = order;
    table.maxCount = 4;
}

}  // namespace
