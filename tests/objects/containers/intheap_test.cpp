/*
 * Tests a priority queue of 16-bit items ordered by a caller's comparison, where a positive result
 * means that the first item ranks higher. The items are mostly indexes into keys the caller keeps,
 * reached through the user data pointer, so the heap never sees a key itself. That makes the
 * caller responsible for telling the heap when the key of a queued item changes. The last test
 * covers this by comparing two ways of running the same merge.
 */
#include "objects/containers/intheap.h"

#include "objects/memory/safenewhooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The operands are swapped to put the smallest on top: for a = 3 and b = 7 the result is 4, so 3
// ranks higher.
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
    // An empty heap answers 0xFFFF, which a caller could not tell from an item of that value; the
    // merges below therefore ask isEmpty first.
    EXPECT_EQ(heap.pop(), 0xFFFF);
}

TEST(IntHeap, OverflowIsShownAndNothingStored)
{
    SafeNewHooks hooks;
    hooks.showError = recordShow;
    installSafeNewHooks(hooks);
    shown.clear();
    // A caller's array has to be two entries longer than the capacity passed with it.
    uint16_t array[3 + 2] = {};
    IntHeap heap(array, 3, smallerRanksHigher, nullptr);
    for (uint16_t v : {5, 1, 4, 2})
        heap.push(v);
    installSafeNewHooks(SafeNewHooks());
    // The fourth push, 2, is the one refused, although it would rank above 4 and 5. The pops below
    // give 1, 4, 5 without it.
    EXPECT_EQ(shown, std::vector<std::string>{"ERROR heap overflow"});
    EXPECT_EQ(heap.count(), 3);
    EXPECT_EQ(heap.pop(), 1);
    EXPECT_EQ(heap.pop(), 4);
    EXPECT_EQ(heap.pop(), 5);
}

TEST(IntHeap, MergesByTheCallersKeys)
{
    // "apple" stands at indexes 1 and 4. Either may come out first, as the test compares the texts
    // and not the indexes.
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

namespace {

// As the index merge orders its tracks: by key, then the higher item first.
int byKeyThenItem(void *userData, uint16_t a, uint16_t b)
{
    // For equal keys a - b decides, so item 4 comes before item 1. Distinct items never compare
    // equal, which leaves exactly one valid order and lets the two merges be compared entry by
    // entry.
    const int byKeys = byKey(userData, a, b);
    return byKeys != 0 ? byKeys : static_cast<int>(a) - static_cast<int>(b);
}

// A k-way merge that moves the top item's key on in place gives the order
// that popping and pushing it again gives (no two items rank equal).
TEST(IntHeap, ATopWhoseKeyMovesOnTakesItsPlaceAsAPopAndPushWould)
{
    for (const int streams : {1, 2, 5, 37, 97}) {
        std::vector<std::vector<std::string>> lists(static_cast<size_t>(streams));
        uint32_t seed = 7u + static_cast<uint32_t>(streams);
        for (auto &list : lists) {
            for (int i = 0; i < 40; ++i) {
                seed = seed * 1103515245u + 12345u;
                // One to three copies of a letter from a to f allow just 18 texts, so 40 per list
                // are bound to repeat and the tie rule is put to work. The fixed seed makes each
                // run the same.
                list.push_back(std::string(1 + (seed >> 28) % 3, static_cast<char>('a' + (seed >> 16) % 6)));
            }
            std::sort(list.begin(), list.end());
        }
        // Merges all lists once. keys[s] is the current key of stream s and next[s] the index of
        // the one after it; both start afresh on each call, so the two runs share only the input
        // lists.
        auto merged = [&](bool inPlace) {
            std::vector<std::string> keys(static_cast<size_t>(streams));
            std::vector<size_t> next(static_cast<size_t>(streams), 0);
            std::vector<uint16_t> items(static_cast<size_t>(streams) + 2);
            IntHeap heap(items.data(), static_cast<uint16_t>(streams), byKeyThenItem, &keys);
            for (uint16_t s = 0; s < streams; ++s) {
                // The key has to be in place before the push, which compares by it.
                keys[s] = lists[s][next[s]++];
                heap.push(s);
            }
            std::vector<std::string> out;
            while (!heap.isEmpty()) {
                const uint16_t s = heap.top();
                out.push_back(keys[s] + "/" + std::to_string(s));
                const bool more = next[s] < lists[s].size();
                // From here the top's key may no longer fit its place. The next heap call has to
                // be topChanged or pop, because a push would compare against a heap out of order.
                if (more)
                    keys[s] = lists[s][next[s]++];
                if (inPlace && more) {
                    // A stream that has run out cannot stay in the heap, so it is popped in both
                    // modes.
                    heap.topChanged();
                } else {
                    heap.pop();
                    if (more)
                        heap.push(s);
                }
            }
            return out;
        };
        const std::vector<std::string> popped = merged(false);
        EXPECT_EQ(popped.size(), static_cast<size_t>(streams) * 40u);
        EXPECT_EQ(merged(true), popped) << streams << " streams";
    }
}

} // namespace
