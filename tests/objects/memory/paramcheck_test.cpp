/*
 * Checks the pointer tests against memory whose protection is known. A fixture maps adjoining
 * pages with different rights, so a range can be made to cross a border by a single byte. Text,
 * path and code pointers are tested as well, with null counting as bad.
 */
#include "objects/memory/paramcheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void sampleFunction() {}

class Pages : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Three pages: read-write, read-only, no access.
        base_ = static_cast<char *>(mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(base_, MAP_FAILED);
        // The fill has to come before mprotect, since writing to the second page afterwards would
        // fault.
        std::memset(base_, 'a', 2 * page_);
        ASSERT_EQ(mprotect(base_ + page_, page_, PROT_READ), 0);
        ASSERT_EQ(mprotect(base_ + 2 * page_, page_, PROT_NONE), 0);
    }
    void TearDown() override { munmap(base_, 3 * page_); }

    size_t page_ = 0;
    char *base_ = nullptr;
};

TEST_F(Pages, ReadTestFollowsTheProtection) {
    const int32_t page = static_cast<int32_t>(page_);
    EXPECT_FALSE(isBadReadPtr(base_, 2 * page));
    // The one extra byte is the first of the no-access page.
    EXPECT_TRUE(isBadReadPtr(base_, 2 * page + 1));
    EXPECT_TRUE(isBadReadPtr(base_ + 2 * page_, 1));
    EXPECT_TRUE(isBadReadPtr(nullptr, 4));
    // An empty range touches no memory, so it is not bad.
    EXPECT_FALSE(isBadReadPtr(base_, 0));
}

TEST_F(Pages, WriteTestFollowsTheProtection) {
    const int32_t page = static_cast<int32_t>(page_);
    EXPECT_FALSE(isBadWritePtr(base_, page));
    EXPECT_TRUE(isBadWritePtr(base_, page + 1));
    EXPECT_TRUE(isBadWritePtr(base_ + page_, 4));
    EXPECT_EQ(base_[0], 'a');   // nothing was written
}

TEST_F(Pages, StringTestStopsAtTheNulOrTheLimit) {
    // "aa" then NUL, right before the no-access page.
    char *tail = base_ + 2 * page_ - 3;
    ASSERT_EQ(mprotect(base_ + page_, page_, PROT_READ | PROT_WRITE), 0);
    tail[2] = '\0';
    EXPECT_FALSE(isBadStringPtr(tail, 100));
    // The byte must be changed while the page is still writable; only then is it made read-only
    // again.
    tail[2] = 'a';   // now the text runs into the no-access page
    ASSERT_EQ(mprotect(base_ + page_, page_, PROT_READ), 0);
    EXPECT_TRUE(isBadStringPtr(tail, 100));
    // The limit of 3 ends the scan on the last readable byte, so the missing NUL does not matter.
    EXPECT_FALSE(isBadStringPtr(tail, 3));
    EXPECT_FALSE(isBadPathPtr("/tmp/x"));
    EXPECT_TRUE(isBadPathPtr(nullptr));
}

TEST(ParamCheck, CodePointerMustBeExecutable) {
    EXPECT_FALSE(isBadCodePtr(reinterpret_cast<const void *>(&sampleFunction)));
    static int data = 0;
    // Static data is readable but lies in memory without the execute right.
    EXPECT_TRUE(isBadCodePtr(&data));
    EXPECT_TRUE(isBadCodePtr(nullptr));
}

}  // namespace
