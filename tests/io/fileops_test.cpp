// Copying and moving files, and the texts of error codes.
#include "io/fileops.h"

#include "fakehost.h"
#include "io/file.h"
#include "io/filelog.h"
#include "io/iotestdir.h"
#include "objects/status/statushandler.h"
#include "objects/status/taskcontrol.h"
#include "objects/strings/xfilename.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks copying, moving and target naming on real files below a test directory, and then the
// texts made for error codes. The fixture silences the file log before a test runs; the test
// writes its sources through dir_, calls copyFile or moveFile with the target first and the source
// second, and looks at what is left on disk. A cancelled copy is played by a task that reports an
// abort, which reaches the copy through a StatusHandler. Success is 0 and failures are negative.
void quiet(const char *) {}

// A task whose user cancels at the first question.
class CancelledTask : public GenericTask {
public:
    CancelledTask() : GenericTask(0, 2, 0, "copy") {}
    int checkAbort() override { return 1; }
};

class FileCopyTest : public ::testing::Test {
protected:
    void SetUp() override { setFileLogSink(quiet); }
    IoTestDir dir_;
};

TEST_F(FileCopyTest, CopyKeepsBytesAndDate)
{
    // As 5 is odd, i * 5 runs through all 256 byte values, among them NUL and those above 127, so
    // a copy that treated the data as text would show.
    std::string bytes(40000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 5);
    const std::string source = dir_.write("src", bytes);
    File file;
    ASSERT_EQ(file.open(source.c_str(), kModeReadWrite), 0);
    // A date far in the past, so a target that merely got the time of the copy cannot match it.
    file.setModifiedTime(900000000);
    file.close();
    ASSERT_EQ(copyFile(dir_.file("dst").c_str(), source.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(dir_.read("dst"), bytes);
    struct stat st;
    ASSERT_EQ(stat(dir_.file("dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 900000000);

    EXPECT_EQ(copyFile(source.c_str(), source.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(dir_.read("src"), bytes);
    // The result tells the sides apart: -1 for a source that is missing, -2 for a target that
    // cannot be created, here because its folder does not exist.
    EXPECT_EQ(copyFile(dir_.file("x").c_str(), dir_.file("missing").c_str(), nullptr, nullptr), -1);
    EXPECT_EQ(copyFile(dir_.file("no/such/x").c_str(), source.c_str(), nullptr, nullptr), -2);
}

// Another spelling of the source itself: the file must stay whole and in
// place, whichever way the name reaches it.
TEST_F(FileCopyTest, CopyAndMoveOntoTheSourceItselfDoNothing)
{
    const std::string bytes(30000, 'q');
    const std::string source = dir_.write("self", bytes);
    ASSERT_EQ(symlink(source.c_str(), dir_.file("link").c_str()), 0);
    // A hard link is an equal name for the same inode, so comparing resolved paths cannot show
    // that it is the source.
    ASSERT_EQ(link(source.c_str(), dir_.file("hard").c_str()), 0);
    const std::string dotted = dir_.path() + "/./self";
    for (const std::string &other : {dotted, dir_.file("link"), dir_.file("hard")}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(copyFile(other.c_str(), source.c_str(), nullptr, nullptr), 0);
        EXPECT_EQ(dir_.read("self"), bytes);
        EXPECT_EQ(moveFile(other.c_str(), source.c_str(), false), 0);
        EXPECT_EQ(dir_.read("self"), bytes);
    }
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file either way.
    ASSERT_EQ(lstat(dir_.file("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by the file";
}

TEST_F(FileCopyTest, CancelledCopyLeavesNoTarget)
{
    const std::string source = dir_.write("src", std::string(50000, 'c'));
    CancelledTask task;
    StatusHandler status(&task, "WB_SMALL");
    // A cancel gives -1, the same result as a missing source.
    EXPECT_EQ(copyFile(dir_.file("dst").c_str(), source.c_str(), &status, "the label"), -1);
    EXPECT_NE(access(dir_.file("dst").c_str(), F_OK), 0);
    EXPECT_STREQ(task.line(0), "Copying file...");
    EXPECT_STREQ(task.line(1), "Bytes: 16,384 of 50,000");
}

TEST_F(FileCopyTest, CopyOntoAHeldTargetFails)
{
    const std::string source = dir_.write("src", "new");
    const std::string target = dir_.write("dst", "old");
    File holder;
    // The file exists and still reads "old" at the end, so this mode neither demands a new file
    // nor empties an existing one; it keeps others from opening it.
    ASSERT_EQ(holder.open(target.c_str(), kModeCreateExclusive), 0);
    EXPECT_EQ(copyFile(target.c_str(), source.c_str(), nullptr, nullptr), -2);
    holder.close();
    EXPECT_EQ(dir_.read("dst"), "old");
}

TEST_F(FileCopyTest, MoveIntoAFolderAndOntoAFile)
{
    mkdir(dir_.file("folder").c_str(), 0700);
    dir_.write("a.txt", "A");
    ASSERT_EQ(moveFile(dir_.file("folder").c_str(), dir_.file("a.txt").c_str(), false), 0);
    EXPECT_EQ(dir_.read("folder/a.txt"), "A");
    EXPECT_NE(access(dir_.file("a.txt").c_str(), F_OK), 0);
    dir_.write("b.txt", "B");
    ASSERT_EQ(moveFile(dir_.file("folder/a.txt").c_str(), dir_.file("b.txt").c_str(), true), 0);
    EXPECT_EQ(dir_.read("folder/a.txt"), "B");

    XFilename resolved;
    // Only a folder as target takes over the last part of the source's name. "plain" does not
    // exist, so it is used as it stands.
    ASSERT_EQ(targetPath(resolved, dir_.file("folder").c_str(), "/elsewhere/name.dat"), 0);
    EXPECT_EQ(std::string(resolved.c_str()), dir_.file("folder/name.dat"));
    ASSERT_EQ(targetPath(resolved, dir_.file("plain").c_str(), "/elsewhere/name.dat"), 0);
    EXPECT_EQ(std::string(resolved.c_str()), dir_.file("plain"));
}

TEST_F(FileCopyTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
    struct stat tmp, shm;
    // A rename cannot cross file systems. With equal device numbers the move would not need the
    // copy that this test is about.
    if (stat("/dev/shm", &shm) != 0 || stat(dir_.path().c_str(), &tmp) != 0 || tmp.st_dev == shm.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system";
    const std::string other = "/dev/shm/fileops_test_" + std::to_string(getpid());
    mkdir(other.c_str(), 0700);
    dir_.write("m.txt", "moved");
    EXPECT_EQ(moveFile(other.c_str(), dir_.file("m.txt").c_str(), false), 0);
    std::ifstream in(other + "/m.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "moved");
    EXPECT_NE(access(dir_.file("m.txt").c_str(), F_OK), 0);
    // This folder lies outside dir_. The checks since the move are EXPECTs, so a failed one still
    // lets control get here.
    std::system(("rm -rf '" + other + "'").c_str());
}

TEST(ErrorCodeTextTest, Texts)
{
    XString text;
    // Code 2 has a text of its own; 22 falls back to the number in brackets.
    errorCodeText(text, 2);
    EXPECT_STREQ(text.c_str(), "File or directory not found");
    errorCodeText(text, 22);
    EXPECT_STREQ(text.c_str(), "Error Code [22]");
}

}  // namespace
