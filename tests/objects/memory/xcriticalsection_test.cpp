/*
 * Checks that the critical section can be entered repeatedly by its holder and keeps other threads
 * out, using scoped locks both on the shared global section and on a local one.
 */
#include "objects/memory/xcriticalsection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(XCriticalSection, GlobalIsOneReentrantSection)
{
    XCriticalSection &section = globalCriticalSection();
    EXPECT_EQ(&section, &globalCriticalSection());
    XCriticalSection::Lock outer(section);
    XCriticalSection::Lock inner(section);   // the same thread may enter again
    SUCCEED();
}

TEST(XCriticalSection, GuardsAgainstOtherThreads)
{
    XCriticalSection section;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                XCriticalSection::Lock lock(section);
                XCriticalSection::Lock again(section);
                // The counter is not atomic, so only the lock prevents lost increments; eight
                // threads of 20000 rounds must give exactly 160000.
                ++counter;
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(counter, 8 * 20000);
}
