/*
 * Fills FilterGroup objects one pattern at a time, from a separated list or from a StringSet, and
 * then matches names against them. Patterns are stored in lower case, and both the number of
 * patterns and the bytes for their text are limited, so each way of running out has its case.
 */
#include "objects/setup/filtergroup.h"

#include "objects/containers/stringset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FilterGroup, PatternsAndRoom)
{
    FilterGroup group(4, 20);
    EXPECT_EQ(group.add("*.TXT"), 0);
    EXPECT_EQ(group.add("  "), -1);
    EXPECT_EQ(group.add(nullptr), -1);
    // The two refusals before this took no slot, so this is the second pattern of the three that a
    // capacity of 4 allows.
    EXPECT_EQ(group.add("A*"), 0);
    EXPECT_EQ(group.add("b*"), 0);
    EXPECT_EQ(group.add("c*"), -1) << "capacity - 1 patterns at most";
    EXPECT_STREQ(group.pattern(0), "*.txt");
    EXPECT_TRUE(group.matches("read.me.TXT"));
    EXPECT_TRUE(group.matches("apple"));
    EXPECT_FALSE(group.matches("zebra"));
    group.reset();
    EXPECT_EQ(group.count(), 0);
    EXPECT_FALSE(group.matches("apple"));
    FilterGroup small(10, 4);
    // The text block is larger than the 4 bytes asked for, so this pattern still fits while the
    // 300 characters below do not.
    EXPECT_EQ(small.add("a-very-long-pattern-that-does-not-fit-in-the-block-at-all-even-with-the-slack"), 0);
    EXPECT_EQ(small.add(std::string(300, 'x').c_str()), -1) << "no room for its text";
    StringSet set(64);
    set.append("x*");
    set.append("y*");
    FilterGroup fromSet;
    fromSet.addSet(set);
    EXPECT_EQ(fromSet.count(), 2);
}

TEST(FilterGroup, ListsSplitAndNamesWithoutExtensionGetAFullStop)
{
    FilterGroup group;
    // Four pieces give six patterns, since "readme" and "notes" are each stored a second time with
    // a full stop; runs of separators add nothing.
    EXPECT_EQ(group.addList(" *.TXT;README,\tdoc?.rtf\r\nNotes ;; "), 6);
    const char *const expected[] = {"*.txt", "readme", "readme.", "doc?.rtf", "notes", "notes."};
    ASSERT_EQ(group.count(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(group.pattern(i), expected[i]) << i;
    // File selection tests a name without extension with a '.' appended.
    EXPECT_TRUE(group.matches("readme."));
    EXPECT_TRUE(group.matches("notes."));
    EXPECT_TRUE(group.matches("docs.rtf"));
    // Without a wildcard a pattern must cover the whole name, not just its beginning.
    EXPECT_FALSE(group.matches("readme.txt.bak"));
    EXPECT_EQ(group.addList(nullptr), 0);
    EXPECT_EQ(group.addList(" ,; "), 0);

    // Each piece of ten letters takes 23 bytes with its twin; a group of
    // 200 free bytes takes pieces while 81 are left: six of the ten.
    FilterGroup small(100, 100);
    ASSERT_EQ(small.getFree(), 200);
    // Five pieces use 115 bytes and leave 85, enough to take a sixth; that leaves 62, below the 81
    // needed, so the rest are dropped. Twelve counts both forms of six pieces.
    EXPECT_EQ(small.addList("aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee "
                            "ffffffffff gggggggggg hhhhhhhhhh iiiiiiiiii jjjjjjjjjj"),
              12);
    EXPECT_LT(small.getFree(), FilterGroup::kListRoom);
    EXPECT_STREQ(small.pattern(11), "ffffffffff.");
}

}  // namespace
