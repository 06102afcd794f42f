#include "objects/containers/allocpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

TEST(AllocPool, MakesItemsInBatchesAndReusesThem)
{
    AllocPool pool(40, 3, 5);
    EXPECT_EQ(pool.itemsMade(), 3);
    EXPECT_EQ(pool.freeCount(), 3);
    std::vector<void *> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(pool.alloc());
    EXPECT_EQ(pool.itemsMade(), 8);     // the fourth made a batch of five
    EXPECT_EQ(pool.freeCount(), 4);
    for (void *item : items) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % 16, 0u);
        std::memset(item, 0xAB, 40);    // the whole item is the caller's
    }
    EXPECT_EQ(std::set<void *>(items.begin(), items.end()).size(), items.size());
    void *last = items.back();
    pool.free(last);
    EXPECT_EQ(pool.freeCount(), 5);
    EXPECT_EQ(pool.alloc(), last);      // freed items come back first
    for (void *item : items)
        pool.free(item);
    EXPECT_EQ(pool.itemsMade(), 8);
    pool.free(nullptr);
}

TEST(AllocPool, ZeroInitialItems)
{
    AllocPool pool(8, 0, 0);
    EXPECT_EQ(pool.itemsMade(), 0);
    void *item = pool.alloc();
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(pool.itemsMade(), 1);     // growBy is at least one
    pool.free(item);
}

TEST(AllocPool, SharedBetweenThreads)
{
    AllocPool pool(24, 4, 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 2000; ++i) {
                void *item = pool.alloc();
                std::memset(item, t, 24);
                pool.free(item);
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(pool.freeCount(), pool.itemsMade());
}

// An item of another pool is reported and refused: it never joins this
// pool's free list, where it would be handed out as too small.
TEST(AllocPool, ForeignItemIsRefused)
{
    AllocPool small(16, 1, 1);
    AllocPool large(32, 1, 1);
    void *item = large.alloc();
    small.free(item);
    EXPECT_EQ(small.freeCount(), 1);
    large.free(item);
    EXPECT_EQ(large.freeCount(), 1);
}
