// File: open modes and their errors, reads past the end, suspend and
// reopen, saving, truncation, the 2 GiB limit and the handle count.
#include "io/file.h"

#include "include/trvdll.h"

#include "io/filelog.h"
#include "io/iotestdir.h"
#include "platform/win32error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Drops the message, so the failures these tests provoke don't fill the test output.
void quiet(const char *) {}

// GoogleTest builds a new fixture for each TEST_F, so every test starts with its own dir_ and can
// reuse short file names without meeting another test's files.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFileLogSink(quiet);
        setFileErrorSink(quiet);
    }
    IoTestDir dir_;
};

TEST_F(FileTest, OpenModes)
{
    // One File serves all the opens below: a failed open leaves it usable for the next, and a
    // successful one is closed first.
    File file;
    EXPECT_EQ(file.open(dir_.file("missing").c_str(), kModeRead), -1);
    EXPECT_EQ(file.getLastError(), kWin32FileNotFound);
    // Here the folder "no" is missing, not just the last name, and that has an error code of its
    // own: path not found instead of file not found.
    EXPECT_EQ(file.open(dir_.file("no/such").c_str(), kModeRead), -1);
    EXPECT_EQ(file.getLastError(), kWin32PathNotFound);

    // The creating mode makes the file on disk at once; it is still there after close though
    // nothing was written.
    ASSERT_EQ(file.open(dir_.file("new").c_str(), kModeCreateExclusive), 0);
    EXPECT_EQ(file.length(), 0);
    file.close();
    EXPECT_EQ(access(dir_.file("new").c_str(), F_OK), 0);

    const std::string full = dir_.write("full", "0123456789");
    ASSERT_EQ(file.open(full.c_str(), kModeCreateTruncate), 0);
    EXPECT_EQ(file.length(), 0);
    file.close();
    EXPECT_EQ(dir_.read("full"), "");

    EXPECT_EQ(file.open(dir_.path().c_str(), kModeRead), -1);
    EXPECT_EQ(file.getLastError(), kWin32AccessDenied);

    // kOpenCreateNew demands that the file not exist yet. If reopen repeated that demand it would
    // fail on the very file this open made, so the flag may count only for the first open.
    ASSERT_EQ(file.open(dir_.file("temp").c_str(), kModeCreateExclusive | kOpenCreateNew), 0);
    file.addRef();
    file.suspend();
    EXPECT_EQ(file.reopen(), 0);  // the file of this open, not a new one
    file.close();
    // close left "temp" on disk, so the same create-new open is now refused.
    EXPECT_EQ(file.open(dir_.file("temp").c_str(), kModeCreateExclusive | kOpenCreateNew), -1);
    EXPECT_EQ(file.getLastError(), kWin32FileExists);
    // The name is 601 characters with the slash. The length is reported as the error, not the fact
    // that no such file exists.
    const std::string tooLong = "/" + std::string(600, 'a');
    EXPECT_EQ(file.open(tooLong.c_str(), kModeRead), -1);
    EXPECT_EQ(file.getLastError(), kWin32FilenameTooLong);
}

TEST_F(FileTest, ReadPastTheEndIsZeroFilled)
{
    std::string bytes(120, '\0');
    // The data are letters only, so a zero found in the buffer later can't have come from the
    // file.
    for (int i = 0; i < 120; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>('A' + i % 26);
    const std::string path = dir_.write("data", bytes);
    File file;
    ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
    ASSERT_EQ(file.seek(90), 0);
    // Filled with 'x' so that the zeros checked below must have been written by read itself.
    std::vector<char> buffer(100, 'x');
    // From 90 only 120 - 90 = 30 bytes remain. The result counts those, while the other 70 of the
    // 100 asked for are set to zero.
    EXPECT_EQ(file.read(buffer.data(), 100), 30);
    EXPECT_EQ(std::memcmp(buffer.data(), bytes.data() + 90, 30), 0);
    for (int i = 30; i < 100; ++i)
        EXPECT_EQ(buffer[static_cast<std::size_t>(i)], 0);
    // The position moves by the count asked for, not by the result: 90 + 100 = 190, which is
    // beyond the 120 bytes of the file.
    EXPECT_EQ(file.position(), 190);
    std::fill(buffer.begin(), buffer.end(), 'x');
    // A read that starts beyond the end gets no byte and returns -1. It still clears the whole
    // buffer, but leaves the position at 190.
    EXPECT_EQ(file.read(buffer.data(), 100), -1);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 100);
    EXPECT_EQ(file.position(), 190);
}

