// Share modes between two processes and between two opens of one process,
// and the refusal to delete or rename a file that is held open.
#include "platform/sharedfile.h"

#include "platform/win32error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sys/mman.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint32_t kRead = kGenericRead;
constexpr uint32_t kReadWrite = kGenericRead | kGenericWrite;
// Read and write are the only rights shared here.
constexpr uint32_t kShareAll = kFileShareRead | kFileShareWrite;

// Gives each test a fresh folder and a path in it. The file itself does not exist until a test
// opens it with a creating mode.
class SharedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/sharedfile_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/LOCK.IX";
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Runs an open in a child process; gives the Win32 code it met (0 when
    // it succeeded).
    static uint32_t openInChild(const std::string &path, uint32_t access,
                                uint32_t share, uint32_t creation)
    {
        // The child makes no test assertions, since a failure recorded in its copy of the process
        // would be lost. It reports through its exit status alone.
        const pid_t pid = fork();
        if (pid == 0) {
            uint32_t error = 0;
            const int fd = sharedFileOpen(path.c_str(), access, share, creation, &error);
            if (fd >= 0)
                sharedFileClose(fd);
            // _exit leaves without running exit handlers or flushing output buffers copied from
            // the parent, which would print twice. An exit status carries eight bits, enough for
            // the codes expected here.
            _exit(static_cast<int>(error & 0xFF));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that died from a signal gives 255, so that a crash cannot pass for a success.
        return WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 255u;
    }

    std::string dir_;
    std::string path_;
};

// One pair of opens on the same file. The second succeeds only if each side's access is covered by
// what the other side shares. A plain reader beside a writer shows why both directions count: the
// writer lets others read, but the reader does not share writing, so it is refused.
struct ShareCase {
    const char *what;
    uint32_t firstAccess, firstShare;
    uint32_t secondAccess, secondShare;
    bool secondSucceeds;
};

// The holders of the index lock: reader (read, others read and write),
// shared writer (read/write, others read), exclusive writer (read/write,
// nobody else).
const ShareCase kShareCases[] = {
    {"reader beside reader", kRead, kShareAll, kRead, kShareAll, true},
    {"shared writer beside reader", kRead, kShareAll, kReadWrite, kFileShareRead, true},
    {"reader beside shared writer", kReadWrite, kFileShareRead, kRead, kShareAll, true},
    {"second shared writer", kReadWrite, kFileShareRead, kReadWrite, kFileShareRead, false},
    {"exclusive writer beside reader", kRead, kShareAll, kReadWrite, 0, false},
    {"reader beside exclusive writer", kReadWrite, 0, kRead, kShareAll, false},
    {"second exclusive writer", kReadWrite, 0, kReadWrite, 0, false},
    {"plain reader beside writer", kReadWrite, kFileShareRead, kRead, kFileShareRead, false},
    {"writer beside plain reader", kRead, kFileShareRead, kReadWrite, kShareAll, false},
};

// Each pair is tried twice against the same holder, first from a child and then from this process,
// and must end the same way.
TEST_F(SharedFileTest, ShareMatrixBetweenProcessesAndWithinOne)
{
    for (const ShareCase &c : kShareCases) {
        SCOPED_TRACE(c.what);
        uint32_t error = 0;
        // The mode creates the file on the first case and opens the existing one on the later
        // cases.
        const int first = sharedFileOpen(path_.c_str(), c.firstAccess, c.firstShare,
                                         kOpenAlways, &error);
        ASSERT_GE(first, 0) << error;

        const uint32_t expected = c.secondSucceeds ? 0 : kWin32SharingViolation;
        EXPECT_EQ(openInChild(path_, c.secondAccess, c.secondShare, kOpenAlways), expected);

        // The child has closed its file and ended by now, so only the first open stands in the
        // way. Locks owned by a process, such as classic fcntl locks, never conflict within it, so
        // this half needs its own check.
        const int second = sharedFileOpen(path_.c_str(), c.secondAccess, c.secondShare,
                                          kOpenAlways, &error);
        EXPECT_EQ(second >= 0, c.secondSucceeds);
        if (second >= 0)
            sharedFileClose(second);
        else
            EXPECT_EQ(error, kWin32SharingViolation);
        sharedFileClose(first);

        // Once the holder is gone the second open always succeeds.
        EXPECT_EQ(openInChild(path_, c.secondAccess, c.secondShare, kOpenAlways), 0u);
    }
}

TEST_F(SharedFileTest, ManyReadersThenNoExclusiveWriter)
{
    int readers[10];
    for (int &fd : readers) {
        // The error argument is optional and may be null.
        fd = sharedFileOpen(path_.c_str(), kRead, kShareAll, kOpenAlways, nullptr);
        ASSERT_GE(fd, 0);
    }
    // All ten readers share writing, and the writer shares reading, so it may join them. The
    // exclusive writer shares nothing and is refused until the last reader has closed.
    EXPECT_EQ(openInChild(path_, kReadWrite, kFileShareRead, kOpenAlways), 0u);
    EXPECT_EQ(openInChild(path_, kReadWrite, 0, kOpenAlways), kWin32SharingViolation);
    for (int fd : readers)
        sharedFileClose(fd);
    EXPECT_EQ(openInChild(path_, kReadWrite, 0, kOpenAlways), 0u);
}

// Processes racing for the file: an exclusive writer is never held beside
// anyone, a shared writer never beside another writer.
TEST_F(SharedFileTest, RacingOpensNeverBreakTheRules)
{
    // Counters of the present holders in each role, kept in memory that all the children see, with
    // totals of broken rules and successful opens.
    struct Shared {
        std::atomic<int> readers, sharedWriters, exclusiveWriters, violations, wins;
    };
    // An anonymous shared mapping stays common to parent and children after fork, where ordinary
    // memory would become a private copy in each child and the counts would never meet.
    void *memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Shared *shared = new (memory) Shared{};
    // Creates the file up front, because the children open existing files only and would otherwise
    // all fail.
    const int fd = sharedFileOpen(path_.c_str(), kReadWrite, kShareAll, kOpenAlways, nullptr);
    ASSERT_GE(fd, 0);
    sharedFileClose(fd);

    constexpr int kChildren = 9;
    pid_t children[kChildren];
    for (int c = 0; c < kChildren; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            // Nine children make three of each role.
            const int role = c % 3;  // 0 reader, 1 shared writer, 2 exclusive writer
            for (int round = 0; round < 200; ++round) {
                const int held = role == 0   ? sharedFileOpen(path_.c_str(), kRead, kShareAll, kOpenExisting, nullptr)
                                 : role == 1 ? sharedFileOpen(path_.c_str(), kReadWrite, kFileShareRead, kOpenExisting, nullptr)
                                             : sharedFileOpen(path_.c_str(), kReadWrite, 0, kOpenExisting, nullptr);
                // A refusal is the normal outcome of a lost race; the round is simply given up.
                if (held < 0)
                    continue;
                std::atomic<int> &mine = role == 0 ? shared->readers : role == 1 ? shared->sharedWriters : shared->exclusiveWriters;
                // The counter goes up after the open and down before the close, so it never shows
                // a holder that does not have the file. The reverse order would report violations
                // that did not happen.
                ++mine;
                ++shared->wins;
                // The three values are not read at one instant, but this process holds the file
                // throughout. Any forbidden partner seen in that time is a real violation.
                const int r = shared->readers, s = shared->sharedWriters, e = shared->exclusiveWriters;
                if (s > 1 || e > 1 || (e == 1 && (r > 0 || s > 0)))
                    ++shared->violations;
                // Holding the file for a moment gives the other processes time to collide with it.
                usleep(100);
                --mine;
                sharedFileClose(held);
            }
            _exit(0);
        }
    }
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    EXPECT_EQ(shared->violations.load(), 0);
    // Without one successful open, the absence of violations would prove nothing.
    EXPECT_GT(shared->wins.load(), 0);
    munmap(memory, sizeof(Shared));
}

