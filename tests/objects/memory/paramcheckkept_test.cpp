// The pointer tests keep a probe pipe per thread and ask the kernel about
// one mapping at a time: what they answer must still follow every change
// of the protection at once, hold for thousands of probes in a row, in
// another thread and in a child after fork.
#include "objects/memory/paramcheck.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

class KeptProbes : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<char *>(mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(base_, MAP_FAILED);
        std::memset(base_, 'a', 2 * page_);
    }
    void TearDown() override { munmap(base_, 2 * page_); }
    int32_t both() const { return static_cast<int32_t>(2 * page_); }

    size_t page_ = 0;
    char *base_ = nullptr;
};

TEST_F(KeptProbes, AnswersFollowEachChangeOfTheProtection) {
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(isBadWritePtr(base_, both()));
        ASSERT_EQ(mprotect(base_ + page_, page_, PROT_READ), 0);
        EXPECT_TRUE(isBadWritePtr(base_, both()));   // the range spans a read-only mapping
        EXPECT_FALSE(isBadReadPtr(base_, both()));
        ASSERT_EQ(mprotect(base_ + page_, page_, PROT_NONE), 0);
        EXPECT_TRUE(isBadReadPtr(base_, both()));
        EXPECT_TRUE(isBadWritePtr(base_ + page_, 1));
        ASSERT_EQ(mprotect(base_ + page_, page_, PROT_READ | PROT_WRITE), 0);
    }
    // Unmapped: no mapping holds the address.
    ASSERT_EQ(munmap(base_ + page_, page_), 0);
    EXPECT_TRUE(isBadWritePtr(base_ + page_, 1));
    EXPECT_TRUE(isBadReadPtr(base_ + page_, 1));
    EXPECT_FALSE(isBadWritePtr(base_, static_cast<int32_t>(page_)));
}

TEST_F(KeptProbes, AFileMappingPastTheFilesEndIsNotUsable) {
    // Anonymous memory with the rights is taken at the kernel's word; a
    // file's pages are still probed, as the rights do not show where the
    // file ends.
    char name[] = "/tmp/paramcheckXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    ASSERT_EQ(write(fd, "x", 1), 1);
    void *mapped = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    char *file = static_cast<char *>(mapped);
    EXPECT_FALSE(isBadWritePtr(file, 1));
    EXPECT_TRUE(isBadWritePtr(file + page_, 1));
    EXPECT_TRUE(isBadWritePtr(file, both()));
    EXPECT_TRUE(isBadReadPtr(file + page_, 1));
    munmap(mapped, 2 * page_);
}

TEST_F(KeptProbes, ManyProbesInARowAndInAnotherThread) {
    for (int i = 0; i < 100000; ++i)
        ASSERT_FALSE(isBadReadPtr(base_ + (i % 2) * page_, 1)) << i;
    bool ok = true;
    std::thread other([&] {
        for (int i = 0; i < 1000 && ok; ++i)
            ok = !isBadWritePtr(base_, both()) && !isBadStringPtr("text", 10);
    });
    other.join();
    EXPECT_TRUE(ok);
}

TEST_F(KeptProbes, AChildAfterForkAsksAboutItsOwnMemory) {
    ASSERT_FALSE(isBadWritePtr(base_, both()));   // the parent's pipe and maps are in use
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's own protection, not its parent's.
        mprotect(base_, page_, PROT_READ);
        const bool right = isBadWritePtr(base_, 1) && !isBadReadPtr(base_, 1) &&
                           !isBadWritePtr(base_ + page_, 1);
        _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(isBadWritePtr(base_, both()));
}

}  // namespace
