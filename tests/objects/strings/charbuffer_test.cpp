/*
 * Writes to and reads from a CharBuffer through its single position, checking that both stop at
 * the buffer's size. The same position serves both directions, so a test that wrote data moves it
 * back with setPos before reading.
 */
#include "objects/strings/charbuffer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CharBuffer, WritesStopAtTheEnd)
{
    CharBuffer b(6);
    b.append("abcdefgh");        // never past size - 1
    EXPECT_EQ(b.pos(), 5u);
    EXPECT_STREQ(b.getText(), "abcde");
    b.appendByte('f');           // the last byte is for appendByte
    EXPECT_EQ(b.pos(), 6u);
    b.appendByte('g');
    EXPECT_EQ(b.pos(), 6u);
    EXPECT_STREQ(b.getText(), "abcdef");   // terminated without writing past the end

    CharBuffer c(5);
    // Of seven bytes only four fit in size 5, and the short after them changes nothing, not even
    // by half.
    c.appendBytes("1234567", 7);
    EXPECT_EQ(c.pos(), 4u);      // pos stays below size
    c.appendShort(0x4142);
    EXPECT_EQ(c.pos(), 4u);
    char out[5] = {};
    c.copyOut(out);
    EXPECT_STREQ(out, "1234");
}

TEST(CharBuffer, ShortsAreLittleEndian)
{
    CharBuffer b(8);
    b.appendShort(0x1234);
    b.appendShort(0xFFFE);
    EXPECT_EQ(b.bytes()[0], 0x34);
    EXPECT_EQ(b.bytes()[1], 0x12);
    b.setPos(0);
    EXPECT_EQ(b.readShort(), 0x1234);
    EXPECT_EQ(b.readShort(), 0xFFFE);
    EXPECT_EQ(b.pos(), 4u);
}

TEST(CharBuffer, ReadsPastTheEndAreCut)
{
    CharBuffer b(4);
    b.appendBytes("xyz", 3);
    b.setPos(2);
    char out[8];
    std::memset(out, '#', sizeof out);
    // From position 2 of 4 there are two bytes left, 'z' and an unwritten zero, so the result is 2
    // although 8 were asked for.
    EXPECT_EQ(b.readBytes(out, 8), 2u);
    EXPECT_EQ(out[0], 'z');
    EXPECT_EQ(out[2], '\0');     // the part past the end reads as zero
    EXPECT_EQ(out[7], '\0');
    EXPECT_EQ(b.pos(), 4u);
    EXPECT_EQ(b.readBytes(out, 2), 0u);
    EXPECT_EQ(b.readShort(), 0);
    b.setPos(100);
    EXPECT_EQ(b.pos(), 4u);
}

TEST(CharBuffer, EmptyBuffer)
{
    CharBuffer b(0);
    b.appendByte('a');
    b.append("abc");
    b.appendBytes("abc", 3);
    EXPECT_EQ(b.pos(), 0u);
    EXPECT_STREQ(b.getText(), "");
    char out[2] = {'x', 'x'};
    EXPECT_EQ(b.readBytes(out, 2), 0u);
}