TEST_F(FileTest, WriteGrowsTheLengthAndReadBackAfterSuspend)
{
    File file;
    ASSERT_EQ(file.open(dir_.file("w").c_str(), kModeCreateExclusive), 0);
    file.addRef();
    ASSERT_EQ(file.write("hello world", 11), 11);
    EXPECT_EQ(file.length(), 11);
    EXPECT_EQ(File::openHandleCount() >= 1, true);
    // The count covers all File objects of the process, so the test compares against this value
    // instead of expecting a fixed number.
    const int32_t before = File::openHandleCount();

    ASSERT_EQ(file.suspend(), 0);
    // Suspending twice is an error and must not lower the handle count a second time.
    EXPECT_EQ(file.suspend(), -1);
    EXPECT_EQ(File::openHandleCount(), before - 1);
    // A read after reopening reads at the position the File keeps.
    ASSERT_EQ(file.seek(6), 0);
    char text[6] = {};
    EXPECT_EQ(file.read(text, 5), 5);
    EXPECT_STREQ(text, "world");
    // Nobody called reopen: using the suspended File was enough to take the file again.
    EXPECT_FALSE(file.isSuspended());

    // Suspended a second time with the position at 11, after "world". The seek to 0 must win over
    // that kept position for "hello" to come back.
    ASSERT_EQ(file.suspend(), 0);
    char first[6] = {};
    EXPECT_EQ(file.seek(0), 0);
    EXPECT_EQ(file.read(first, 5), 5);
    EXPECT_STREQ(first, "hello");
    file.close();
    EXPECT_EQ(file.descriptor(), -1);
}

TEST_F(FileTest, ReopenNeverEmptiesTheFileAgain)
{
    File file;
    // The mode empties an existing file when it opens it. Applied again by reopen, it would lose
    // the four bytes written in between, so the length has to be 4 afterwards.
    ASSERT_EQ(file.open(dir_.file("t").c_str(), kModeCreateTruncate), 0);
    file.addRef();
    ASSERT_EQ(file.write("kept", 4), 4);
    ASSERT_EQ(file.suspend(), 0);
    ASSERT_EQ(file.reopen(), 0);
    EXPECT_EQ(file.length(), 4);
    file.close();
    EXPECT_EQ(dir_.read("t"), "kept");
}

TEST_F(FileTest, SaveKeepsTheFileOpenAndHeld)
{
    File file;
    ASSERT_EQ(file.open(dir_.file("s").c_str(), kModeCreateExclusive), 0);
    file.addRef();
    file.write("abc", 3);
    // An equal descriptor number alone proves little, since the system hands out freed numbers
    // again. The refused open below shows as well that the file stayed held across the save.
    const int fd = file.descriptor();
    ASSERT_EQ(file.save(), 0);
    EXPECT_EQ(file.descriptor(), fd);
    File other;
    // Even the sharing read mode is refused, because the first File opened the file exclusively.
    EXPECT_EQ(other.open(dir_.file("s").c_str(), kModeReadShared), -1);
    EXPECT_EQ(other.getLastError(), kWin32SharingViolation);
    file.suspend();
    // save doesn't take a suspended file again the way seek and read do; it fails.
    EXPECT_EQ(file.save(), -1);
}

