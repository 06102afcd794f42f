/*
 * Checks a growable array through its capacity, its count and its contents, which change
 * separately: resize() moves only the capacity, while add(), insertAt() and writing through at()
 * also move the count. Plain integers show the values and the growth steps. A type that counts its
 * live objects then shows that the whole capacity is constructed, not just the counted elements,
 * and that the storage is one block of the engine's allocator.
 */
#include "h/arrayasvector.h"

#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ArrayAsVector, GrowsInStepsOfDelta)
{
    // The expected capacities fit the smallest multiple of delta above resizeTo + 1: 24 + 1 = 25
    // is itself a multiple of 5, so 30 results, while 21 gives 25. A delta of 0 works as 1, so
    // resizing to 1 gives 3. A size that already fits changes nothing.
    struct Case {
        int32_t capacity, delta, resizeTo, expected;
    } cases[] = {{20, 5, 21, 25}, {20, 5, 24, 30}, {20, 5, 20, 20}, {0, 0, 1, 3}, {4, 10, 5, 10}};
    for (const Case &c : cases) {
        ArrayAsVector<int32_t> v(c.capacity, c.delta);
        v.resize(c.resizeTo);
        EXPECT_EQ(v.capacity(), c.expected) << c.capacity << "/" << c.delta << " -> " << c.resizeTo;
        EXPECT_EQ(v.count(), 0);
    }
    ArrayAsVector<int32_t> v(20, 5);
    for (int32_t i = 0; i < 21; ++i)
        EXPECT_EQ(v.add(i * 3), i);
    EXPECT_EQ(v.capacity(), 25);
    for (int32_t i = 0; i < 21; ++i)
        EXPECT_EQ(v[i], i * 3);
    EXPECT_EQ(ArrayAsVector<int32_t>(3, -4).delta(), 1);
}

TEST(ArrayAsVector, AtExtendsTheCountAndNewElementsAreZero)
{
    ArrayAsVector<int32_t> v(20, 5);
    v.at(7) = 70;
    EXPECT_EQ(v.count(), 8);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(v.at(i), 0);
    // Index 40 lies beyond the capacity of 20, so the storage must grow here and carry the 70 at
    // index 7 along.
    v.at(40) = 4;
    EXPECT_EQ(v.count(), 41);
    EXPECT_GE(v.capacity(), 41);
    EXPECT_EQ(v.at(7), 70);
    // The const reference picks the const at(), which cannot extend the array.
    const ArrayAsVector<int32_t> &c = v;
    EXPECT_EQ(c.at(1000), c.at(0));  // outside: element 0, no growth
    EXPECT_EQ(v.count(), 41);
}

TEST(ArrayAsVector, InsertAtAndFind)
{
    ArrayAsVector<int32_t> v(2, 1);
    v.add(1);
    v.add(3);
    v.insertAt(2, 1);
    v.insertAt(9, 6);  // behind the count: stored there, count 7
    const int32_t expected[] = {1, 2, 3, 0, 0, 0, 9};
    ASSERT_EQ(v.count(), 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(v[i], expected[i]);
    EXPECT_EQ(v.find(3), 2);
    EXPECT_EQ(v.find(9), 6);
    // The gap left by insertAt(9, 6) holds zeros at 3, 4 and 5; the first match wins.
    EXPECT_EQ(v.find(0), 3);
    EXPECT_EQ(v.find(42), -1);
    // Elements behind the count are never found.
    ArrayAsVector<int32_t> w(20, 5);
    w.at(5) = 5;
    w.clear();
    EXPECT_EQ(w.find(5), -1);
    EXPECT_EQ(w.find(0), -1);
}

TEST(ArrayAsVector, CopiesByAssignment)
{
    ArrayAsVector<int32_t> a(20, 5);
    for (int32_t i = 0; i < 30; ++i)
        a.add(i);
    ArrayAsVector<int32_t> b(2, 2);
    b.add(99);
    // The target is smaller and already holds an element; assignment replaces the 99 instead of
    // adding behind it.
    b = a;
    ASSERT_EQ(b.count(), 30);
    EXPECT_GE(b.capacity(), 31);
    EXPECT_EQ(b[29], 29);
    ArrayAsVector<int32_t> c(a);
    EXPECT_EQ(c.count(), 30);
    c[0] = 5;
    EXPECT_EQ(a[0], 0);
}

// Tallies construction and destruction. Assignment leaves the tally alone, since it creates no
// object.
struct Counted {
    static int alive;
    int32_t value = 0;
    Counted() { ++alive; }
    Counted(const Counted &o) : value(o.value) { ++alive; }
    Counted &operator=(const Counted &) = default;
    ~Counted() { --alive; }
    bool operator==(const Counted &o) const { return value == o.value; }
};
int Counted::alive = 0;

TEST(ArrayAsVector, ElementsComeFromTheEngineAllocator)
{
    // Other code may hold blocks already, so only the difference to this count matters.
    const SafeNew::Counts before = SafeNew::counts();
    {
        ArrayAsVector<Counted> v(20, 5);
        EXPECT_EQ(Counted::alive, 20);
        EXPECT_EQ(SafeNew::counts().liveBlocks, before.liveBlocks + 1);
        Counted c;
        c.value = 1;
        for (int i = 0; i < 21; ++i)
            v.add(c);
        // The 21st add() grows the capacity from 20 to 25; with the local c that makes 26, so the
        // old storage's elements were destroyed.
        EXPECT_EQ(Counted::alive, 26);
    }
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(SafeNew::counts().liveBlocks, before.liveBlocks);
}

}  // namespace
