// Lock files between two processes: the share-mode matrix of the index lock
// and the content a writer leaves in the lock file.
#include "io/filelock.h"

#include "io/fileops.h"
#include "io/filelog.h"
#include "io/iotestdir.h"
#include "platform/win32error.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drops the log message; refused locks are expected throughout these tests.
void quiet(const char *) {}

class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFileLogSink(quiet);
        // Only the path is formed; the file comes into being when a test locks it in a creating
        // mode.
        path_ = dir_.file("INDEX_U.IX");
    }

    // Takes a lock in a child process: 0 when it was held, else its error.
    uint32_t lockInChild(int32_t mode)
    {
        // The child starts with copies of the parent's descriptors, but its lock is a new open and
        // must be judged against the locks the parent holds.
        const pid_t pid = fork();
        if (pid == 0) {
            FileLock lock;
            const int result = lock.lock("child", path_.c_str(), mode);
            // An exit status carries only 8 bits, hence the mask; a sharing violation, 32, passes
            // unchanged. _exit runs no destructor, so the child's lock goes when the system closes
            // its files.
            _exit(result == 0 ? 0 : static_cast<int>(lock.errorCode() & 0xFF));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // 255 marks a child that didn't exit normally.
        return WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 255u;
    }

    IoTestDir dir_;
    std::string path_;
};

TEST_F(FileLockTest, ReadersBesideReadersAndOneSharedWriter)
{
    // The shared writer admits readers but no second writer, shared or exclusive.
    FileLock writer("writer", path_.c_str(), kModeCreateShared);
    ASSERT_TRUE(writer.isLocked());
    FileLock readers[5];
    for (FileLock &reader : readers)
        ASSERT_EQ(reader.lock("reader", path_.c_str(), kModeReadShared), 0);
    EXPECT_EQ(lockInChild(kModeReadShared), 0u);
    EXPECT_EQ(lockInChild(kModeCreateShared), kWin32SharingViolation);
    EXPECT_EQ(lockInChild(kModeCreateExclusive), kWin32SharingViolation);
    // With the writer gone, the five readers still hold the file. That allows a new shared writer,
    // whose lock ends with its process, but not an exclusive one.
    writer.unlock();
    EXPECT_EQ(lockInChild(kModeCreateShared), 0u);
    EXPECT_EQ(lockInChild(kModeCreateExclusive), kWin32SharingViolation);
    for (FileLock &reader : readers)
        reader.unlock();
    // Exclusive use needs every reader gone as well.
    EXPECT_EQ(lockInChild(kModeCreateExclusive), 0u);
}

TEST_F(FileLockTest, ExclusiveWriterIsAlone)
{
    FileLock writer;
    ASSERT_EQ(writer.lock("", path_.c_str(), kModeCreateExclusive), 0);
    EXPECT_EQ(lockInChild(kModeReadShared), kWin32SharingViolation);
    EXPECT_EQ(lockInChild(kModeCreateShared), kWin32SharingViolation);
    EXPECT_EQ(lockInChild(kModeCreateExclusive), kWin32SharingViolation);

    // The rule holds inside one process too: a second FileLock is refused as a child is.
    FileLock second;
    EXPECT_EQ(second.lock("me", path_.c_str(), kModeCreateExclusive), -1);
    EXPECT_FALSE(second.isLocked());
    EXPECT_EQ(second.errorCode(), kWin32SharingViolation);
    // Lets a caller tell a lock held by someone else from a lock file that isn't there.
    EXPECT_FALSE(second.notFound());
    EXPECT_STREQ(second.errorText(), "Error Code [32]");

    // The held lock file can be neither deleted nor renamed.
    EXPECT_EQ(deleteFile(path_.c_str()), -1);
    EXPECT_EQ(lastWin32Error(), kWin32SharingViolation);
    EXPECT_EQ(renameFile(path_.c_str(), dir_.file("moved").c_str()), -1);
    // The same delete from another process, to show the protection isn't just bookkeeping within
    // the holder.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(deleteFile(path_.c_str()) == 0 ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);

    writer.unlock();
    EXPECT_EQ(lockInChild(kModeCreateExclusive), 0u);
}

TEST_F(FileLockTest, WriterContentAndLeftoverFile)
{
    {
        // The constructor takes the lock at once and writes a fixed first line, then the user's
        // name. The end of the block releases it but leaves the file on disk.
        FileLock writer("Jane Doe", path_.c_str(), kModeCreateExclusive);
        ASSERT_TRUE(writer.isLocked());
        EXPECT_EQ(dir_.read("INDEX_U.IX"), "Textrova Lock File\nJane Doe\n");
    }
    // Left on disk by a holder that is gone, it blocks nobody.
    EXPECT_EQ(lockInChild(kModeCreateExclusive), 0u);
    // A name of spaces counts as none. The old content is replaced whole, so nothing of the longer
    // earlier name may remain.
    FileLock blank("  ", path_.c_str(), kModeCreateShared);
    EXPECT_EQ(dir_.read("INDEX_U.IX"), "Textrova Lock File\nNo user specified\n");
    blank.unlock();
    // A reader leaves the content alone.
    FileLock reader("Someone", path_.c_str(), kModeReadShared);
    EXPECT_EQ(dir_.read("INDEX_U.IX"), "Textrova Lock File\nNo user specified\n");
    // remove works while this reader still holds its lock, and deletes the file from disk.
    EXPECT_EQ(reader.remove(), 0);
    EXPECT_NE(access(path_.c_str(), F_OK), 0);
}

TEST_F(FileLockTest, MissingLockFileForAReader)
{
    FileLock reader;
    // A reader doesn't create the lock file, as the writer modes do, so a missing file is an error
    // of its own kind and not a sign of another holder.
    EXPECT_EQ(reader.lock("r", path_.c_str(), kModeReadShared), -1);
    EXPECT_TRUE(reader.notFound());
    EXPECT_FALSE(reader.isLockedByOther());
    EXPECT_STREQ(reader.errorText(), "File or directory not found");
    // Unlocking after a failed attempt does no harm, and the last error then reads 0.
    reader.unlock();
    EXPECT_EQ(lastWin32Error(), 0u);
}

TEST_F(FileLockTest, LockingAgainReleasesTheEarlierAttempt)
{
    FileLock lock;
    ASSERT_EQ(lock.lock("a", path_.c_str(), kModeCreateExclusive), 0);
    // The same object already holds the file exclusively. Without letting go first it would be
    // refused by its own lock, as a second FileLock is.
    ASSERT_EQ(lock.lock("b", path_.c_str(), kModeCreateExclusive), 0);
    EXPECT_EQ(dir_.read("INDEX_U.IX"), "Textrova Lock File\nb\n");
}

}  // namespace
