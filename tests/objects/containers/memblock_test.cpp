/*
 * Tests a single fixed block that hands out consecutive pieces and fails with null once they no
 * longer fit. Only the latest piece can be undone, and reset makes the whole block available
 * again.
 */
#include "objects/containers/memblock.h"

#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MemBlock, HandsOutPiecesBackToBack)
{
    MemBlock block(100);
    ASSERT_TRUE(block.isAllocated());
    char *a = static_cast<char *>(block.alloc(60));
    char *b = static_cast<char *>(block.alloc(40));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a + 60);
    EXPECT_EQ(block.alloc(1), nullptr);
    EXPECT_EQ(block.getUsed(), 100);
    EXPECT_EQ(block.getFree(), 0);
    block.undoLast();
    EXPECT_EQ(block.getFree(), 40);
    block.undoLast();  // only the most recent piece
    EXPECT_EQ(block.getFree(), 40);
    EXPECT_EQ(block.alloc(40), b);
    // 100 bytes are in use, so giving back 1000 is cut to 100.
    block.giveBack(1000);  // never more than is in use
    EXPECT_EQ(block.getFree(), 100);
    EXPECT_EQ(block.alloc(-1), nullptr);
    // Dirties the first bytes, so that the zeros read after reset must come from allocZeroed.
    std::memset(block.alloc(10), 0x55, 10);
    block.reset();
    unsigned char *z = static_cast<unsigned char *>(block.allocZeroed(10));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(z[i], 0);
}

TEST(MemBlock, AllocateOnlyOnceAndRelease)
{
    MemBlock block;
    EXPECT_FALSE(block.isAllocated());
    EXPECT_EQ(block.alloc(1), nullptr);
    EXPECT_EQ(block.allocate(-5), -1);
    EXPECT_EQ(block.allocate(50, "objects\\MEMTEST", 1), 0);
    // A block that holds memory refuses a second allocate and keeps its 50 bytes; release has to
    // come first.
    EXPECT_EQ(block.allocate(50), -1);
    EXPECT_EQ(block.getSize(), 50);
    block.release();
    EXPECT_EQ(block.base(), nullptr);
    EXPECT_EQ(block.getFree(), 0);
    EXPECT_EQ(block.allocate(8), 0);
}

TEST(MemBlock, StrdupCopiesWithTheNulOrFails)
{
    MemBlock block(12);
    char *one = block.strdup("hello");
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(one, "hello");
    EXPECT_EQ(block.getUsed(), 6);
    // With its NUL the text needs 8 bytes and 6 are left. The failure uses up nothing, so "world"
    // then fits exactly.
    EXPECT_EQ(block.strdup("toolong"), nullptr);
    EXPECT_STREQ(block.strdup(XString("world")), "world");
    EXPECT_EQ(block.getFree(), 0);
    block.reset();
    EXPECT_STREQ(block.strdup(static_cast<const char *>(nullptr)), "");
}

}  // namespace
