/*
 * Checks a pool that hands out ready-made objects and takes them back for reuse, first in one
 * thread and then in four. A live-object tally shows who destroys what: the pool destroys the
 * objects lying in it, the caller those still handed out.
 */
#include "h/cachingallocator.h"

#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

struct Table : SafeObject {
    static int alive;
    Table *cachingLink = nullptr;
    int32_t uses = 0;
    Table() { ++alive; }
    virtual ~Table() { --alive; }
};
int Table::alive = 0;

TEST(CachingAllocator, ReusesGivenBackObjectsAndMakesMoreWhenEmpty)
{
    {
        CachingAllocator<Table> pool(2);
        EXPECT_EQ(pool.made(), 2);
        Table *a = pool.take();
        Table *b = pool.take();
        EXPECT_NE(a, b);
        EXPECT_EQ(a->cachingLink, nullptr);
        Table *c = pool.take();  // none free: made anew
        EXPECT_EQ(pool.made(), 3);
        pool.giveBack(b);
        // Only b is free at this point, so the pool must return it rather than make a fourth
        // object.
        EXPECT_EQ(pool.take(), b);
        pool.giveBack(a);
        pool.giveBack(b);
        pool.giveBack(nullptr);
        // c is still handed out: not destroyed with the pool.
        EXPECT_EQ(Table::alive, 3);
        delete c;
    }
    EXPECT_EQ(Table::alive, 0);
}

TEST(CachingAllocator, ServesManyThreads)
{
    CachingAllocator<Table> pool(5);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                Table *table = pool.take();
                // This increment is not atomic: it relies on the pool never lending one table to
                // two threads at once.
                ++table->uses;
                pool.giveBack(table);
            }
        });
    for (std::thread &t : threads)
        t.join();
    std::set<Table *> distinct;
    int32_t uses = 0;
    // All tables are back by now, so taking made() of them empties the pool without making more.
    for (int i = 0; i < pool.made(); ++i) {
        Table *table = pool.take();
        distinct.insert(table);
        uses += table->uses;
    }
    EXPECT_EQ(static_cast<int32_t>(distinct.size()), pool.made());
    // 4 threads times 2000 rounds; a lost increment would lower the sum.
    EXPECT_EQ(uses, 8000);
    // Returned so that the pool destroys them at the end of the test.
    for (Table *table : distinct)
        pool.giveBack(table);
}

}  // namespace
