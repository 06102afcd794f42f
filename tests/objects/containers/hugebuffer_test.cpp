/*
 * Exercises an arena that splits its size into blocks of at most 65400 bytes and hands out pieces
 * from one block after the other. A piece never spans two blocks, so moving on gives up what is
 * left in the current one. The tests follow getFree, isFull and the returned addresses through
 * alloc, freeLast and reset, and finally construct an object inside the arena.
 */
#include "objects/containers/hugebuffer.h"

#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<int32_t> blockSizes(const HugeBuffer &buffer)
{
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < buffer.blockCount(); ++i) {
        sizes.push_back(buffer.block(i)->getSize());
        EXPECT_EQ(buffer.block(i)->isMarked(), 1);
    }
    return sizes;
}

TEST(HugeBuffer, SplitsItsSizeIntoBlocks)
{
    // Full blocks are cut off first and the rest becomes a last block: 200000 - 3 * 65400 = 3800.
    // A rest as small as 100 gets no block, as with 65500, yet getFree still counts it.
    struct Case {
        int32_t size;
        std::vector<int32_t> blocks;
    } cases[] = {{600, {600}},
                 {65400, {65400}},
                 {65500, {65400}},
                 {66000, {65400, 600}},
                 {70000, {65400, 4600}},
                 {200000, {65400, 65400, 65400, 3800}}};
    for (const Case &c : cases) {
        HugeBuffer buffer(c.size);
        EXPECT_EQ(buffer.isReady(), 1) << c.size;
        EXPECT_EQ(blockSizes(buffer), c.blocks) << c.size;
        EXPECT_EQ(buffer.getFree(), c.size);
    }
    EXPECT_EQ(defaultCacheSize(), 1048576);
}

TEST(HugeBuffer, MovesOnToTheNextBlockGivingUpTheRest)
{
    HugeBuffer buffer(70000);
    char *first = static_cast<char *>(buffer.alloc(65000));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(buffer.getFree(), 5000);
    char *second = static_cast<char *>(buffer.alloc(1000));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, buffer.block(1)->base());
    // After 65000 bytes the first block has 400 left, too few for 1000. Those 400 are given up,
    // which leaves 3600, all in the second block.
    EXPECT_EQ(buffer.getFree(), 5000 - 400 - 1000);
    EXPECT_EQ(buffer.isFull(), 0);
    EXPECT_EQ(buffer.alloc(3700), nullptr);  // the last block has 3600 left
    EXPECT_EQ(buffer.isFull(), 1);
    buffer.reset();
    EXPECT_EQ(buffer.isFull(), 0);
    EXPECT_EQ(buffer.getFree(), 70000);
    // reset goes back to the first block, and its full 65400 bytes are available again at the same
    // address.
    EXPECT_EQ(static_cast<char *>(buffer.alloc(65400)), first);
}

TEST(HugeBuffer, FullOnceBelowTheReserve)
{
    HugeBuffer buffer(2000);
    EXPECT_NE(buffer.alloc(1400), nullptr);
    EXPECT_EQ(buffer.isFull(), 0);
    EXPECT_NE(buffer.alloc(100), nullptr);
    // isFull is an early warning and not a refusal: small pieces are still handed out afterwards.
    EXPECT_EQ(buffer.isFull(), 1);  // 500 left, below 512
    EXPECT_NE(buffer.strdup("still fits"), nullptr);
}

TEST(HugeBuffer, FreeLastGivesBackExactlyTheMostRecentPiece)
{
    HugeBuffer buffer(70000);
    char *a = static_cast<char *>(buffer.alloc(100));
    buffer.freeLast();
    EXPECT_EQ(buffer.getFree(), 70000);
    EXPECT_EQ(buffer.alloc(100), a);
    // A piece that moved on to the next block: both blocks as before.
    buffer.alloc(64000);
    char *moved = static_cast<char *>(buffer.alloc(2000));
    EXPECT_EQ(moved, buffer.block(1)->base());
    buffer.freeLast();
    // The first block held 100 + 64000 bytes, so the 2000 went to the second block. Undoing it
    // also brings back the 1300 bytes given up in the first, and the next piece starts there at a
    // + 64100.
    EXPECT_EQ(buffer.getFree(), 70000 - 64100);
    EXPECT_EQ(static_cast<char *>(buffer.alloc(1000)), a + 64100);
    buffer.freeLast();
    buffer.freeLast();  // once only
    EXPECT_EQ(buffer.getFree(), 70000 - 64100);
    // After a failed allocation nothing in use is given back.
    EXPECT_EQ(buffer.alloc(100000), nullptr);
    const int32_t freeAfterFailure = buffer.getFree();
    // The failed call must not leave the piece before it open to being undone, as its owner still
    // uses it.
    buffer.freeLast();
    EXPECT_EQ(buffer.getFree(), freeAfterFailure);
}

TEST(HugeBuffer, TooSmallForABlockFailsCleanly)
{
    for (int32_t size : {-1, 0, 1, 100, 512}) {
        HugeBuffer buffer;
        EXPECT_EQ(buffer.allocate(size), -1) << size;
        EXPECT_EQ(buffer.isReady(), 0);
        EXPECT_EQ(buffer.blockCount(), 0);
        EXPECT_EQ(buffer.alloc(1), nullptr);
        EXPECT_EQ(buffer.isFull(), 1);
        buffer.reset();
        buffer.freeLast();
        EXPECT_EQ(buffer.strdup("x"), nullptr);
        EXPECT_EQ(buffer.getFree(), 0);
    }
    HugeBuffer tiny(100);
    EXPECT_EQ(tiny.isReady(), 0);
    EXPECT_EQ(tiny.alloc(10), nullptr);
}

struct Placed : SafeObject {
    int64_t value = 42;
    void *pointer = nullptr;
};

TEST(HugeBuffer, PlacesAlignedObjectsInsideTheArena)
{
    const SafeNew::Counts before = SafeNew::counts();
    HugeBuffer buffer(5000);
    buffer.alloc(3);  // the next piece is not aligned
    Placed *object = new (buffer) Placed();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % 16, 0u);
    EXPECT_EQ(object->value, 42);
    // All three belong to the buffer; placing the object adds none of its own.
    EXPECT_EQ(SafeNew::counts().allocations, before.allocations + 3);  // table, block object, block
    HugeBuffer empty;
    // Without room the new expression yields null, so callers have to check the result.
    EXPECT_EQ(new (empty) Placed(), nullptr);
}

}  // namespace
