// Damaged copies of a results file the writer made (truncated at every 97th
// length, with single bits flipped, and random bytes) through everything a
// reader does: open, first, next, getProperty, writeListing and sort. Each
// gives an error or a result, never a crash or a hang.
#include "search/searchresultsfile.h"

#include "io/iotestdir.h"
#include "io/openmode.h"
#include "objects/setup/workfilename.h"
#include "search/listingflags.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

// Feeds altered copies of one good results file to the reading and sorting code. SetUp loads the
// good file into original, and each test builds a byte string and passes it to exercise(), which
// writes it to the test folder, reads it back read-only and then reopens it for a sort. The
// damaged cases ignore the count exercise() returns; they pass if the calls come back and no more
// records are read than the file's own count.
class DamagedResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(setFolders(dir.path().c_str(), dir.path().c_str()), 0);
        std::ifstream in(std::string(TRV_TEST_DATA_DIR) + "/fuzz/search_resultsfile/sorted20.srs", std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The header test keeps 1590 bytes of this file, and a flip position is taken modulo its
        // size, so a sample that failed to load must stop the test here.
        ASSERT_GT(original.size(), 2000u);
    }
    void TearDown() override { setFolders(nullptr, nullptr); }

    // Runs the readers over the bytes; the number of records read.
    int32_t exercise(const std::string &bytes)
    {
        const std::string path = dir.write("damaged.srs", bytes);
        int32_t seen = 0;
        {
            // This reader's scope ends before the sort below, because a sort fails while another
            // object holds the file open.
            SearchResultsFile file;
            if (file.open(path.c_str(), kModeRead) == 0) {
                const int32_t count = file.getProperty(SearchResultsFile::kPropRecordCount, nullptr, 0);
                for (int r = file.first(); r == 0; r = file.next()) {
                    ++seen;
                    EXPECT_LE(seen, count);
                    // EXPECT_LE records a failure but does not stop the loop; the break ends a
                    // next() that keeps succeeding.
                    if (seen > count)
                        break;
                }
                char text[300];
                // kPropRecordAt takes a RetrDocInfo in place of a text buffer, so it is left out
                // here and asked separately below.
                for (int32_t code = -1; code <= 12; ++code)
                    if (code != SearchResultsFile::kPropFileDate && code != SearchResultsFile::kPropRecordAt)
                        file.getProperty(code, text, sizeof text);
                RetrDocInfo doc;
                // Steps of 61 bytes put most offsets inside a record instead of at its start, and
                // the last may lie up to 7 bytes past the end.
                for (int32_t offset = 0; offset < static_cast<int32_t>(bytes.size()) + 8; offset += 61)
                    file.getProperty(SearchResultsFile::kPropRecordAt, &doc, offset);
                file.writeListing(dir.file("list.txt").c_str(), kListHeading | kListCountAndPositions);
            }
        }
        SearchResultsFile file;
        if (file.open(path.c_str(), kModeReadWrite) == 0)
            file.sort(16, false);
        return seen;
    }

    IoTestDir dir;
    std::string original;
};

TEST_F(DamagedResultsTest, TheSoundFileReadsWhole)
{
    // Shows that exercise() really reaches the records, which the damaged cases do not check.
    EXPECT_EQ(exercise(original), 20);
}

TEST_F(DamagedResultsTest, TruncatedCopies)
{
    // Starts with an empty file and stops short of the whole one.
    for (size_t length = 0; length < original.size(); length += 97)
        exercise(original.substr(0, length));
}

TEST_F(DamagedResultsTest, BitFlippedCopies)
{
    std::mt19937 random(97);
    for (int round = 0; round < 600; ++round) {
        std::string bytes = original;
        // Rounds 0, 1 and 2 flip one, two and three bits, and so on in turn. The fixed seed makes
        // a failing round repeatable.
        for (int flips = 1 + round % 3; flips > 0; --flips)
            bytes[random() % bytes.size()] ^= static_cast<char>(1 << (random() % 8));
        exercise(bytes);
    }
}

TEST_F(DamagedResultsTest, RandomBytesBehindASoundHeader)
{
    std::mt19937 random(13);
    // 54 + 512 + 1024 = 1590 bytes stay intact, so that reading can get past them to the random
    // part.
    const size_t headerEnd = 54 + 32 * 16 + 1024;
    for (int round = 0; round < 200; ++round) {
        std::string bytes = original.substr(0, headerEnd);
        const size_t n = random() % 3000;
        for (size_t i = 0; i < n; ++i)
            bytes += static_cast<char>(random() % 256);
        exercise(bytes);
        // The second input is random from its first byte, and may be empty.
        std::string whole(random() % 4000, '\0');
        for (char &c : whole)
            c = static_cast<char>(random() % 256);
        exercise(whole);
    }
}

}  // namespace
