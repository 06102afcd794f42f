#include "objects/containers/intheap.h"

#include "objects/memory/safenewhooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

int smallerRanksHigher(void *, uint16_t a, uint16_t b) { return static_cast<int>(b) - static_cast<int>(a); }

// Items are indexes into the caller's keys, as in a k-way merge.
int byKey(void *userData, uint16_t a, uint16_t b)
{
    const std::vector<std::string> &keys = *static_cast<std::vector<std::string> *>(userData);
    return keys[b].compare(keys[a]);
}

std::vector<std::string> shown;
void recordShow(const char *text) { shown.push_back(text); }

TEST(IntHeap, PopsInRankOrderThenTheSentinel)
{
    IntHeap heap(static_cast<int16_t>(10), smallerRanksHigher, nullptr);
    ASSERT_EQ(heap.isGood(), 1);
    EXPECT_EQ(heap.isEmpty(), 1);
    for (uint16_t v : {7, 3, 9})
        heap.push(v);
    EXPECT_EQ(heap.isEmpty(), 0);
    EXPECT_EQ(heap.top(), 3);
    EXPECT_EQ(heap.pop(), 3);
    EXPECT_EQ(heap.pop(), 7);
    EXPECT_EQ(heap.pop(), 9);
    EXPECT_EQ(heap.isEmpty(), 1);
    EXPECT_EQ(heap.pop(), 0xFFFF);
}

TEST(IntHeap, OverflowIsShownAndNothingStored)
{
    SafeNewHooks hooks;
    hooks.showError = recordShow;
    installSafeNewHooks(hooks);
    shown.clear();
    uint16_t array[3 + 2] = {};
    IntHeap heap(array, 3, smallerRanksHigher, nullptr);
    for (uint16_t v : {5, 1, 4, 2})
        heap.push(v);
    installSafeNewHooks(SafeNewHooks());
    EXPECT_EQ(shown, std::vector<std::string>{"ERROR heap overflow"});
    EXPECT_EQ(heap.count(), 3);
    EXPECT_EQ(heap.pop(), 1);
    EXPECT_EQ(heap.pop(), 4);
    EXPECT_EQ(heap.pop(), 5);
}

TEST(IntHeap, MergesByTheCallersKeys)
{
    std::vector<std::string> keys = {"pear", "apple", "fig", "kiwi", "apple", "banana", "date", "cherry"};
    std::vector<uint16_t> array(keys.size() + 2);
    IntHeap heap;
    EXPECT_EQ(heap.isGood(), 0);
    heap.init(array.data(), static_cast<uint16_t>(keys.size()), byKey, &keys);
    for (uint16_t i = 0; i < keys.size(); ++i)
        heap.push(i);
    std::vector<std::string> merged;
    while (!heap.isEmpty())
        merged.push_back(keys[heap.pop()]);
    std::vector<std::string> expected = keys;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(merged, expected);
    // The caller's array holds the sentinel in the heap's slot 0.
    EXPECT_EQ(array[1], 0xFFFF);
}

}  // namespace
