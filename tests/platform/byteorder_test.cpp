/*
 * Stores fields in a small buffer with the bounds-checked little-endian putters and reads them
 * back with the matching getters. Each call takes the buffer's end as well as the field's
 * position.
 */
#include "platform/byteorder.h"

#include <gtest/gtest.h>

TEST(ByteOrder, RoundTripsLittleEndianFields)
{
    uint8_t buf[8] = {};
    const uint8_t *end = buf + sizeof buf;
    ASSERT_TRUE(putU32(buf, end, 0x11223344u));
    ASSERT_TRUE(putU16(buf + 4, end, 0xA1B2u));
    EXPECT_EQ(buf[0], 0x44);
    EXPECT_EQ(buf[3], 0x11);
    EXPECT_EQ(buf[4], 0xB2);
    EXPECT_EQ(buf[5], 0xA1);
    EXPECT_EQ(getU32(buf, end), 0x11223344u);
    EXPECT_EQ(getU16(buf + 4, end), 0xA1B2u);
    ASSERT_TRUE(putI32(buf, end, -2));
    EXPECT_EQ(getI32(buf, end), -2);
    // Negative values must survive the sign: -4097 is 0xEFFF in 16 bits.
    ASSERT_TRUE(putI16(buf + 4, end, -4097));
    EXPECT_EQ(getI16(buf + 4, end), -4097);
}

TEST(ByteOrder, FieldsPastTheEndAreNotTouched)
{
    uint8_t buf[5] = {1, 2, 3, 4, 5};
    const uint8_t *end = buf + sizeof buf;
    // Offset 2 of 5 leaves three bytes, one short of a 32-bit field.
    EXPECT_EQ(getU32(buf + 2, end), 0u);
    EXPECT_EQ(getU16(buf + 4, end), 0u);
    EXPECT_EQ(getU16(nullptr, end), 0u);
    EXPECT_FALSE(putU32(buf + 2, end, 0xFFFFFFFFu));
    EXPECT_FALSE(putU16(buf + 4, end, 0xFFFFu));
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(buf[4], 5);
    // The last two bytes, 4 and 5, just fit.
    EXPECT_EQ(getU16(buf + 3, end), 0x0504u);
}
