/*
 * Checks a doubly linked list whose nodes point to data and may own it, as the flag given to
 * append() says. An iterator walks it in both directions and can also remove or release the node
 * it stands on; a sentinel marks both ends, where the iterator yields null. The shared tally of
 * live Data objects tells whether owned data was deleted, so each test has to leave it at zero for
 * the next.
 */
#include "h/dlist.h"

#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Data : SafeObject {
    static int alive;
    int32_t value;
    explicit Data(int32_t v) : value(v) { ++alive; }
    ~Data() { --alive; }
};
int Data::alive = 0;

std::vector<int32_t> forward(DList<Data> &list)
{
    std::vector<int32_t> out;
    DListIter<Data> it(list);
    for (Data *d = it.first(); d != nullptr; d = it.next())
        out.push_back(d->value);
    return out;
}

TEST(DList, AppendIterateBothWaysAndVerify)
{
    DList<Data> list;
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.verify(), 0);
    // The true hands each object to its node, so clear() below deletes all four.
    for (int32_t v = 1; v <= 4; ++v)
        list.append(new Data(v), true);
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.verify(), 0);
    EXPECT_EQ(forward(list), (std::vector<int32_t>{1, 2, 3, 4}));
    DListIter<Data> it(list);
    std::vector<int32_t> back;
    for (Data *d = it.last(); d != nullptr; d = it.prev())
        back.push_back(d->value);
    EXPECT_EQ(back, (std::vector<int32_t>{4, 3, 2, 1}));
    // Walking back past the first node leaves the iterator on the sentinel, which has no data.
    EXPECT_EQ(it.current(), nullptr);
    list.clear();
    EXPECT_EQ(Data::alive, 0);
    EXPECT_EQ(list.verify(), 0);
}

TEST(DList, RemovingWhileIteratingGoesOnWithTheNextNode)
{
    DList<Data> list;
    for (int32_t v = 1; v <= 6; ++v)
        list.append(new Data(v), true);
    DListIter<Data> it(list);
    for (Data *d = it.first(); d != nullptr; d = it.next())
        if (d->value % 2 == 0)
            it.removeCurrent();
    EXPECT_EQ(forward(list), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(Data::alive, 3);
    EXPECT_EQ(list.verify(), 0);
    // Removing the first node stands on the sentinel: next is the new first.
    it.first();
    it.removeCurrent();
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.next()->value, 3);
    // Back on the sentinel, so the removal that follows has no node to take.
    it.reset();
    it.removeCurrent();  // on the sentinel: nothing
    EXPECT_EQ(list.count(), 2);
}

TEST(DList, ReleaseKeepsOwnedDataAlive)
{
    // Lives on the stack, so it must be appended as not owned; deleting it would be undefined
    // behaviour.
    Data keep(100);
    {
        DList<Data> list;
        list.append(new Data(1), true);
        list.append(&keep, false);
        DListIter<Data> it(list);
        it.first();
        // Unlinks the node but leaves its data alive, and the caller has to delete it from now on.
        // The tally of 2 below is this object and keep.
        Data *released = it.release();
        ASSERT_NE(released, nullptr);
        EXPECT_EQ(released->value, 1);
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(Data::alive, 2);
        delete released;
        // As after a removal, the iterator goes on with the node behind the released one.
        EXPECT_EQ(it.next()->value, 100);
    }
    // A node that does not own its data leaves it alone.
    EXPECT_EQ(Data::alive, 1);
    EXPECT_EQ(keep.value, 100);
}

}  // namespace
