/*
 * Covers the growing string DString and the free function isBlank. Capacity here counts characters
 * without the terminator, so "hello" has capacity 5. Several tests pass a string part of its own
 * text, which must survive the change.
 */
#include "objects/strings/dstring.h"

#include <gtest/gtest.h>

#include <string>

TEST(IsBlank, Texts)
{
    EXPECT_TRUE(isBlank(nullptr));
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank(" \t\r\n\v\f"));
    EXPECT_FALSE(isBlank(" x "));
    // Bytes 0xA0 and 0x85 are spaces in some character sets, but here they count as text.
    EXPECT_FALSE(isBlank("\xA0"));
    EXPECT_FALSE(isBlank(" \x85 "));
}

TEST(DString, GrowsByAtLeastDoubling)
{
    DString s(4);
    s.append("abc");
    EXPECT_EQ(s.capacity(), 4);
    // Six characters do not fit in 4, and the new capacity of 10 is more than double the old.
    s.append("xyz");
    EXPECT_EQ(s.capacity(), 10);
    EXPECT_STREQ(s.text(), "abcxyz");
    EXPECT_EQ(s.length(), 6);

    DString grow(0);
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        grow.appendChar(static_cast<char>('a' + i % 26));
        expected += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(std::string(grow.text()), expected);
    EXPECT_GE(grow.capacity(), 5000);
}

TEST(DString, AppendForms)
{
    DString s;
    s.append(nullptr).append("").appendChar('\0');
    EXPECT_EQ(s.length(), 0);
    s.append("n=").appendNumber(-42).appendChar(';').appendNumber(INT64_C(9000000000));
    EXPECT_STREQ(s.text(), "n=-42;9000000000");

    DString bytes;
    // The explicit length keeps the zero byte as content, and a terminator still follows at index
    // 3.
    bytes.appendBytes("a\0b", 3);
    EXPECT_EQ(bytes.length(), 3);
    EXPECT_EQ(bytes.text()[1], '\0');
    EXPECT_EQ(bytes.text()[3], '\0');
    DString joined("x");
    joined.appendString(bytes);
    EXPECT_EQ(joined.length(), 4);

    DString self("abc");
    // The source is the string's own buffer, which may be replaced as it grows, so the old text
    // must stay readable until it is copied.
    self.appendString(self);
    EXPECT_STREQ(self.text(), "abcabc");
    self.appendBytes(self.text() + 1, 2);
    EXPECT_STREQ(self.text(), "abcabcbc");
}

TEST(DString, CopiesAndAssignment)
{
    DString a("hello");
    EXPECT_EQ(a.capacity(), 5);
    DString b(a);
    EXPECT_EQ(b.capacity(), 5);
    EXPECT_STREQ(b.text(), "hello");
    EXPECT_NE(a.text(), b.text());
    b = "bye";
    EXPECT_STREQ(b.text(), "bye");
    a = b;
    EXPECT_STREQ(a.text(), "bye");
    a = a;
    EXPECT_STREQ(a.text(), "bye");
    // Source and destination overlap here, shifted by one character.
    a = a.text() + 1;
    EXPECT_STREQ(a.text(), "ye");
    DString empty(static_cast<const char *>(nullptr));
    EXPECT_EQ(empty.length(), 0);
    EXPECT_STREQ(empty.text(), "");
}

TEST(DString, EditingAndBlank)
{
    DString s("abcdef");
    s.remove(1, 2);
    EXPECT_STREQ(s.text(), "adef");
    // A count past the end removes just what is there. Positions outside the text and a count of
    // zero change nothing.
    s.remove(2, 100);
    EXPECT_STREQ(s.text(), "ad");
    s.remove(5, 1);
    s.remove(-1, 1);
    s.remove(0, 0);
    EXPECT_STREQ(s.text(), "ad");
    s.setLength(1);
    EXPECT_STREQ(s.text(), "a");
    s.setLength(100);     // at most the capacity
    EXPECT_EQ(s.length(), s.capacity());
    s.clear();
    EXPECT_TRUE(s.isBlank());
    s.append(" \t");
    EXPECT_TRUE(s.isBlank());
    s.appendChar('x');
    EXPECT_FALSE(s.isBlank());

    DString r(2);
    // Reserving less than the present capacity does not shrink the string.
    r.reserve(1);
    EXPECT_EQ(r.capacity(), 2);
    r.reserve(50);
    EXPECT_EQ(r.capacity(), 50);
}
