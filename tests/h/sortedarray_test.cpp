/*
 * Exercises an array that stays sorted as elements are added, with add returning the index where
 * the element now stands. Equal elements go in front of their run unless a unique add is asked
 * for, which returns the index of the existing one. The tests cover strings, then tagged records
 * compared by key alone, which makes the order among equals visible.
 */
#include "h/sortedarray.h"

#include "h/charptr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> texts(const SortedArray<CharPtr> &a)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < a.count(); ++i)
        out.push_back(a[i].text);
    return out;
}

TEST(SortedArray, AddKeepsOrderAndDuplicates)
{
    SortedArray<CharPtr> a(20, 5);
    EXPECT_EQ(a.add("b"), 0);
    EXPECT_EQ(a.add("a"), 0);
    EXPECT_EQ(a.add("c"), 2);
    EXPECT_EQ(a.add("a"), 0);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"a", "a", "b", "c"}));

    SortedArray<CharPtr> u(20, 5);
    u.add("b");
    u.add("a");
    u.add("c");
    EXPECT_EQ(u.add("a", true), 0);
    EXPECT_EQ(u.addUnique("c"), 2);
    EXPECT_EQ(texts(u), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(SortedArray, SearchGivesThePositionIndex)
{
    SortedArray<CharPtr> a(20, 5);
    EXPECT_EQ(a.search("x"), -1);
    EXPECT_EQ(a.find("x"), -1);
    a.add("a");
    a.add("b");
    a.add("c");
    struct Case {
        const char *text;
        // A search without a match still gives an index: "z" gets 2, the last one, while find
        // gives -1. For an empty array search gives -1 too.
        int32_t position, found;
    } cases[] = {{"bb", 1, -1}, {"0", 0, -1}, {"z", 2, -1}, {"a", 0, 0}, {"b", 1, 1}, {"c", 2, 2}};
    for (const Case &c : cases) {
        EXPECT_EQ(a.search(c.text), c.position) << c.text;
        EXPECT_EQ(a.find(c.text), c.found) << c.text;
    }
}

// New elements go before their equals; the search finds the first of a run.
struct Tagged {
    int32_t key, tag;
    bool operator<(const Tagged &o) const { return key < o.key; }
    bool operator==(const Tagged &o) const { return key == o.key; }
};

TEST(SortedArray, EqualElementsAndAgreementWithAReferenceSort)
{
    SortedArray<Tagged> a(4, 4);
    a.add({5, 1});
    a.add({5, 2});
    a.add({5, 3});
    a.add({1, 4});
    ASSERT_EQ(a.count(), 4);
    // The 5s were added with tags 1, 2, 3 and stand as 3, 2, 1 behind the key 1.
    EXPECT_EQ(a[1].tag, 3);
    EXPECT_EQ(a[2].tag, 2);
    EXPECT_EQ(a[3].tag, 1);
    EXPECT_EQ(a.search({5, 0}), 1);

    SortedArray<Tagged> b(20, 5);
    std::vector<int32_t> reference;
    uint32_t seed = 12345;
    for (int i = 0; i < 500; ++i) {
        seed = seed * 1103515245u + 12345u;
        // With 97 possible keys, 500 adds are bound to repeat some.
        const int32_t key = static_cast<int32_t>((seed >> 16) % 97);
        reference.push_back(key);
        const int32_t at = b.add({key, i});
        ASSERT_EQ(b[at].key, key);
        ASSERT_EQ(b.search({key, 0}), b.find({key, 0}));
        // The new element must lead its run, so its left neighbour is strictly smaller.
        ASSERT_TRUE(at == 0 || b[at - 1].key < key);
    }
    std::sort(reference.begin(), reference.end());
    for (int32_t i = 0; i < b.count(); ++i)
        ASSERT_EQ(b[i].key, reference[static_cast<std::size_t>(i)]);
}

}  // namespace