// Creating over an existing file empties it, so the share check has to come before the truncation.
// The holder's four bytes must still be there after the refused open.
TEST_F(SharedFileTest, RefusedOpenDoesNotEmptyTheFile)
{
    const int holder = sharedFileOpen(path_.c_str(), kReadWrite, 0, kCreateAlways, nullptr);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(write(holder, "data", 4), 4);
    EXPECT_EQ(openInChild(path_, kReadWrite, 0, kCreateAlways), kWin32SharingViolation);
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4);
    sharedFileClose(holder);
}

TEST_F(SharedFileTest, DeleteAndRenameOfAHeldFileAreRefused)
{
    const int holder = sharedFileOpen(path_.c_str(), kRead, kShareAll, kOpenAlways, nullptr);
    ASSERT_GE(holder, 0);
    EXPECT_TRUE(sharedFileIsHeld(path_.c_str()));

    // The child returns the Win32 code of the delete as its exit status.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(static_cast<int>(sharedFileDelete(path_.c_str())));
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(kWin32SharingViolation));

    // The process that holds the file gets no exception for its own handle.
    EXPECT_EQ(sharedFileDelete(path_.c_str()), kWin32SharingViolation);
    const std::string other = dir_ + "/OTHER.IX";
    EXPECT_EQ(sharedFileRename(path_.c_str(), other.c_str(), true), kWin32SharingViolation);
    // The refused calls must have left the file under its old name.
    EXPECT_EQ(access(path_.c_str(), F_OK), 0);

    sharedFileClose(holder);
    EXPECT_FALSE(sharedFileIsHeld(path_.c_str()));
    EXPECT_EQ(sharedFileRename(path_.c_str(), other.c_str(), true), 0u);
    EXPECT_EQ(sharedFileDelete(other.c_str()), 0u);
    // The first delete already removed it, so a second one reports a missing file.
    EXPECT_EQ(sharedFileDelete(other.c_str()), kWin32FileNotFound);
}

