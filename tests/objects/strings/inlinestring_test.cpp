// An InlineString given a capacity holds and cuts texts exactly as an owned
// XString of that capacity, whether the capacity fits the inline room or not.
#include "objects/strings/inlinestring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InlineStringTest, ACapacityBehavesAsAnOwnedStringOfIt)
{
    const int32_t capacities[] = {0, -3, 1, 2, 17, 511, 512, 513, 2000};
    const size_t lengths[] = {0, 1, 16, 17, 510, 511, 512, 1999, 2000, 2500};
    for (const int32_t capacity : capacities) {
        for (const size_t length : lengths) {
            const std::string text(length, 'k');
            XString owned(capacity);
            InlineString inlined(capacity);
            ASSERT_EQ(inlined.capacity(), owned.capacity()) << capacity;
            owned = text.c_str();
            inlined = text.c_str();
            EXPECT_STREQ(inlined.c_str(), owned.c_str()) << capacity << " " << length;
            EXPECT_EQ(inlined.length(), owned.length()) << capacity << " " << length;
        }
    }
}

TEST(InlineStringTest, GrowingPastTheInlineRoomKeepsTheText)
{
    InlineString s(100);
    s = "kept words";
    ASSERT_EQ(s.reserve(4000), 0);
    EXPECT_EQ(s.capacity(), 4000);
    EXPECT_STREQ(s.c_str(), "kept words");
    s << std::string(3000, 'x').c_str();
    EXPECT_EQ(s.length(), 3010);
}

} // namespace