TEST_F(FileTest, Truncate)
{
    File file;
    ASSERT_EQ(file.open(dir_.write("tr", "0123456789").c_str(), kModeReadWrite), 0);
    // truncate only shortens: 20 lies beyond the 10 bytes present and is refused, with the file
    // left as it was.
    EXPECT_EQ(file.truncate(20), -1);
    ASSERT_EQ(file.truncate(4), 0);
    EXPECT_EQ(file.length(), 4);
    // Nothing was read or written before, yet the position now stands at the new end, 4.
    EXPECT_EQ(file.position(), 4);
    file.close();
    EXPECT_EQ(dir_.read("tr"), "0123");

    File reader;
    ASSERT_EQ(reader.open(dir_.file("tr").c_str(), kModeRead), 0);
    // Length 0 would be a valid cut of the 4 bytes left, so it is the read-only mode that refuses
    // it, as it refuses the write.
    EXPECT_EQ(reader.truncate(0), -1);
    EXPECT_EQ(reader.write("x", 1), -1);
}

TEST_F(FileTest, WriteToAFullDeviceFails)
{
    File file;
    // On Linux this device opens normally and fails each write with "no space left", which gives a
    // full disk without filling one.
    ASSERT_EQ(file.open("/dev/full", kModeReadWrite), 0);
    EXPECT_EQ(file.write("data", 4), -1);
    EXPECT_EQ(file.getLastError(), kWin32DiskFull);
    // The error is kept twice, in the File and as the last error of the platform layer, and both
    // must agree.
    EXPECT_EQ(lastWin32Error(), kWin32DiskFull);
}

TEST_F(FileTest, FilesOfTwoGigabytesAreRefused)
{
    const std::string path = dir_.file("big");
    // Made with system calls, as File itself refuses to work at this size.
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // 0x80000000 is 2147483648, one more than a signed 32-bit length can hold.
    ASSERT_EQ(ftruncate(fd, 0x80000000LL), 0);  // sparse: no disk used
    ::close(fd);
    File file;
    EXPECT_EQ(file.open(path.c_str(), kModeRead), -1);
    EXPECT_EQ(file.getLastError(), kWin32FileTooLarge);
    EXPECT_EQ(file.descriptor(), -1);

    // One byte below the largest length. The first write ends at 0x7FFFFFFF and fits; the second
    // would end at 0x80000000 and is refused.
    ASSERT_EQ(truncate(path.c_str(), 0x7FFFFFFELL), 0);
    ASSERT_EQ(file.open(path.c_str(), kModeReadWrite), 0);
    EXPECT_EQ(file.length(), 0x7FFFFFFE);
    ASSERT_EQ(file.seek(0x7FFFFFFE), 0);
    EXPECT_EQ(file.write("a", 1), 1);
    EXPECT_EQ(file.write("b", 1), -1);
    EXPECT_EQ(file.getLastError(), kWin32FileTooLarge);
}

// Another process sets the file's length (sparse: no disk used); true when
// it could.
bool growInAnotherProcess(const std::string &path, off_t length)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        const bool grown = fd >= 0 && ftruncate(fd, length) == 0;
        // _exit skips the exit handlers and the flushing of output buffers copied from the parent;
        // the result travels only in the exit status.
        _exit(grown ? 0 : 1);
    }
    int status = 0;
    // pid > 0 is tested first: after a failed fork pid is -1, and waitpid(-1) would wait for any
    // child instead.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that another process grows to 2 GiB after it was opened is refused
