// File::keepReads: blocks a reader asks to keep come again from memory
// while the File holds the file, and are dropped once the file is found
// changed when it is taken again after park; nothing is kept for a reader
// that did not ask, nor by a File that may write.
#include "io/file.h"

#include "io/filelog.h"
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

void quiet(const char *) {}

class FileKeptReadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFileLogSink(quiet);
        setFileErrorSink(quiet);
    }
    IoTestDir dir_;
};

// The eight bytes at 4 through readAt.
std::string readEight(File &file, bool keep)
{
    char bytes[9] = {};
    int32_t n = 0;
    if (file.readAt(4, bytes, 8, keep, n) != 0)
        return "(no seek)";
    return n < 0 ? "(no read)" : std::string(bytes, static_cast<size_t>(n));
}

// Writes the text at 4 through an open of its own, as another writer
// would, and grows the file by a byte when asked: a change the file's
// length shows whatever the clock's grain for its time of change.
void overwrite(const std::string &path, const char *text, bool grow)
{
    File writer;
    ASSERT_EQ(writer.open(path.c_str(), kModeReadWrite | kOpenShareRead | kOpenShareWrite), 0);
    ASSERT_EQ(writer.seek(4), 0);
    ASSERT_EQ(writer.write(text, 8), 8);
    if (grow) {
        ASSERT_EQ(writer.seek(writer.length()), 0);
        ASSERT_EQ(writer.write("!", 1), 1);
    }
    writer.close();
}

TEST_F(FileKeptReadsTest, KeptBlocksStandWhileHeldAndGoWhenTheFileChangedMeanwhile)
{
    struct Case {
        const char *name;
        int32_t mode;
        bool keep;
        bool parkBetween;
        bool vouched;         // the caller vouches for the parked file
        const char *second;   // the second read, after the file was written
    };
    const Case cases[] = {
        // Held all along: the kept bytes stand.
        {"kept, held", kModeReadShared, true, false, false, "abcdefgh"},
        // Parked, the file changed meanwhile: dropped, read afresh.
        {"kept, parked", kModeReadShared, true, true, false, "ABCDEFGH"},
        // The caller's word stands, until the file is next taken again.
        {"kept, parked, vouched for", kModeReadShared, true, true, true, "abcdefgh"},
        {"not kept", kModeReadShared, false, false, false, "ABCDEFGH"},
        {"a file that may write", kModeReadWrite | kOpenShareRead | kOpenShareWrite, true, false, false,
         "ABCDEFGH"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.write("k" + std::to_string(n++), "0123abcdefgh4567");
        File file;
        ASSERT_EQ(file.open(path.c_str(), c.mode), 0);
        file.addRef();
        file.keepReads(8);
        EXPECT_EQ(readEight(file, c.keep), "abcdefgh");
        if (c.parkBetween)
            ASSERT_EQ(file.park(), 0);
        overwrite(path, "ABCDEFGH", c.parkBetween);
        if (c.vouched)
            file.vouchKeptReads();
        EXPECT_EQ(readEight(file, c.keep), c.second);
        // Read past the kept block, the position moved as a read moves it.
        char rest[4] = {};
        EXPECT_EQ(file.read(rest, 4), 4);
        EXPECT_EQ(std::string(rest, 4), "4567");
        // Taken again by that read, the file now shows what it holds.
        EXPECT_EQ(readEight(file, c.keep), c.parkBetween || c.second[0] == 'A' ? "ABCDEFGH" : "abcdefgh");
        file.close();
    }
}

TEST_F(FileKeptReadsTest, ABlockPastTheEndKeepsItsResultAndItsZeros)
{
    const std::string path = dir_.write("short", "0123abc");
    File file;
    ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
    file.addRef();
    file.keepReads(4);
    for (int round = 0; round < 2; ++round) {
        char bytes[8];
        std::fill(bytes, bytes + 8, 'x');
        int32_t n = 0;
        ASSERT_EQ(file.readAt(4, bytes, 8, true, n), 0);
        EXPECT_EQ(n, 3) << "round " << round;
        EXPECT_EQ(std::string(bytes, 8), std::string("abc\0\0\0\0\0", 8)) << "round " << round;
        EXPECT_EQ(file.position(), 12);
    }
    file.close();
}

}  // namespace
