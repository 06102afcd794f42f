/*
 * Checks that push returns the new element's index and pop hands elements back in reverse order.
 */
#include "h/stackasarray.h"

#include <gtest/gtest.h>

namespace {

TEST(StackAsArray, PushAndPopLastInFirstOut)
{
    StackAsArray<int32_t> s(2, 2);
    int32_t out = -7;
    EXPECT_EQ(s.pop(out), -1);
    // A failed pop leaves the output as it was.
    EXPECT_EQ(out, -7);
    for (int32_t i = 1; i <= 5; ++i)
        EXPECT_EQ(s.push(i * 10), i - 1);
    for (int32_t i = 5; i >= 1; --i) {
        ASSERT_EQ(s.pop(out), 0);
        EXPECT_EQ(out, i * 10);
    }
    EXPECT_EQ(s.pop(out), -1);
    EXPECT_EQ(out, 10);
    EXPECT_EQ(s.count(), 0);
}

}  // namespace
