/*
 * Exercises a heap of fixed capacity that hands out the highest-ranked item first, and the
 * sentinel given to its constructor once nothing is left. Rank comes from the item's own compare
 * method or from a functor passed as the second template argument.
 */
#include "h/heapasvector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Item {
    int32_t value = 0;
    int compare(const Item &o) const { return value - o.value; }  // larger ranks higher
};

TEST(HeapAsVector, PopsInRankOrderThenTheSentinel)
{
    HeapAsVector<Item> heap(10, Item{1000});
    Item out;
    heap.pop(out);
    EXPECT_EQ(out.value, 1000);
    for (int32_t v : {4, 9, 1, 7, 7, 3})
        heap.push(Item{v});
    EXPECT_EQ(heap.count(), 6);
    EXPECT_EQ(heap.isEmpty(), 0);
    heap.top(out);
    EXPECT_EQ(out.value, 9);
    std::vector<int32_t> popped;
    while (heap.count() > 0) {
        heap.pop(out);
        popped.push_back(out.value);
    }
    EXPECT_EQ(popped, (std::vector<int32_t>{9, 7, 7, 4, 3, 1}));
    EXPECT_EQ(heap.isEmpty(), 1);
    heap.pop(out);
    EXPECT_EQ(out.value, 1000);
}

struct Smaller {
    // Turns the rank round: for 2 and 5 it gives 5 - 2 = 3, so 2 comes out first.
    int operator()(int32_t a, int32_t b) const { return b - a; }
};

TEST(HeapAsVector, FullHeapIgnoresPushesAndACustomRankOrders)
{
    HeapAsVector<int32_t, Smaller> heap(3, -1000000);
    // The heap is full after 5, 2 and 8, so 1 is dropped although it would have ranked first.
    for (int32_t v : {5, 2, 8, 1})
        heap.push(v);
    EXPECT_EQ(heap.count(), 3);
    int32_t out = 0;
    heap.pop(out);
    EXPECT_EQ(out, 2);
    heap.pop(out);
    EXPECT_EQ(out, 5);
    heap.pop(out);
    EXPECT_EQ(out, 8);
    heap.pop(out);
    EXPECT_EQ(out, -1000000);
}

TEST(HeapAsVector, RandomItemsComeOutSorted)
{
    HeapAsVector<Item> heap(300, Item{1 << 30});
    std::vector<int32_t> values;
    uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 12 bits give 0 to 4095, far below the sentinel 1 << 30.
        values.push_back(static_cast<int32_t>(seed >> 20));
        heap.push(Item{values.back()});
    }
    std::sort(values.rbegin(), values.rend());
    for (int32_t expected : values) {
        Item out;
        heap.pop(out);
        ASSERT_EQ(out.value, expected);
    }
    // A larger request is cut to 32767, the largest int16_t.
    EXPECT_EQ(HeapAsVector<Item>(100000, Item{}).capacity(), 32767);
}

}  // namespace
