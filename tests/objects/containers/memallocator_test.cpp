/*
 * Checks a pool that adds memory blocks as requests need them and keeps every piece in place until
 * the pool is emptied or destroyed. Allocation counters taken before and after show how many
 * blocks were made and that none stay behind.
 */
#include "objects/containers/memallocator.h"

#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(MemAllocator, BigRequestsRaiseTheBlockSize)
{
    MemAllocator pool(1024);
    EXPECT_TRUE(pool.isReady());
    const SafeNew::Counts before = SafeNew::counts();
    char *big = static_cast<char *>(pool.alloc(2000));
    ASSERT_NE(big, nullptr);
    // A request above the block size of 1024 raises it for later blocks too.
    EXPECT_EQ(pool.blockSize(), 2000);
    // One new block of 2000 bytes, the object holding it and its data.
    EXPECT_EQ(SafeNew::counts().liveBlocks, before.liveBlocks + 2);
    char *small = static_cast<char *>(pool.alloc(100));
    ASSERT_NE(small, nullptr);
    char *next = static_cast<char *>(pool.alloc(100));
    EXPECT_EQ(next, small + 100);  // the later block has room for both
    // The first 2000 bytes are used up by big, so small opens a second block of the raised size.
    // The original block of 1024 is not gone back to.
    EXPECT_EQ(SafeNew::counts().liveBytes - before.liveBytes,
              2 * (2000 + SafeNew::objectSize(sizeof(LinkedMemBlock))));
    // The limit lies just below 64000 bytes.
    EXPECT_EQ(pool.alloc(64000), nullptr);
    EXPECT_NE(pool.alloc(63999), nullptr);
    EXPECT_EQ(pool.alloc(-1), nullptr);
}

TEST(MemAllocator, StrdupKeepsEveryTextUntilFreeAll)
{
    const SafeNew::Counts before = SafeNew::counts();
    {
        MemAllocator pool(16);  // raised to 128
        EXPECT_EQ(pool.blockSize(), 128);
        std::vector<char *> copies;
        for (int i = 0; i < 200; ++i)
            copies.push_back(pool.strdup(("text number " + std::to_string(i)).c_str()));
        for (int i = 0; i < 200; ++i)
            ASSERT_STREQ(copies[static_cast<std::size_t>(i)], ("text number " + std::to_string(i)).c_str());
        EXPECT_STREQ(pool.strdup(nullptr), "");
        pool.freeAll();
        EXPECT_FALSE(pool.isReady());
        EXPECT_STREQ(pool.strdup("again"), "again");  // a new block is made
        EXPECT_EQ(pool.init(), 0);
    }
    // The pool went out of scope above, so its destructor has run before the counts are compared.
    EXPECT_EQ(SafeNew::counts().liveBlocks, before.liveBlocks);
}

}  // namespace