TEST_F(SharedFileTest, RenameOntoAHeldOrExistingTarget)
{
    const std::string target = dir_ + "/TARGET";
    // Makes the source file and lets it go, so that only the target's state decides the renames
    // below.
    const int a = sharedFileOpen(path_.c_str(), kReadWrite, 0, kCreateNew, nullptr);
    ASSERT_GE(a, 0);
    sharedFileClose(a);
    const int held = sharedFileOpen(target.c_str(), kRead, kShareAll, kCreateNew, nullptr);
    ASSERT_GE(held, 0);
    // The last argument allows replacing. Without it an existing target is reported as such, even
    // though it is also held; with it the holder is what stands in the way.
    EXPECT_EQ(sharedFileRename(path_.c_str(), target.c_str(), false), kWin32AlreadyExists);
    EXPECT_EQ(sharedFileRename(path_.c_str(), target.c_str(), true), kWin32SharingViolation);
    sharedFileClose(held);
    EXPECT_EQ(sharedFileRename(path_.c_str(), target.c_str(), true), 0u);
}

// The path is a function because the temporary folder is not known until a test runs. The lambdas
// in the table must stay free of captures to convert to a plain function pointer.
struct ErrorCase {
    const char *what;
    std::string (*path)(const std::string &dir);
    uint32_t access, creation;
    uint32_t expected;
};

// A missing last name and a missing folder above it give different codes, even when the mode would
// create the file.
const ErrorCase kErrorCases[] = {
    {"missing file", [](const std::string &d) { return d + "/none"; }, kRead, kOpenExisting,
     kWin32FileNotFound},
    {"missing folder", [](const std::string &d) { return d + "/no/such"; }, kRead, kOpenExisting,
     kWin32PathNotFound},
    {"create in missing folder", [](const std::string &d) { return d + "/no/such"; }, kReadWrite,
     kOpenAlways, kWin32PathNotFound},
    {"a folder", [](const std::string &d) { return d; }, kRead, kOpenExisting,
     kWin32AccessDenied},
    {"empty path", [](const std::string &) { return std::string(); }, kRead, kOpenExisting,
     kWin32PathNotFound},
};

TEST_F(SharedFileTest, OpenFailuresCarryTheirCodes)
{
    for (const ErrorCase &c : kErrorCases) {
        SCOPED_TRACE(c.what);
        uint32_t error = 0;
        // Cleared first, so that the code read afterwards can only come from this open. It must
        // agree with the one given through the argument.
        setLastWin32Error(0);
        EXPECT_EQ(sharedFileOpen(c.path(dir_).c_str(), c.access, kShareAll, c.creation, &error), -1);
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(lastWin32Error(), c.expected);
    }
    const int fd = sharedFileOpen(path_.c_str(), kReadWrite, 0, kCreateNew, nullptr);
    ASSERT_GE(fd, 0);
    // Closed before the second try, so the refusal comes from the file's existence and not from
    // sharing.
    sharedFileClose(fd);
    uint32_t error = 0;
    EXPECT_EQ(sharedFileOpen(path_.c_str(), kReadWrite, 0, kCreateNew, &error), -1);
    EXPECT_EQ(error, kWin32FileExists);
}

// A plain open of a pipe for reading waits until a writer appears, and none ever does here, so a
// blocking open would hang the test.
TEST_F(SharedFileTest, PipesAreRefusedWithoutBlocking)
{
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    uint32_t error = 0;
    EXPECT_EQ(sharedFileOpen(fifo.c_str(), kRead, kShareAll, kOpenExisting, &error), -1);
    EXPECT_EQ(error, kWin32AccessDenied);
}

TEST_F(SharedFileTest, DevicesOpenWithoutShareRules)
{
    // Both opens share nothing; on an ordinary file the second would meet a sharing violation.
    const int a = sharedFileOpen("/dev/null", kReadWrite, 0, kOpenExisting, nullptr);
    const int b = sharedFileOpen("/dev/null", kReadWrite, 0, kOpenExisting, nullptr);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    sharedFileClose(a);
    sharedFileClose(b);
}

TEST(Win32ErrorTest, CodesAndTexts)
{
    EXPECT_EQ(win32ErrorFromErrno(ENOENT), kWin32FileNotFound);
    EXPECT_EQ(win32ErrorFromErrno(EACCES), kWin32AccessDenied);
    EXPECT_EQ(win32ErrorFromErrno(ENOSPC), kWin32DiskFull);
    EXPECT_EQ(win32ErrorFromErrno(EBADF), kWin32InvalidHandle);
    // Even an error that has nothing to do with files must not turn into 0, which means success.
    EXPECT_NE(win32ErrorFromErrno(EHOSTDOWN), 0u);
    char text[64];
    EXPECT_STREQ(win32ErrorText(2, text, sizeof text), "File or directory not found");
    EXPECT_STREQ(win32ErrorText(21, text, sizeof text), "Exec format error [21]");
    EXPECT_STREQ(win32ErrorText(22, text, sizeof text), "Error Code [22]");
    // A buffer of 8 takes seven characters and the terminator, so the longer text is cut.
    EXPECT_STREQ(win32ErrorText(32, text, 8), "Error C");
}

}  // namespace
