/*
 * Counts live objects and blocks to show that the owning pointers destroy what they hold when
 * reassigned or leaving scope, and that release hands the object back to the caller.
 */
#include "h/heapptr.h"

#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

namespace {

struct Base : SafeObject {
    static int alive;
    Base() { ++alive; }
    virtual ~Base() { --alive; }
};
int Base::alive = 0;

struct Derived : Base {
    static int derivedAlive;
    Derived() { ++derivedAlive; }
    ~Derived() override { --derivedAlive; }
};
int Derived::derivedAlive = 0;

TEST(HeapPtr, DestroysThroughTheVirtualDestructor)
{
    {
        HeapPtr<Base> p(new Derived());
        EXPECT_EQ(Derived::derivedAlive, 1);
        // Assignment deletes the held Derived through the virtual destructor of Base, so both of
        // its counters drop.
        p = new Base();
        EXPECT_EQ(Derived::derivedAlive, 0);
        EXPECT_EQ(Base::alive, 1);
        Base *raw = p.release();
        EXPECT_FALSE(p);
        // After release the pointer no longer owns the object, so the test must delete it.
        delete raw;
        HeapPtr<Base> q;
        EXPECT_EQ(q.get(), nullptr);
        q.reset(new Derived());
    }
    EXPECT_EQ(Base::alive, 0);
    EXPECT_EQ(Derived::derivedAlive, 0);
}

TEST(ArrayPtr, DestroysTheArray)
{
    const SafeNew::Counts before = SafeNew::counts();
    {
        ArrayPtr<Base> a(new Base[4]);
        EXPECT_EQ(Base::alive, 4);
        EXPECT_EQ(SafeNew::counts().liveBlocks, before.liveBlocks + 1);
    }
    EXPECT_EQ(Base::alive, 0);
    EXPECT_EQ(SafeNew::counts().liveBlocks, before.liveBlocks);
}

}  // namespace
