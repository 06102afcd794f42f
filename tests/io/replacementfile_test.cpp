// A file replaced through a new version beside it: the old bytes stay
// whole until the rename, and nothing is left behind on any failure.
#include "io/replacementfile.h"

#include "io/file.h"
#include "io/filelog.h"
#include "io/iotestdir.h"
#include "io/openmode.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>
#include <algorithm>

namespace {

void quiet(const char *) {}

std::vector<std::string> filesIn(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ReplacementFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFileLogSink(quiet);
        setFileErrorSink(quiet);
    }
    IoTestDir dir_;
};

TEST_F(ReplacementFileTest, ACommitPutsTheNewBytesInPlace)
{
    const std::string target = dir_.write("LIST.DAT", "old bytes, rather longer than the new");
    {
        ReplacementFile replacement;
        ASSERT_EQ(replacement.open(target.c_str()), 0);
        ASSERT_EQ(replacement.file().write("new", 3), 0);
        // Until the rename the old file is what readers see.
        EXPECT_EQ(dir_.read("LIST.DAT"), "old bytes, rather longer than the new");
        EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{"LIST.DAT", "LIST.DAT~"}));
        ASSERT_EQ(replacement.commit(), 0);
    }
    EXPECT_EQ(dir_.read("LIST.DAT"), "new");
    EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"LIST.DAT"});
}

TEST_F(ReplacementFileTest, FailuresLeaveTheOldFileWholeAndNothingBehind)
{
    const std::string target = dir_.write("LIST.DAT", "old");
    {
        // Given up before the commit: the new file goes.
        ReplacementFile replacement;
        ASSERT_EQ(replacement.open(target.c_str(), "LI~"), 0);
        ASSERT_EQ(replacement.file().write("new", 3), 0);
    }
    EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"LIST.DAT"});
    {
        // Another open holds the target: the rename is refused.
        File holder;
        ASSERT_EQ(holder.open(target.c_str(), kModeRead), 0);
        ReplacementFile replacement;
        ASSERT_EQ(replacement.open(target.c_str()), 0);
        ASSERT_EQ(replacement.file().write("new", 3), 0);
        EXPECT_EQ(replacement.commit(), -1);
        holder.close();
    }
    EXPECT_EQ(dir_.read("LIST.DAT"), "old");
    EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"LIST.DAT"});
    // A folder that does not exist gives nothing to write into.
    ReplacementFile nowhere;
    EXPECT_EQ(nowhere.open(dir_.file("missing/LIST.DAT").c_str()), -1);
    EXPECT_EQ(nowhere.commit(), -1);
}

TEST_F(ReplacementFileTest, ANameLeftByABrokenSaveIsPassedOver)
{
    const std::string target = dir_.write("LIST.DAT", "old");
    dir_.write("LIST.DAT~", "left by a broken save");
    ReplacementFile replacement;
    ASSERT_EQ(replacement.open(target.c_str()), 0);
    ASSERT_EQ(replacement.file().write("new", 3), 0);
    ASSERT_EQ(replacement.commit(), 0);
    EXPECT_EQ(dir_.read("LIST.DAT"), "new");
    EXPECT_EQ(dir_.read("LIST.DAT~"), "left by a broken save");
}

}  // namespace
