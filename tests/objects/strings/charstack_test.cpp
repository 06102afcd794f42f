/*
 * Exercises two bounded stacks, CharStack for characters and LongStack for 32-bit integers. Both
 * ignore a push when full and give 0 from pop and top when empty, so a caller needs count to tell
 * a stored 0 from an empty stack.
 */
#include "objects/strings/charstack.h"

#include <gtest/gtest.h>

#include <string>

TEST(CharStack, PushPopAndBounds)
{
    CharStack s(3);
    EXPECT_EQ(s.pop(), 0);
    EXPECT_EQ(s.top(), 0);
    s.push('a');
    s.push('b');
    s.push('c');
    s.push('d');                 // full: ignored
    EXPECT_EQ(s.count(), 3);
    EXPECT_EQ(s.top(), 'c');
    EXPECT_EQ(s.pop(), 'c');
    EXPECT_EQ(s.pop(), 'b');
    EXPECT_EQ(s.pop(), 'a');
    EXPECT_EQ(s.pop(), 0);
    EXPECT_EQ(s.count(), 0);
}

TEST(CharStack, StringsPopInOrder)
{
    CharStack s(8);
    // Pops return the text from its front, so the string has to go on with its last character
    // first: c, b, a.
    s.pushString("abc");
    std::string popped;
    for (int i = 0; i < 3; ++i)
        popped += static_cast<char>(s.pop());
    EXPECT_EQ(popped, "abc");

    // The count limits what is pushed, so 'z' never goes on and 'x' is on top.
    s.pushBytes("xyz", 2);
    EXPECT_EQ(s.pop(), 'x');
    EXPECT_EQ(s.pop(), 'y');
    s.pushString("0123456789");  // only what fits is kept
    EXPECT_EQ(s.count(), 8);
    s.clear();
    EXPECT_EQ(s.count(), 0);
    s.pushString(nullptr);
    s.pushBytes(nullptr, 4);
    EXPECT_EQ(s.count(), 0);
}

TEST(CharStack, NoCapacity)
{
    CharStack none(0);
    none.push('a');
    none.pushString("abc");
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.pop(), 0);
    // A negative capacity acts like zero: the push is ignored.
    CharStack negative(-5);
    negative.push('a');
    EXPECT_EQ(negative.top(), 0);
}

TEST(LongStack, PushPopAndBounds)
{
    LongStack s(2);
    s.push(-7);
    s.push(INT32_MAX);
    s.push(3);                   // full: ignored
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s.top(), INT32_MAX);
    EXPECT_EQ(s.pop(), INT32_MAX);
    EXPECT_EQ(s.pop(), -7);
    EXPECT_EQ(s.pop(), 0);
    EXPECT_EQ(s.top(), 0);
    s.push(1);
    s.clear();
    EXPECT_EQ(s.count(), 0);
    LongStack none(0);
    none.push(1);
    EXPECT_EQ(none.pop(), 0);
}
