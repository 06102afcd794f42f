/*
 * Checks a string array that sorts on insertion, owns its text and finds entries by exact match.
 * Duplicates are kept and a null is stored as an empty string. The second test watches the
 * allocator's live block count around copies, assignment and clearing.
 */
#include "objects/containers/sortedstringarray.h"

#include "objects/memory/safenew.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> all(const SortedStringArray &a)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < a.count(); ++i)
        out.push_back(a[i]);
    return out;
}

TEST(SortedStringArray, KeepsCopiesInStrcmpOrder)
{
    SortedStringArray a(20, 5);
    char text[16] = "pear";
    a.add(text);
    // Overwriting the buffer shows that the first add took a copy.
    std::strcpy(text, "apple");
    a.add(text);
    a.add("Zebra");
    a.add("apple");
    a.add(nullptr);
    a.add("\xe9t\xe9");
    // Bytes compare as unsigned: 'Z' (0x5A) sorts before 'a' (0x61), and 0xE9 after both.
    EXPECT_EQ(all(a), (std::vector<std::string>{"", "Zebra", "apple", "apple", "pear", "\xe9t\xe9"}));
    EXPECT_EQ(a.find("pear"), 4);
    EXPECT_EQ(a.find("apple"), 2);
    EXPECT_EQ(a.find("Pear"), -1);
    EXPECT_EQ(a.find(""), 0);
    EXPECT_STREQ(a[99], "");
}

TEST(SortedStringArray, CopiesAndClearsWithItsPool)
{
    const SafeNew::Counts before = SafeNew::counts();
    {
        SortedStringArray a(2, 2);
        // 7 and 300 share no factor, so i * 7 % 300 yields each number from 0 to 299 once, out of
        // order.
        for (int i = 0; i < 300; ++i)
            a.add(("word" + std::to_string(i * 7 % 300)).c_str());
        SortedStringArray b(a);
        EXPECT_EQ(all(b), all(a));
        SortedStringArray c;
        c.add("old");
        c = a;
        EXPECT_EQ(all(c), all(a));
        a.clear();
        EXPECT_EQ(a.count(), 0);
        EXPECT_EQ(a.find("word1"), -1);
        // The copies do not share the cleared pool.
        EXPECT_EQ(b.find("word1"), c.find("word1"));
        EXPECT_GE(b.find("word299"), 0);
        a.add("fresh");
        EXPECT_EQ(a.find("fresh"), 0);
    }
    EXPECT_EQ(SafeNew::counts().liveBlocks, before.liveBlocks);
}

}  // namespace
