/*
 * Drives a fixed-capacity ring of integers through pushes and removals at both ends, removal by
 * value and moves to either end. The contents are compared in logical order, by walking the slots
 * from the head, so a wrapped ring reads like an unwrapped one. Full, empty and absent cases are
 * expected to answer -1 and leave the ring usable.
 */
#include "objects/containers/ring.h"

#include "objects/memory/safenewhooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int32_t> fromHead(const Ring &ring)
{
    std::vector<int32_t> out;
    // The start slot is found by searching for the head's value, so the values must be distinct: a
    // duplicate could match another slot first.
    int32_t i = ring.indexOf(ring.headValue());
    for (int32_t n = 0; n < ring.count(); ++n) {
        out.push_back(ring.at(i));
        i = (i + 1) % ring.capacity();
    }
    return out;
}

std::vector<std::string> logged;
void recordLog(const char *text) { logged.push_back(text); }

TEST(Ring, OldestAtTheHeadNewestAtTheTail)
{
    SafeNewHooks hooks;
    hooks.logEvent = recordLog;
    installSafeNewHooks(hooks);
    Ring ring(3);
    // Replaced right after construction, so that the log holds the constructor's two entries and
    // nothing from later steps.
    installSafeNewHooks(SafeNewHooks());
    EXPECT_EQ(logged, (std::vector<std::string>{"Ring::Ring", "Ring::Ring done"}));
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_EQ(ring.removeHead(), -1);
    EXPECT_EQ(ring.pushTail(1), 1);
    EXPECT_EQ(ring.pushTail(2), 2);
    // The result is not the count: the third push leaves three values yet returns 0. Failure is
    // -1.
    EXPECT_EQ(ring.pushTail(3), 0);
    EXPECT_EQ(ring.pushTail(4), -1);
    EXPECT_EQ(ring.pushHead(4), -1);
    EXPECT_EQ(ring.removeHead(), 1);
    EXPECT_EQ(ring.moveToTail(2), 0);
    EXPECT_EQ(fromHead(ring), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(ring.headValue(), 3);
    EXPECT_EQ(ring.tailValue(), 2);
}

TEST(Ring, RemoveAnywhereAndMoveToEitherEnd)
{
    Ring ring(5);
    for (int32_t v : {10, 20, 30, 40})
        ring.pushTail(v);
    EXPECT_EQ(ring.remove(20), 0);
    EXPECT_EQ(ring.remove(99), -1);
    EXPECT_EQ(fromHead(ring), (std::vector<int32_t>{10, 30, 40}));
    ring.moveToHead(40);
    EXPECT_EQ(fromHead(ring), (std::vector<int32_t>{40, 10, 30}));
    ring.moveToTail(77);  // absent: just pushed
    EXPECT_EQ(fromHead(ring), (std::vector<int32_t>{40, 10, 30, 77}));
    EXPECT_EQ(ring.removeTail(), 77);
    EXPECT_EQ(ring.removeHead(), 40);
    // Wrapping around the end of the array many times.
    for (int32_t v = 0; v < 50; ++v) {
        ring.pushTail(v);
        // Each round ends with two values: 10, 30 becomes 10, 30, 0, then 30, 0, 10, then 0, 10.
        ring.moveToTail(ring.headValue());
        ring.removeHead();
    }
    EXPECT_EQ(ring.count(), 2);
    EXPECT_EQ(ring.at(-1), -1);
    EXPECT_EQ(ring.at(5), -1);
}

TEST(Ring, DegenerateCapacities)
{
    Ring none(0);
    EXPECT_EQ(none.pushTail(1), -1);
    EXPECT_EQ(none.removeTail(), -1);
    EXPECT_EQ(none.remove(1), -1);
    Ring one(1);
    EXPECT_EQ(one.pushTail(5), 0);
    EXPECT_EQ(one.pushHead(6), -1);
    EXPECT_EQ(one.removeHead(), 5);
    EXPECT_EQ(one.pushHead(6), 0);
    EXPECT_EQ(one.tailValue(), 6);
}

}  // namespace
