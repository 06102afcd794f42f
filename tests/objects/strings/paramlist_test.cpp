/*
 * Checks that a list of named values can be written as text and read back. Values, a negative
 * number and an array go in, the raw text is compared, and a second list built from that text must
 * return them.
 */
#include "objects/strings/paramlist.h"

#include <gtest/gtest.h>

namespace {

TEST(ParamList, ValuesAndArrays)
{
    ParamList list;
    list.put("name", "a b");
    list.putLong("n", -42);
    const int32_t values[] = {1, -2, 300};
    list.putLongArray("arr", values, 3);
    EXPECT_STREQ(list.c_str(), "{name=a b} {n=-42} {arr=1 -2 300 } ");

    ParamList copy(list.c_str());
    XString out("kept");
    ASSERT_EQ(copy.get("name", out), 0);
    EXPECT_EQ(out, "a b");
    EXPECT_EQ(copy.get("nam", out), -1) << "the key holds the '='";
    EXPECT_EQ(out, "a b");
    EXPECT_EQ(copy.getLong("n"), -42);
    EXPECT_EQ(copy.getLong("absent"), 0);
    int32_t back[2] = {};
    EXPECT_EQ(copy.getLongArray("arr", back, 2), 3) << "the count of numbers, beyond the room too";
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], -2);
    EXPECT_EQ(copy.getLongArray("absent", back, 2), 0);

    // With no closing brace the value runs to the end of the text.
    ParamList open("{x=unclosed");
    ASSERT_EQ(open.get("x", out), 0);
    EXPECT_EQ(out, "unclosed");
}

}  // namespace