// as an open refuses it, whenever its length is read again; its length is
// never shown cut to the 32-bit range.
TEST_F(FileTest, AFileGrownToTwoGigabytesByAnotherProcessIsRefused)
{
    const std::string path = dir_.write("grown", "small");
    File file;
    ASSERT_EQ(file.open(path.c_str(), kModeReadShared), 0);
    file.addRef();
    const int fd = file.descriptor();
    ASSERT_TRUE(growInAnotherProcess(path, 0x80000000LL));

    // save reads the length again and finds it too large. It reports that without giving up the
    // descriptor, and length() stays at the last accepted value, the 5 bytes of "small".
    EXPECT_EQ(file.save(), -1);
    EXPECT_EQ(file.getLastError(), kWin32FileTooLarge);
    EXPECT_EQ(file.descriptor(), fd);    // still open, still held
    EXPECT_EQ(file.length(), 5);

    ASSERT_EQ(file.suspend(), 0);
    EXPECT_EQ(file.reopen(), -1);
    EXPECT_EQ(file.getLastError(), kWin32FileTooLarge);
    EXPECT_EQ(lastWin32Error(), kWin32FileTooLarge);
    // Unlike the failed save, a failed reopen leaves no descriptor, but the old length is still
    // shown.
    EXPECT_EQ(file.descriptor(), -1);
    EXPECT_EQ(file.length(), 5);
    EXPECT_EQ(file.seek(0), -1);         // every use tries again and is refused
    EXPECT_EQ(file.getLastError(), kWin32FileTooLarge);

    // A descriptor of the grown file is not taken either.
    const int other = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    File attached;
    EXPECT_EQ(attached.attach(other), -1);
    EXPECT_EQ(attached.getLastError(), kWin32FileTooLarge);
    EXPECT_EQ(attached.descriptor(), -1);
    EXPECT_EQ(attached.length(), 0);
    // A refused attach must not close the descriptor it was given; this close would fail if it
    // had.
    EXPECT_EQ(::close(other), 0);        // still the caller's

    // Back at the largest length that fits, the file is usable again.
    ASSERT_TRUE(growInAnotherProcess(path, 0x7FFFFFFFLL));
    // The earlier refusals are not final: the same File takes the file again without a new open by
    // name.
    EXPECT_EQ(file.reopen(), 0);
    EXPECT_EQ(file.length(), 0x7FFFFFFF);
    char first[6] = {};
    ASSERT_EQ(file.seek(0), 0);
    EXPECT_EQ(file.read(first, 5), 5);
    EXPECT_STREQ(first, "small");
    file.close();
}

TEST_F(FileTest, AttachTakesAnOpenDescriptor)
{
    const std::string path = dir_.write("att", "attached");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    File file;
    ASSERT_EQ(file.attach(fd), 0);
    EXPECT_EQ(file.length(), 8);
    char text[9] = {};
    EXPECT_EQ(file.read(text, 8), 8);
    EXPECT_STREQ(text, "attached");
    // A negative descriptor is refused.
    EXPECT_EQ(file.attach(-1), -1);
}

TEST_F(FileTest, ModifiedTime)
{
    File file;
    ASSERT_EQ(file.open(dir_.write("m", "x").c_str(), kModeReadWrite), 0);
    ASSERT_EQ(file.setModifiedTime(1000000000), 0);
    file.close();
    ASSERT_EQ(file.open(dir_.file("m").c_str(), kModeRead), 0);
    EXPECT_EQ(file.modifiedTime(), 1000000000);
    const int64_t access = file.lastAccessFileTime();
    EXPECT_GT(access, 0);
    // File times count 100-nanosecond steps from 1601, so a second is 10000000 of them. The large
    // constant is the start of 1970, and the sum stands for 42 seconds after it.
    EXPECT_EQ(File::setAccessTimeOf(dir_.file("m").c_str(), 116444736000000000LL + 10000000LL * 42), 0);
    file.close();
    ASSERT_EQ(file.open(dir_.file("m").c_str(), kModeRead), 0);
    EXPECT_EQ(file.lastAccessFileTime(), 116444736000000000LL + 10000000LL * 42);

    trvFileInfo info;
    // Filled beforehand, so the empty title below shows that getFileInfo sets the field.
    std::memset(info.title, 'x', sizeof info.title);
    file.getFileInfo(info);
    EXPECT_EQ(std::string(info.filename), dir_.file("m"));
    EXPECT_EQ(info.size, 1u);
    EXPECT_EQ(info.title[0], '\0');
    DateTime expected;
    expected.fromTimeT(1000000000);
    trvFileDate packed;
    expected.toPacked(packed);
    EXPECT_EQ(std::memcmp(&info.modified, &packed, sizeof packed), 0);
    // Keeps the comparison above from passing merely because both dates are all zero.
    EXPECT_NE(info.modified.year, 0);
}

}  // namespace
