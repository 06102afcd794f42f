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
    EXPECT_EQ(small.add("a-very-long-pattern-that-does-not-fit-in-the-block-at-all-even-with-the-slack"), 0);
    EXPECT_EQ(small.add(std::string(300, 'x').c_str()), -1) << "no room for its text";
    StringSet set(64);
    set.append("x*");
    set.append("y*");
    FilterGroup fromSet;
    fromSet.addSet(set);
    EXPECT_EQ(fromSet.count(), 2);
}

}  // namespace
